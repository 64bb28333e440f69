"""The Windows korvane.exe run under Wine from an application folder of its
own, as a person installs it: korvane.exe, orvel.dll and an orvel.ini, with
nothing of the plug-in's settings in the environment. And the Linux build's
run of the same codes against the same store, to compare with.
"""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
sys.path[:0] = [HERE, os.path.join(REPOSITORY, "tests", "e2e")]

import harness  # noqa: E402  (tests/e2e)
import wine  # noqa: E402

DEMO_CODES = os.path.join(REPOSITORY, "tests", "sample_store", "demo_codes.txt")


def windows_path(path):
    """`path` as a Windows program in the prefix names it (drive Z: is /)."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def demo_codes():
    with open(DEMO_CODES, encoding="ascii") as file:
        return [line.strip() for line in file if line.strip()]


def write_ini(folder, text):
    """orvel.ini in `folder`: `text` in Shift-JIS with CR LF line ends."""
    with open(os.path.join(folder, "orvel.ini"), "wb") as file:
        file.write(text.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp932"))


def point_ini_at_store(folder, store):
    """The store's address for Host in the orvel.ini of `folder`; every other
    byte stays."""
    path = os.path.join(folder, "orvel.ini")
    with open(path, "rb") as file:
        lines = file.read().split(b"\r\n")
    hosts = [i for i, line in enumerate(lines) if line.startswith(b"Host=")]
    if len(hosts) != 1:
        raise AssertionError("%s: %d lines Host=" % (path, len(hosts)))
    lines[hosts[0]] = b"Host=" + store.host.encode("ascii")
    with open(path, "wb") as file:
        file.write(b"\r\n".join(lines))


def app_folder(folder, windows_bin, ini_text=None):
    """korvane.exe and orvel.dll of the build in `folder` (made afresh), and
    orvel.ini holding `ini_text` when it is given."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in ("korvane.exe", "orvel.dll"):
        shutil.copy2(os.path.join(windows_bin, name), folder)
    if ini_text is not None:
        write_ini(folder, ini_text)
    return folder


def work_folder(folder):
    """A fresh work folder with the sample dictionaries."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name in harness.SAMPLE_DICTIONARIES:
        shutil.copy(os.path.join(harness.SAMPLE_WORK, name), folder)
    return folder


def write_codes(path, codes):
    with open(path, "wb") as file:
        file.write("\r\n".join(codes).encode("cp932"))
    return path


def environment(prefix, message_log=None, display=None):
    """The prefix's environment without any ORVEL_ setting: the run reads
    orvel.ini. `message_log`: messages are logged there instead of shown.
    `display`: the X display of a prefix with the x11 driver."""
    env = {k: v for k, v in wine.environment(prefix, display=display).items()
           if not k.startswith("ORVEL_")}
    if message_log is not None:
        env["ORVEL_MESSAGE_LOG"] = message_log
    return env


def trust_store(prefix, programs, store, display=None):
    """The store's certificate trusted in the prefix (trust_certificate.exe)."""
    subprocess.run(wine.command(os.path.join(programs, "trust_certificate.exe"), store.ca_file),
                   env=environment(prefix, display=display), check=True, capture_output=True,
                   timeout=120)


def linux_run(linux_bin, codes, work, store):
    """The Linux build's run of `codes` in `work` against `store`, from a
    host folder without Setting.ini: (output bytes or None, messages)."""
    previous = harness.configure(harness.HarnessConfig(
        korvane=os.path.join(linux_bin, "korvane.exe")))
    try:
        run = harness.run_korvane(codes, work, store=store, setting_ini=None)
    finally:
        harness.configure(previous)
    return run.output, run.messages


def read_output(work):
    try:
        with open(os.path.join(work, "books.csv"), "rb") as file:
            return file.read()
    except FileNotFoundError:
        return None
