"""Several codes in flight (Parallel=4): the spine lines and the outcome
log's tests again with four codes in flight, a store that answers later
codes first, a stop while four are in flight, and never more connections
than codes in flight. The fault table runs its rows with four in flight
itself (test_faults)."""

import dataclasses
import os
import signal
import subprocess
import time
import unittest

import harness
import test_outcome_log
import test_spine_lines
from harness import StoreTestCase, korvane_environment, korvane_path, on_linux, run_korvane
from outcome_log import read_outcome_log

IN_FLIGHT = {"ORVEL_PARALLEL": "4"}
ONE_AT_A_TIME = {"ORVEL_PARALLEL": "1"}

# Sample books of the store, each with its own pages.
BOOKS = ["9784778312053", "9784310120849", "9784909876133", "4051234568", "4912345678904",
         "9784860213077", "9784436011588", "9784778312190", "9784999000012", "9784999000029",
         "9784999000036", "9784999000043"]


def search(code):
    return "/search?sitem=" + code


class InFlight:
    """Runs every korvane.exe of the test class with four codes in flight."""

    def setUp(self):
        previous = harness.configuration()
        harness.configure(dataclasses.replace(
            previous, environment=dict(previous.environment, **IN_FLIGHT)))
        self.addCleanup(harness.configure, previous)
        super().setUp()


class SpineLinesInFlightTest(InFlight, test_spine_lines.SpineLinesTest):
    # The stop is requested at the second code's turn. With four in flight
    # the searches of codes 2 and 3 went out with the first code's, and may
    # have been answered; the lines are still the first code's alone.
    def test_stop_keeps_the_lines_collected(self):
        run = run_korvane([test_spine_lines.BOOK_A, test_spine_lines.BOOK_B,
                           test_spine_lines.BOOK_A], self.work, store=self.store,
                          args=["--stop-at", "2"])
        self.assertIsNotNone(run.output, run.stderr)
        self.assertEqual([line.split(",")[0] for line in run.output_text.split("\r\n")[:-1]],
                         [test_spine_lines.BOOK_A])
        searches = [t for t in self.store.targets() if t.startswith("/search")]
        self.assertLessEqual(len(searches), 3)
        self.assertIn(search(test_spine_lines.BOOK_A), searches)


class MarkerDriftInFlightTest(InFlight, test_outcome_log.MarkerDriftTest):
    pass


class TerminalInFlightTest(InFlight, test_outcome_log.TerminalTest):
    pass


class InFlightTest(StoreTestCase):
    def run_both(self, codes, faults=None):
        """The run one code at a time and with four in flight, each against
        the store with `faults`: (output, messages, outcomes, requests)."""
        seen = []
        for environment in (ONE_AT_A_TIME, IN_FLIGHT):
            self.store.reset()
            for path, fields in (faults or {}).items():
                self.store.set_fault(path, **fields)
            log = os.path.join(self.folder, "run-%s.tsv" % environment["ORVEL_PARALLEL"])
            run = run_korvane(codes, self.work, store=self.store, extra_env=environment,
                              args=["--log", log], timeout=120)
            self.assertEqual(run.returncode, 0, run.stderr)
            stats = self.store.stats()
            seen.append((run.output, run.messages, read_outcome_log(log).outcomes(),
                         sorted(entry["target"] for entry in stats["log"]),
                         stats["peak_answering"], run.elapsed))
        return seen

    def test_a_store_that_answers_later_codes_first(self):
        # Each search is held back less than the one before it.
        faults = {search(code): {"mode": "slow", "delay": 0.06 * (len(BOOKS) - i), "chunk": 1 << 20, "times": 1}
                  for i, code in enumerate(BOOKS)}
        serial, in_flight = self.run_both(BOOKS, faults)
        self.assertEqual(in_flight[:4], serial[:4])
        self.assertEqual(serial[2], ["line written"] * len(BOOKS))
        # The waiting overlapped.
        self.assertLess(in_flight[5], serial[5])

    # The store is asked for at most as many pages at once as codes are in
    # flight (bench/batch_latency.py counts the connections themselves).
    def test_never_more_requests_at_once_than_codes_in_flight(self):
        faults = {search(code): {"mode": "slow", "delay": 0.1, "chunk": 1 << 20, "times": 1}
                  for code in BOOKS}
        serial, in_flight = self.run_both(BOOKS, faults)
        print("\nthe most requests answered at once: %d one at a time, %d with four in flight"
              % (serial[4], in_flight[4]))
        self.assertEqual(serial[4], 1)
        self.assertLessEqual(in_flight[4], 4)
        self.assertGreaterEqual(in_flight[4], 2)

    def test_a_stop_with_four_in_flight(self):
        # The store holds code k's search; once the codes before it have
        # their lines (the outcome log says so as each one ends), the stop
        # comes: exactly their lines, code k stopped, and the codes after it
        # not reached, though their pages were on their way.
        if not on_linux():
            self.skipTest("signals of the Linux build")
        codes = BOOKS[:8]
        k = 4  # the fifth code
        self.store.set_fault(search(codes[k]), "hang")
        log = os.path.join(self.folder, "run.tsv")
        codes_file = os.path.join(self.folder, "codes.txt")
        with open(codes_file, "w", encoding="ascii", newline="") as file:
            file.write("\r\n".join(codes))
        environment = korvane_environment(
            self.store, os.path.join(self.folder, "messages.log"),
            dict(IN_FLIGHT, ORVEL_TIMEOUT_S="60"))
        process = subprocess.Popen([korvane_path(), "--work", self.work, "--log", log,
                                    codes_file], env=environment, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + 30
            while True:
                if (len(read_outcome_log(log).codes) >= k
                        and search(codes[k]) in self.store.targets()):
                    break
                self.assertLess(time.monotonic(), deadline, "the store never got that far")
                time.sleep(0.02)
            process.send_signal(signal.SIGINT)
            _, stderr = process.communicate(timeout=30)
        finally:
            if process.poll() is None:
                process.kill()
                process.communicate()
        harness.check_no_sanitizer_report(stderr)
        outcomes = read_outcome_log(log).outcomes()
        self.assertEqual(outcomes, ["line written"] * k + ["stopped"] +
                         ["not reached: the run was stopped"] * (len(codes) - k - 1), stderr)
        with open(os.path.join(self.work, "books.csv"), "rb") as file:
            lines = file.read().split(b"\r\n")[:-1]
        self.assertEqual([line.split(b",")[0].decode() for line in lines], codes[:k])
        self.assertEqual(harness.read_messages(os.path.join(self.folder, "messages.log")), [])
        # Nothing of the pages fetched ahead stays in the work folder.
        self.assertFalse([name for name in os.listdir(self.work) if name.startswith("orvel-ahead")])


if __name__ == "__main__":
    unittest.main()
