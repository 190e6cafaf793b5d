#!/usr/bin/env python3
"""Writes docs/verification.md from the rows the verification cases recorded.

Usage: verification_table.py ROWS.tsv OUTPUT.md
"""
import sys


def main():
    rows_path, out_path = sys.argv[1], sys.argv[2]
    rows = []
    with open(rows_path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) >= 7:
                rows.append(parts)
    rows.sort(key=lambda r: r[0])
    out = [
        "# Verification",
        "",
        "Every case runs a deck through tarnix and compares the result with a reference",
        "computed inside the test from the published formula. The table is written by",
        "`make verification-doc` from the figures the cases measure; do not edit it by hand.",
        "",
        "| case | what it checks | reference and source | metric | measured | tolerance | result | why the tolerance |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for r in rows:
        note = r[7] if len(r) > 7 else ""
        out.append("| " + " | ".join(r[:7] + [note]) + " |")
    out.append("")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
