#!/usr/bin/env python3
"""A batch run over a network with real latency: korvane.exe looks up codes
at the sample store through a proxy on 127.0.0.1 that holds every chunk of
bytes D ms in each direction (a round trip of 2D). The store's result links
point through the proxy as well, so every request pays the round trip.

    python3 bench/batch_latency.py [--korvane PATH] [--codes 50] [--delay-ms 10] [--runs 5]
                                   [--parallel N [N ...]] [--cache]

The floor is two requests a code, one round trip each: 2 x codes x 2D. The
script prints, for each way of running, the median wall time of the runs
(korvane.exe from start to end, the store's processing included) with the
range, its ratio to the floor, the connections the store saw and the bytes
that went through the proxy:

- kept alive, gzip: the plug-in as it is (one connection for the run,
  compressed pages);
- kept alive, plain: the store does not compress;
- new connection per request: the store closes the connection after every
  answer (Connection: close), so every request pays TCP's and TLS's
  handshakes as well.

With --parallel, the kept-alive gzip run is made with each number of codes
in flight (Parallel=N) instead, and each is also given against its own
floor, ceil(codes / N) x 2 round trips, with the most connections the relay
had open at once.
With --cache, the page cache as well, each against the kept-alive run:

- keeping every page: --refresh, every code downloaded and its entry written;
- warm cache: every code's pages from entries younger than MaxAgeDays, no
  request;
- offline: --offline with those entries;
- no network work at all: --offline with an empty cache, so that every code
  ends before its pages ("not in the page cache"): the run's own cost.

First it times the relay alone: as many round trips of a small message to an
echo server through it as the run makes requests. On a busy machine the
relay's wake-ups come late, and that lateness is no part of the plug-in; the
runs are also given as a multiple of this time.

Not a test: nothing is asserted, and the figures depend on the machine.
"""

import argparse
import os
import shutil
import socket
import statistics
import sys
import tempfile
import threading
import time

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(REPOSITORY, "tests", "e2e"))
sys.path.insert(0, os.path.join(REPOSITORY, "tests", "sample_store"))

import harness  # noqa: E402
from relay import Relay  # noqa: E402
import server  # noqa: E402

# Codes whose result page leads to an item page that gives a line.
CODES = list(server.BOOK_RESULTS)[:13] + ["9784000000017", "9784000000109", "4000000101"]


def echo_server():
    """A TCP echo server on 127.0.0.1; its port."""
    listener = socket.create_server(("127.0.0.1", 0))

    def echo(connection):
        with connection:
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            while True:
                data = connection.recv(65536)
                if not data:
                    return
                connection.sendall(data)

    def serve():
        while True:
            connection, _ = listener.accept()
            threading.Thread(target=echo, args=(connection,), daemon=True).start()

    threading.Thread(target=serve, daemon=True).start()
    return listener.getsockname()[1]


def measure_relay(round_trips, runs, floor, delay):
    """The relay alone: `round_trips` exchanges of 300 bytes with an echo
    server through it, on one connection."""
    proxy = Relay(delay)
    proxy.upstream_port = echo_server()
    times = []
    for _ in range(runs):
        with socket.create_connection(("127.0.0.1", proxy.port)) as connection:
            connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            started = time.monotonic()
            for _ in range(round_trips):
                connection.sendall(bytes(300))
                received = 0
                while received < 300:
                    received += len(connection.recv(65536))
            times.append(time.monotonic() - started)
    median = statistics.median(times)
    print("the relay alone, %d round trips: median %.3f s (%.3f to %.3f), %.2f x the floor"
          % (round_trips, median, min(times), max(times), median / floor), flush=True)
    return median


def measure(name, store, proxy, codes, work, runs, floor, relay, options=None, env=None, args=(),
            lines=None, own_floor=None):
    """The median of `runs` runs; `options` go to the store, `env` and `args`
    to korvane.exe; `lines`: the lines each run must write (every code's);
    `own_floor`: the floor of the run's codes in flight, given beside."""
    times, connections, wire, store_seconds, peaks = [], set(), None, [], []
    expected_lines = len(codes) if lines is None else lines
    for number in range(runs + 1):  # the first warms up and is not counted
        store.reset()
        store.set_options(**(options or {}))
        proxy.wait_until_closed()
        proxy.reset_counters()
        run = harness.run_korvane(
            codes, work, store=store, args=args,
            extra_env=dict({"ORVEL_STORE_HOST": proxy.host, "ORVEL_TIMEOUT_S": "60"},
                           **(env or {})), timeout=600)
        lines = (run.output or b"").count(b"\r\n")
        if run.returncode != 0 or run.messages or lines != expected_lines:
            raise SystemExit("%s: the run failed: status %d, %d lines, messages %r\n%s"
                             % (name, run.returncode, lines, run.messages, run.stderr))
        stats = store.stats()
        if number == 0:
            continue
        times.append(run.elapsed)
        peaks.append(proxy.peak_open)
        connections.add(stats["connections"])
        wire = dict(proxy.bytes, requests=stats["requests"])
        store_seconds.append(sum(entry["seconds"] or 0 for entry in stats["log"]))
    median = statistics.median(times)
    print("%s: median %.3f s (%.3f to %.3f), %.2f x the floor, %.2f x the relay alone;"
          " the store answering %.3f s; %s connection(s) at the store; %d requests;"
          " %d bytes from the store, %d to it"
          % (name, median, min(times), max(times), median / floor, median / relay,
             statistics.median(store_seconds), "/".join(str(c) for c in sorted(connections)),
             wire["requests"], wire["from store"], wire["to store"]), flush=True)
    if own_floor is not None:
        print("  %.2f x its own floor (%.3f s); at most %d connection(s) open at once"
              % (median / own_floor, own_floor, max(peaks)), flush=True)
    return median


def measure_cache(store, proxy, codes, work, runs, floor, relay, online):
    """The page cache's runs, each as a share of the kept-alive run."""
    cache = {"ORVEL_CACHE_DIR": os.path.join(work, "cache")}
    empty = {"ORVEL_CACHE_DIR": os.path.join(work, "empty-cache")}
    kinds = [
        ("keeping every page (--refresh)", dict(env=cache, args=["--refresh"])),
        ("warm cache", dict(env=cache)),
        ("offline", dict(env=cache, args=["--offline"])),
        ("no network work at all (offline, empty cache)",
         dict(env=empty, args=["--offline"], lines=0)),
    ]
    for name, run in kinds:
        median = measure(name, store, proxy, codes, work, runs, floor, relay, **run)
        print("  %s: %.1f %% of the kept-alive run" % (name, 100 * median / online), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--korvane", help="korvane.exe (default: the release build's, else the"
                                          " debug build's)")
    parser.add_argument("--codes", type=int, default=50)
    parser.add_argument("--delay-ms", type=float, default=10.0,
                        help="held in each direction (default 10: a 20 ms round trip)")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--parallel", type=int, nargs="+",
                        help="the codes in flight of each run (1 to 4); only the kept-alive"
                             " gzip run then")
    parser.add_argument("--cache", action="store_true",
                        help="also time the page cache: keeping pages, warm, offline, and a run"
                             " with no network work at all")
    options = parser.parse_args()

    korvane = options.korvane
    if korvane is None:
        for preset in ("release", "debug"):
            korvane = os.path.join(REPOSITORY, "build", preset, "bin", "korvane.exe")
            if os.path.isfile(korvane):
                break
    harness.configure(harness.HarnessConfig(korvane=korvane))
    codes = [CODES[i % len(CODES)] for i in range(options.codes)]
    round_trip = 2 * options.delay_ms / 1000
    floor = 2 * len(codes) * round_trip
    print("korvane.exe: %s" % korvane)
    print("%d codes, %.0f ms each way (round trip %.0f ms): floor %.3f s"
          % (len(codes), options.delay_ms, round_trip * 1000, floor), flush=True)

    relay = measure_relay(2 * len(codes), options.runs, floor, options.delay_ms / 1000)
    proxy = Relay(options.delay_ms / 1000)
    folder = tempfile.mkdtemp(prefix="bench-latency-")
    try:
        work = os.path.join(folder, "work")
        os.mkdir(work)
        for name in harness.SAMPLE_DICTIONARIES:
            shutil.copy(os.path.join(harness.SAMPLE_WORK, name), work)
        with harness.SampleStore(public_host=proxy.host, lifetime=3600) as store:
            proxy.upstream_port = store.port
            if options.parallel:
                for parallel in options.parallel:
                    own_floor = 2 * -(-len(codes) // parallel) * round_trip
                    measure("kept alive, gzip, Parallel=%d" % parallel, store, proxy, codes,
                            work, options.runs, floor, relay,
                            env={"ORVEL_PARALLEL": str(parallel)}, own_floor=own_floor)
                return
            kept = measure("kept alive, gzip", store, proxy, codes, work, options.runs, floor,
                           relay)
            measure("kept alive, plain", store, proxy, codes, work, options.runs, floor, relay,
                    options=dict(compress=False))
            fresh = measure("new connection per request", store, proxy, codes, work,
                            options.runs, floor, relay, options=dict(keep_alive=False))
            print("a new connection per request takes %.2f x as long" % (fresh / kept))
            if options.cache:
                measure_cache(store, proxy, codes, work, options.runs, floor, relay, kept)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
