"""orvel-check.exe under Wine against the Linux orvel-check: on the same
files both give the same findings, in English and in Japanese, the same
look-up reports, the same exit status, and --convert writes the same copy.
The files are the examples of README.md and the sample store's
dictionaries. Windows output is read in code page 932 (the console's code
page under Wine here) with its CR LF line ends; Linux output in UTF-8.

Then orvel-check.exe in consoles, run by console_run.exe: in a console of
its own (as Explorer starts it, a work folder with a Japanese name dropped
on its icon, some of whose characters end in the byte 0x5C) its console
shows what the Linux orvel-check prints, then "Enter キーを押すと閉じます。",
and it ends when Enter is typed; in a shared console, or with its input or
output redirected, it ends without waiting.

    orvel_check_under_wine.py --linux PROGRAM --windows PROGRAM
                              --console-run PROGRAM --prefix DIR
"""

import argparse
import dataclasses
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
sys.path[:0] = [HERE, os.path.join(REPOSITORY, "tests", "e2e")]

import app_folder  # noqa: E402
import orvel_check_examples  # noqa: E402  (tests/e2e)
import wine  # noqa: E402

SAMPLE_WORK = os.path.join(REPOSITORY, "tests", "sample_store", "work")

JAPANESE_PROMPT = "Enter キーを押すと閉じます。"
ENGLISH_PROMPT = "Press Enter to close."
# A work folder whose name holds 表, ソ and 能 (second byte 0x5C).
JAPANESE_WORK = os.path.join("表示ソフト能力", "作業")
# README.md's zero-byte example: one error.
ZERO_BYTE_DICTIONARY = ("|12|見本出版\r\n".encode("cp932") + b"\x00"
                        + "|310|能登表現社\r\n|7783|月白コミックス\r\n".encode("cp932"))


@dataclasses.dataclass(kw_only=True)
class ConsoleRow:
    name: str
    how: str  # console_run.exe's HOW
    # orvel-check.exe's command line after its name, as typed or as Explorer
    # passes a dropped folder; {WORK} is the work folder.
    windows: str
    linux: list  # the Linux orvel-check's arguments that check the same
    waits: bool
    prompt: str = JAPANESE_PROMPT
    work: str = JAPANESE_WORK  # "": a folder without dictionaries


CONSOLE_ROWS = [
    ConsoleRow(name="a folder dropped on its icon (Explorer quotes it)",
               how="own", windows='"{WORK}"', linux=["--lang", "ja", "{WORK}"], waits=True),
    ConsoleRow(name="the folder typed in quotes with its last backslash",
               how="own", windows='"{WORK}\\"', linux=["--lang", "ja", "{WORK}/"], waits=True),
    ConsoleRow(name="the folder typed without quotes, with its last backslash",
               how="own", windows="{WORK}\\", linux=["--lang", "ja", "{WORK}/"], waits=True),
    ConsoleRow(name="one dictionary dropped on its icon",
               how="own", windows='"{WORK}\\PubDB.dat"', linux=["--lang", "ja", "{WORK}/PubDB.dat"],
               waits=True),
    ConsoleRow(name="--lang en: the prompt in English",
               how="own", windows='--lang en "{WORK}"', linux=["--lang", "en", "{WORK}"],
               waits=True, prompt=ENGLISH_PROMPT),
    ConsoleRow(name="a double-click: the folder it starts in, without dictionaries",
               how="own", windows="", linux=["--lang", "ja"], waits=True, work=""),
    ConsoleRow(name="from cmd or a script: a console shared",
               how="shared", windows='"{WORK}"', linux=["--lang", "ja", "{WORK}"], waits=False),
    ConsoleRow(name="standard output to a file",
               how="output-to-file", windows='"{WORK}"', linux=["--lang", "ja", "{WORK}"],
               waits=False),
    ConsoleRow(name="standard input from NUL",
               how="input-from-nul", windows='"{WORK}"', linux=["--lang", "ja", "{WORK}"],
               waits=False),
]


class Runs:
    def __init__(self, linux, windows, prefix):
        self.linux = os.path.abspath(linux)  # the runs are in folders of their own
        self.windows = os.path.abspath(windows)
        self.prefix = prefix
        self.compared = 0

    def linux_run(self, arguments, folder):
        result = subprocess.run([self.linux, *arguments], cwd=folder, capture_output=True,
                                timeout=60)
        return (result.returncode, result.stdout.decode("utf-8").splitlines(),
                result.stderr.decode("utf-8").splitlines())

    def windows_run(self, arguments, folder):
        result = subprocess.run(wine.command(self.windows, *arguments), cwd=folder,
                                env=wine.environment(self.prefix), capture_output=True,
                                stdin=subprocess.DEVNULL, timeout=120)
        decode = lambda data: data.decode("cp932").replace("\r\n", "\n").splitlines()
        return result.returncode, decode(result.stdout), decode(result.stderr)


def folder_files(folder):
    files = {}
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), "rb") as file:
            files[name] = file.read()
    return files


def compare(runs, title, arguments, make_folder):
    """Runs `arguments` with both builds, each in a fresh folder that
    `make_folder` fills; the differences, one text each."""
    problems = []
    linux_folder = make_folder("linux")
    windows_folder = make_folder("windows")
    linux = runs.linux_run(arguments, linux_folder)
    windows = runs.windows_run(arguments, windows_folder)
    runs.compared += 1
    if linux != windows:
        problems.append("%s: orvel-check %s\n  Linux:   %r\n  Windows: %r" % (
            title, " ".join(arguments), linux, windows))
    if folder_files(linux_folder) != folder_files(windows_folder):
        problems.append("%s: orvel-check %s left different files" % (title, " ".join(arguments)))
    return problems


def parse_report(text):
    """console_run.exe's report: the screen's lines, and the other values."""
    screen, values = [], {}
    for line in text.splitlines():
        name, _, value = line.partition(": ")
        if name == "screen":
            screen.append(value)
        else:
            values[name] = value
    return screen, values


def console_problems(runs, console_run, scratch):
    """Each row of CONSOLE_ROWS run by console_run.exe and by the Linux
    orvel-check in folders of their own; the differences, one text each."""
    problems = []
    for number, row in enumerate(CONSOLE_ROWS, 1):
        folders = {}
        for side in ("linux", "windows"):
            top = os.path.join(scratch, "console-%d" % number, side)
            work = os.path.join(top, row.work)
            os.makedirs(work)
            if row.work:
                with open(os.path.join(work, "PubDB.dat"), "wb") as file:
                    file.write(ZERO_BYTE_DICTIONARY)
            folders[side] = (top, work)
        top, work = folders["linux"]
        result = subprocess.run([runs.linux] + [a.replace("{WORK}", work) for a in row.linux],
                                cwd=top, capture_output=True, timeout=60)
        named = lambda text, folder, separator: text.replace(folder + separator, "{WORK}/") \
            .replace(folder, "{WORK}")
        stdout = [named(line, work, "/") for line in result.stdout.decode("utf-8").splitlines()]
        stderr = [named(line, work, "/") for line in result.stderr.decode("utf-8").splitlines()]
        expected_screen = (stdout if row.how != "output-to-file" else []) + stderr
        expected_screen += [row.prompt] if row.waits else []
        expected = {"waited for Enter": "yes" if row.waits else "no", "exit": str(result.returncode)}
        if row.waits:
            expected["ended after Enter"] = "yes"

        top, work = folders["windows"]
        windows_work = app_folder.windows_path(work)
        command_line = '"%s" %s' % (app_folder.windows_path(runs.windows),
                                    row.windows.replace("{WORK}", windows_work))
        ran = subprocess.run(wine.command(console_run, row.how, command_line.strip()), cwd=top,
                             env=wine.environment(runs.prefix), capture_output=True,
                             stdin=subprocess.DEVNULL, timeout=180)
        screen, values = parse_report(ran.stdout.decode("utf-8", "replace"))
        screen = [named(line, windows_work, "\\") for line in screen]
        print("%s (%s): %s" % (row.name, row.how, command_line))
        for line in screen:
            print("  | " + line)
        print("  " + ", ".join("%s: %s" % item for item in values.items()))
        if (screen, values) != (expected_screen, expected):
            problems.append("%s: console %r %r, expected %r %r (stderr %r)" % (
                row.name, screen, values, expected_screen, expected, ran.stderr[-500:]))
    return problems


def main(arguments):
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
    parser.add_argument("--console-run", required=True)
    parser.add_argument("--prefix", required=True)
    options = parser.parse_args(arguments)
    reason = wine.cannot_run_reason(options.windows)
    if reason:
        print("skipped: " + reason)
        return wine.SKIPPED
    if not os.path.exists(options.linux):
        print("skipped: no Linux build at %s (cmake --build --preset debug)" % options.linux)
        return wine.SKIPPED

    runs = Runs(options.linux, options.windows, options.prefix)
    scratch = tempfile.mkdtemp(prefix="orvel-check-wine-")
    problems = []
    try:
        counter = [0]

        def fresh(example):
            def make(_side):
                counter[0] += 1
                folder = os.path.join(scratch, str(counter[0]))
                os.mkdir(folder)
                if example is not None:
                    example.write_files(folder)
                return folder
            return make

        problems += compare(runs, "sample store", ["--lang", "en", SAMPLE_WORK], fresh(None))
        for example in orvel_check_examples.examples():
            for step in example.steps:
                if step[0] != "run":
                    continue
                command = [word for word in step[1]]
                without_language = [w for i, w in enumerate(command)
                                    if w != "--lang" and (i == 0 or command[i - 1] != "--lang")]
                for language in ["en", "ja"]:
                    problems += compare(runs, example.title,
                                        ["--lang", language, *without_language], fresh(example))
        # Under this Wine the user's language is Japanese: the default.
        example = orvel_check_examples.examples()[0]
        linux = runs.linux_run(["--lang", "ja"], fresh(example)("linux"))
        windows = runs.windows_run([], fresh(example)("windows"))
        if linux != windows:
            problems.append("default language: Linux --lang ja %r, Windows %r" % (linux, windows))
        problems += console_problems(runs, options.console_run, scratch)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    for problem in problems:
        print(problem)
    print("%d runs compared, %d differences" % (runs.compared, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
