#!/usr/bin/env python3
"""Checks that a change of the simulator leaves every result file byte for byte.

Runs every example deck (examples/*/input.dat), every test deck
(tests/*/decks/**) and every deck under bench/decks/ with a given tarnix
binary, each in a fresh folder, and records the exit status and a SHA-256
checksum of every file the run leaves (tarnix.out, bioprof.out, bioobs*.out,
biohead.out, biocon*.out, biopop*.out, biovel.out) and of its standard error.
Two such records are then compared file by file.

    tools/compare_results.py record BINARY RECORD.json [--threads N] [--skip-full]
    tools/compare_results.py compare OLD.json NEW.json
    tools/compare_results.py check BINARY OLD.json [--threads 1,2,4] [--skip-full]

`check` records with the binary (once per thread count, OMP_NUM_THREADS; with
more than one thread TARNIX_PARALLEL_MIN_ITEMS=1 shares out even the sweeps of
small decks) and compares each record with OLD.json; it ends with "identical" and status 0, or
lists every difference and ends with status 1. --skip-full leaves out the
full-capacity whole-run deck (bench/decks/full-capacity), which takes longest.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
FULL_DECK = os.path.join("bench", "decks", "full-capacity")


def find_decks(skip_full):
    """Deck files, as paths relative to the source tree, in a fixed order."""
    decks = []
    for top in ("examples", "tests", "bench"):
        base = os.path.join(ROOT, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            rel = os.path.relpath(dirpath, ROOT)
            parts = rel.split(os.sep)
            for name in sorted(filenames):
                if top == "examples" and name != "input.dat":
                    continue
                if top in ("tests", "bench") and "decks" not in parts:
                    continue
                if not (name == "input.dat" or name.endswith(".dat")):
                    continue
                path = os.path.join(rel, name)
                if skip_full and path.startswith(FULL_DECK):
                    continue
                decks.append(path)
    return decks


def sha256(data):
    return hashlib.sha256(data).hexdigest()


def run_deck(binary, deck, threads, timeout):
    """Runs one deck in a fresh folder; returns its record. With more than one
    thread every sweep is shared out, however small the deck."""
    work = tempfile.mkdtemp(prefix="tarnix-compare-")
    try:
        shutil.copyfile(os.path.join(ROOT, deck), os.path.join(work, "input.dat"))
        env = dict(os.environ)
        if threads:
            env["OMP_NUM_THREADS"] = str(threads)
        if threads and threads > 1:
            env["TARNIX_PARALLEL_MIN_ITEMS"] = "1"
        env.pop("TARNIX_TIMING", None)
        # many runs share the cores: threads that wait must not spin on a core another run needs
        env.setdefault("OMP_WAIT_POLICY", "PASSIVE")
        try:
            proc = subprocess.run([binary], cwd=work, env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout)
            status = proc.returncode
            stderr = proc.stderr
        except subprocess.TimeoutExpired:
            status = "timeout"
            stderr = b""
        files = {}
        for name in sorted(os.listdir(work)):
            path = os.path.join(work, name)
            if name == "input.dat" or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                data = f.read()
            files[name] = {"sha256": sha256(data), "bytes": len(data)}
        return {"status": status, "stderr": sha256(stderr), "files": files}
    finally:
        shutil.rmtree(work, ignore_errors=True)


def record(binary, threads, skip_full, jobs, timeout):
    binary = os.path.abspath(binary)
    if threads and threads > 1:
        jobs = max(1, jobs // threads)  # the runs' threads share the cores
    decks = find_decks(skip_full)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {d: pool.submit(run_deck, binary, d, threads, timeout) for d in decks}
        runs = {d: futures[d].result() for d in decks}
    return {"binary": binary, "threads": threads, "skip_full": skip_full, "decks": runs}


def compare(old, new):
    """List of differences between two records (decks present in both)."""
    diffs = []
    common = [d for d in old["decks"] if d in new["decks"]]
    for d in sorted(set(old["decks"]) ^ set(new["decks"])):
        if new.get("skip_full") and d.startswith(FULL_DECK) and d in old["decks"]:
            continue
        diffs.append(f"{d}: only in {'the old' if d in old['decks'] else 'the new'} record")
    for d in common:
        a, b = old["decks"][d], new["decks"][d]
        if a["status"] != b["status"]:
            diffs.append(f"{d}: exit status {a['status']} -> {b['status']}")
        if a["stderr"] != b["stderr"]:
            diffs.append(f"{d}: standard error differs")
        for name in sorted(set(a["files"]) | set(b["files"])):
            fa, fb = a["files"].get(name), b["files"].get(name)
            if fa is None or fb is None:
                diffs.append(f"{d}: {name} {'missing' if fb is None else 'new'}")
            elif fa["sha256"] != fb["sha256"]:
                diffs.append(f"{d}: {name} differs ({fa['bytes']} -> {fb['bytes']} bytes)")
    return diffs, len(common)


def report(diffs, ndecks, label):
    nfiles = 0
    if diffs:
        for line in diffs:
            print(f"  {label}{line}")
        print(f"{label}{len(diffs)} difference(s) in {ndecks} decks")
        return False
    print(f"{label}{ndecks} decks: identical")
    return True


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = p.add_subparsers(dest="cmd", required=True)
    r = sub.add_parser("record")
    r.add_argument("binary")
    r.add_argument("out")
    r.add_argument("--threads", type=int, default=0)
    c = sub.add_parser("compare")
    c.add_argument("old")
    c.add_argument("new")
    k = sub.add_parser("check")
    k.add_argument("binary")
    k.add_argument("old")
    k.add_argument("--threads", default="0")
    for q in (r, k):
        q.add_argument("--skip-full", action="store_true")
        q.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
        q.add_argument("--timeout", type=float, default=1800)
    a = p.parse_args()

    if a.cmd == "record":
        rec = record(a.binary, a.threads, a.skip_full, a.jobs, a.timeout)
        with open(a.out, "w") as f:
            json.dump(rec, f, indent=1, sort_keys=True)
        n = sum(len(v["files"]) for v in rec["decks"].values())
        print(f"recorded {len(rec['decks'])} decks, {n} result files: {a.out}")
        return 0
    if a.cmd == "compare":
        with open(a.old) as f:
            old = json.load(f)
        with open(a.new) as f:
            new = json.load(f)
        diffs, n = compare(old, new)
        return 0 if report(diffs, n, "") else 1
    with open(a.old) as f:
        old = json.load(f)
    ok = True
    for t in [int(x) for x in a.threads.split(",")]:
        rec = record(a.binary, t, a.skip_full, a.jobs, a.timeout)
        diffs, n = compare(old, rec)
        ok = report(diffs, n, f"[OMP_NUM_THREADS={t or 'unset'}] ") and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
