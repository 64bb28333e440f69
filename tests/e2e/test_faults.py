"""Faults of the store, the network, the work folder and the output, one row
each, through korvane.exe and the sample store. Every row checks the same
things: the run ends normally, within the time-outs it was given, with the
exit status that tells a script whether the lines were kept (1 after an
error); the user sees exactly the messages they must know about; and every
line collected before the fault is in the output file, with the good codes
around the fault looked up as usual.

Some rows need mounts of their own (a read-only folder, a full disk): the
test process then moves into a mount namespace of its own, so that nothing
outside it sees them. Without the right to mount (root), those rows skip."""

import collections
import contextlib
import csv
import ctypes
import dataclasses
import io
import os
import random
import shutil
import socket
import tempfile
import threading
import time
import typing
import unittest

from harness import (REPOSITORY, SampleStore, StoreTestCase, closed_port, configuration,
                     korvane_path, run_korvane, work_file)
from outcome_log import read_outcome_log

DOWNLOAD_FAILED = "ダウンロード失敗"
UNEXPECTED_ERROR = "処理中にエラーが発生しました\r\n"
NO_WORK_FOLDER = "作業フォルダがありません\r\n"
UNWRITABLE = " に書き込めません"
UNREADABLE = " を読み込めません"

# Good books: result pages of the sample store that link to the placeholder
# item page.
BOOK_A = "9784000000017"
BOOK_B = "9784000000109"
ITEM_A = "/item/placeholder?l-id=search-c-item-text-01"  # both books' item request
# Codes whose pages this module adds to a copy of the fixtures.
FAULTY = "9784999800018"  # links to /item/fault-target, which the rows make fail
BAD_ITEM_PAGE = "9784999800025"  # links to an item page that is not EUC-JP
FAULTY_ITEM = "/item/fault-target"
ITEM_FAULTY = FAULTY_ITEM + "?l-id=search-c-item-text-01"
# Result pages of the sample store with hostile links or bytes.
CR_LF_LINK = "9784000000048"
SPACE_LINK = "9784000000055"
BAD_RESULT_PAGE = "9784000000062"

FIFTY_MEGABYTES = 50 * 1024 * 1024
HANG_TIMEOUT_S = 2
# The largest page the plug-in stores unless configured.
PAGE_BOUND = 64 * 1024 * 1024


def search(code):
    return "/search?sitem=" + code


def result_page(code, item):
    return ("<html><head><title>%s</title></head><body>\n"
            '<div class="search-c-item-text"><a href="https://{{STORE}}/item/%s'
            '?l-id=search-c-item-text-01">本</a></div>\n'
            "</body></html>\n" % (code, item))


FAULT_TARGET_PAGE = ("<html><head><title>故障試験</title></head><body>\n"
                     '<h1 itemprop="name">故障試験の本</h1>\n'
                     "<p>\n</p>\n</body></html>\n")

# Not EUC-JP: a three-byte 8F form and a lone 8E in the title, bytes that no
# EUC-JP text holds (FF FE 80), a lead byte before the heading's end tag, one
# before a line break and one as the very last byte.
BAD_ITEM_BYTES = (b"<html><head><title>bad</title></head><body>\n"
                  b'<h1 itemprop="name">\xc9\xd4\xc0\xb5\x8f\xa2\xaf\x8e \xff\xfe\x80\xa4</h1>\n'
                  b"<p>\xa4\n"
                  b"</p>\n"
                  b"</body></html>\n\xa4")


def write_fixture_root(folder):
    """The sample store's fixtures and this module's pages, in `folder`."""
    shutil.copytree(os.path.join(REPOSITORY, "tests", "sample_store", "pages"), folder)
    pages = {
        ("search", FAULTY + ".html"): result_page(FAULTY, "fault-target").encode("utf-8"),
        ("search", BAD_ITEM_PAGE + ".html"): result_page(BAD_ITEM_PAGE, "bad-euc-jp").encode(),
        ("item", "fault-target.html"): FAULT_TARGET_PAGE.encode("utf-8"),
        ("item", "bad-euc-jp.bin"): BAD_ITEM_BYTES,
    }
    for (kind, name), data in pages.items():
        with open(os.path.join(folder, kind, name), "wb") as file:
            file.write(data)


def garbage_codes(count, seed=6):
    """Entries that no code check accepts: printable ASCII and Shift-JIS
    bytes, of every length up to 40 and the combined codes' 18 and 26, never
    a line break or a zero byte (which would end the list)."""
    generator = random.Random(seed)
    alphabet = bytes(range(0x20, 0x7F)) + bytes(range(0x81, 0xFD))
    codes = []
    while len(codes) < count:
        length = generator.choice([18, 26, generator.randint(1, 40)])
        code = bytes(generator.choice(alphabet) for _ in range(length))
        if not set(code) <= set(b"0123456789Xx- "):
            codes.append(code)
    return codes


# --- mounts that only this process sees --------------------------------------

CLONE_NEWNS = 0x00020000
MS_RDONLY = 0x1
MS_REC = 0x4000
MS_PRIVATE = 0x40000
MNT_DETACH = 0x2
_LIBC = ctypes.CDLL(None, use_errno=True)
_NAMESPACE = {}  # "reason": why private mounts are not possible ("" when they are)


def private_mounts_unavailable():
    """The empty text when this process can make mounts of its own; why not
    otherwise. The first call moves the process into a mount namespace of its
    own, with every mount private, so nothing mounted later is seen outside."""
    if "reason" not in _NAMESPACE:
        if threading.active_count() > 1:
            _NAMESPACE["reason"] = "the test process already runs threads"
        elif _LIBC.unshare(CLONE_NEWNS) != 0:
            _NAMESPACE["reason"] = "unshare: " + os.strerror(ctypes.get_errno())
        elif _LIBC.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
            _NAMESPACE["reason"] = "private mounts: " + os.strerror(ctypes.get_errno())
        else:
            _NAMESPACE["reason"] = ""
    return _NAMESPACE["reason"]


def mount_tmpfs(folder, options, read_only=False):
    flags = MS_RDONLY if read_only else 0
    if _LIBC.mount(b"tmpfs", folder.encode(), b"tmpfs", flags, options.encode()) != 0:
        raise OSError(ctypes.get_errno(), "mount tmpfs on " + folder)


def unmount(folder):
    _LIBC.umount2(folder.encode(), MNT_DETACH)


# --- the rows ----------------------------------------------------------------


@dataclasses.dataclass
class Case:
    """One row's run: where it works and writes, and what it set up."""
    store: SampleStore
    work: str
    out: str
    scratch: str  # a temporary folder of the row's own
    environment: dict
    stack: contextlib.ExitStack
    peaks: dict = dataclasses.field(default_factory=dict)  # what `during` measured


def private_folder(case, name):
    folder = os.path.join(case.scratch, name)
    os.mkdir(folder)
    return folder


def needs_mounts():
    reason = private_mounts_unavailable()
    if reason:
        raise unittest.SkipTest("no mounts of its own: " + reason)


def store_at_closed_port(case):
    case.environment["ORVEL_STORE_HOST"] = "127.0.0.1:%d" % closed_port()


def store_that_never_speaks(case):
    """A port that accepts connections (the kernel does) and never says a word,
    not even the TLS handshake."""
    listener = case.stack.enter_context(socket.socket())
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    case.environment["ORVEL_STORE_HOST"] = "127.0.0.1:%d" % listener.getsockname()[1]


def missing_work_folder(case):
    case.work = os.path.join(case.scratch, "no-such-folder")
    case.out = os.path.join(case.scratch, "books.csv")


def output_in_missing_folder(case):
    case.out = os.path.join(case.work, "no-such-folder", "books.csv")


def output_in_read_only_folder(case):
    needs_mounts()
    folder = private_folder(case, "read-only")
    mount_tmpfs(folder, "size=64k", read_only=True)
    case.stack.callback(unmount, folder)
    case.out = os.path.join(folder, "books.csv")


def output_in_proc(case):
    # Nobody, root included, can make a file in /proc: opening one to write
    # fails with ENOENT.
    case.out = "/proc/orvel-books.csv"


def output_on_full_disk(free_bytes):
    """A small file system of the row's own, filled up to `free_bytes` of
    free room (whole pages)."""
    def place(case):
        needs_mounts()
        folder = private_folder(case, "full-disk")
        mount_tmpfs(folder, "size=64k,nr_inodes=16")
        case.stack.callback(unmount, folder)
        filler = os.path.join(folder, "filler")
        with open(filler, "wb", buffering=0) as file:
            with contextlib.suppress(OSError):
                while True:
                    file.write(bytes(4096))
        os.truncate(filler, os.path.getsize(filler) - free_bytes)
        case.out = os.path.join(folder, "books.csv")
    return place


def author_dictionary_file(case):
    with open(os.path.join(case.work, "AuthDB.dat"), "wb") as file:
        file.write(b"|x|x|\r\n")


def wait_for_request(store, target, seconds=15):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if target in store.targets():
            return
        time.sleep(0.02)
    raise AssertionError("the store never saw %s" % target)


def author_dictionary_becomes_a_folder(case):
    """While the first book's item page is on its way (the store holds it back
    for a second), AuthDB.dat becomes a folder: it exists and cannot be read
    when the next code loads it."""
    wait_for_request(case.store, ITEM_A)
    path = os.path.join(case.work, "AuthDB.dat")
    os.remove(path)
    os.mkdir(path)


def arrivals(log, target=None):
    """When the store saw each request (of `target`, when given), in seconds."""
    return [entry["time"] for entry in log if target is None or entry["target"] == target]


def tried_again_after(target, seconds):
    """The second request of `target` came at least `seconds` after the
    first (less a little for the clocks' steps)."""
    def check(test, case, log):
        first, second = arrivals(log, target)
        test.assertGreaterEqual(second - first, seconds - 0.05)
    return check


def requests_apart(seconds):
    """The requests after the first came `seconds` apart. The store sees when
    a request arrives, not when the plug-in started it: on a loaded machine
    one that arrives late shortens the gap after it, so each gap is held to
    half the interval and all of them together to the whole. The first is
    left out: its TLS handshake delays it, not the next."""
    def check(test, case, log):
        times = arrivals(log)[1:]
        for earlier, later in zip(times, times[1:]):
            test.assertGreaterEqual(later - earlier, seconds / 2)
        test.assertGreaterEqual(times[-1] - times[0], (len(times) - 1) * seconds - 0.1)
    return check


def compressed_pages(test, case, log):
    """Every page went out gzip-compressed, as asked, and the item page in
    fewer bytes than it has."""
    for entry in log:
        test.assertIn("gzip", entry["accept_encoding"] or "")
        test.assertEqual(entry["encoding"], "gzip", entry["target"])
    item = next(entry for entry in log if entry["target"] == ITEM_FAULTY)
    test.assertLess(item["bytes"], len(FAULT_TARGET_PAGE.encode("euc_jp")))


def korvane_process(seconds=30):
    """The pid of the korvane.exe this process started, once it runs."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        for entry in os.listdir("/proc"):
            try:
                with open("/proc/%s/status" % entry, encoding="utf-8") as file:
                    status = dict(line.split(":\t", 1) for line in file.read().splitlines()
                                  if ":\t" in line)
            except (OSError, ValueError):
                continue
            if (status.get("Name", "").strip() == "korvane.exe"
                    and int(status.get("PPid", 0)) == os.getpid()):
                return int(entry)
        time.sleep(0.005)
    raise AssertionError("korvane.exe did not start")


def watch_memory_and_disk(case):
    """Samples, until the run ends, the peak memory of korvane.exe and the
    largest file in the work folder (the scratch file, or with several codes
    in flight a page's file of its own), into case.peaks."""
    case.peaks = {"memory": 0, "scratch": 0}
    pid = korvane_process()
    folder = work_file(case.work).replace("\\", "/")
    while True:
        try:
            with open("/proc/%d/status" % pid, encoding="utf-8") as file:
                for line in file:
                    if line.startswith("VmHWM:"):
                        kilobytes = int(line.split()[1])
                        case.peaks["memory"] = max(case.peaks["memory"], kilobytes * 1024)
        except (OSError, ValueError):
            break  # the run has ended
        with contextlib.suppress(OSError):
            for entry in os.scandir(folder):
                if entry.name == "Temp.html" or entry.name.startswith("orvel-ahead-"):
                    case.peaks["scratch"] = max(case.peaks["scratch"], entry.stat().st_size)
        time.sleep(0.002)


def within_the_page_bound(test, case, log):
    """Nothing past the bound went to disk, nor was held in memory. Memory is
    the Linux build's only: Wine's own is not the plug-in's, nor is a
    sanitizer's, whose shadow memory grows with the plug-in's."""
    print("\npast the page bound: peak memory %.1f MB, scratch file at most %.1f MB"
          % (case.peaks["memory"] / 2**20, case.peaks["scratch"] / 2**20))
    test.assertGreater(case.peaks["scratch"], 0)
    test.assertLessEqual(case.peaks["scratch"], PAGE_BOUND)
    if run_under_linux() and not built_with_sanitizer(b"libasan.so", b"libtsan.so"):
        test.assertGreater(case.peaks["memory"], 0)
        test.assertLess(case.peaks["memory"], PAGE_BOUND)


def run_under_linux():
    return configuration().separator == "/"


def built_with_sanitizer(*runtimes):
    """Whether korvane.exe links one of the sanitizer runtimes named."""
    with open(korvane_path(), "rb") as file:
        program = file.read()
    return any(runtime in program for runtime in runtimes)


def unexpected_error(text):
    return lambda case: [UNEXPECTED_ERROR + text(case)]


@dataclasses.dataclass(kw_only=True)
class Row:
    name: str
    codes: typing.Any  # a list of texts (the harness joins them with CR LF), or bytes
    messages: typing.Any  # the messages shown, or a function of the Case giving them
    lines: typing.Optional[list]  # the output's first columns; None: no output file
    requests: list  # what the store was asked, in order
    seconds: tuple = (0, 10)  # the run's elapsed time lies in [first, second)
    faults: dict = dataclasses.field(default_factory=dict)  # path -> fault fields
    environment: dict = dataclasses.field(default_factory=dict)
    place: typing.Optional[typing.Callable] = None  # sets up the Case before the run
    during: typing.Optional[typing.Callable] = None  # runs beside the run
    # Checks the store's request log after the run: after(test, case, log).
    after: typing.Optional[typing.Callable] = None
    # What the outcome log says of each code, with a failed download's cause:
    # a list, or None when a row's codes are all good books (every one
    # "line written"); [] when the run ends before the first code.
    outcomes: typing.Optional[list] = None
    # With four codes in flight (IN_FLIGHT), what differs, for a row whose
    # meaning is order in time: its time bounds, and a check of the requests
    # made instead of `requests` as a multiset, requests_check(test, targets).
    seconds_in_flight: typing.Optional[tuple] = None
    requests_in_flight: typing.Optional[typing.Callable] = None
    # Outcomes that may stand instead of `outcomes` then.
    outcomes_in_flight: list = dataclasses.field(default_factory=list)
    # korvane.exe's exit status: 0 when the run went through its list, 1
    # when an error ended it.
    status: int = 0


WRITTEN = "line written"


def search_failed(cause):
    return "search download failed (%s)" % cause


def item_failed(cause):
    return "item download failed (%s)" % cause


def around(outcome):
    """The outcomes of a row of AROUND: the fault's between two good books."""
    return [WRITTEN, outcome, WRITTEN]


# The three codes of most rows: a good book, the code that meets the fault,
# another good book.
AROUND = [BOOK_A, FAULTY, BOOK_B]
LINES_AROUND = [BOOK_A, BOOK_B]
ALL_LINES = [BOOK_A, FAULTY, BOOK_B]
GOOD_A = [search(BOOK_A), ITEM_A]
GOOD_B = [search(BOOK_B), ITEM_A]
HANG = {"ORVEL_TIMEOUT_S": str(HANG_TIMEOUT_S)}

ROWS = [
    Row(name="connection refused",
        codes=[BOOK_A, BOOK_B], messages=[DOWNLOAD_FAILED] * 2, lines=[], requests=[],
        seconds=(0, 5), place=store_at_closed_port, outcomes=[search_failed("refused")] * 2),
    Row(name="a port that accepts and never speaks: the time-out ends each code",
        codes=[BOOK_A, BOOK_B], messages=[DOWNLOAD_FAILED] * 2, lines=[], requests=[],
        seconds=(2 * HANG_TIMEOUT_S, 2 * HANG_TIMEOUT_S + 6),
        seconds_in_flight=(HANG_TIMEOUT_S, HANG_TIMEOUT_S + 6), environment=HANG,
        place=store_that_never_speaks, outcomes=[search_failed("time-out")] * 2),
    Row(name="search never answered: the time-out ends the code, the run goes on",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY)] + GOOD_B, seconds=(HANG_TIMEOUT_S, HANG_TIMEOUT_S + 6),
        environment=HANG, faults={search(FAULTY): {"mode": "hang"}},
        outcomes=around(search_failed("time-out"))),
    Row(name="item page never answered",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B,
        seconds=(HANG_TIMEOUT_S, HANG_TIMEOUT_S + 6), environment=HANG,
        faults={FAULTY_ITEM: {"mode": "hang"}}, outcomes=around(item_failed("time-out"))),
    Row(name="search 404",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY)] + GOOD_B, faults={search(FAULTY): {"mode": "404"}},
        outcomes=around(search_failed("HTTP status 404"))),
    Row(name="search 500",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY)] + GOOD_B, faults={search(FAULTY): {"mode": "500"}},
        outcomes=around(search_failed("HTTP status 500"))),
    Row(name="item page 404",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B,
        faults={FAULTY_ITEM: {"mode": "404"}}, outcomes=around(item_failed("HTTP status 404"))),
    Row(name="item page 500",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B,
        faults={FAULTY_ITEM: {"mode": "500"}}, outcomes=around(item_failed("HTTP status 500"))),
    # A dropped connection may pass: tried once more after a second, one
    # message when that fails too.
    Row(name="search dropped mid-body, twice",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY)] * 2 + GOOD_B, seconds=(1, 11),
        faults={search(FAULTY): {"mode": "drop"}},
        outcomes=around(search_failed("body cut short, 2 tries"))),
    Row(name="item page dropped mid-body, twice",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY)] + [ITEM_FAULTY] * 2 + GOOD_B, seconds=(1, 11),
        faults={FAULTY_ITEM: {"mode": "drop"}},
        outcomes=around(item_failed("body cut short, 2 tries"))),
    Row(name="a 50 MB item page is read like any other",
        codes=AROUND, messages=[], lines=ALL_LINES,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B, seconds=(0, 60),
        faults={FAULTY_ITEM: {"mode": "large", "size": FIFTY_MEGABYTES}}),
    # Passing failures are tried once more, after a second or the store's
    # Retry-After; the user hears of a download only when its last try failed.
    Row(name="search 503 once: tried again, one line, no message",
        codes=AROUND, messages=[], lines=ALL_LINES,
        requests=GOOD_A + [search(FAULTY)] * 2 + [ITEM_FAULTY] + GOOD_B, seconds=(1, 11),
        faults={search(FAULTY): {"mode": "503", "times": 1}},
        after=tried_again_after(search(FAULTY), 1), outcomes=around(WRITTEN + " (2 tries)")),
    Row(name="search 503 twice: one message",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY)] * 2 + GOOD_B, seconds=(1, 11),
        faults={search(FAULTY): {"mode": "503"}},
        outcomes=around(search_failed("HTTP status 503, 2 tries"))),
    Row(name="item page 429 with Retry-After: 2, then the page",
        codes=AROUND, messages=[], lines=ALL_LINES,
        requests=GOOD_A + [search(FAULTY)] + [ITEM_FAULTY] * 2 + GOOD_B, seconds=(2, 12),
        faults={FAULTY_ITEM: {"mode": "429", "retry_after": "2", "times": 1}},
        after=tried_again_after(ITEM_FAULTY, 2), outcomes=around(WRITTEN + " (2 tries)")),
    # The full target's fault comes first, then the path's.
    Row(name="item page 504, then 502, then whole: two tries only, one message",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY)] + [ITEM_FAULTY] * 2 + GOOD_B, seconds=(1, 11),
        faults={FAULTY_ITEM: {"mode": "502", "times": 1},
                ITEM_FAULTY: {"mode": "504", "times": 1}},
        outcomes=around(item_failed("HTTP status 502, 2 tries"))),
    Row(name="item page dropped mid-body, then whole: one line",
        codes=AROUND, messages=[], lines=ALL_LINES,
        requests=GOOD_A + [search(FAULTY)] + [ITEM_FAULTY] * 2 + GOOD_B, seconds=(1, 11),
        faults={FAULTY_ITEM: {"mode": "drop", "times": 1}},
        outcomes=around(WRITTEN + " (2 tries)")),
    # libcurl sends a request again by itself when a connection it kept
    # alive closes without a word; a new connection's close is the plug-in's
    # to try again, as with several codes in flight, where each code's
    # connection may be new.
    Row(name="search connection closed without an answer, once",
        codes=AROUND, messages=[], lines=ALL_LINES,
        requests=GOOD_A + [search(FAULTY)] * 2 + [ITEM_FAULTY] + GOOD_B,
        faults={search(FAULTY): {"mode": "close", "times": 1}},
        outcomes_in_flight=[around(WRITTEN + " (2 tries)")]),
    Row(name="Retries=0: a 503 is not tried again",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY)] + GOOD_B, environment={"ORVEL_RETRIES": "0"},
        faults={search(FAULTY): {"mode": "503", "times": 1}},
        outcomes=around(search_failed("HTTP status 503"))),
    Row(name="Retries=0: a page dropped once is not tried again",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B,
        environment={"ORVEL_RETRIES": "0"}, faults={FAULTY_ITEM: {"mode": "drop", "times": 1}},
        outcomes=around(item_failed("body cut short"))),
    Row(name="MinInterval=300: requests start at least 300 ms apart",
        codes=AROUND, messages=[], lines=ALL_LINES,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B, seconds=(1.5, 11),
        environment={"ORVEL_MIN_INTERVAL_MS": "300"}, after=requests_apart(0.3)),
    # Pages come compressed; the parser sees the same bytes (test_network
    # compares whole outputs).
    Row(name="gzip pages: fewer bytes on the wire",
        codes=AROUND, messages=[], lines=ALL_LINES,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B, after=compressed_pages),
    Row(name="item page with broken gzip: not tried again",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B,
        faults={FAULTY_ITEM: {"mode": "badgzip"}},
        outcomes=around(item_failed("broken compression"))),
    Row(name="item page of 2 MB gzip expanding to 2 GB: cut at the bound, nothing kept",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B, seconds=(0, 30),
        faults={FAULTY_ITEM: {"mode": "bomb"}}, during=watch_memory_and_disk,
        after=within_the_page_bound, outcomes=around(item_failed("page too large"))),
    Row(name="plain item page one byte past the bound",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B, seconds=(0, 30),
        faults={FAULTY_ITEM: {"mode": "large", "size": PAGE_BOUND + 1}},
        during=watch_memory_and_disk, after=within_the_page_bound,
        outcomes=around(item_failed("page too large"))),
    Row(name="item page redirected to file://",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B,
        faults={FAULTY_ITEM: {"mode": "redirect", "url": "file:///etc/hostname"}},
        outcomes=around(item_failed("redirect refused"))),
    Row(name="item page redirected to gopher://",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B,
        faults={FAULTY_ITEM: {"mode": "redirect", "url": "gopher://{{STORE}}/1item"}},
        outcomes=around(item_failed("redirect refused"))),
    Row(name="search redirected to ftp://",
        codes=AROUND, messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(FAULTY)] + GOOD_B,
        faults={search(FAULTY): {"mode": "redirect", "url": "ftp://{{STORE}}/search"}},
        outcomes=around(search_failed("redirect refused"))),
    # The page is split into lines before the link is looked for, so the link
    # ends at the CR LF and no line break ever reaches a request.
    Row(name="result link with CR LF in it",
        codes=[BOOK_A, CR_LF_LINK, BOOK_B], messages=[], lines=[BOOK_A, CR_LF_LINK, BOOK_B],
        requests=GOOD_A + [search(CR_LF_LINK), ITEM_A] + GOOD_B),
    Row(name="result link with a space in it: never sent",
        codes=[BOOK_A, SPACE_LINK, BOOK_B], messages=[DOWNLOAD_FAILED], lines=LINES_AROUND,
        requests=GOOD_A + [search(SPACE_LINK)] + GOOD_B,
        outcomes=around(item_failed("other error"))),
    Row(name="result page that is not EUC-JP",
        codes=[BOOK_A, BAD_RESULT_PAGE, BOOK_B], messages=[],
        lines=[BOOK_A, BAD_RESULT_PAGE, BOOK_B],
        requests=GOOD_A + [search(BAD_RESULT_PAGE), ITEM_A] + GOOD_B),
    Row(name="item page that is not EUC-JP",
        codes=[BOOK_A, BAD_ITEM_PAGE, BOOK_B], messages=[], lines=[BOOK_A, BAD_ITEM_PAGE, BOOK_B],
        requests=GOOD_A + [search(BAD_ITEM_PAGE),
                           "/item/bad-euc-jp?l-id=search-c-item-text-01"] + GOOD_B),
    Row(name="10,000 entries of garbage: rejected by the host, no requests",
        codes=b"\r\n".join([BOOK_A.encode()] + garbage_codes(10000) + [BOOK_B.encode()]),
        messages=[], lines=LINES_AROUND, requests=GOOD_A + GOOD_B,
        outcomes=[WRITTEN] + ["the host's check gave nothing"] * 10000 + [WRITTEN]),
    Row(name="work folder that does not exist: the run ends before the first code",
        codes=AROUND, messages=lambda case: [NO_WORK_FOLDER + work_file(case.work)], lines=None,
        requests=[], place=missing_work_folder, outcomes=[], status=1),
    Row(name="output in a folder that does not exist: noticed before the first code",
        codes=AROUND, messages=unexpected_error(lambda case: case.out + UNWRITABLE), lines=None,
        requests=[], place=output_in_missing_folder, outcomes=[], status=1),
    Row(name="output in a read-only folder: noticed before the first code",
        codes=AROUND, messages=unexpected_error(lambda case: case.out + UNWRITABLE), lines=None,
        requests=[], place=output_in_read_only_folder, outcomes=[], status=1),
    Row(name="output in /proc, where root cannot make files either",
        codes=AROUND, messages=unexpected_error(lambda case: case.out + UNWRITABLE), lines=None,
        requests=[], place=output_in_proc, outcomes=[], status=1),
    # The first book's line is collected; then its AuthDB.dat becomes a
    # folder, and the next code cannot load it: the run ends there, saving
    # that line. Both books' item pages are held back, so that with several
    # codes in flight the first book's is too, whichever is asked for first.
    Row(name="AuthDB.dat that exists and cannot be read",
        codes=AROUND,
        messages=unexpected_error(lambda case: work_file(case.work, "AuthDB.dat") + UNREADABLE),
        lines=[BOOK_A], requests=GOOD_A,
        requests_in_flight=lambda test, targets: requests_among(
            test, targets, GOOD_A, GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B),
        faults={"/item/placeholder": {"mode": "slow", "delay": 1, "chunk": 1 << 20, "times": 2}},
        place=author_dictionary_file, during=author_dictionary_becomes_a_folder,
        outcomes=[WRITTEN, "run error", "not reached: the run ended with an error"], status=1),
    # A full disk cannot be seen before the lines are written; they are lost,
    # the user is told, no file is left that the host would import as the
    # run's result, and a script that ran korvane.exe sees status 1.
    Row(name="disk full from the first byte",
        codes=AROUND, messages=unexpected_error(lambda case: case.out + UNWRITABLE), lines=None,
        requests=GOOD_A + [search(FAULTY), ITEM_FAULTY] + GOOD_B, place=output_on_full_disk(0),
        status=1),
    Row(name="disk full part-way through the output",
        codes=[BOOK_A] * 60, messages=unexpected_error(lambda case: case.out + UNWRITABLE),
        lines=None, requests=GOOD_A * 60, place=output_on_full_disk(4096), status=1),
]


# The codes in flight of the rows' second run.
IN_FLIGHT = "4"


def requests_among(test, targets, needed, allowed):
    """Every request of `needed` was made, and none outside `allowed` (each
    counted as often as it stands there): a run that ended early may have
    asked for later codes' pages, or not yet."""
    made = collections.Counter(targets)
    test.assertLessEqual(collections.Counter(needed) - made, collections.Counter())
    test.assertEqual(made - collections.Counter(allowed), collections.Counter(), targets)


def logged_outcomes(path):
    """Each code's outcome in the outcome log, with a failed download's cause
    as the host's summary shows it."""
    outcomes = []
    for code in read_outcome_log(path).codes:
        cause = code["Item failure"] or code["Search failure"]
        outcomes.append(code["Outcome"] + (" (%s)" % cause if cause and cause != "stopped" else ""))
    return outcomes


def first_columns(output):
    """The first column of every line of the output (Shift-JIS throughout)."""
    return [line[0] for line in csv.reader(io.StringIO(output.decode("cp932"), newline=""))]


class FaultTableTest(StoreTestCase):
    @classmethod
    def start_store(cls):
        private_mounts_unavailable()  # while the process has no threads yet
        cls.root = tempfile.mkdtemp(prefix="e2e-faults-pages-")
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        pages = os.path.join(cls.root, "pages")
        write_fixture_root(pages)
        return super().start_store(root=pages)

    def check(self, row, with_log=False, in_flight=None):
        # Every row works in folders of its own, which its place function may
        # replace or mount over.
        with contextlib.ExitStack() as stack:
            scratch = tempfile.mkdtemp(prefix="e2e-faults-")
            stack.callback(shutil.rmtree, scratch, True)
            work = os.path.join(scratch, "work")
            os.mkdir(work)
            case = Case(self.store, work, os.path.join(work, "books.csv"), scratch,
                        dict(row.environment), stack)
            if row.place is not None:
                row.place(case)
            self.store.reset()
            for path, fields in row.faults.items():
                self.store.set_fault(path, **fields)
            # An output left from an earlier run must never pass for this one's.
            with contextlib.suppress(OSError):
                with open(case.out, "xb") as file:
                    file.write(b"OLD,LINE\r\n")

            if in_flight is not None:
                case.environment["ORVEL_PARALLEL"] = in_flight
            log_path = os.path.join(scratch, "run.tsv") if with_log else None
            beside = BesideTheRun(row.during, case)
            run = run_korvane(row.codes, case.work, store=self.store, out=case.out,
                              extra_env=case.environment, timeout=120,
                              args=["--log", log_path] if with_log else [])
            beside.finish()

            self.assertEqual(run.returncode, row.status, run.stderr)
            first, last = (row.seconds_in_flight or row.seconds) if in_flight else row.seconds
            self.assertGreaterEqual(run.elapsed, first)
            self.assertLess(run.elapsed, last)
            messages = row.messages(case) if callable(row.messages) else row.messages
            self.assertEqual(run.messages, messages)
            if row.lines is None:
                if run.output is not None:
                    self.fail("an output file of %d bytes was left, ending %r"
                              % (len(run.output), run.output[-40:]))
            else:
                self.assertIsNotNone(run.output, run.stderr)
                self.assertEqual(first_columns(run.output), row.lines)
            log = self.store.stats()["log"]
            targets = [entry["target"] for entry in log]
            if in_flight is None:
                self.assertEqual(targets, row.requests)
            elif row.requests_in_flight is not None:
                row.requests_in_flight(self, targets)
            else:
                self.assertEqual(sorted(targets), sorted(row.requests))
            if row.after is not None:
                row.after(self, case, log)
            if log_path is not None:
                self.check_log(row, log_path, run, in_flight)

    def check_log(self, row, log_path, run, in_flight=None):
        """Every code's outcome is in the log, and each one without a line in
        the host's summary."""
        if row.outcomes is not None:
            outcomes = row.outcomes
        else:
            count = len(row.codes.split(b"\r\n") if isinstance(row.codes, bytes) else row.codes)
            outcomes = [WRITTEN] * count
        logged = logged_outcomes(log_path)
        if in_flight is not None and logged in row.outcomes_in_flight:
            outcomes = logged
        self.assertEqual(logged, outcomes)
        for outcome in set(outcomes):
            if not outcome.startswith(WRITTEN):
                self.assertIn("  " + outcome + "\n", run.stderr)

    def test_every_fault_ends_the_code_or_the_run_cleanly(self):
        for row in ROWS:
            with self.subTest(row.name):
                self.check(row)

    # The same rows with the outcome log on: the same output, messages and
    # requests, and each code's outcome in the log.
    def test_every_fault_is_named_in_the_outcome_log(self):
        for row in ROWS:
            with self.subTest(row.name):
                self.check(row, with_log=True)

    # The same rows with four codes in flight: the same output, messages and
    # outcomes, the same requests in any order (a row whose meaning is order
    # in time says what differs). Not under the address sanitizer, whose
    # build is slow enough already; the thread sanitizer's runs it (label
    # in_flight).
    def test_every_fault_with_several_codes_in_flight(self):
        if built_with_sanitizer(b"libasan.so"):
            self.skipTest("several codes in flight: the normal build and Wine only")
        for row in ROWS:
            with self.subTest(row.name):
                self.check(row, with_log=True, in_flight=IN_FLIGHT)


class BesideTheRun:
    """Runs a row's `during` action in a thread while korvane.exe runs."""

    def __init__(self, action, case):
        self.error = None
        self.thread = None
        if action is not None:
            self.thread = threading.Thread(target=self._run, args=(action, case), daemon=True)
            self.thread.start()

    def _run(self, action, case):
        try:
            action(case)
        except BaseException as error:  # noqa: B902 - re-raised in the test's thread
            self.error = error

    def finish(self):
        if self.thread is not None:
            self.thread.join(30)
            if self.error is not None:
                raise self.error


if __name__ == "__main__":
    unittest.main()
