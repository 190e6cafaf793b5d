#!/usr/bin/env python3
"""Gather the results of every member of a sweep into one CSV file and one chart.

    python3 collect.py [--csv FILE] [--svg FILE] [--chart COLUMN] RUNDIR

RUNDIR is a folder written by write_members.py (members.csv, members/<name>/).
The CSV (default RUNDIR/ensemble.csv) has one row per member and observation time:

    member, the member's parameter values as in its table,
    record (1, 2, ... in the order of the observation files), time_days,
    obs<k>_c<s>   concentration of solute s at observation well k (mg/L),
    obs<k>_x<p>   biomass of population p at observation well k (mg/L),
    water_*       the cumulative water balance at the end of the run (L**3, %),
    c<s>_*        the chemical mass balance of solute s at the end of the run.

Values are copied as the member's files print them. The end-of-run balances
belong to the last observation time: they fill the member's last row and are
left empty on its other rows.

The chart (default RUNDIR/breakthrough.svg) draws the column named by --chart
(default obs1_c1) against time, one curve per member. When at most three
parameters vary, each sets one property of the curves (colour, dash, width) and
the legend explains them by parameter; otherwise it lists the members. Every
curve carries its member's name and values, which a browser shows under the
pointer.

Only members whose run ended with exit status 0 (recorded by run_member.sh) are
collected; the others are named on standard error and make the exit status 1.
"""

import argparse
import csv
import math
import os
import re
import sys

import tarnix_results as tr

PALETTE = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e",
           "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"]
DASHES = ["", "7 4", "2 3", "9 3 2 3"]
WIDTHS = [1.2, 2.6, 4.0]
LEGEND_MAX = 30


class CollectError(Exception):
    pass


def read_table(rundir):
    path = os.path.join(rundir, "members.csv")
    with open(path, newline="") as f:
        rows = [r for r in csv.reader(f) if r and any(c.strip() for c in r) and not r[0].startswith("#")]
    if not rows or rows[0][0].strip().lower() != "member":
        raise CollectError("%s: not a members table" % path)
    header = [h.strip() for h in rows[0]]
    return header[1:], [[c.strip() for c in r] for r in rows[1:]]


def read_member(folder):
    """Everything collected of one member: counts, observation series, balances."""
    listing = tr.read_listing(os.path.join(folder, "tarnix.out"))
    wells = []
    for k in range(1, listing["numobs"] + 1):
        obs = tr.read_obs_file(os.path.join(folder, "bioobs%d.out" % k))
        if obs["well"] != k:
            raise CollectError("%s: bioobs%d.out holds well %d" % (folder, k, obs["well"]))
        n = listing["nsol"] + listing["npop"]
        if obs["records"] and len(obs["records"][0][1]) != n:
            raise CollectError("%s: bioobs%d.out has %d values a record, the deck %d solutes and %d populations"
                               % (folder, k, len(obs["records"][0][1]), listing["nsol"], listing["npop"]))
        wells.append(obs)
    times = [t for t, _ in wells[0]["records"]] if wells else []
    for obs in wells[1:]:
        if [t for t, _ in obs["records"]] != times:
            raise CollectError("%s: the observation wells do not share their record times" % folder)
    missing = [ks for ks in range(1, listing["nsol"] + 1) if ks not in listing["solutes"]]
    if missing:
        raise CollectError("%s: tarnix.out prints no mass balance of solute %s" % (folder, missing[0]))
    return {"listing": listing, "wells": wells, "times": times}


def columns_of(member):
    lst = member["listing"]
    cols = []
    for k in range(1, lst["numobs"] + 1):
        cols += ["obs%d_c%d" % (k, s) for s in range(1, lst["nsol"] + 1)]
        cols += ["obs%d_x%d" % (k, p) for p in range(1, lst["npop"] + 1)]
    cols += ["water_" + name for _, name in tr.WATER_LABELS]
    for s in range(1, lst["nsol"] + 1):
        cols += ["c%d_%s" % (s, name) for _, name in tr.SOLUTE_LABELS]
    return cols


def rows_of(member):
    lst = member["listing"]
    end = [lst["water"][name] for _, name in tr.WATER_LABELS]
    for s in range(1, lst["nsol"] + 1):
        end += [lst["solutes"][s][name] for _, name in tr.SOLUTE_LABELS]
    if not member["times"]:
        # a deck without observation wells still has its balances
        yield ["", ""] + end
        return
    blank = [""] * len(end)
    last = len(member["times"]) - 1
    for r, time in enumerate(member["times"]):
        values = []
        for obs in member["wells"]:
            values += obs["records"][r][1]
        yield [str(r + 1), time] + values + (end if r == last else blank)


def collect(rundir, csv_path, svg_path, chart):
    params, table = read_table(rundir)
    collected = []
    skipped = []
    columns = None
    for row in table:
        name = row[0]
        folder = os.path.join(rundir, "members", name)
        status = tr.member_status(folder)
        if status is None:
            skipped.append("%s: not run (no exit-status in %s)" % (name, folder))
            continue
        if status != 0:
            err = os.path.join(folder, "tarnix.err")
            last = ""
            if os.path.exists(err):
                with open(err) as f:
                    lines = f.read().strip().split("\n")
                last = ": " + lines[-1] if lines[-1] else ""
            skipped.append("%s: tarnix ended with exit status %d%s" % (name, status, last))
            continue
        member = read_member(folder)
        cols = columns_of(member)
        if columns is None:
            columns = cols
        elif cols != columns:
            raise CollectError("%s: its wells, solutes or populations differ from those of the members before"
                               % folder)
        collected.append((row, member))
    for s in skipped:
        sys.stderr.write("collect: member %s\n" % s)
    if not collected:
        raise CollectError("no member of %s has run to its end" % rundir)
    draw = collected[0][1]["listing"]["numobs"] > 0
    if draw:
        chart_column(chart, collected[0][1]["listing"])
    n = 0
    with open(csv_path, "w", newline="") as f:
        w = csv.writer(f, lineterminator="\n")
        w.writerow(["member"] + params + ["record", "time_days"] + columns)
        for row, member in collected:
            for r in rows_of(member):
                w.writerow(row + r)
                n += 1
    print("%s: %d rows, %d members" % (csv_path, n, len(collected)))
    if draw:
        write_chart(svg_path, chart, params, collected)
        print("%s: %s of every member" % (svg_path, chart))
    else:
        print("no observation wells: no chart")
    return len(skipped)


# ---------------------------------------------------------------------------
# The chart


def _esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def _value(text):
    """The value of a printed field (`0.164-100` included), None for asterisks."""
    try:
        v = tr.files.real(text)
    except ValueError:
        return None
    return v if math.isfinite(v) else None


def _nice_step(span, target):
    raw = span / target
    mag = 10 ** math.floor(math.log10(raw))
    for m in (1, 2, 5, 10):
        if m * mag >= raw * (1 - 1e-9):
            return m * mag
    return 10 * mag


def _axis(lo, hi):
    if not hi > lo:
        hi = lo + (abs(lo) * 0.1 if lo else 1.0)
    step = _nice_step(hi - lo, 6)
    return math.floor(lo / step + 1e-9) * step, math.ceil(hi / step - 1e-9) * step, step


def _tick(v, step):
    decimals = max(0, -int(math.floor(math.log10(step) + 1e-9)))
    return "%.*f" % (decimals, v)


def chart_column(chart, listing):
    """(well, 'c' or 'x', number, index of the value in a record) of a column name
    obs<k>_c<s> or obs<k>_x<p>."""
    m = re.match(r"^obs(\d+)_([cx])(\d+)$", chart)
    count = {"c": listing["nsol"], "x": listing["npop"]}
    if not m or not 1 <= int(m.group(1)) <= listing["numobs"] or not 1 <= int(m.group(3)) <= count[m.group(2)]:
        raise CollectError("--chart %s: no such observation column (obs<k>_c<s> with k up to %d and s up to %d,"
                           " or obs<k>_x<p> with p up to %d)"
                           % (chart, listing["numobs"], listing["nsol"], listing["npop"]))
    well, kind, number = int(m.group(1)), m.group(2), int(m.group(3))
    return well, kind, number, number - 1 if kind == "c" else listing["nsol"] + number - 1


def _in_order(text):
    """Sort key of a table value: numbers by value, then texts."""
    try:
        return (0, float(text), text)
    except ValueError:
        return (1, 0.0, text)


def curve_styles(params, rows):
    """(colour, dash, width) of every member's curve, and the key that explains them.

    When at most three parameters vary and their values fit the styles, each of
    them sets one property of the curve: the one with the most values the colour,
    the next the dash, the last the width, so that every member is told apart and
    the key reads by parameter. Otherwise every member gets its own combination of
    colour and dash, in table order, and the key lists the members."""
    varying = []
    for k, p in enumerate(params):
        values = sorted({r[k + 1] for r in rows}, key=_in_order)
        if len(values) > 1:
            varying.append((len(values), k, p, values))
    varying.sort(key=lambda v: (-v[0], v[1]))
    kinds = [("colour", PALETTE), ("dash", DASHES), ("width", WIDTHS)]
    fits = all(n <= len(kinds[i][1]) for i, (n, _, _, _) in enumerate(varying[:len(kinds)]))
    if varying and len(varying) <= len(kinds) and fits:
        key = [(kinds[i][0], p, values) for i, (_, _, p, values) in enumerate(varying)]
        styles = []
        for r in rows:
            chosen = [PALETTE[0], DASHES[0], WIDTHS[0]]
            for i, (_, k, _, values) in enumerate(varying):
                chosen[i] = kinds[i][1][values.index(r[k + 1])]
            styles.append(tuple(chosen))
        return styles, key
    n = len(PALETTE)
    return [(PALETTE[i % n], DASHES[(i // n) % len(DASHES)], WIDTHS[0]) for i in range(len(rows))], None


def _stroke(colour, dash, width):
    return 'stroke="%s" stroke-width="%g"%s' % (colour, width, ' stroke-dasharray="%s"' % dash if dash else "")


def write_chart(path, chart, params, collected):
    left, top, pw, ph = 78.0, 64.0, 560.0, 330.0
    width, height = 960.0, 460.0
    well, kind, number, index = chart_column(chart, collected[0][1]["listing"])
    obs = collected[0][1]["wells"][well - 1]
    series = []
    for row, member in collected:
        records = member["wells"][well - 1]["records"]
        series.append((row, [(_value(t), _value(values[index])) for t, values in records]))
    xs = [x for _, pts in series for x, y in pts if x is not None and y is not None]
    ys = [y for _, pts in series for x, y in pts if x is not None and y is not None]
    x0, x1, xstep = _axis(0.0, max(xs) if xs else 1.0)
    y0, y1, ystep = _axis(min([0.0] + ys), max(ys) if ys else 1.0)

    def px(x):
        return left + (x - x0) / (x1 - x0) * pw

    def py(y):
        return top + ph - (y - y0) / (y1 - y0) * ph

    what = ("solute %d" % number) if kind == "c" else ("population %d" % number)
    out = ['<svg xmlns="http://www.w3.org/2000/svg" width="%g" height="%g" viewBox="0 0 %g %g" '
           'font-family="sans-serif">' % (width, height, width, height),
           '<rect width="100%" height="100%" fill="#ffffff"/>',
           '<text x="%g" y="24" font-size="15" font-weight="bold">%s</text>'
           % (left, _esc("Observation well %d (column %d, row %d): %s, %d members"
                         % (well, obs["column"], obs["row"], what, len(collected)))),
           '<text x="%g" y="44" font-size="12" fill="#444444">%s</text>'
           % (left, _esc("%s against time, one curve per member of the sweep" % chart))]
    # grid and axes
    out.append('<g font-size="11" stroke-width="1">')
    t = x0
    while t <= x1 + xstep * 1e-6:
        x = px(t)
        out.append('<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f" stroke="#e4e4e4"/>' % (x, top, x, top + ph))
        out.append('<text x="%.2f" y="%.2f" text-anchor="middle">%s</text>' % (x, top + ph + 16, _tick(t, xstep)))
        t += xstep
    v = y0
    while v <= y1 + ystep * 1e-6:
        y = py(v)
        out.append('<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f" stroke="#e4e4e4"/>' % (left, y, left + pw, y))
        out.append('<text x="%.2f" y="%.2f" text-anchor="end" dominant-baseline="middle">%s</text>'
                   % (left - 6, y, _tick(v, ystep)))
        v += ystep
    out.append('<rect x="%.2f" y="%.2f" width="%.2f" height="%.2f" fill="none" stroke="#000000"/>'
               % (left, top, pw, ph))
    out.append('<text x="%.2f" y="%.2f" text-anchor="middle" font-size="12">Time (days)</text>'
               % (left + pw / 2, top + ph + 36))
    ylabel = "Concentration (mg/L)" if kind == "c" else "Biomass (mg/L)"
    out.append('<text x="18" y="%.2f" text-anchor="middle" font-size="12" transform="rotate(-90 18 %.2f)">%s</text>'
               % (top + ph / 2, top + ph / 2, ylabel))
    out.append("</g>")
    # curves, broken where a value cannot be read; a browser names the member under the pointer
    styles, key = curve_styles(params, [row for row, _ in series])
    labels = [row[0] + "  " + " ".join("%s=%s" % (p, v) for p, v in zip(params, row[1:])) for row, _ in series]
    for (row, pts), st, label in zip(series, styles, labels):
        style = 'fill="none" ' + _stroke(*st)
        out.append('<g class="member" id="%s"><title>%s</title>' % (_esc(row[0]), _esc(label)))
        run = []
        for x, y in pts + [(None, None)]:
            if x is None or y is None:
                if len(run) > 1:
                    out.append('<polyline %s points="%s"/>'
                               % (style, " ".join("%.2f,%.2f" % (px(a), py(b)) for a, b in run)))
                run = []
            else:
                run.append((x, y))
        out.append("</g>")
    # legend: by parameter when the curves are styled by parameter, else by member
    lx, ly = left + pw + 24, top + 4
    out.append('<g font-size="10">')

    def sample(y, st, text):
        out.append('<line x1="%.2f" y1="%.2f" x2="%.2f" y2="%.2f" %s/>' % (lx, y, lx + 24, y, _stroke(*st)))
        out.append('<text x="%.2f" y="%.2f" dominant-baseline="middle">%s</text>' % (lx + 30, y, _esc(text)))

    if key is not None:
        y = ly
        for kind, p, values in key:
            out.append('<text x="%.2f" y="%.2f" font-weight="bold" dominant-baseline="middle">%s</text>'
                       % (lx, y, _esc("%s (%s)" % (p, kind))))
            y += 13
            for i, v in enumerate(values):
                if kind == "colour":
                    st = (PALETTE[i], DASHES[0], 1.6)
                elif kind == "dash":
                    st = ("#000000", DASHES[i], WIDTHS[0])
                else:
                    st = ("#000000", DASHES[0], WIDTHS[i])
                sample(y, st, v)
                y += 13
            y += 6
    else:
        for i, (st, label) in enumerate(zip(styles[:LEGEND_MAX], labels)):
            sample(ly + 11 * i, st, label)
    if key is None and len(series) > LEGEND_MAX:
        out.append('<text x="%.2f" y="%.2f">%s</text>'
                   % (lx + 24, ly + 11 * LEGEND_MAX + 4, _esc("... and %d more" % (len(series) - LEGEND_MAX))))
    out.append("</g>")
    out.append("</svg>")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def main(argv):
    ap = argparse.ArgumentParser(description="Collect the results of a sweep into one CSV and one chart.")
    ap.add_argument("--csv", help="the CSV file to write (default RUNDIR/ensemble.csv)")
    ap.add_argument("--svg", help="the chart to write (default RUNDIR/breakthrough.svg)")
    ap.add_argument("--chart", default="obs1_c1", help="the column to draw (default obs1_c1)")
    ap.add_argument("rundir")
    a = ap.parse_args(argv[1:])
    try:
        skipped = collect(a.rundir, a.csv or os.path.join(a.rundir, "ensemble.csv"),
                          a.svg or os.path.join(a.rundir, "breakthrough.svg"), a.chart)
    except (CollectError, tr.ResultError, OSError) as e:
        sys.stderr.write("collect: %s\n" % e)
        return 1
    return 1 if skipped else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
