"""The outcome log and what korvane.exe tells the person: the warning when
the store's pages lost their markers, a stop felt at once during a download
that hangs, and the progress line on a terminal (none on a pipe). The fault
table (test_faults) checks each code's outcome in the log row by row."""

import os
import pty
import select
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

from harness import (REPOSITORY, SampleStore, StoreTestCase, check_no_sanitizer_report,
                     korvane_environment, korvane_path, on_linux, read_messages, run_korvane)
from outcome_log import read_outcome_log

BOOK_A = "9784000000017"  # result pages that link to the placeholder item page
BOOK_B = "9784000000109"
ITEM = "/item/placeholder"

# The placeholder item page as a store might serve it after a change of its
# layout: no title heading.
PAGE_WITHOUT_HEADING = ("<html><head><title>見本</title></head><body>\n"
                        "<h1 class=\"item-name\">見本の本</h1>\n"
                        "<p>\n</p>\n</body></html>\n")


class MarkerDriftTest(StoreTestCase):
    @classmethod
    def start_store(cls):
        cls.root = tempfile.mkdtemp(prefix="e2e-drift-pages-")
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        pages = os.path.join(cls.root, "pages")
        shutil.copytree(os.path.join(REPOSITORY, "tests", "sample_store", "pages"), pages)
        with open(os.path.join(pages, "item", "changed.html"), "w", encoding="utf-8") as file:
            file.write(PAGE_WITHOUT_HEADING)
        return super().start_store(root=pages)

    def run_five(self, faults):
        for path, fields in faults.items():
            self.store.set_fault(path, **fields)
        log = os.path.join(self.folder, "run.tsv")
        run = run_korvane([BOOK_A, BOOK_B] * 2 + [BOOK_A], self.work, store=self.store,
                          args=["--log", log])
        self.assertEqual(run.returncode, 0, run.stderr)
        return read_outcome_log(log).lines, run

    def test_warning_names_the_missing_title_heading_marker(self):
        changed = "https://%s/item/changed" % self.store.host
        lines, run = self.run_five({ITEM: {"mode": "redirect", "url": changed}})
        warning = ("# warning: the store's pages no longer hold the markers the plug-in looks "
                   "for: none of the 5 item pages held the title heading marker "
                   "<h1 itemprop=\"name\">")
        self.assertEqual(lines[-2:], [warning, ""])
        self.assertIn("Warning: the store's pages no longer hold the markers", run.stderr)
        self.assertEqual(run.output, b"")

    def test_no_warning_on_a_normal_run(self):
        lines, run = self.run_five({})
        self.assertFalse([line for line in lines if line.startswith("# warning")])
        self.assertIn("Summary: 5 codes, 5 lines written.\n", run.stderr)


class TerminalTest(StoreTestCase):
    def setUp(self):
        # Asked for each test: the Wine runner imports the module once and
        # runs it for both builds.
        if not on_linux():
            self.skipTest("signals and terminals of the Linux build")
        super().setUp()

    def start(self, codes, stderr, extra_env=None, args=()):
        codes_file = os.path.join(self.folder, "codes.txt")
        with open(codes_file, "w", encoding="ascii", newline="") as file:
            file.write("\r\n".join(codes))
        self.message_log = os.path.join(self.folder, "messages.log")
        environment = korvane_environment(self.store, self.message_log, extra_env)
        return subprocess.Popen([korvane_path(), "--work", self.work, *args, codes_file],
                                env=environment, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=stderr)

    def test_a_stop_during_a_hanging_download_is_felt_at_once(self):
        self.store.set_fault("/search?sitem=" + BOOK_B, "hang")
        log = os.path.join(self.folder, "run.tsv")
        process = self.start([BOOK_A, BOOK_B, BOOK_A], subprocess.PIPE,
                             extra_env={"ORVEL_TIMEOUT_S": "60"}, args=["--log", log])
        # The first code has its line and the second's search hangs. (With
        # several codes in flight the second search comes before the first
        # code ends.)
        deadline = time.monotonic() + 20
        while ("/search?sitem=" + BOOK_B not in self.store.targets()
               or not os.path.exists(log) or not read_outcome_log(log).codes):
            self.assertLess(time.monotonic(), deadline, "the second search never came")
            time.sleep(0.02)
        stopped = time.monotonic()
        process.send_signal(signal.SIGINT)
        stdout, stderr = process.communicate(timeout=30)
        check_no_sanitizer_report(stderr)
        self.assertLess(time.monotonic() - stopped, 1.5)
        self.assertEqual(process.returncode, 3, stderr)  # ended early
        with open(os.path.join(self.work, "books.csv"), "rb") as file:
            lines = file.read().split(b"\r\n")
        self.assertEqual([line.split(b",")[0] for line in lines[:-1]], [BOOK_A.encode()])
        self.assertEqual(read_messages(self.message_log), [])  # no failed-download box
        outcomes = read_outcome_log(log).outcomes()
        self.assertEqual(outcomes,
                         ["line written", "stopped", "not reached: the run was stopped"])
        self.assertIn(b"  2  " + BOOK_B.encode() + b"  stopped\n", stderr)

    def test_progress_line_only_on_a_terminal(self):
        primary, secondary = pty.openpty()
        try:
            process = self.start([BOOK_A, BOOK_B], secondary)
            os.close(secondary)
            secondary = None
            seen = b""
            while True:
                ready, _, _ = select.select([primary], [], [], 30)
                self.assertTrue(ready, "korvane.exe said nothing for 30 s")
                try:
                    chunk = os.read(primary, 4096)
                except OSError:  # the terminal is closed when the process ends
                    break
                if not chunk:
                    break
                seen += chunk
            process.communicate(timeout=30)
        finally:
            os.close(primary)
            if secondary is not None:
                os.close(secondary)
        self.assertIn(b"\r[1/2] " + BOOK_A.encode() + b"  0:00 elapsed", seen)
        self.assertIn(b"\r[2/2] " + BOOK_B.encode(), seen)
        self.assertIn(b"Summary: 2 codes, 2 lines written.", seen)
        check_no_sanitizer_report(seen)

        process = self.start([BOOK_A, BOOK_B], subprocess.PIPE)
        _, stderr = process.communicate(timeout=30)
        self.assertNotIn(b"[1/2]", stderr)
        self.assertEqual(stderr, b"Summary: 2 codes, 2 lines written.\n")

        process = self.start([BOOK_A, BOOK_B], subprocess.PIPE, args=["--quiet"])
        _, stderr = process.communicate(timeout=30)
        self.assertEqual(stderr, b"")


if __name__ == "__main__":
    unittest.main()
