"""The plug-in's outcome log as the tests read it: each code's line as a dict
of its cells, keyed by the names of the file's latest column line before it
(the writer's column table owns the order; readers only know names)."""

import dataclasses

BYTE_ORDER_MARK = "\ufeff"
NUMBER = "No."  # the first column's name: it marks the column line


@dataclasses.dataclass
class OutcomeLog:
    codes: list  # one dict per code line, in file order
    lines: list  # every line of the file, without line ends

    def outcomes(self):
        return [code["Outcome"] for code in self.codes]


def read_outcome_log(path):
    """The log at `path`; an empty one when there is no file."""
    try:
        with open(path, encoding="utf-8", newline="") as file:
            text = file.read()
    except FileNotFoundError:
        return OutcomeLog([], [])
    if text.startswith(BYTE_ORDER_MARK):
        text = text[len(BYTE_ORDER_MARK):]
    lines = text.split("\r\n")
    names = None
    codes = []
    for line in lines:
        cells = line.split("\t")
        if cells[0] == NUMBER:
            names = cells
        elif line[:1].isdigit() and names is not None:
            codes.append(dict(zip(names, cells)))
    return OutcomeLog(codes, lines)
