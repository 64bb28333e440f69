"""A store that cannot be reached (GiveUpAfter): after so many codes in a
row that never reached the store, the run ends as a stop ends it, with one
closing message instead of one "ダウンロード失敗" a code; a store that
answers, even with an error, is never given up; without the key nothing
changes."""

import dataclasses
import os
import threading
import time
import typing
import unittest

from harness import StoreTestCase, closed_port, run_korvane
from outcome_log import read_outcome_log
from relay import Relay

DOWNLOAD_FAILED = "ダウンロード失敗"
GIVEN_UP = "not reached: the store could not be reached"
REFUSED = "search download failed"

# The second book's item page, which the store holds back in the row of a
# store that goes away.
SECOND_ITEM = "/item/book-novel-label"
# Sample books of the store, each with its own pages.
BOOKS = ["9784778312053", "9784310120849", "9784909876133", "4051234568", "4912345678904",
         "9784860213077", "9784436011588", "9784778312190", "9784999000012", "9784999000029"]


def closing(cause, codes_left):
    return ("書店に接続できないため、検索を中止しました。\r\n原因: %s\r\n調べなかったコード: %d 件"
            % (cause, codes_left))


@dataclasses.dataclass(kw_only=True)
class Row:
    name: str
    environment: dict
    store: str  # "dead": nothing listens; "dies": gone after two books; "busy": 503 to all
    messages: list
    outcomes: list
    lines: int  # of the output
    status: int = 3  # korvane.exe's exit status
    ended: typing.Optional[str] = None  # the log's "# run ended" text


def dead(give_up, codes_left, before=0):
    return [REFUSED] * give_up + [GIVEN_UP] * codes_left, \
        "the store could not be reached (refused) for %d codes in a row; %d codes not looked up" \
        % (give_up, codes_left)


ROWS = []
for in_flight in ("1", "4"):
    outcomes, ended = dead(3, 7)
    ROWS.append(Row(name="dead store, GiveUpAfter=3, %s in flight" % in_flight,
                    environment={"ORVEL_GIVE_UP_AFTER": "3", "ORVEL_PARALLEL": in_flight},
                    store="dead", messages=[DOWNLOAD_FAILED] * 3 + [closing("refused", 7)],
                    outcomes=outcomes, lines=0, ended=ended))
    ROWS.append(Row(name="a busy store is never given up, %s in flight" % in_flight,
                    environment={"ORVEL_GIVE_UP_AFTER": "3", "ORVEL_PARALLEL": in_flight,
                                 "ORVEL_RETRIES": "0"},
                    store="busy", messages=[DOWNLOAD_FAILED] * 10,
                    outcomes=["search download failed"] * 10, lines=0, status=0))
ROWS += [
    Row(name="dead store without GiveUpAfter: one message a code", environment={},
        store="dead", messages=[DOWNLOAD_FAILED] * 10, outcomes=[REFUSED] * 10, lines=0, status=0),
    Row(name="dead store, GiveUpAfter=0", environment={"ORVEL_GIVE_UP_AFTER": "0"},
        store="dead", messages=[DOWNLOAD_FAILED] * 10, outcomes=[REFUSED] * 10, lines=0, status=0),
    # One code at a time only: with several in flight, the codes after the
    # second would have had their pages before the store went.
    Row(name="a store gone after two books, GiveUpAfter=3",
        environment={"ORVEL_GIVE_UP_AFTER": "3"}, store="dies",
        messages=[DOWNLOAD_FAILED] * 3 + [closing("refused", 5)],
        outcomes=["line written"] * 2 + [REFUSED] * 3 + [GIVEN_UP] * 5, lines=2,
        ended="the store could not be reached (refused) for 3 codes in a row; "
              "5 codes not looked up"),
]


class GiveUpTest(StoreTestCase):
    def run_row(self, row):
        self.store.reset()
        environment = dict(row.environment)
        log = os.path.join(self.folder, "run-%d.tsv" % ROWS.index(row))
        if row.store == "dead":
            environment["ORVEL_STORE_HOST"] = "127.0.0.1:%d" % closed_port()
            return self.run_korvane(environment, log)
        if row.store == "busy":
            for code in BOOKS:
                self.store.set_fault("/search?sitem=" + code, "503")
            return self.run_korvane(environment, log)
        # The store behind a relay that stops taking connections while the
        # second book's item page is on its way (held back a second); the
        # store closes every connection after its answer, so the third
        # book's search needs a new one, which is refused.
        relay = Relay(upstream_port=self.store.port)
        self.addCleanup(relay.stop_accepting)
        self.store.set_options(keep_alive=False)
        self.store.set_fault(SECOND_ITEM, "slow", delay=1, chunk=1 << 20, times=1)
        environment["ORVEL_STORE_HOST"] = relay.host

        def stop_when_the_second_item_page_was_asked_for():
            deadline = time.monotonic() + 30
            while not any(target.startswith(SECOND_ITEM) for target in self.store.targets()):
                if time.monotonic() > deadline:
                    return
                time.sleep(0.01)
            relay.stop_accepting()

        watcher = threading.Thread(target=stop_when_the_second_item_page_was_asked_for,
                                   daemon=True)
        watcher.start()
        result = self.run_korvane(environment, log)
        watcher.join(30)
        return result

    def run_korvane(self, environment, log):
        run = run_korvane(BOOKS, self.work, store=self.store, extra_env=environment,
                          args=["--log", log], timeout=120)
        return run, read_outcome_log(log)

    def test_every_row(self):
        for row in ROWS:
            with self.subTest(row.name):
                (run, log) = self.run_row(row)
                self.assertEqual(run.returncode, row.status, run.stderr)
                self.assertEqual(run.messages, row.messages)
                self.assertEqual(log.outcomes(), row.outcomes)
                self.assertIsNotNone(run.output)
                self.assertEqual(run.output.count(b"\r\n"), row.lines)
                ended = [line[len("# run ended: "):] for line in log.lines
                         if line.startswith("# run ended: ")]
                self.assertEqual(ended, [row.ended] if row.ended else [])
                if row.ended:
                    self.assertIn("The run ended early: " + row.ended, run.stderr)


if __name__ == "__main__":
    unittest.main()
