#!/usr/bin/env python3
"""Runs benchmark programs with repetitions and prints, per benchmark, the
median CPU time with the range of the repetitions and its ratio to the floor
of its family (the benchmark named FAMILY/floor_...), measured in the same
program on the same data; and how many times faster each one is than a
family's rival implementation (FAMILY/iconv, or the name given).

    python3 bench/floor_report.py [--repetitions N] [--filter REGEX]
                                  [--rival NAME] PROGRAM...

A shared, noisy machine moves absolute figures; the ratios to the floor
move far less.
"""
import argparse
import json
import statistics
import subprocess
import sys

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def run(program, repetitions, benchmark_filter):
    command = [program, f"--benchmark_repetitions={repetitions}",
               "--benchmark_format=json"]
    if benchmark_filter:
        command.append(f"--benchmark_filter={benchmark_filter}")
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    return json.loads(output)["benchmarks"]


def runs_by_name(benchmarks):
    runs = {}
    for entry in benchmarks:
        if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
            continue
        seconds = entry["cpu_time"] * UNIT_SECONDS[entry["time_unit"]]
        runs.setdefault(entry["run_name"], []).append(seconds)
    return runs


def fmt(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3f} {unit}"
    return f"{seconds / 1e-9:.1f} ns"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repetitions", type=int, default=7)
    parser.add_argument("--filter", default="")
    parser.add_argument("--rival", default="iconv")
    parser.add_argument("programs", nargs="+")
    arguments = parser.parse_args()

    for program in arguments.programs:
        benchmarks = run(program, arguments.repetitions, arguments.filter)
        for entry in benchmarks:
            if entry.get("error_occurred"):
                print(f"{entry['run_name']}: {entry.get('error_message')}", file=sys.stderr)
        runs = runs_by_name(benchmarks)
        families = {}
        for name in runs:
            families.setdefault(name.split("/")[0], []).append(name)
        for family, names in families.items():
            floors = [name for name in names if name.split("/", 1)[-1].startswith("floor")]
            floor = statistics.median(runs[floors[0]]) if floors else None
            rival_name = f"{family}/{arguments.rival}"
            rival = statistics.median(runs[rival_name]) if rival_name in runs else None
            print(f"{family}" + (f" (floor: {floors[0].split('/', 1)[1]})" if floors else ""))
            for name in names:
                times = runs[name]
                median = statistics.median(times)
                ratio = f"{median / floor:7.2f} x floor" if floor else ""
                if rival and name != rival_name:
                    ratio += f"  {rival / median:6.2f} x as fast as {arguments.rival}"
                print(f"  {name.split('/', 1)[-1]:<26} {fmt(median):>12}  "
                      f"[{fmt(min(times))} - {fmt(max(times))}]  {ratio}")


if __name__ == "__main__":
    main()
