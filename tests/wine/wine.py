"""Running Windows programs of the build under Wine, headless, in a prefix of
the suite's own.

The prefix lives in the build folder, uses Wine's null graphics driver (the
plug-in's hidden window needs a window system, not a display) and keeps one
wineserver for the whole suite. A prefix made with a display instead (an X
server such as Xvfb) uses the x11 driver, for a picture of a window. Code
page 932 is the ANSI code page because every program runs with
LC_ALL=ja_JP.UTF-8.

    python3 wine.py create PREFIX PROGRAM    (CTest fixture set-up)
    python3 wine.py stop PREFIX              (CTest fixture clean-up)
    python3 wine.py run PREFIX PROGRAM ARGS  (one test program)
    python3 wine.py can-run PROGRAM          (exit 0, or 1 saying why not)
"""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import unittest

# ctest skips a test that exits with this status.
SKIPPED = 77

WINE_LOADERS = {
    "x86_64": ["/usr/lib/wine/wine64", "wine64", "wine"],
    "i386": ["/usr/lib/wine/wine", "wine"],
}


def machine_of(program):
    """"i386" or "x86_64": the machine a Windows program is built for."""
    with open(program, "rb") as file:
        header = file.read(4096)
    if header[:2] != b"MZ":
        raise ValueError("%s is not a Windows program" % program)
    (pe_offset,) = struct.unpack_from("<I", header, 0x3C)
    (machine,) = struct.unpack_from("<H", header, pe_offset + 4)
    return {0x14C: "i386", 0x8664: "x86_64"}[machine]


def is_windows_program(path):
    try:
        with open(path, "rb") as file:
            return file.read(2) == b"MZ"
    except OSError:
        return False


def loader_for(program):
    """The Wine loader that starts `program` (WINE overrides it)."""
    if os.environ.get("WINE"):
        return os.environ["WINE"]
    for candidate in WINE_LOADERS[machine_of(program)]:
        found = shutil.which(candidate)
        if found:
            return found
    raise RuntimeError("no Wine found for %s (apt-get install wine)" % program)


def environment(prefix, base=None, display=None):
    """The environment for programs run in `prefix`; `display` for a prefix
    made with one."""
    env = dict(os.environ if base is None else base)
    env.update(WINEPREFIX=os.path.abspath(prefix), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="ja_JP.UTF-8")
    env.pop("DISPLAY", None)
    if display is not None:
        env["DISPLAY"] = display
    return env


def command(program, *arguments):
    return [loader_for(program), program, *arguments]


def cannot_run_reason(program):
    """Why Wine cannot start `program` on this machine, or None. A 32-bit
    program needs a kernel that runs 32-bit code and Debian's wine32."""
    loader = loader_for(program)
    try:
        subprocess.run([loader, "--version"], capture_output=True, check=True, timeout=30)
    except (OSError, subprocess.CalledProcessError) as error:
        return "%s cannot start here (%s): a %s Wine is needed" % (
            loader, error, machine_of(program))
    return None


def builds_missing(windows_bin, linux_bin):
    """None when Wine can start the Windows build's korvane.exe and the Linux
    build is there to compare with; else the exit status to end with, having
    said why."""
    reason = cannot_run_reason(os.path.join(windows_bin, "korvane.exe"))
    if reason:
        print("skipped: " + reason)
        return SKIPPED
    if not os.path.isfile(os.path.join(linux_bin, "korvane.exe")):
        print("%s/korvane.exe is missing: build the Linux preset first" % linux_bin)
        return 1
    return None


def test_script_main(module, option_names, default_tests):
    """The main of a test script of this folder, `module`: its OPTIONS parsed
    from --windows-bin, --linux-bin, --programs, --prefix and each of
    `option_names` (all required), then the names of the tests to run
    (default: `default_tests`). The exit status: SKIPPED as builds_missing
    says, or when every test that ran was skipped."""
    parser = argparse.ArgumentParser(description=module.__doc__.splitlines()[0])
    for name in ("--windows-bin", "--linux-bin", "--programs", "--prefix") + option_names:
        parser.add_argument(name, required=True)
    parser.add_argument("tests", nargs="*")
    options = module.OPTIONS = parser.parse_args()
    status = builds_missing(options.windows_bin, options.linux_bin)
    if status is not None:
        return status
    suite = unittest.defaultTestLoader.loadTestsFromNames(options.tests or default_tests, module)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(suite)
    if result.skipped and not result.testsRun - len(result.skipped):
        return SKIPPED
    return 0 if result.wasSuccessful() else 1


def wineserver_for(_environment):
    for candidate in ["/usr/lib/wine/wineserver64", "/usr/lib/wine/wineserver", "wineserver"]:
        found = shutil.which(candidate)
        if found:
            return found
    raise RuntimeError("no wineserver found")


# Settings of a prefix with a display, which has no window manager: Wine
# draws the windows' frames itself, and the form's font, which Wine lacks,
# is a Japanese Gothic of Debian's when there is one (fonts-ipafont-gothic).
DISPLAY_SETTINGS = [
    [r"HKCU\Software\Wine\X11 Driver", "/v", "Managed", "/d", "N"],
    [r"HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes", "/v",
     "ＭＳ Ｐゴシック", "/d", "IPAPGothic"],
]


def create(prefix, program, display=None):
    """Makes `prefix` ready for `program`'s machine: a fresh prefix with the
    null graphics driver (or, given a display, the x11 driver), and a
    wineserver with Wine's own services that stay for the suite (started
    here, so that they hold no test's output pipes)."""
    env = environment(prefix, display=display)
    quiet = dict(env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL, timeout=300)
    stop(prefix)
    shutil.rmtree(prefix, ignore_errors=True)
    os.makedirs(prefix)
    loader = loader_for(program)
    server = wineserver_for(env)
    subprocess.run([loader, "wineboot", "-i"], check=True, **quiet)
    if display is None:
        settings = [[r"HKCU\Software\Wine\Drivers", "/v", "Graphics", "/d", "null"]]
    else:
        settings = DISPLAY_SETTINGS
    for setting in settings:
        subprocess.run([loader, "reg", "add", *setting, "/f"], check=True, **quiet)
    # The driver is chosen when the desktop starts: start again with it.
    subprocess.run([server, "-w"], **quiet)
    subprocess.run([server, "-p"], check=True, **quiet)
    subprocess.run([loader, "wineboot"], check=True, **quiet)


def run(prefix, program, arguments):
    """Runs a Windows program of the build in `prefix`; its exit status."""
    reason = cannot_run_reason(program)
    if reason:
        print("skipped: " + reason)
        return SKIPPED
    return subprocess.run(command(program, *arguments), env=environment(prefix),
                          stdin=subprocess.DEVNULL).returncode


def stop(prefix):
    if not os.path.isdir(prefix):
        return
    env = environment(prefix)
    server = wineserver_for(env)
    subprocess.run([server, "-k"], env=env, capture_output=True, timeout=60)
    # Until it is gone, so that the next server of the prefix starts on the
    # saved registry and not beside a server that is still shutting down.
    subprocess.run([server, "-w"], env=env, capture_output=True, timeout=60)


def main(arguments):
    if len(arguments) == 3 and arguments[0] == "create":
        reason = cannot_run_reason(arguments[2])
        if reason:
            print("skipped: " + reason)
            return SKIPPED
        create(arguments[1], arguments[2])
        return 0
    if len(arguments) >= 3 and arguments[0] == "run":
        return run(arguments[1], arguments[2], arguments[3:])
    if len(arguments) == 2 and arguments[0] == "can-run":
        reason = cannot_run_reason(arguments[1])
        if reason:
            print(reason)
            return 1
        return 0
    if len(arguments) == 2 and arguments[0] == "stop":
        stop(arguments[1])
        return 0
    print("usage: wine.py create PREFIX PROGRAM | stop PREFIX | run PREFIX PROGRAM [ARGS]"
          " | can-run PROGRAM",
          file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
