"""The orvel-check examples of README.md, as runnable cases.

An example is a ```console block of README.md that begins with "$ cat":

    $ cat AuthDB.dat
    |ﾐﾎﾝ|見本|||
    $ orvel-check
    AuthDB.dat:1: ...
    $ echo $?
    1

"$ cat FILE" before the first command writes FILE from the lines below it:
Shift-JIS, CR LF after every line, "<CR>", "<LF>", "<TAB>" and "<xNN>"
standing for those bytes, as orvel-check shows them. "# saved as UTF-8"
(or UTF-16) after the file name writes it in that encoding instead. After a
command, "$ cat FILE" shows what the file must hold. "$ orvel-check ARGS" is
followed by its standard output, "$ echo $?" by its exit status.
"""

import os
import re
import shlex

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
README = os.path.join(REPOSITORY, "README.md")

NOTATION = re.compile(r"<(CR|LF|TAB|x[0-9A-F]{2})>")
NAMED = {"CR": b"\r", "LF": b"\n", "TAB": b"\t"}


def encode_line(line, encoding):
    """The bytes of one README line in `encoding`, the notation replaced."""
    out = b""
    position = 0
    for match in NOTATION.finditer(line):
        out += line[position:match.start()].encode(encoding)
        name = match.group(1)
        out += NAMED[name] if name in NAMED else bytes([int(name[1:], 16)])
        position = match.end()
    return out + line[position:].encode(encoding)


class Example:
    def __init__(self, title):
        self.title = title
        self.files = {}  # name -> bytes
        self.steps = []  # ("run", arguments, output lines) | ("status", n) | ("cat", name, lines)

    def write_files(self, folder):
        for name, data in self.files.items():
            with open(os.path.join(folder, name), "wb") as file:
                file.write(data)


def file_bytes(lines, encoding):
    if encoding == "UTF-16":
        return "".join(line + "\r\n" for line in lines).encode("utf-16")
    codec = "utf-8" if encoding == "UTF-8" else "cp932"
    return b"".join(encode_line(line, codec) + b"\r\n" for line in lines)


def parse_block(title, lines):
    example = Example(title)
    index = 0
    while index < len(lines):
        command = lines[index][2:]
        index += 1
        body = []
        while index < len(lines) and not lines[index].startswith("$ "):
            body.append(lines[index])
            index += 1
        words = shlex.split(command, comments=False)
        if words[0] == "cat":
            name = words[1]
            if example.steps:
                example.steps.append(("cat", name, body))
            else:
                encoding = None
                comment = re.search(r"# saved as (UTF-8|UTF-16)", command)
                if comment:
                    encoding = comment.group(1)
                example.files[name] = file_bytes(body, encoding)
        elif words[0] == "orvel-check":
            example.steps.append(("run", words[1:], body))
        elif words[:2] == ["echo", "$?"]:
            example.steps.append(("status", int(body[0])))
        else:
            raise ValueError("%s: unknown command %r" % (title, command))
    return example


def examples(readme=README):
    """Every example of the README, in order, titled by the heading above it."""
    with open(readme, encoding="utf-8") as file:
        text = file.read().splitlines()
    found = []
    heading = ""
    index = 0
    while index < len(text):
        line = text[index]
        if line.startswith("#"):
            heading = line.lstrip("#").strip()
        if line.strip() == "```console" and index + 1 < len(text) and \
                text[index + 1].startswith("$ cat "):
            end = text.index("```", index + 1)
            found.append(parse_block(heading, text[index + 1:end]))
            index = end
        index += 1
    return found
