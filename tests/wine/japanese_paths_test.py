"""korvane.exe with Japanese paths: work folders, --log and orvel.ini's log
under Japanese names, among them characters whose second Shift-JIS byte is
0x5C, the backslash (表, ソ, 能).

    japanese_paths_test.py --windows-bin DIR --linux-bin DIR --programs DIR
                           --prefix DIR --work DIR [JapanesePathsTest.TEST ...]

Each case runs the same codes with the Windows build under Wine, where the
ANSI code page is 932 and korvane.exe gets its paths in Shift-JIS, and with
the Linux build, whose paths are UTF-8, each in a folder of its own. Both
must give the same output file, messages, standard output (with the
folders named alike) and summary; the same files under the same names; and
each outcome log the same but for the run's time and the milliseconds.
"""

import dataclasses
import os
import re
import shutil
import subprocess
import sys
import typing
import unittest

import app_folder
import harness
import wine

OPTIONS = None

# Three books and a code whose check digit is wrong, so that each summary
# names a code without a line.
CODES = app_folder.demo_codes()[:3] + app_folder.demo_codes()[-1:]
ANSWERED_WITHIN_S = 120


@dataclasses.dataclass(kw_only=True)
class Case:
    name: str
    # korvane.exe's options before the code list; "{CASE}" is the case's
    # folder as the platform names it, and "/" its separator.
    arguments: list
    # Where korvane.exe runs, in the case's folder.
    cwd: str = ""
    # The run's work folder, in the case's folder, made with the sample
    # dictionaries.
    work: str
    # "File" in section "Log" of an orvel.ini next to the plug-in; None: no
    # orvel.ini.
    ini_log: typing.Optional[str] = None
    # The outcome logs the runs must leave, in the case's folder.
    logs: list = dataclasses.field(default_factory=list)
    # Runs one after the other in the same folders; each summary counts only
    # its own run.
    runs: int = 1


CASES = [
    Case(name="--log given whole, twice",
         arguments=["--work", "{CASE}/表示ソフト能力/作業", "--log", "{CASE}/表示ソフト能力/ログ.tsv"],
         work="表示ソフト能力/作業", logs=["表示ソフト能力/ログ.tsv"], runs=2),
    Case(name="--log named from a Japanese current folder, which is the work folder",
         cwd="表示ソフト能力/作業", arguments=["--log", "ログ.tsv"], work="表示ソフト能力/作業",
         logs=["表示ソフト能力/作業/ログ.tsv"]),
    Case(name="orvel.ini's log, taken from the work folder, twice",
         arguments=["--work", "{CASE}/表示ソフト能力/作業"], ini_log="ログ表.tsv",
         work="表示ソフト能力/作業", logs=["表示ソフト能力/作業/ログ表.tsv"], runs=2),
    Case(name="a work folder whose name ends in the byte 0x5C, given without a separator",
         arguments=["--work", "{CASE}/表示ソフト能力/能"], work="表示ソフト能力/能"),
    Case(name="the current folder as the work folder, its name ending in the byte 0x5C",
         cwd="表示ソフト能力/ソ", arguments=[], work="表示ソフト能力/ソ"),
]

RUN_TIME = re.compile(r"^# run \d{4}-\d\d-\d\d \d\d:\d\d:\d\d")


def comparable_log(data):
    """The outcome log's lines without what differs between two runs of the
    same codes: the run's time and the cells of the columns in milliseconds
    (named by the latest column line)."""
    text = data.decode("utf-8")
    if not text.startswith("\ufeff"):
        raise AssertionError("the log does not start with a byte-order mark")
    columns = []
    lines = []
    for line in text[1:].split("\r\n"):
        cells = line.split("\t")
        if line.startswith("No.\t"):
            columns = cells
        elif line.startswith("# run "):
            line = RUN_TIME.sub("# run {TIME}", line)
        elif line[:1].isdigit():
            line = "\t".join("{MS}" if i < len(columns) and columns[i].endswith(" ms") else cell
                             for i, cell in enumerate(cells))
        lines.append(line)
    return lines


def files_under(folder):
    """Every file under `folder`, by its path there with "/" between names."""
    found = []
    for parent, _, names in os.walk(folder):
        for name in names:
            found.append(os.path.relpath(os.path.join(parent, name), folder).replace(os.sep, "/"))
    return sorted(found)


class Platform:
    """One build's korvane.exe, run from a host folder of its own."""

    def __init__(self, name, korvane, case_folder, named, run_program):
        self.name = name
        self.korvane = korvane
        self.case_folder = case_folder
        self.named = named  # a case's path as the program is given it
        self.run_program = run_program


class JapanesePathsTest(unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        cls.root = os.path.abspath(OPTIONS.work)
        shutil.rmtree(cls.root, ignore_errors=True)
        os.makedirs(cls.root)
        cls.store = harness.SampleStore().__enter__()
        cls.addClassCleanup(cls.store.__exit__, None, None, None)
        app_folder.trust_store(OPTIONS.prefix, OPTIONS.programs, cls.store)
        cls.codes_file = app_folder.write_codes(os.path.join(cls.root, "codes.txt"), CODES)

    def platforms(self, case, folder):
        """The Linux build and the Windows build, each with its host folder:
        orvel.ini as each platform writes it (UTF-8 names on Linux, Shift-JIS
        on Windows)."""
        linux_host = os.path.dirname(harness.private_host_copy(
            os.path.join(OPTIONS.linux_bin, "korvane.exe"), os.path.join(folder, "linux-host"),
            None))
        windows_host = app_folder.app_folder(os.path.join(folder, "windows-host"),
                                             OPTIONS.windows_bin)
        if case.ini_log is not None:
            ini = "[Log]\r\nFile=%s\r\n" % case.ini_log
            with open(os.path.join(linux_host, "orvel.ini"), "wb") as file:
                file.write(ini.encode("utf-8"))
            app_folder.write_ini(windows_host, ini)

        def run_under_wine(command, env, **options):
            return subprocess.run(wine.command(*command),
                                  env=wine.environment(OPTIONS.prefix, env), **options)

        linux_cases = os.path.join(folder, "linux")
        windows_cases = os.path.join(folder, "windows")
        return [
            Platform("Linux", os.path.join(linux_host, "korvane.exe"), linux_cases,
                     lambda path: path.replace("{CASE}", linux_cases), subprocess.run),
            Platform("Windows", os.path.join(windows_host, "korvane.exe"), windows_cases,
                     lambda path: path.replace("{CASE}", app_folder.windows_path(windows_cases))
                     .replace("/", "\\"),
                     run_under_wine),
        ]

    def run_case(self, case, platform, folder):
        """The runs of `case` on `platform`: [(status, stdout, stderr,
        messages)], the texts with the case's folder named {CASE}."""
        for path in (case.work, case.cwd):
            os.makedirs(os.path.join(platform.case_folder, path), exist_ok=True)
        app_folder.work_folder(os.path.join(platform.case_folder, case.work))
        runs = []
        for number in range(case.runs):
            messages = os.path.join(folder, "%s-messages-%d.log" % (platform.name, number))
            env = harness.korvane_environment(self.store, messages)
            finished = platform.run_program(
                [platform.korvane] + [platform.named(a) for a in case.arguments]
                + [self.codes_file],
                env=env, cwd=os.path.join(platform.case_folder, case.cwd),
                stdin=subprocess.DEVNULL, capture_output=True, timeout=ANSWERED_WITHIN_S)
            texts = []
            for data in (finished.stdout, finished.stderr):
                text = data.decode("utf-8", "replace")
                text = text.replace(platform.named("{CASE}"), "{CASE}")
                texts.append(text.replace("\\", "/"))
            runs.append((finished.returncode, *texts, harness.read_messages(messages)))
        return runs

    def test_cases(self):
        for number, case in enumerate(CASES, 1):
            with self.subTest(case.name):
                folder = os.path.join(self.root, "case-%d" % number)
                linux, windows = self.platforms(case, folder)
                linux_runs = self.run_case(case, linux, folder)
                windows_runs = self.run_case(case, windows, folder)
                print("%s:\n%s" % (case.name, "".join(run[1] + run[2] for run in windows_runs)))
                for (status, stdout, stderr, messages) in linux_runs:
                    self.assertEqual(status, 0, stdout + stderr)
                    self.assertIn("Summary: %d codes" % len(CODES), stderr)
                    self.assertIn("books written to {CASE}/%s/books.csv" % case.work, stdout)
                self.assertEqual(windows_runs, linux_runs)

                self.assertEqual(files_under(windows.case_folder),
                                 files_under(linux.case_folder))
                outputs = []
                for platform in (linux, windows):
                    with open(os.path.join(platform.case_folder, case.work, "books.csv"),
                              "rb") as file:
                        outputs.append(file.read())
                self.assertEqual(outputs[0].count(b"\r\n"), 3)
                self.assertEqual(outputs[1], outputs[0])

                for log in case.logs:
                    logs = []
                    for platform in (linux, windows):
                        with open(os.path.join(platform.case_folder, log), "rb") as file:
                            logs.append(comparable_log(file.read()))
                    self.assertEqual(sum(line.startswith("# run ") for line in logs[0]),
                                     case.runs)
                    self.assertEqual(sum(line[:1].isdigit() for line in logs[0]),
                                     case.runs * len(CODES))
                    self.assertEqual(logs[1], logs[0], log)


if __name__ == "__main__":
    sys.exit(wine.test_script_main(sys.modules[__name__], ("--work",), ["JapanesePathsTest"]))
