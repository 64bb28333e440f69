"""The page cache through korvane.exe and the sample store: a run that keeps
the pages, then the same run offline with the store stopped (the same output
and messages); an offline run after a dictionary edit, which asks a running
store for nothing, against a fresh online run; cache entries damaged every way, on real files;
the bound on the folder; and --refresh.

The entry format is read and written here on its own (the layout that
plugin/page_cache_entry.h documents), so that rows can damage an entry past
its CRC and check what the plug-in wrote."""

import binascii
import dataclasses
import os
import random
import shutil
import struct
import tempfile
import time
import typing
import unittest
import zlib

from harness import REPOSITORY, SAMPLE_DICTIONARIES, SampleStore, StoreTestCase, run_korvane
from outcome_log import read_outcome_log

with open(os.path.join(REPOSITORY, "tests", "sample_store", "demo_codes.txt"),
          encoding="ascii") as _file:
    DEMO_CODES = _file.read().split()
UNKNOWN_BOOK = "9784999900015"  # the store finds nothing
NO_LINK = "9784000000024"  # a result line without a link
BOOK = "9784778312053"  # one book, for the rows
CODES = DEMO_CODES + [UNKNOWN_BOOK, NO_LINK]

CACHE = "cache"  # Folder, relative to the work folder
DAY = 86400
NOT_IN_CACHE = "not in the page cache"
LINE_WRITTEN = "line written"


# --- the entry format ---------------------------------------------------------

MARK = b"ORVELPC\x01"


def entry_name(host, code):
    """The entry's file name: FNV-1a (64 bits) of host, a zero byte and code."""
    value = 0xCBF29CE484222325
    for byte in host.encode("ascii") + b"\0" + code.encode("ascii"):
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return "%016x.pages" % value


@dataclasses.dataclass
class Page:
    url: bytes
    status: int
    body: bytes


@dataclasses.dataclass
class Entry:
    host: bytes
    code: bytes
    kept_at: int  # seconds since 1970
    search: Page
    item: Page
    ends: list = dataclasses.field(default_factory=list)  # where each field ends


def read_entry(data):
    """The entry `data` holds, with the end of each field; raises on anything
    else."""
    at, ends = 0, []

    def take(count):
        nonlocal at
        if at + count > len(data):
            raise ValueError("cut short at %d" % at)
        at += count
        ends.append(at)
        return data[at - count:at]

    def number(size):
        return int.from_bytes(take(size), "little")

    if take(8) != MARK:
        raise ValueError("no mark")
    kept_at = int.from_bytes(take(8), "little", signed=True)
    host = take(number(4))
    code = take(number(4))
    pages = []
    for _ in range(2):
        url = take(number(4))
        status, size, compressed = number(4), number(4), number(4)
        body = zlib.decompress(take(compressed))
        if len(body) != size:
            raise ValueError("page size")
        pages.append(Page(url, status, body))
    if number(4) != binascii.crc32(data[:at - 4]) or at != len(data):
        raise ValueError("CRC or length")
    return Entry(host, code, kept_at, pages[0], pages[1], ends)


def write_entry(entry):
    def text(value):
        return struct.pack("<I", len(value)) + value

    data = MARK + struct.pack("<q", entry.kept_at) + text(entry.host) + text(entry.code)
    for page in (entry.search, entry.item):
        compressed = zlib.compress(page.body)
        data += text(page.url) + struct.pack("<III", page.status, len(page.body),
                                             len(compressed)) + compressed
    return data + struct.pack("<I", binascii.crc32(data))


# --- helpers ------------------------------------------------------------------


def cache_environment(**more):
    return dict({"ORVEL_CACHE_DIR": CACHE}, **more)


class PageCacheTestCase(StoreTestCase):
    DICTIONARIES = SAMPLE_DICTIONARIES

    def setUp(self):
        super().setUp()
        self.cache = os.path.join(self.work, CACHE)

    def run_codes(self, codes, store=None, offline=False, refresh=False, env=None, **options):
        """A run with the cache, its outcome log read: (run, logged codes)."""
        store = store or self.store
        log = os.path.join(self.folder, "run-%d.tsv" % time.monotonic_ns())
        args = ["--log", log] + (["--offline"] if offline else []) + (
            ["--refresh"] if refresh else [])
        run = run_korvane(codes, self.work, store=store, args=args,
                          extra_env=cache_environment(**(env or {})), **options)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run, read_outcome_log(log).codes

    def entry_path(self, code, store=None):
        return os.path.join(self.cache, entry_name((store or self.store).host, code))

    def entries(self):
        return sorted(name for name in os.listdir(self.cache) if name.endswith(".pages"))

    def requests(self):
        return self.store.stats()["requests"]


class OfflineRerunTest(PageCacheTestCase):
    def test_the_offline_run_gives_what_the_online_run_gave(self):
        with SampleStore() as store:
            online, online_codes = self.run_codes(CODES, store=store)
            self.assertGreater(store.stats()["requests"], 0)
        self.assertEqual(len(self.entries()),
                         [code["Outcome"] for code in online_codes].count(LINE_WRITTEN))
        self.assertEqual({code["Pages from"] for code in online_codes}, {"store", ""})

        # The store is gone: a request would be refused, with a message.
        offline, offline_codes = self.run_codes(CODES, store=store, offline=True)
        self.assertIsNotNone(offline.output)
        self.assertEqual(offline.output, online.output)
        self.assertEqual(offline.messages, online.messages)
        for before, after in zip(online_codes, offline_codes, strict=True):
            if before["Outcome"] == LINE_WRITTEN:
                self.assertEqual(after["Outcome"], LINE_WRITTEN)
                self.assertEqual(after["Pages from"], "cache")
                self.assertEqual(after["Cache age days"], "0.0")
                self.assertEqual(after["Search URL"], before["Search URL"])
                self.assertEqual(after["Item bytes"], before["Item bytes"])
            elif before["Outcome"] == "the host's check gave nothing":
                self.assertEqual(after["Outcome"], before["Outcome"])  # never reached the store
            else:
                self.assertEqual(after["Outcome"], NOT_IN_CACHE, before["Entry"])
                self.assertEqual(after["Pages from"], "")
        self.assertIn("  15  %s  %s\n" % (UNKNOWN_BOOK, NOT_IN_CACHE), offline.stderr)

    def test_an_offline_run_after_a_dictionary_edit_equals_a_fresh_online_run(self):
        first, _ = self.run_codes(DEMO_CODES)
        dictionary = os.path.join(self.work, "AuthDB.dat")
        with open(dictionary, "rb") as file:
            text = file.read()
        edited = text.replace("|霧島 蒼|".encode("cp932"), "|霧島 あお|".encode("cp932"))
        self.assertNotEqual(edited, text)
        with open(dictionary, "wb") as file:
            file.write(edited)

        self.store.reset()
        offline, codes = self.run_codes(DEMO_CODES, offline=True)
        self.assertEqual(self.requests(), 0)
        fresh = run_korvane(DEMO_CODES, self.work, store=self.store)
        self.assertEqual(offline.output, fresh.output)
        self.assertEqual(offline.messages, fresh.messages)
        self.assertNotEqual(offline.output, first.output)
        self.assertIn("霧島 あお", offline.output_text)

    def test_a_younger_entry_serves_online_and_refresh_downloads_again(self):
        self.run_codes([BOOK, UNKNOWN_BOOK])
        # Made a day older, so that a rewrite shows.
        path = self.entry_path(BOOK)
        with open(path, "rb") as file:
            entry = read_entry(file.read())
        entry.kept_at -= DAY
        with open(path, "wb") as file:
            file.write(write_entry(entry))

        self.store.reset()
        _, codes = self.run_codes([BOOK, UNKNOWN_BOOK])
        self.assertEqual(self.store.targets(), ["/search?sitem=" + UNKNOWN_BOOK])
        self.assertEqual([code["Pages from"] for code in codes], ["cache", "store"])
        self.assertEqual(codes[0]["Cache age days"], "1.0")

        self.store.reset()
        _, codes = self.run_codes([BOOK, UNKNOWN_BOOK], refresh=True)
        self.assertEqual(len(self.store.targets()), 3)
        self.assertEqual([code["Pages from"] for code in codes], ["store", "store"])
        with open(path, "rb") as file:
            self.assertGreater(read_entry(file.read()).kept_at, entry.kept_at)

        both = run_korvane([BOOK], self.work, store=self.store, args=["--offline", "--refresh"])
        self.assertEqual(both.returncode, 2)
        self.assertIn("--offline and --refresh", both.stderr)


# --- damaged entries ------------------------------------------------------------


@dataclasses.dataclass(kw_only=True)
class Damage:
    """One way of damaging BOOK's entry: `change` takes the entry's path and
    its good bytes. `serves_offline`: an entry that is only too old."""
    name: str
    change: typing.Callable
    serves_offline: bool = False


def written(data):
    def change(path, _good):
        with open(path, "wb") as file:
            file.write(data)
    return change


def edited(edit):
    """The good entry read, edited and written again whole (CRC and all)."""
    def change(path, good):
        entry = read_entry(good)
        edit(entry)
        with open(path, "wb") as file:
            file.write(write_entry(entry))
    return change


def flipped(position):
    def change(path, good):
        data = bytearray(good)
        data[position if position >= 0 else len(data) + position] ^= 0x01
        with open(path, "wb") as file:
            file.write(bytes(data))
    return change


def cut(end):
    def change(path, good):
        with open(path, "wb") as file:
            file.write(good[:end])
    return change


def folder_in_its_place(path, _good):
    os.remove(path)
    os.mkdir(path)


def huge(path, _good):
    """Five gigabytes, sparse: read whole, it would fill the memory."""
    with open(path, "wb") as file:
        file.truncate(5 * 1024 ** 3)


def set_field(name, value):
    return edited(lambda entry: setattr(entry, name, value))


def set_title(title):
    def edit(entry):
        entry.item.body = entry.item.body.replace("ソーダ水".encode("euc_jp"),
                                                  title.encode("euc_jp"))
    return edit


DAMAGES = [
    Damage(name="empty", change=written(b"")),
    Damage(name="a folder in its place", change=folder_in_its_place),
    Damage(name="huge", change=huge),
    Damage(name="a flipped byte in the time", change=flipped(9)),
    Damage(name="a flipped byte in the item page", change=flipped(-12)),
    Damage(name="a flipped byte in the CRC", change=flipped(-1)),
    Damage(name="another store's", change=set_field("host", b"books.example")),
    Damage(name="another code's", change=set_field("code", b"9784310120849")),
    Damage(name="another format's", change=written(b"ORVELPC\x02" + bytes(100))),
    Damage(name="older than MaxAgeDays", change=edited(
        lambda entry: setattr(entry, "kept_at", entry.kept_at - 30 * DAY)), serves_offline=True),
]


class DamagedEntryTest(PageCacheTestCase):
    def test_damaged_entries_are_downloaded_again_online_and_absent_offline(self):
        reference, _ = self.run_codes([BOOK])
        path = self.entry_path(BOOK)
        with open(path, "rb") as file:
            good = file.read()
        entry = read_entry(good)
        # Every cut and every other damage holds a title of its own, so that
        # its text reaching the output would show.
        marked = write_entry(dataclasses.replace(
            entry, item=Page(entry.item.url, entry.item.status,
                             entry.item.body.replace("ソーダ水".encode("euc_jp"),
                                                     "壊れた頁".encode("euc_jp")))))
        damages = list(DAMAGES) + [
            Damage(name="cut at byte %d" % end, change=written(marked[:end]))
            for end in read_entry(marked).ends[:-1] + [len(marked) - 1]]
        for damage in damages:
            with self.subTest(damage.name):
                self.restore(path, good)
                damage.change(path, marked if damage.name.startswith("a flipped") else good)
                self.store.reset()
                online, codes = self.run_codes([BOOK])
                self.assertEqual(self.store.targets()[0], "/search?sitem=" + BOOK)
                self.assertEqual(len(self.store.targets()), 2)
                self.assertEqual(online.output, reference.output)
                self.assertEqual(online.messages, [])
                self.assertEqual(codes[0]["Pages from"], "store")
                if os.path.isfile(path):  # written again, whole
                    with open(path, "rb") as file:
                        self.assertEqual(read_entry(file.read()).item, entry.item)

                self.restore(path, good)
                damage.change(path, marked if damage.name.startswith("a flipped") else good)
                offline, codes = self.run_codes([BOOK], offline=True)
                self.assertEqual(offline.messages, [])
                if damage.serves_offline:
                    self.assertEqual(codes[0]["Outcome"], LINE_WRITTEN)
                    self.assertEqual(offline.output, reference.output)
                    self.assertEqual(codes[0]["Cache age days"], "30.0")
                else:
                    self.assertEqual(codes[0]["Outcome"], NOT_IN_CACHE)
                    self.assertEqual(offline.output, b"")
                for run in (online, offline):
                    self.assertNotIn("壊れた頁", run.output_text)

    @staticmethod
    def restore(path, good):
        if os.path.isdir(path):
            os.rmdir(path)
        with open(path, "wb") as file:
            file.write(good)


# --- the bound on the folder --------------------------------------------------

# Books of the sample store, each with an item page of its own.
LARGE_BOOKS = ["9784778312053", "9784310120849", "9784909876133", "4051234568",
               "4912345678904", "9784860213077", "9784436011588", "9784778312190"]
LARGE_ITEM_PAGES = ["book-comic-volume", "book-novel-label", "book-preorder",
                    "book-heading-break", "book-disc", "book-noimage", "book-two-prices",
                    "book-comic-label"]


class MaxMBTest(PageCacheTestCase):
    @classmethod
    def start_store(cls):
        # Item pages of about 400 KB of noise each, which compresses to about
        # 300 KB: eight of them are more than twice MaxMB=1.
        cls.root = tempfile.mkdtemp(prefix="e2e-cache-pages-")
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        pages = os.path.join(cls.root, "pages")
        shutil.copytree(os.path.join(REPOSITORY, "tests", "sample_store", "pages"), pages)
        noise = random.Random(20)
        for name in LARGE_ITEM_PAGES:
            path = os.path.join(pages, "item", name + ".html")
            with open(path, encoding="utf-8") as file:
                text = file.read()
            filler = "".join(noise.choice("abcdefghijklmnopqrstuvwxyz0123456789+/")
                             for _ in range(400 * 1024))
            with open(path, "w", encoding="utf-8") as file:
                file.write(text.replace("</body>", "<!-- %s -->\n</body>" % filler))
        return super().start_store(root=pages)

    def test_a_run_past_the_bound_leaves_the_newest_entries(self):
        # Two entries of an earlier run, from last week: they go first.
        self.run_codes(LARGE_BOOKS[:2])
        week_ago = time.time() - 7 * DAY
        for name in self.entries():
            os.utime(os.path.join(self.cache, name), (week_ago, week_ago))
        mine = os.path.join(self.cache, "notes.txt")  # not the cache's: stays, not counted
        with open(mine, "wb") as file:
            file.write(bytes(2 * 1024 * 1024))

        _, codes = self.run_codes(LARGE_BOOKS[2:], env={"ORVEL_CACHE_MAX_MB": "1"})
        self.assertEqual([code["Outcome"] for code in codes], [LINE_WRITTEN] * 6)
        sizes = {name: os.path.getsize(os.path.join(self.cache, name)) for name in self.entries()}
        self.assertLessEqual(sum(sizes.values()), 1024 * 1024)
        self.assertTrue(os.path.exists(mine))
        kept = [code for code in LARGE_BOOKS if entry_name(self.store.host, code) in sizes]
        self.assertGreaterEqual(len(kept), 2)
        self.assertEqual(kept, LARGE_BOOKS[-len(kept):])


if __name__ == "__main__":
    unittest.main()
