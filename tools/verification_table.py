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
    # a stable order whatever order the parallel tests ran in
    rows.sort(key=lambda r: r[0].lower())
    out = [
        "# Verification",
        "",
        "Every case runs a deck through tarnix and compares the result with a reference",
        "computed inside the test from the published formula; where a closed form holds",
        "only in a limit, with a fine numerical solution of the same equation that is",
        "itself checked against the closed forms. The table is written by",
        "`make verification-doc` from the figures the cases measure; do not edit it by hand.",
        "",
        "| case | what it checks | reference and source | metric | measured | tolerance | result | why the tolerance |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for r in rows:
        note = r[7] if len(r) > 7 else ""
        # a bar inside a cell (|C - Cref|) would end the cell
        cells = [c.replace("|", "\\|") for c in r[:7] + [note]]
        out.append("| " + " | ".join(cells) + " |")
    out.append("")
    with open(out_path, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
