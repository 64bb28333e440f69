"""korvane.exe's exit status, one row per way a run ends, so that a script
can tell a run that went through its list (0) from one that an error ended
or whose lines are lost (1), a usage error (2) and a run that a stop ended
early (3). The fault table (test_faults) checks the status of each of its
rows as well (a full disk, a missing work folder: 1); a stop by Ctrl-C is
test_outcome_log's (3)."""

import contextlib
import dataclasses
import os
import subprocess
import typing
import unittest

from harness import (StoreTestCase, configuration, korvane_environment, korvane_path, on_linux,
                     run_korvane)
import test_faults

BOOK_A = "9784000000017"  # result pages that link to the placeholder item page
BOOK_B = "9784000000109"
WRONG_CHECK_DIGIT = "9784778312054"  # the host's check gives nothing
NO_CODES = "検索するISBNを取得できませんでした"


def first_columns(output):
    return [line.split(b",")[0].decode("ascii") for line in output.split(b"\r\n")[:-1]]


def plug_in_that_is_not_there(test):
    return ["--plugin", os.path.join(test.folder, "no-such-plugin.dll")]


def plug_in_that_is_no_library(test):
    path = os.path.join(test.folder, "orvel.dll")
    with open(path, "wb") as file:
        file.write(b"not a library\r\n")
    return ["--plugin", path]


@dataclasses.dataclass(kw_only=True)
class Row:
    name: str
    status: int
    codes: typing.Any = (BOOK_A, BOOK_B)  # texts, or the code list's bytes
    args: typing.Any = ()  # korvane.exe's options, or a function of the test giving them
    lines: typing.Optional[list] = None  # the output's first columns; None: no output file
    messages: list = dataclasses.field(default_factory=list)
    quiet: bool = False  # nothing on standard error


ROWS = [
    Row(name="every code looked up, one without a line",
        codes=[BOOK_A, WRONG_CHECK_DIGIT, BOOK_B], lines=[BOOK_A, BOOK_B], status=0),
    Row(name="a stop at the second code (--stop-at)",
        codes=[BOOK_A, BOOK_B, BOOK_A], args=["--stop-at", "2"], lines=[BOOK_A], status=3),
    # With --quiet korvane.exe keeps a log of its own all the same, to tell.
    Row(name="a stop with --quiet: the same status, nothing on standard error",
        codes=[BOOK_A, BOOK_B, BOOK_A], args=["--quiet", "--stop-at", "2"], lines=[BOOK_A],
        quiet=True, status=3),
    Row(name="a stop at the first code: an empty output file",
        args=["--stop-at", "1"], lines=[], status=3),
    Row(name="an empty code list: the plug-in says so and writes nothing",
        codes=b"", messages=[NO_CODES], status=1),
    Row(name="a plug-in that is not there", args=plug_in_that_is_not_there, status=1),
    Row(name="a plug-in file that is no library", args=plug_in_that_is_no_library, status=1),
    Row(name="an unknown option", args=["--no-such-option"], status=2),
]


class ExitStatusTest(StoreTestCase):
    @classmethod
    def start_store(cls):
        test_faults.private_mounts_unavailable()  # while the process has no threads yet
        return super().start_store()

    def test_each_way_a_run_ends(self):
        for row in ROWS:
            with self.subTest(row.name):
                self.store.reset()
                with contextlib.suppress(FileNotFoundError):
                    os.remove(os.path.join(self.work, "books.csv"))
                args = row.args(self) if callable(row.args) else row.args
                run = run_korvane(row.codes, self.work, store=self.store, args=args)
                self.assertEqual(run.returncode, row.status, run.stdout + run.stderr)
                self.assertEqual(run.messages, row.messages)
                if row.lines is None:
                    self.assertIsNone(run.output)
                else:
                    self.assertEqual(first_columns(run.output), row.lines)
                if row.quiet:
                    self.assertEqual(run.stderr, "")

    def test_a_code_list_that_cannot_be_read(self):
        finished = configuration().run_program(
            [korvane_path(), "--work", self.work, os.path.join(self.folder, "no-codes.txt")],
            env=korvane_environment(self.store, os.path.join(self.folder, "messages.log")),
            stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        stderr = finished.stderr.decode("utf-8", "replace")
        self.assertEqual(finished.returncode, 1, stderr)
        self.assertIn("korvane.exe: cannot read the code list ", stderr)
        self.assertNotIn("--help", stderr)  # not a usage error
        self.assertEqual(self.store.targets(), [])

    def test_a_script_sees_the_lines_lost_on_a_full_disk(self):
        if not on_linux():
            self.skipTest("a shell script with the Linux build; under Wine the fault table's"
                          " full-disk rows check the status")
        script = os.path.join(self.folder, "look-up.sh")
        with open(script, "w", encoding="utf-8") as file:
            file.write('if "$@"; then echo "lines kept"; else echo "lines lost: status $?"; fi\n')
        codes = os.path.join(self.folder, "codes.txt")
        with open(codes, "wb") as file:
            file.write(b"\r\n".join(code.encode() for code in (BOOK_A, BOOK_B)))
        with contextlib.ExitStack() as stack:
            case = test_faults.Case(self.store, self.work, None, self.folder, {}, stack)
            test_faults.output_on_full_disk(0)(case)  # skips without mounts of its own
            finished = subprocess.run(
                ["sh", script, korvane_path(), "--work", self.work, "--out", case.out, codes],
                env=korvane_environment(self.store, os.path.join(self.folder, "messages.log")),
                stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            self.assertFalse(os.path.exists(case.out))
        stdout = finished.stdout.decode("utf-8", "replace")
        self.assertTrue(stdout.endswith("No output file was written.\nlines lost: status 1\n"),
                        stdout + finished.stderr.decode("utf-8", "replace"))


if __name__ == "__main__":
    unittest.main()
