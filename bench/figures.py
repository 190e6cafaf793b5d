#!/usr/bin/env python3
"""Prints the performance figures of docs/performance.md from one run of the
benchmarks and of the whole-run deck:

  - one particle move of full tables (ns per particle) next to the kernel that
    only streams the same particle arrays, and their ratio; and the velocity at
    every particle alone, the floor under any move;
  - the move with twice the particles per cell on the same cells (linearity);
  - one cell update of every solute, one SIP solve, one concentration map;
  - the whole-run deck: wall time, share of the listing and result files, and
    the speed-up from 1 to 2 threads, with the result files of 1, 2 and 4
    threads compared byte for byte.

    bench/figures.py [--build build] [--repetitions 5] [--rounds 3] [--runs 3]

Every benchmark figure is the fastest of its repetitions over all rounds, every
whole-run figure the fastest of its runs: what else the machine is doing only
ever slows a run.
"""
import argparse
import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))


def benchmarks(build, threads, repetitions, best):
    """One run of the benchmark binary; keeps in best the fastest repetition of
    each benchmark so far."""
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    env.pop("TARNIX_PARALLEL_MIN_ITEMS", None)
    out = subprocess.run(
        [os.path.join(build, "tarnix_bench"), "--benchmark_format=json",
         f"--benchmark_repetitions={repetitions}"],
        env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"]
        if name not in best or b["real_time"] < best[name]["real_time"]:
            best[name] = b


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    p.add_argument("--repetitions", type=int, default=5)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--rounds", type=int, default=3)
    a = p.parse_args()
    build = os.path.abspath(a.build)

    # the benchmark binary runs --rounds times on each thread count, the counts
    # taking turns, so that a slow spell of the machine does not decide a figure
    best = {1: {}, 2: {}}
    for _ in range(a.rounds):
        for threads in best:
            benchmarks(build, threads, a.repetitions, best[threads])
    for threads, b in best.items():

        def ns(name, counter):  # rate counters come in seconds per item
            return b[name][counter] * 1e9

        move = ns("BM_ParticleMove/4/210/real_time", "ns_per_particle")
        stream = ns("BM_ParticleStream/4/210/real_time", "ns_per_particle")
        half4 = b["BM_ParticleMove/4/105/real_time"]["real_time"]
        half8 = b["BM_ParticleMove/8/105/real_time"]["real_time"]
        print(f"== benchmarks on {threads} thread{'s' if threads > 1 else ''}")
        print(f"particle move, full tables      {move:8.2f} ns per particle")
        print(f"stream of the particle arrays   {stream:8.2f} ns per particle")
        print(f"move / stream                   {move / stream:8.2f}")
        velocity = ns("BM_ParticleVelocity/4/210/real_time", "ns_per_particle")
        print(f"velocity at each particle only  {velocity:8.2f} ns per particle"
              f" ({velocity / stream:.2f} x the stream)")
        print(f"move, 105 columns, 4 -> 8 per node: {b['BM_ParticleMove/4/105/real_time']['real_time']:.2f}"
              f" -> {b['BM_ParticleMove/8/105/real_time']['real_time']:.2f} ms, ratio {half8 / half4:.2f}")
        print(f"cell update, every solute       {ns('BM_CellUpdate/real_time', 'ns_per_cell_solute'):8.2f}"
              f" ns per cell and solute ({b['BM_CellUpdate/real_time']['real_time']:.2f} ms)")
        sip = b["BM_SipSolveFullGrid/50"]
        print(f"SIP solve 220 x 100, S = 0.05   {sip['real_time']:8.2f} ms"
              f" ({sip['sip_iterations']:.0f} iterations)")
        cmap = b["BM_ConcentrationMap"]
        print(f"concentration map 210 x 100     {cmap['ns_per_value'] * 1e9:8.2f} ns per value")

    print("== whole-run deck")
    sys.stdout.flush()
    rc = subprocess.run([sys.executable, os.path.join(HERE, "whole_run.py"), "--binary",
                         os.path.join(build, "tarnix"), "--threads", "1,2,4", "--runs",
                         str(a.runs)]).returncode
    return rc


if __name__ == "__main__":
    sys.exit(main())
