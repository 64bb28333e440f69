"""The end-to-end suite (tests/e2e) run twice: with the Linux build, then
with the Windows korvane.exe and orvel.dll under Wine. Every test must pass
in both, and every run of korvane.exe must leave the same output file and
show the same messages, byte for byte, on both platforms.

    e2e_under_wine.py --linux-bin DIR --windows-bin DIR --programs DIR
                      --prefix DIR [MODULE ...]

The harness of tests/e2e is given each platform's configuration: which
korvane.exe, the plug-in's path separator, and for Windows, Wine before the
program and the store's certificate trusted in the prefix. It reports every
run to this script, which compares them module by module.

Some fault rows make mounts of their own in a mount namespace of this
process. Files are opened by the wineserver, not by the Windows program: the
Windows suite runs with a wineserver started inside that namespace, so that
it sees the same mounts. The resource module's private /tmp is left out under
Wine, because the wineserver's socket lives in /tmp.
"""

import argparse
import collections
import itertools
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REPOSITORY = os.path.dirname(os.path.dirname(HERE))
E2E = os.path.join(REPOSITORY, "tests", "e2e")
# The end-to-end modules, the list CTest runs.
MODULES = os.path.join(E2E, "modules.txt")
sys.path[:0] = [HERE, E2E]

import app_folder  # noqa: E402
import harness  # noqa: E402  (tests/e2e)
import test_faults  # noqa: E402  (tests/e2e)
import wine  # noqa: E402

# How long a new store may take to be reached by the Windows build, and the
# code of that first run (a book of the sample store).
STORE_READY_WITHIN_S = 60
PROBE_CODE = "9784000000017"

# Modules of tests/e2e that do not run korvane.exe, and why.
NOT_UNDER_WINE = {
    "test_sample_store": "tests the sample store itself",
    "test_orvel_check": "runs orvel-check, which wine.orvel_check compares with orvel-check.exe",
    "test_proxy": "WinINet takes the system's proxy settings, not the proxy variables",
}


def e2e_modules():
    """The modules of MODULES, in its order: one a line, "#" starts a note."""
    with open(MODULES, encoding="utf-8") as file:
        return [line.strip() for line in file if line.strip() and not line.startswith("#")]


class Platform:
    """One build's run of the suite: the harness's configuration for it (and
    for Windows, the Wine prefix), and what each run left, by module:
    {module: [(test, output, messages), ...]}."""

    def __init__(self, name, prefix=None, **config):
        self.name = name
        self.prefix = prefix
        self.config = harness.HarnessConfig(record_run=self.record, **config)
        self.runs = collections.defaultdict(list)

    def record(self, test, output, messages):
        self.runs[test.split(".")[0]].append((test, output, messages))


def windows_platform(korvane, prefix, programs):
    """The Windows build: its programs under Wine in `prefix`, where each
    store's certificate is trusted (trust_certificate.exe of the test
    programs' folder `programs`) once the store answers, and the store is
    reached once before its tests."""

    def run_program(command, **options):
        if command and wine.is_windows_program(command[0]):
            command = wine.command(command[0], *command[1:])
            options["env"] = wine.environment(prefix, options.get("env"))
        return subprocess.run(command, **options)

    def trust_until_reached(store):
        # A class's tests count the store's requests, so a store that the
        # Windows build cannot reach yet would fail them all for a reason of
        # the machine, not of the plug-in: each store is first reached once by
        # a run of its own (not recorded, the store reset after it), and the
        # reason is printed when it takes more than one try.
        deadline = time.monotonic() + STORE_READY_WITHIN_S
        for attempt in itertools.count(1):
            app_folder.trust_store(prefix, programs, store)
            problem = first_run_problem(store, korvane, run_program)
            if problem is None:
                if attempt > 1:
                    print("store %s reached under Wine at try %d" % (store.host, attempt),
                          flush=True)
                return
            print("store %s not reached under Wine, try %d: %s" % (store.host, attempt, problem),
                  flush=True)
            if time.monotonic() > deadline:
                raise RuntimeError("the store was not reached under Wine within %d s: %s"
                                   % (STORE_READY_WITHIN_S, problem))
            time.sleep(2)

    # The wineserver's socket lives in /tmp: no module may hide it.
    return Platform("Windows under Wine", prefix, korvane=korvane, separator="\\",
                    run_program=run_program, store_started=trust_until_reached,
                    private_tmp=False)


def first_run_problem(store, korvane, run_program):
    """None when a run of `korvane` with one code sent its search to `store`;
    otherwise what the store and the run's outcome log say. The store is
    reset afterwards."""
    scratch = tempfile.mkdtemp(prefix="e2e-probe-")
    try:
        work = os.path.join(scratch, "work")
        os.mkdir(work)
        codes = os.path.join(scratch, "codes.txt")
        with open(codes, "wb") as file:
            file.write(PROBE_CODE.encode("ascii"))
        log = os.path.join(scratch, "outcomes.log")
        env = harness.korvane_environment(store, os.path.join(scratch, "messages.log"),
                                          {"ORVEL_LOG": log, "ORVEL_RETRIES": "0"})
        finished = run_program([korvane, "--work", work, codes], env=env,
                               stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        stats = store.stats()
        store.reset()
        if stats["requests"]:
            return None
        try:
            with open(log, encoding="utf-8-sig", errors="replace") as file:
                outcomes = file.read().strip().splitlines()[-1:]
        except OSError as error:
            outcomes = ["no outcome log (%s)" % error.strerror]
        return "no request came (exit %d, TLS handshakes failed %d); outcome: %s" % (
            finished.returncode, stats["handshake_failures"], " | ".join(outcomes))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def wineserver_in_this_namespace(prefix, program):
    """The prefix's wineserver and Wine's own services restarted from this
    process, after it moved into its own mount namespace; they stay until the
    suite's clean-up. The services are started here, with no output pipes:
    started by a test's program, they would hold its pipes open, and the
    test would wait for them until its time-out."""
    wine.stop(prefix)
    env = wine.environment(prefix)
    quiet = dict(env=env, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                 stderr=subprocess.DEVNULL, timeout=120)
    subprocess.run([wine.wineserver_for(env), "-p"], **quiet)
    subprocess.run([wine.loader_for(program), "wineboot"], **quiet)


def run_suite(platform, modules):
    print("== %s: %s" % (platform.name, platform.config.korvane), flush=True)
    if platform.prefix is not None:
        wineserver_in_this_namespace(platform.prefix, platform.config.korvane)
    previous = harness.configure(platform.config)
    try:
        suite = unittest.TestSuite(unittest.defaultTestLoader.loadTestsFromName(m)
                                   for m in modules)
        result = unittest.TextTestRunner(verbosity=1, stream=sys.stdout).run(suite)
    finally:
        harness.configure(previous)
    return result.wasSuccessful()


def compare(module, linux_runs, windows_runs):
    """Compares one module's runs pairwise, in order, printing what differs
    and the module's count; (runs compared, runs that differ, problems)."""
    different = 0
    for (test, linux_output, linux_messages), (windows_test, output, messages) in zip(
            linux_runs, windows_runs):
        found = []
        if test != windows_test:
            found.append("%s: paired with a run of %s under Wine" % (test, windows_test))
        if linux_output != output:
            found.append("%s: output file differs:\n  Linux %r\n  Wine  %r"
                         % (test, linux_output, output))
        if linux_messages != messages:
            found.append("%s: messages differ:\n  Linux %r\n  Wine  %r"
                         % (test, linux_messages, messages))
        for difference in found:
            print("DIFFERENT " + difference)
        different += bool(found)
    problems = []
    if len(linux_runs) != len(windows_runs):
        problems.append("%s: %d runs on Linux, %d under Wine"
                        % (module, len(linux_runs), len(windows_runs)))
    elif not linux_runs and module not in NOT_UNDER_WINE:
        problems.append("%s: no runs of korvane.exe to compare" % module)
    compared = min(len(linux_runs), len(windows_runs))
    print("%s: %d runs compared, %d different" % (module, compared, different))
    return compared, different, problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--linux-bin", required=True, help="the Linux build's bin folder")
    parser.add_argument("--windows-bin", required=True, help="the Windows build's bin folder")
    parser.add_argument("--programs", required=True, help="the Windows test programs' folder")
    parser.add_argument("--prefix", required=True, help="the Wine prefix (made by wine.py)")
    parser.add_argument("modules", nargs="*",
                        help="tests/e2e modules (default: those of modules.txt that run"
                        " korvane.exe)")
    options = parser.parse_args()

    status = wine.builds_missing(options.windows_bin, options.linux_bin)
    if status is not None:
        return status
    windows_korvane = os.path.join(options.windows_bin, "korvane.exe")
    linux_korvane = os.path.join(options.linux_bin, "korvane.exe")

    modules = options.modules or [m for m in e2e_modules() if m not in NOT_UNDER_WINE]
    # Before any thread: a process with threads cannot change namespaces.
    test_faults.private_mounts_unavailable()
    linux = Platform("Linux", korvane=linux_korvane, separator="/")
    windows = windows_platform(windows_korvane, options.prefix, options.programs)
    passed = run_suite(linux, modules)
    passed = run_suite(windows, modules) and passed

    total, different, problems = 0, 0, []
    for module in modules:
        compared, module_different, module_problems = compare(
            module, linux.runs.get(module, []), windows.runs.get(module, []))
        total += compared
        different += module_different
        problems += module_problems
    for module in sorted((set(linux.runs) | set(windows.runs)) - set(modules)):
        problems.append("runs of %s, which is none of the modules run" % module)
    for module, reason in sorted(NOT_UNDER_WINE.items()):
        if module not in modules:
            print("%s: not run under Wine (%s)" % (module, reason))
    for problem in problems:
        print("NOT COMPARED " + problem)
    print("Runs compared byte for byte, Linux and Wine: %d; different: %d" % (total, different))
    return 0 if passed and not different and not problems else 1


if __name__ == "__main__":
    sys.exit(main())
