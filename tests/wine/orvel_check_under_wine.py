"""orvel-check.exe under Wine against the Linux orvel-check: on the same
files both give the same findings, in English and in Japanese, the same
look-up reports, the same exit status, and --convert writes the same copy.
The files are the examples of README.md and the sample store's
dictionaries. Windows output is read in code page 932 (the console's code
page under Wine here) with its CR LF line ends; Linux output in UTF-8.

    orvel_check_under_wine.py --linux PROGRAM --windows PROGRAM --prefix DIR
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
sys.path[:0] = [HERE, os.path.join(REPOSITORY, "tests", "e2e")]

import orvel_check_examples  # noqa: E402  (tests/e2e)
import wine  # noqa: E402

SAMPLE_WORK = os.path.join(REPOSITORY, "tests", "sample_store", "work")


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


def main(arguments):
    parser = argparse.ArgumentParser()
    parser.add_argument("--linux", required=True)
    parser.add_argument("--windows", required=True)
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
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    for problem in problems:
        print(problem)
    print("%d runs compared, %d differences" % (runs.compared, len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
