#!/usr/bin/env python3
"""Prints, from one run, the whole-run figures of docs/performance.md against
the goals of the work on speed:

  1. the default (OMP_NUM_THREADS unset) against the best thread count on the
     machine as it is, and against one thread with every core busy with other
     work (one busy process per core, started and stopped by this script);
  2. the full-capacity deck on 2 and 8 threads against 1;
  3. on one thread against an older program (--baseline), in the same run;
  4. the start-up of small runs: wall time and resident memory of the 20 x 3
     strip and of every example, and the plume example against --baseline;
  5. the share of each phase, from the run's own timer (TARNIX_TIMING);

and the memory bandwidth of one core (numpy, when it is there), the floor
under any sweep that streams its arrays.

    bench/goals.py [--binary build/tarnix] [--baseline OLD/tarnix] [--runs 3]
                   [--threads 1,2,4,8,all] [--skip-busy]

Every figure is the fastest of its runs, the variants taking turns; the load of
the machine (/proc/loadavg) is printed with each. The result files of every
run of a deck must be identical, whatever the thread count and the binary.
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
FULL = os.path.join(HERE, "decks", "full-capacity")
STRIP = os.path.join(HERE, "startup", "strip-20x3")
PHASES = ["flow", "velocity", "moves", "cell update", "output", "input", "generation", "other"]


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def run_once(binary, deck, threads, timing=False):
    """One run of deck in a fresh folder: (wall s, max RSS MB, phases, digest).
    threads None leaves OMP_NUM_THREADS unset."""
    work = tempfile.mkdtemp(prefix="tarnix-goals-")
    try:
        shutil.copyfile(os.path.join(deck, "input.dat"), os.path.join(work, "input.dat"))
        env = dict(os.environ)
        for k in ("OMP_NUM_THREADS", "TARNIX_PARALLEL_MIN_ITEMS", "TARNIX_TIMING",
                  "OMP_WAIT_POLICY", "GOMP_SPINCOUNT"):
            env.pop(k, None)
        if threads is not None:
            env["OMP_NUM_THREADS"] = str(threads)
        if timing:
            env["TARNIX_TIMING"] = "1"
        t0 = time.perf_counter()
        proc = subprocess.Popen([binary], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        err = proc.stderr.read()
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - t0
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            sys.exit(f"{binary} on {deck} failed ({proc.returncode}): {err.strip()}")
        phases = {}
        rss = usage.ru_maxrss / 1024.0  # includes what this script held before the start
        for line in err.splitlines():
            m = re.match(r"tarnix timing: resident memory peak ([\d.]+) MB", line)
            if m:
                rss = float(m.group(1))
                continue
            m = re.match(r"tarnix timing: threads (\d+( to \d+)?)$", line)
            if m:
                phases["threads"] = m.group(1)
                continue
            m = re.match(r"tarnix timing: (\w[\w ]*?)\s+([\d.]+) s", line)
            if m and m.group(1) != "wall":
                phases[m.group(1)] = float(m.group(2))
        digest = hashlib.sha256()
        for name in sorted(os.listdir(work)):
            if name != "input.dat":
                with open(os.path.join(work, name), "rb") as f:
                    digest.update(name.encode() + b"\0" + f.read() + b"\0")
        return wall, rss, phases, digest.hexdigest()
    finally:
        shutil.rmtree(work, ignore_errors=True)


def fastest(variants, runs, timing=False):
    """variants: name -> (binary, deck, threads). Runs each `runs` times, taking
    turns; returns name -> (fastest run, load during it), and the set of digests
    of each deck."""
    best, digests = {}, {}
    for _ in range(runs):
        for name, (binary, deck, threads) in variants.items():
            r = run_once(binary, deck, threads, timing)
            digests.setdefault(deck, set()).add(r[3])
            if name not in best or r[0] < best[name][0][0]:
                best[name] = (r, load())
    return best, digests


def same_files(digests):
    bad = [d for d, s in digests.items() if len(s) != 1]
    for d in bad:
        print(f"  result files of {os.path.relpath(d, ROOT)}: NOT identical in every run")
    return not bad


def bandwidth():
    """Bytes per second one core copies between two arrays far larger than the
    caches (read and written bytes counted), fastest of five; None without numpy."""
    try:
        import numpy as np
    except ImportError:
        return None
    a = np.ones(32 * 1024 * 1024)  # 256 MB
    b = np.empty_like(a)
    best = None
    for _ in range(5):
        t0 = time.perf_counter()
        np.copyto(b, a)
        dt = time.perf_counter() - t0
        best = dt if best is None else min(best, dt)
    return 2 * a.nbytes / best


class Busy:
    """One busy process per core, for as long as the with-block lasts."""

    def __enter__(self):
        n = os.cpu_count() or 1
        self.procs = [subprocess.Popen([sys.executable, "-c", "while True: pass"])
                      for _ in range(n)]
        time.sleep(1.0)
        return self

    def __exit__(self, *exc):
        for p in self.procs:
            p.kill()
        for p in self.procs:
            p.wait()


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--binary", default=os.path.join(ROOT, "build", "tarnix"))
    p.add_argument("--baseline", help="an older tarnix to compare with, in the same run")
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--threads", default="1,2,4,8,all")
    p.add_argument("--skip-busy", action="store_true")
    a = p.parse_args()
    new = os.path.abspath(a.binary)
    base = os.path.abspath(a.baseline) if a.baseline else None
    ok = True
    print(f"machine: {os.cpu_count()} processors, load {load()} at the start")

    # 4. start-up of small runs
    print("\n== start-up: fastest wall time and resident memory of each run")
    decks = {"strip 20 x 3": STRIP}
    for name in sorted(os.listdir(os.path.join(ROOT, "examples"))):
        d = os.path.join(ROOT, "examples", name)
        if os.path.exists(os.path.join(d, "input.dat")):
            decks[name] = d
    variants = {}
    for name, d in decks.items():
        variants[("new", name)] = (new, d, None)
        if base:
            variants[("base", name)] = (base, d, None)
    best, digests = fastest(variants, max(a.runs, 5), timing=True)
    for name in decks:
        (wall, rss, _, _), ld = best[("new", name)]
        line = f"  {name:<22} {1000 * wall:8.1f} ms {rss:7.1f} MB (load {ld})"
        if base:
            (bw, brss, _, _), _ = best[("base", name)]
            line += f"   before: {1000 * bw:8.1f} ms {brss:7.1f} MB, ratio {wall / bw:.2f}"
        print(line)
    ok &= same_files(digests)

    # 1, 2, 3, 5. the full-capacity deck
    print("\n== the full-capacity deck (bench/decks/full-capacity)")
    counts = [None if t == "all" else int(t) for t in a.threads.split(",")]
    variants = {t: (new, FULL, t) for t in counts}
    if base:
        variants["base 1"] = (base, FULL, 1)
    best, digests = fastest(variants, a.runs, timing=True)
    ok &= same_files(digests)
    one = best[1][0][0] if 1 in best else None
    for t in variants:
        (wall, _, phases, _), ld = best[t]
        label = "default (unset)" if t is None else (t if isinstance(t, str) else f"{t} thread(s)")
        shares = "  ".join(f"{ph} {100 * phases[ph] / wall:4.1f} %" for ph in PHASES
                           if ph in phases and phases[ph] / wall >= 0.005)
        speed = f"  x{one / wall:5.2f}" if one else ""
        if t is None and "threads" in phases:
            shares = f"threads {phases['threads']}  " + shares
        print(f"  {label:<16} {wall:7.2f} s{speed}  (load {ld})  {shares}")
    if one:
        timed = [t for t in counts if t is not None]
        best_count = min(timed, key=lambda t: best[t][0][0])
        if 2 in best:
            print(f"  goal 2: 1 -> 2 threads x{one / best[2][0][0]:.2f} (at least 1.8)")
        if 8 in best:
            print(f"  goal 2: 1 -> 8 threads x{one / best[8][0][0]:.2f} (at least 5)")
        if None in best:
            print(f"  goal 1: default / best count ({best_count}) "
                  f"{best[None][0][0] / best[best_count][0][0]:.2f} (at most 1.10)")
        if base:
            print(f"  goal 3: one thread, before / now x{best['base 1'][0][0] / one:.2f} "
                  f"(at least 2)")

    if not a.skip_busy:
        print("\n== every core busy with other work (one busy process per core)")
        with Busy():
            busy, digests = fastest({"1": (new, FULL, 1), "default": (new, FULL, None)}, a.runs,
                                    timing=True)
        ok &= same_files(digests)
        for t, ((wall, _, phases, _), ld) in busy.items():
            used = f"  threads {phases['threads']}" if t == "default" and "threads" in phases else ""
            print(f"  {t:<16} {wall:7.2f} s  (load {ld}){used}")
        print(f"  goal 1: default / one thread {busy['default'][0][0] / busy['1'][0][0]:.2f}"
              f" (at most 1.3)")

    bw = bandwidth()
    if bw:
        print(f"\nmemory bandwidth of one core (copy, read + written): {bw / 1e9:.1f} GB/s"
              f" (load {load()})")
    print("\nresult files: identical in every run" if ok else "\nresult files: NOT identical")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
