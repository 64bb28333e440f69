"""orvel-check as a program: the sample dictionaries check clean, every
example of README.md prints what the README shows, and the program's own
errors end with status 2. ORVEL_CHECK names the program."""

import os
import shutil
import subprocess
import tempfile
import unittest

import orvel_check_examples

PROGRAM = os.environ.get("ORVEL_CHECK") or os.path.join(
    orvel_check_examples.REPOSITORY, "build", "debug", "bin", "orvel-check")
if os.sep in PROGRAM:
    PROGRAM = os.path.abspath(PROGRAM)  # the examples run in folders of their own
SAMPLE_WORK = os.path.join(orvel_check_examples.REPOSITORY, "tests", "sample_store", "work")


def run(arguments, folder):
    return subprocess.run([PROGRAM, *arguments], cwd=folder, capture_output=True, timeout=60)


def run_example(example, folder, runner=run):
    """Runs an example's commands in `folder` (its files written there) and
    returns the failures, one text each."""
    example.write_files(folder)
    failures = []
    status = None
    for step in example.steps:
        if step[0] == "run":
            arguments, expected = step[1], step[2]
            result = runner(arguments, folder)
            status = result.returncode
            output = result.stdout.decode("utf-8").splitlines()
            if output != expected:
                failures.append("orvel-check %s printed\n%s\ninstead of\n%s" % (
                    " ".join(arguments), "\n".join(output), "\n".join(expected)))
            if result.stderr:
                failures.append("standard error: %r" % result.stderr)
        elif step[0] == "status":
            if status != step[1]:
                failures.append("exit status %s instead of %s" % (status, step[1]))
        elif step[0] == "cat":
            with open(os.path.join(folder, step[1]), "rb") as file:
                lines = file.read().decode("cp932").splitlines()
            if lines != step[2]:
                failures.append("%s holds %r instead of %r" % (step[1], lines, step[2]))
    # Without "echo $?": errors give 1, anything else 0.
    last_run = [step for step in example.steps if step[0] == "run"][-1]
    if not any(step[0] == "status" for step in example.steps) and \
            not last_run[1][:1] in (["--lookup"], ["--convert"]):
        expected_status = 1 if any(" error [" in line for line in last_run[2]) else 0
        if status != expected_status:
            failures.append("exit status %s instead of %s" % (status, expected_status))
    return failures


class OrvelCheckTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="orvel-check-")
        self.addCleanup(shutil.rmtree, self.folder)

    def test_sample_dictionaries_check_clean(self):
        result = run([SAMPLE_WORK], self.folder)
        self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))

    def test_readme_examples(self):
        examples = orvel_check_examples.examples()
        self.assertGreaterEqual(len(examples), 14)
        for number, example in enumerate(examples):
            with self.subTest(example.title):
                folder = os.path.join(self.folder, str(number))
                os.mkdir(folder)
                self.assertEqual(run_example(example, folder), [])

    def test_one_file_by_name(self):
        with open(os.path.join(self.folder, "pubdb.dat"), "wb") as file:
            file.write(b"|12|A \r\n")
        result = run(["pubdb.dat"], self.folder)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stdout.startswith(b"pubdb.dat:1: error [blank-around-value]"))

    def test_a_copy_is_never_overwritten(self):
        original = "|ﾐﾎﾝ|見本|||\r\n".encode("utf-8")
        for name, data in [("AuthDB.dat", original), ("AuthDB.dat.sjis", b"mine")]:
            with open(os.path.join(self.folder, name), "wb") as file:
                file.write(data)
        result = run(["--convert"], self.folder)
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"AuthDB.dat.sjis already exists; it is not overwritten", result.stderr)
        for name, data in [("AuthDB.dat", original), ("AuthDB.dat.sjis", b"mine")]:
            with open(os.path.join(self.folder, name), "rb") as file:
                self.assertEqual(file.read(), data)

    def test_problems_of_its_own_give_status_2(self):
        os.mkdir(os.path.join(self.folder, "PubDB.dat"))  # cannot be read as a file
        cases = [
            (["--no-such-option"], b"unknown option --no-such-option"),
            (["--見本"], "unknown option --見本 (see --help)".encode()),
            (["--lang", "fr"], b"--lang takes en or ja"),
            (["--lookup"], b"--lookup needs a value"),
            # In the language chosen, wherever --lang stands.
            (["--lang", "ja", "--lookup"], "--lookup には値が必要です（--help を参照）".encode()),
            (["--no-such-option", "--lang=ja"],
             "不明なオプションです: --no-such-option（--help を参照）".encode()),
            (["a", "b", "--lang", "ja"],
             "作業フォルダかファイルは1つだけ指定してください（--help を参照）".encode()),
            (["missing-folder"], b"no such folder or file: missing-folder"),
            (["AuthDB.dat"], b"no such file: AuthDB.dat"),
            ([], b"cannot read PubDB.dat"),
        ]
        for arguments, message in cases:
            with self.subTest(arguments):
                result = run(arguments, self.folder)
                self.assertEqual(result.returncode, 2)
                self.assertIn(message, result.stderr)

    def test_help(self):
        result = run(["--help"], self.folder)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.startswith(b"usage: orvel-check"))

    def test_a_folder_without_dictionaries_says_so(self):
        result = run([], self.folder)
        self.assertEqual((result.returncode, result.stdout), (0, b""))
        self.assertIn(b"holds none of AuthDB.dat, PubDB.dat and LabelsDB.dat", result.stderr)


if __name__ == "__main__":
    unittest.main()
