"""The progress window under Wine, watched by progress_window_watch.exe
while the Windows korvane.exe looks up ten codes from an application folder
of its own (tests/wine/app_folder.py) against the sample store.

    progress_window_test.py --windows-bin DIR --linux-bin DIR --programs DIR
                            --prefix DIR --artefacts DIR [TEST ...]

ProgressWindowTest, in the suite's prefix (null driver):
- with Show=1, the window counts "3/10" with the bar at 30 while the third
  code's search hangs, laid out as the form says; a mouse click on its stop
  button, or Alt+X (also with the focus on the button), ends the run at once
  with the lines of the first two codes (the Linux build's, byte for byte),
  the third code logged as stopped, no message, and korvane.exe's exit
  status 3 (ended early);
- with Show=0, and with no orvel.ini, no window of the process is ever
  visible, and the output and messages are the Linux build's;
- with Show=1, a failed download's message box opens above the window.
ScreenshotTest, in a prefix of its own on an Xvfb display: a picture of the
shown window, kept in the artefacts folder as progress_window.png for a
person to look at (not compared).
"""

import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

import app_folder
import harness
from outcome_log import read_outcome_log  # tests/e2e, on the path through app_folder
import wine

OPTIONS = None

CODES = app_folder.demo_codes()[:10]
THIRD_SEARCH = "/search?sitem=" + CODES[2]
SECOND_SEARCH = "/search?sitem=" + CODES[1]


def parse_report(text):
    """The watcher's "name: value" lines as a dict."""
    report = {}
    for line in text.splitlines():
        name, separator, value = line.partition(": ")
        if separator:
            report[name] = value
    return report


class WindowRuns:
    """A run of korvane.exe under the watcher, and the Linux run to compare
    with. Needs `store`, `prefix` and `display`."""

    def make_folders(self):
        self.folder = tempfile.mkdtemp(prefix="progress-window-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.work = app_folder.work_folder(os.path.join(self.folder, "work"))
        self.codes_file = app_folder.write_codes(os.path.join(self.folder, "codes.txt"), CODES)

    def ini(self, show, log=False):
        text = "[Store]\nHost=%s\n[Window]\nShow=%s\n" % (self.store.host, show)
        return text + ("[Log]\nFile=outcomes.tsv\n" if log else "")

    def watch(self, ini_text, mode, *arguments, message_log=None, store_in_environment=False,
              stop_at=None):
        """The watcher's report of a run from an application folder with
        `ini_text` as its orvel.ini (None: none). `stop_at`: a request target
        that the store must have before the watcher stops the run."""
        host = app_folder.app_folder(os.path.join(self.folder, "host"), OPTIONS.windows_bin,
                                     ini_text)
        env = app_folder.environment(self.prefix, message_log=message_log, display=self.display)
        if store_in_environment:
            env.update(ORVEL_STORE_HOST=self.store.host, ORVEL_IMAGE_HOST=self.store.image_host)
        go = os.path.join(self.folder, "go")
        if os.path.exists(go):
            os.remove(go)
        if stop_at is not None:
            arguments += ("--go", app_folder.windows_path(go))
        command = wine.command(
            os.path.join(OPTIONS.programs, "progress_window_watch.exe"), mode, *arguments, "--",
            app_folder.windows_path(os.path.join(host, "korvane.exe")), "--work", self.work,
            "--quiet", self.codes_file)
        with subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE) as watcher:
            if stop_at is not None:
                # A stop that comes before the request is taken at the code's
                # per-code step instead: the code is then not reached at all.
                deadline = time.monotonic() + 60
                while stop_at not in self.store.targets() and time.monotonic() < deadline:
                    time.sleep(0.05)
                open(go, "wb").close()
            stdout, stderr = watcher.communicate(timeout=180)
        text = stdout.decode("utf-8", "replace")
        print(text)
        self.assertEqual(watcher.returncode, 0, text + stderr.decode("utf-8", "replace")[-3000:])
        return parse_report(text)

    def linux_run(self, codes):
        work = app_folder.work_folder(os.path.join(self.folder, "linux-work"))
        return app_folder.linux_run(OPTIONS.linux_bin, codes, work, self.store)


class ProgressWindowTest(WindowRuns, unittest.TestCase):

    prefix = None
    display = None

    @classmethod
    def setUpClass(cls):
        cls.prefix = OPTIONS.prefix
        cls.store = harness.SampleStore().__enter__()
        cls.addClassCleanup(cls.store.__exit__, None, None, None)
        app_folder.trust_store(cls.prefix, OPTIONS.programs, cls.store)

    def setUp(self):
        self.store.reset()
        self.make_folders()

    def test_shown_window_counts_and_stops_by_mouse_or_keyboard(self):
        linux_output, _ = self.linux_run(CODES[:2])
        for mode in ("click", "alt-x", "press-alt-x"):
            with self.subTest(mode):
                self.store.reset()
                self.store.set_fault(THIRD_SEARCH, "hang")
                logged = os.path.join(self.work, "outcomes.tsv")
                if os.path.exists(logged):
                    os.remove(logged)
                report = self.watch(self.ini(1, log=True), mode, "3/10", stop_at=THIRD_SEARCH)
                self.assertEqual(report["count at the stop"], "3/10",
                                 "the store saw %s" % self.store.targets())
                if mode == "press-alt-x":
                    self.assertEqual(report["focus on the button"], "yes")
                self.assertEqual(report["count"], "3/10")
                self.assertEqual(report["position"], "30")
                self.assertEqual(report["client"], "219x98")
                offsets = [int(value) for value in
                           report["offset from the screen's centre"].split(",")]
                self.assertLessEqual(max(abs(offset) for offset in offsets), 1, report)
                self.assertEqual(report["topmost"], "yes")
                self.assertEqual(report["label"], "しばらくお待ちください")
                self.assertEqual(report["button"], "中止(&X)")
                self.assertEqual(report["count's right edge"], "201")
                self.assertEqual(report["visible windows"], "TfrmWait")
                self.assertEqual(report["exit"], "3")  # ended early by the stop
                self.assertEqual(app_folder.read_output(self.work), linux_output)
                self.assertEqual(read_outcome_log(logged).outcomes(),
                                 ["line written"] * 2 + ["stopped"] +
                                 ["not reached: the run was stopped"] * 7)
                # The stop came during the hanging download, and was seen
                # within the download's wait, not at its time-out.
                self.assertLess(int(report["run ended after the stop (ms)"]), 2000, report)

    def test_hidden_window_is_never_visible(self):
        self.store.set_fault(SECOND_SEARCH, "500")
        linux_output, linux_messages = self.linux_run(CODES)
        self.assertIsNotNone(linux_output)
        cases = [("Show=0", self.ini(0), False), ("no orvel.ini", None, True)]
        for name, ini_text, store_in_environment in cases:
            with self.subTest(name):
                messages = os.path.join(self.folder, "messages.log")
                if os.path.exists(messages):
                    os.remove(messages)
                report = self.watch(ini_text, "hidden", message_log=messages,
                                    store_in_environment=store_in_environment)
                self.assertEqual(report["visible windows"], "none")
                self.assertEqual(report["progress window seen"], "yes")
                self.assertEqual(app_folder.read_output(self.work), linux_output)
                self.assertEqual(harness.read_messages(messages), linux_messages)

    def test_message_box_opens_above_the_shown_window(self):
        self.store.set_fault(SECOND_SEARCH, "500")
        linux_output, linux_messages = self.linux_run(CODES)
        report = self.watch(self.ini(1), "message-box")
        self.assertEqual([report["message box"]], linux_messages)
        self.assertEqual(report["message box topmost"], "yes")
        self.assertEqual(app_folder.read_output(self.work), linux_output)


def png_from_bmp(bmp_path, png_path):
    """A 24-bit bottom-up BMP as a PNG; the pixels' colours, counted."""
    with open(bmp_path, "rb") as file:
        data = file.read()
    (offset,) = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if bits != 24 or height <= 0:
        raise ValueError("%s: not a 24-bit bottom-up BMP" % bmp_path)
    row = (width * 3 + 3) & ~3
    raw = bytearray()
    colours = set()
    for y in range(height - 1, -1, -1):
        line = data[offset + y * row:offset + y * row + width * 3]
        raw.append(0)  # no filter
        for x in range(0, len(line), 3):
            blue, green, red = line[x:x + 3]
            raw += bytes((red, green, blue))
            colours.add((red, green, blue))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(png_path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" +
                   chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                   chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))
    return colours


class Xvfb:
    """An X server of its own on a free display, stopped on exit."""

    def __enter__(self):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.__exit__()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number
        return self

    def __exit__(self, *exception):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        return False


class ScreenshotTest(WindowRuns, unittest.TestCase):

    @classmethod
    def setUpClass(cls):
        if shutil.which("Xvfb") is None:
            raise unittest.SkipTest("no Xvfb (tools/install_dependencies.sh --windows)")
        xvfb = Xvfb().__enter__()
        cls.addClassCleanup(xvfb.__exit__)
        cls.display = xvfb.display
        cls.prefix = os.path.join(OPTIONS.artefacts, "prefix-display")
        korvane = os.path.join(OPTIONS.windows_bin, "korvane.exe")
        wine.create(cls.prefix, korvane, display=cls.display)
        cls.addClassCleanup(wine.stop, cls.prefix)
        cls.store = harness.SampleStore().__enter__()
        cls.addClassCleanup(cls.store.__exit__, None, None, None)
        app_folder.trust_store(cls.prefix, OPTIONS.programs, cls.store, display=cls.display)

    def setUp(self):
        self.make_folders()

    def test_picture_of_the_shown_window(self):
        self.store.set_fault(THIRD_SEARCH, "hang")
        bmp = os.path.join(self.folder, "window.bmp")
        report = self.watch(self.ini(1), "screenshot", "3/10", app_folder.windows_path(bmp),
                            stop_at=THIRD_SEARCH)
        self.assertEqual(report["count"], "3/10")
        png = os.path.join(OPTIONS.artefacts, "progress_window.png")
        colours = png_from_bmp(bmp, png)
        print("picture of the progress window: %s" % png)
        # Something was drawn: the white form, the bar and the text.
        self.assertIn((255, 255, 255), colours)
        self.assertGreater(len(colours), 8)


if __name__ == "__main__":
    sys.exit(wine.test_script_main(sys.modules[__name__], ("--artefacts",),
                                   ["ProgressWindowTest", "ScreenshotTest"]))
