#!/usr/bin/env python3
"""Runs the full-capacity whole-run deck (bench/decks/full-capacity) and prints
the wall time and the share of it spent in flow, velocity, particle moves, cell
update and output (the listing and the result files), from the run's own phase
timer (TARNIX_TIMING).

    bench/whole_run.py [--binary build/tarnix] [--threads 1,2] [--runs 3] [--deck DIR]

Each thread count is run --runs times in a fresh folder, the counts taking
turns; the fastest run of each is reported (the others differ by what else the
machine was doing). With several
thread counts the speed-up over the first is printed, and the result files of
all runs are compared: they must be identical, byte for byte.
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PHASES = ["flow", "velocity", "moves", "cell update", "output", "input", "generation", "other"]


def run_once(binary, deck, threads):
    work = tempfile.mkdtemp(prefix="tarnix-whole-")
    try:
        shutil.copyfile(os.path.join(deck, "input.dat"), os.path.join(work, "input.dat"))
        env = dict(os.environ, TARNIX_TIMING="1", OMP_NUM_THREADS=str(threads))
        env.pop("TARNIX_PARALLEL_MIN_ITEMS", None)
        proc = subprocess.run([binary], cwd=work, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if proc.returncode != 0:
            sys.exit(f"run failed ({proc.returncode}): {proc.stderr.strip()}")
        times = {}
        for line in proc.stderr.splitlines():
            m = re.match(r"tarnix timing: wall\s+([\d.]+) s", line)
            if m:
                times["wall"] = float(m.group(1))
            m = re.match(r"tarnix timing: (\w[\w ]*?)\s+([\d.]+) s", line)
            if m and m.group(1) != "wall":
                times[m.group(1)] = float(m.group(2))
        digest = hashlib.sha256()
        for name in sorted(os.listdir(work)):
            if name == "input.dat":
                continue
            with open(os.path.join(work, name), "rb") as f:
                digest.update(name.encode() + b"\0" + f.read() + b"\0")
        return times, digest.hexdigest()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "tarnix"))
    p.add_argument("--threads", default="1,2")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--deck", default=os.path.join(ROOT, "bench", "decks", "full-capacity"))
    a = p.parse_args()
    binary = os.path.abspath(a.binary)
    counts = [int(x) for x in a.threads.split(",")]
    runs = {t: [] for t in counts}
    digests = set()
    # the thread counts take turns, so that a slow spell of the machine falls on
    # all of them alike
    for _ in range(a.runs):
        for t in counts:
            times, digest = run_once(binary, a.deck, t)
            runs[t].append(times)
            digests.add(digest)
    best = {}
    for t in counts:
        best[t] = min(runs[t], key=lambda r: r["wall"])
        walls = ", ".join(f"{r['wall']:.2f}" for r in runs[t])
        b = best[t]
        print(f"threads {t}: wall {b['wall']:.2f} s (runs: {walls})")
        for ph in PHASES:
            if ph in b:
                print(f"    {ph:<12} {b[ph]:8.3f} s {100.0 * b[ph] / b['wall']:6.1f} %")
    threads = list(best)
    for t in threads[1:]:
        print(f"speed-up {threads[0]} -> {t} threads: {best[threads[0]]['wall'] / best[t]['wall']:.2f}")
    if len(digests) == 1:
        print("result files: identical in every run")
    else:
        print(f"result files: {len(digests)} different sets -- NOT identical")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
