"""How the plug-in talks to the store, through korvane.exe and the sample
store: who it says it is, that it asks for compressed pages and makes the
same output of them as of plain ones, and that a store closing every
connection costs it nothing but time."""

import unittest

from harness import SAMPLE_DICTIONARIES, StoreTestCase, run_korvane
from test_books import CODES as BOOK_CODES

USER_AGENT = "Orvel/1.3.0"
# The sample store's books, the pages of its contributor tests and its
# hostile item pages (bytes that are not EUC-JP, zero bytes, stray angle
# brackets): every byte of them must come through decoding unchanged.
CODES = BOOK_CODES + ["9784999000012", "9784999000029", "9784999000036", "9784999000043",
                      "4999900000424", "9784999100019", "9784999100026", "9784999100033"]


class NetworkTest(StoreTestCase):
    DICTIONARIES = SAMPLE_DICTIONARIES

    def run_codes(self, codes, **options):
        run = run_korvane(codes, self.work, store=self.store, **options)
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.messages, [])
        return run

    def test_every_request_names_the_plugin_and_asks_for_compression(self):
        self.run_codes(BOOK_CODES[:2])
        log = self.store.stats()["log"]
        self.assertEqual(len(log), 4)
        for entry in log:
            self.assertEqual(entry["user_agent"], USER_AGENT)
            self.assertEqual(entry["accept_encoding"], "gzip, deflate")

    def test_the_user_agent_can_be_set(self):
        self.run_codes(BOOK_CODES[:1], extra_env={"ORVEL_USER_AGENT": "Catalogue/2.0 (home)"})
        self.assertEqual({entry["user_agent"] for entry in self.store.stats()["log"]},
                         {"Catalogue/2.0 (home)"})

    def test_compressed_pages_make_the_same_output_in_fewer_bytes(self):
        outputs, wire = {}, {}
        for compress in ("gzip", "deflate", False):
            with self.subTest(compress=compress):
                self.store.reset()
                self.store.set_options(compress=compress)
                outputs[compress] = self.run_codes(CODES).output
                log = self.store.stats()["log"]
                self.assertEqual({entry["encoding"] for entry in log}, {compress or None})
                self.assertEqual(len(log), 2 * len(CODES))
                wire[compress] = sum(entry["bytes"] for entry in log)
        self.assertGreaterEqual(outputs["gzip"].count(b"\r\n"), len(BOOK_CODES))
        self.assertEqual(outputs["gzip"], outputs[False])
        self.assertEqual(outputs["deflate"], outputs[False])
        print("\n%d codes: %d bytes of pages plain, %d gzip, %d deflate"
              % (len(CODES), wire[False], wire["gzip"], wire["deflate"]))
        self.assertLess(wire["gzip"], wire[False] / 2)
        self.assertLess(wire["deflate"], wire[False] / 2)

    def test_a_store_that_closes_every_connection(self):
        self.store.set_options(keep_alive=False)
        run = self.run_codes(BOOK_CODES[:3])
        self.assertEqual(run.output.count(b"\r\n"), 3)
        stats = self.store.stats()
        self.assertEqual(stats["requests"], 6)
        self.assertEqual(stats["connections"], 6)


if __name__ == "__main__":
    unittest.main()
