"""Report figures of a run, drawn with matplotlib.

Every function draws on a matplotlib Axes (the one given as `ax`, or a new one)
and returns it, so that the figure can be restyled like any other matplotlib
figure. The artists drawn are also kept in `ax.tarnix`, a dict, for restyling:
"mesh" (the coloured cells), "colorbar", "contours", "thresholds", "wells",
"observation_wells", "lines", "observed", "periods".

    from tarnix import Results
    from tarnix import plot
    r = Results("run")
    ax = plot.map_plot(r, "conc", 1, thresholds=[0.005])
    ax.figure.savefig("plume.png", dpi=200)

Maps are drawn in true proportions with x to the right and y downwards from the
upper edge of row 1 (as the listing prints the rows), both in the length unit.
Names and units come from the run's tarnix-names.txt (`tarnix.names`).

    python3 -m tarnix.plot RUNDIR [--pdf]

writes every figure of the run into RUNDIR/report/ (PNG and SVG, or PNG and PDF)
and RUNDIR/report/index.html, whose time slider steps the maps of every solute and
population through the print points (plain HTML and a few lines of script; it
works from file://).
"""

import argparse
import csv
import html
import json
import math
import os
import sys

import numpy as np

from .names import read_names

__all__ = ["round_limits", "round_levels", "map_plot", "boundary_plot", "breakthrough_plot",
           "hydrograph_plot", "profile_plot", "read_observed", "write_report", "main"]

MARKS = ("Red triangles pointing down: pumping wells; blue triangles pointing up: injection "
         "wells; white squares: wells idle in this period; rings: observation wells.")
SOLUTE_COLOURS = ["#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e"]
POPULATION_COLOURS = ["#8c564b", "#17becf"]
THRESHOLD_COLOURS = ["#08519c", "#e7298a", "#000000"]


# ---------------------------------------------------------------- round numbers

def nice_step(span, target=6):
    """A step of 1, 2, 2.5 or 5 times a power of ten giving about `target` steps."""
    if not span > 0 or not math.isfinite(span):
        return 1.0
    raw = span / target
    p = 10.0 ** math.floor(math.log10(raw))
    for m in (1, 2, 2.5, 5, 10):
        if m * p >= raw * (1 - 1e-9):
            return m * p
    return 10 * p


def round_limits(lo, hi, target=6):
    """Round ends (a whole number of round steps) that enclose lo..hi; (lo, step, hi)."""
    if not hi > lo:
        pad = abs(lo) * 0.1 or 1.0
        lo, hi = lo - pad, hi + pad
    step = nice_step(hi - lo, target)
    a = math.floor(lo / step + 1e-9) * step
    b = math.ceil(hi / step - 1e-9) * step
    return float(_tidy(a, step)), float(step), float(_tidy(b, step))


def _tidy(v, step):
    # 0.30000000000000004 -> 0.3: round to the step's decimals
    digits = max(0, -int(math.floor(math.log10(step))) + 2)
    return round(v, digits)


def round_levels(lo, hi, target=10):
    """Contour levels at round values strictly inside lo..hi."""
    if not hi > lo:
        return []
    step = nice_step(hi - lo, target)
    k0 = math.floor(lo / step) + 1
    k1 = math.ceil(hi / step) - 1
    return [float(_tidy(k * step, step)) for k in range(k0, k1 + 1)]


def log_limits(lo, hi):
    """Whole decades enclosing lo..hi (both > 0)."""
    return 10.0 ** math.floor(math.log10(lo) + 1e-9), 10.0 ** math.ceil(math.log10(hi) - 1e-9)


# ---------------------------------------------------------------- the run's maps

def _axes(ax, figsize=None):
    if ax is None:
        import matplotlib.pyplot as plt
        _, ax = plt.subplots(figsize=figsize or (8, 5), layout="constrained")
    if not hasattr(ax, "tarnix"):
        ax.tarnix = {}
    return ax


def _names(results, names):
    return names if names is not None else read_names(results.folder, results.nsol, results.npop)


def _inactive(results, deck=None):
    """(NY, NX) True where the aquifer is absent (THCK = 0)."""
    if deck is not None:
        return np.asarray(deck.thickness, dtype=float) * np.ones((results.ny, results.nx)) == 0
    if results.heads is not None:
        return np.isnan(results.heads)
    return np.zeros((results.ny, results.nx), dtype=bool)


def _subgrid_slices(results):
    ix1, iy1, ix2, iy2 = results.subgrid
    return slice(iy1 - 1, iy2), slice(ix1 - 1, ix2)


def map_values(results, kind, number=1, point=None):
    """The values a map shows and whether they lie on the subgrid: (array, on_subgrid, time in
    days, period). kind: "head", "drawdown", "conc", "biomass"; number: the solute or
    population; point: None for the final state, else the index of the listing's
    printout (head maps for head and drawdown, concentration printouts otherwise).
    Arrays are indexed [j-1, i-1]."""
    if kind in ("head", "drawdown"):
        if point is None and kind == "head" and results.heads is not None:
            last = results.head_maps[-1] if results.head_maps else None
            return results.heads, False, last.time_days if last else None, last.period if last else None
        h = results.head_maps[-1 if point is None else point]
        if kind == "head":
            return h.heads, False, h.time_days, h.period
        return results.head_maps[0].heads - h.heads, False, h.time_days, h.period
    if kind not in ("conc", "biomass"):
        raise ValueError('kind is "head", "drawdown", "conc" or "biomass", not %r' % (kind,))
    count = results.nsol if kind == "conc" else results.npop
    if not 1 <= number <= count:
        raise ValueError("the run has %d %s; there is no number %d"
                         % (count, "solutes" if kind == "conc" else "populations", number))
    final = results.conc if kind == "conc" else results.biomass
    if point is None and final is not None:
        last = results.print_points[-1] if results.print_points else None
        return final[number - 1], True, last.chem_time_days if last else None, \
            last.period if last else None
    p = results.print_points[-1 if point is None else point]
    return (p.conc if kind == "conc" else p.biomass)[number - 1], True, p.chem_time_days, p.period


def map_plot(results, kind="head", number=1, point=None, ax=None, deck=None, names=None,
             contours=True, thresholds=(), log=None, vlim=None, cmap=None, wells=True,
             period=None, colorbar=True, title=True):
    """A map of heads, drawdown, concentration or biomass.

    results: `tarnix.Results`; kind: "head", "drawdown", "conc" or "biomass";
    number: the solute or population (1-based); point: None for the final state,
    else the index of a printout of the listing (results.head_maps for heads and
    drawdown, results.print_points for concentrations and biomass).

    The colour scale has round ends enclosing the values of the active cells, or
    `vlim` = (low, high); it is logarithmic (whole decades) when `log` is True, or,
    when `log` is None, for biomass whose values are all positive and span two
    decades or more (plumes are read on a linear scale). Contours
    at round levels (contours=True, or a list of levels), and at `thresholds` (a
    drinking-water limit) in bold colours with their values. Cells outside the
    aquifer are hatched; with `deck` (`tarnix.Deck`) its wells are drawn, pumping
    and injecting told apart, as they are in `period` (default: the period of the
    printout shown, or the last one); observation wells always.
    """
    from matplotlib import colors

    ax = _axes(ax)
    n = _names(results, names)
    values, on_subgrid, days, shown_period = map_values(results, kind, number, point)
    inactive = _inactive(results, deck)
    rows, cols = _subgrid_slices(results) if on_subgrid else (slice(0, results.ny),
                                                              slice(0, results.nx))
    inactive = inactive[rows, cols]
    data = np.ma.masked_array(np.asarray(values, dtype=float),
                              mask=inactive | ~np.isfinite(values))
    x0 = (cols.start) * results.xdel
    y0 = (rows.start) * results.ydel
    ny, nx = data.shape
    xe = x0 + np.arange(nx + 1) * results.xdel
    ye = y0 + np.arange(ny + 1) * results.ydel
    xc = 0.5 * (xe[:-1] + xe[1:])
    yc = 0.5 * (ye[:-1] + ye[1:])

    active = data.compressed()
    lo, hi = (float(active.min()), float(active.max())) if active.size else (0.0, 1.0)
    positive = active[active > 0]
    if log is None:
        log = kind == "biomass" and positive.size == active.size and positive.size > 0 \
            and hi / positive.min() >= 100
    if log:
        floor = positive.min() if positive.size else 1e-12
        vmin, vmax = vlim if vlim else log_limits(floor, hi if hi > floor else floor * 10)
        norm = colors.LogNorm(vmin=vmin, vmax=vmax)
    else:
        vmin, _, vmax = round_limits(lo, hi) if vlim is None else (vlim[0], None, vlim[1])
        norm = colors.Normalize(vmin=vmin, vmax=vmax)
    if cmap is None:
        cmap = {"head": "viridis", "drawdown": "PuBu", "conc": "YlOrRd",
                "biomass": "YlGn"}[kind]
    mesh = ax.pcolormesh(xe, ye, data, cmap=cmap, norm=norm, shading="flat")
    ax.tarnix["mesh"] = mesh
    if inactive.any():
        ax.tarnix["inactive"] = _hatch_inactive(ax, xe, ye, inactive, mesh.get_zorder() + 0.1)

    # contours: the round levels, then the user's thresholds standing out
    ax.tarnix["contours"] = None
    ax.tarnix["thresholds"] = None
    if active.size and hi > lo:
        if contours is True:
            levels = [10.0 ** k for k in range(int(math.ceil(math.log10(vmin))),
                                               int(math.floor(math.log10(vmax))) + 1)
                      if vmin < 10.0 ** k < vmax] if log else round_levels(lo, hi)
        else:
            levels = list(contours or [])
        levels = [v for v in levels if lo < v < hi]
        if levels and nx > 1 and ny > 1:
            cs = ax.contour(xc, yc, data, levels=levels, colors="#1a1a1a", linewidths=0.8)
            ax.clabel(cs, fmt=_level_label, fontsize=8)
            ax.tarnix["contours"] = cs
        limits = [float(t) for t in thresholds if lo < float(t) < hi]
        if limits and nx > 1 and ny > 1:
            ts = ax.contour(xc, yc, data, levels=sorted(limits),
                            colors=THRESHOLD_COLOURS[:len(limits)], linewidths=2.2)
            ax.clabel(ts, fmt=_level_label, fontsize=9)
            ax.tarnix["thresholds"] = ts

    if wells:
        _draw_wells(ax, results, deck, period or shown_period)
    ax.set_xlim(xe[0], xe[-1])
    ax.set_ylim(ye[-1], ye[0])  # row 1 at the top
    ax.set_aspect("equal")
    ax.set_xlabel(n.length_label("x"))
    ax.set_ylabel(n.length_label("y"))
    label = _quantity(kind, number, n)
    if colorbar:
        # beside a map, or below a long strip such as a column
        strip = (ye[-1] - ye[0]) < 0.3 * (xe[-1] - xe[0])
        ax.tarnix["colorbar"] = ax.figure.colorbar(
            mesh, ax=ax, label=label, shrink=0.6 if strip else 0.9,
            orientation="horizontal" if strip else "vertical", aspect=40 if strip else 20)
    if title:
        when = "final state" if point is None else "printout %d" % (point + 1)
        if days is not None:
            when += ", %s" % _time_words(days, n)
        what = {"head": "Heads", "drawdown": "Drawdown"}.get(kind) or (
            n.solute(number) if kind == "conc" else n.population(number))
        ax.set_title("%s: %s" % (what[0].upper() + what[1:], when), fontsize=11)
    return ax


def _hatch_inactive(ax, xe, ye, inactive, zorder):
    """Grey hatched cells where the aquifer is absent."""
    cells = ax.pcolor(xe, ye, np.ma.masked_array(np.ones(inactive.shape), mask=~inactive),
                      hatch="////", edgecolor="#8c8c8c", linewidth=0, zorder=zorder)
    cells.set_array(None)  # one colour, not the colour map
    cells.set_facecolor("#e6e6e6")
    return cells


def _level_label(v):
    return "%g" % float("%.6g" % v)


def _quantity(kind, number, n):
    if kind == "head":
        return n.length_label("head")
    if kind == "drawdown":
        return n.length_label("drawdown")
    if kind == "conc":
        return "%s (%s)" % (n.solute(number), n.solute_unit(number))
    return "%s (%s)" % (n.population(number), n.population_unit(number))


def _time_words(days, n):
    return "%g %s" % (float("%.5g" % n.to_time_unit(days)), n.time_unit)


def well_rates(results, deck):
    """The pumping wells of every period: {(column, row): [rate of period 1, 2, ...]}
    (L³/s, positive withdraws, 0 when idle), from the deck's wells. A later period
    with IRDEF 0 keeps the wells of the period before; one with IRDEF >= 1 shuts
    them and pumps only the wells it gives (none when NREC = 0)."""
    periods = [list(deck.wells)]
    for p in getattr(deck, "periods", []) or []:
        if getattr(p, "IRDEF", 0):
            periods.append(list(getattr(p, "wells", None) or []))
        else:
            periods.append(periods[-1])
    rates = {}
    for k, ws in enumerate(periods):
        for w in ws:
            rates.setdefault((int(w.IXW), int(w.IYW)), [0.0] * len(periods))[k] = float(w.QW)
    return rates


def _draw_wells(ax, results, deck, period=None):
    """Pumping wells red triangles down, injection wells blue triangles up, wells
    idle in this period white squares; observation wells rings with their number,
    drawn around whatever well shares their node."""
    xd, yd = results.xdel, results.ydel
    artists = {"pumping": None, "injecting": None, "idle": None}
    if deck is not None:
        rates = well_rates(results, deck)
        k = (period or len(next(iter(rates.values()), [0]))) - 1
        groups = {"pumping": [], "injecting": [], "idle": []}
        for (i, j), r in sorted(rates.items()):
            q = r[min(max(k, 0), len(r) - 1)]
            groups["pumping" if q > 0 else "injecting" if q < 0 else "idle"].append(
                ((i - 0.5) * xd, (j - 0.5) * yd))
        style = {"pumping": dict(marker="v", color="#d62728", label="pumping well"),
                 "injecting": dict(marker="^", color="#1f77b4", label="injection well"),
                 "idle": dict(marker="s", color="white", label="well idle in this period")}
        for g, pts in groups.items():
            if pts:
                x, y = zip(*pts)
                artists[g] = ax.scatter(x, y, s=46, edgecolors="black", linewidths=0.8,
                                        zorder=5, **style[g])
    ax.tarnix["wells"] = artists
    obs = [(w.number, (w.column - 0.5) * xd, (w.row - 0.5) * yd) for w in results.wells]
    ax.tarnix["observation_wells"] = None
    if obs:
        _, x, y = zip(*obs)
        ax.tarnix["observation_wells"] = ax.scatter(
            x, y, s=150, facecolors="none", edgecolors="black", linewidths=1.4, zorder=6,
            label="observation well")
        for number, xo, yo in obs:
            ax.annotate(str(number), (xo, yo), xytext=(6, 6), textcoords="offset points",
                        fontsize=9, fontweight="bold", zorder=7,
                        bbox=dict(boxstyle="round,pad=0.15", fc="white", ec="none", alpha=0.8))


def boundary_plot(results, deck, ax=None, names=None):
    """The boundary conditions: every node by its node-identification code (fixed-head
    and leaky nodes, recharge zones), cells outside the aquifer hatched, every well
    (pumping and injecting told apart, in the last period) and the observation wells.
    deck: `tarnix.Deck` of the run."""
    from matplotlib import colors
    from matplotlib.patches import Patch

    ax = _axes(ax)
    n = _names(results, names)
    ids = np.asarray(deck.node_id, dtype=float) * np.ones((results.ny, results.nx))
    inactive = _inactive(results, deck)
    codes = {int(c.KCODE): c for c in deck.node_codes}
    present = sorted(int(v) for v in np.unique(ids) if int(v) != 0)
    palette = ["#a6cee3", "#b2df8a", "#fdbf6f", "#cab2d6", "#fb9a99", "#ffff99", "#1f78b4",
               "#33a02c", "#e31a1c"]
    index = np.zeros(ids.shape)
    for k, code in enumerate(present, 1):
        index[ids == code] = k
    cmap = colors.ListedColormap(["#ffffff"] + [palette[(k - 1) % len(palette)]
                                                for k in range(1, len(present) + 1)])
    xe = np.arange(results.nx + 1) * results.xdel
    ye = np.arange(results.ny + 1) * results.ydel
    mesh = ax.pcolormesh(xe, ye, np.ma.masked_array(index, mask=inactive), cmap=cmap,
                         vmin=-0.5, vmax=len(present) + 0.5, edgecolors="#cccccc",
                         linewidth=0.2)
    ax.tarnix["mesh"] = mesh
    handles = [Patch(facecolor="white", edgecolor="#999999", label="code 0: no boundary")]
    for k, code in enumerate(present, 1):
        c = codes.get(code)
        what = []
        if c is not None and float(c.FLEAK) != 0:
            what.append("leakance %g" % float(c.FLEAK))
        if c is not None and int(c.IRCH) != 0:
            what.append("recharge %g %s/s" % (float(c.FRECH), n.length_unit or "L"))
        handles.append(Patch(facecolor=palette[(k - 1) % len(palette)], edgecolor="#999999",
                             label="code %d: %s" % (code, ", ".join(what) or "no flux")))
    if inactive.any():
        ax.tarnix["inactive"] = _hatch_inactive(ax, xe, ye, inactive, mesh.get_zorder() + 0.1)
        handles.append(Patch(facecolor="#e0e0e0", edgecolor="#7f7f7f", hatch="////",
                             label="outside the aquifer"))
    _draw_wells(ax, results, deck, None)
    if results.subgrid != (1, 1, results.nx, results.ny):
        from matplotlib.patches import Rectangle
        ix1, iy1, ix2, iy2 = results.subgrid
        ax.add_patch(Rectangle(((ix1 - 1) * results.xdel, (iy1 - 1) * results.ydel),
                               (ix2 - ix1 + 1) * results.xdel, (iy2 - iy1 + 1) * results.ydel,
                               fill=False, linestyle="--", edgecolor="black", linewidth=1.2))
        handles.append(Patch(fill=False, linestyle="--", edgecolor="black",
                             label="transport subgrid"))
    artists = [a for a in ax.tarnix["wells"].values() if a is not None]
    if ax.tarnix["observation_wells"] is not None:
        artists.append(ax.tarnix["observation_wells"])
    ax.legend(handles=handles + artists, loc="upper left", bbox_to_anchor=(1.02, 1),
              fontsize=8, frameon=False)
    ax.set_xlim(xe[0], xe[-1])
    ax.set_ylim(ye[-1], ye[0])
    ax.set_aspect("equal")
    ax.set_xlabel(n.length_label("x"))
    ax.set_ylabel(n.length_label("y"))
    ax.set_title("Boundary conditions and wells", fontsize=11)
    return ax


# ---------------------------------------------------------------- series

def period_ends(results):
    """Times (days) at which a pumping period ends and the next begins: the last
    printout of each period but the last (every period ends with a printout)."""
    ends = {}
    for h in results.head_maps:
        ends[h.period] = max(ends.get(h.period, 0.0), h.time_days)
    return [ends[p] for p in sorted(ends)[:-1]]


def read_observed(path):
    """Observed data from a CSV file: a header line, then rows. The first column is
    the time in the figure's time unit (days unless tarnix-names.txt says otherwise);
    every other column is one series, headed with the solute's name (as in
    tarnix-names.txt), or "solute K", or "CK". Empty cells are skipped. Returns
    {header: (times, values)}."""
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    if not rows:
        raise ValueError("%s: the file is empty" % path)
    header = [h.strip() for h in rows[0]]
    series = {h: ([], []) for h in header[1:]}
    for number, row in enumerate(rows[1:], 2):
        if not any(c.strip() for c in row):
            continue
        try:
            t = float(row[0])
        except (ValueError, IndexError):
            raise ValueError("%s: line %d: the time %r is not a number"
                             % (path, number, row[0] if row else ""))
        for h, cell in zip(header[1:], row[1:]):
            if cell.strip():
                try:
                    v = float(cell)
                except ValueError:
                    raise ValueError("%s: line %d: %s %r is not a number" % (path, number, h, cell))
                series[h][0].append(t)
                series[h][1].append(v)
    return {h: (np.array(t), np.array(v)) for h, (t, v) in series.items()}


def _observed_for(observed, ks, n):
    for key in (n.solute(ks), "solute %d" % ks, "C%d" % ks):
        if key in observed:
            return observed[key]
    return None


def breakthrough_plot(results, well, ax=None, solutes=None, populations=False, log_time=False,
                      log_values=False, observed=None, names=None):
    """The breakthrough curves at observation well `well` (its number): one line per
    solute (all, or the numbers in `solutes`) against time, pumping-period ends as
    dotted vertical lines, and `observed` data (a CSV path or the dict of
    `read_observed`) as points of the same colour. populations=True adds the
    biomass on a second axis at the right. log_time: a logarithmic time axis (the
    records at time 0 left out)."""
    ax = _axes(ax)
    n = _names(results, names)
    w = results.well(well)
    t = n.to_time_unit(w.time)
    keep = t > 0 if log_time else np.ones(t.shape, dtype=bool)
    chosen = list(solutes) if solutes is not None else list(range(1, results.nsol + 1))
    if isinstance(observed, (str, os.PathLike)):
        observed = read_observed(observed)
    lines, points = [], []
    for ks in chosen:
        colour = SOLUTE_COLOURS[(ks - 1) % len(SOLUTE_COLOURS)]
        (line,) = ax.plot(t[keep], w.conc[keep, ks - 1], color=colour, linewidth=1.6,
                          label=n.solute(ks))
        lines.append(line)
        if observed:
            obs = _observed_for(observed, ks, n)
            if obs is not None and len(obs[0]):
                ot, ov = obs
                sel = ot > 0 if log_time else np.ones(ot.shape, dtype=bool)
                points.append(ax.plot(ot[sel], ov[sel], "o", color=colour, markersize=4.5,
                                      markerfacecolor="white", markeredgewidth=1.3,
                                      label="%s, observed" % n.solute(ks))[0])
    units = sorted({n.solute_unit(ks) for ks in chosen})
    ax.set_ylabel("concentration (%s)" % ", ".join(units))
    ax.tarnix["lines"] = lines
    ax.tarnix["observed"] = points
    if populations and results.npop:
        ax2 = ax.twinx()
        ax.tarnix["biomass_axes"] = ax2
        for p in range(1, results.npop + 1):
            (line,) = ax2.plot(t[keep], w.biomass[keep, p - 1], linestyle="--",
                               color=POPULATION_COLOURS[(p - 1) % 2], label=n.population(p))
            lines.append(line)
        ax2.set_ylabel("biomass (%s)" % ", ".join(sorted({n.population_unit(p) for p in
                                                          range(1, results.npop + 1)})))
        if log_values:
            ax2.set_yscale("log")
    ends = [n.to_time_unit(d) for d in period_ends(results)]
    ax.tarnix["periods"] = [ax.axvline(e, color="#7f7f7f", linestyle=":", linewidth=1.2)
                            for e in ends if not log_time or e > 0]
    if log_time:
        ax.set_xscale("log")
    if log_values:
        ax.set_yscale("log")
    else:
        ax.set_ylim(bottom=min(0.0, ax.get_ylim()[0]))
    ax.set_xlabel(n.time_label())
    ax.set_title("Observation well %d (column %d, row %d)" % (w.number, w.column, w.row),
                 fontsize=11)
    handles = lines + points
    if ax.tarnix["periods"]:
        handles.append(ax.tarnix["periods"][0])
        ax.tarnix["periods"][0].set_label("end of a pumping period")
    if handles:
        ax.legend(handles=handles, fontsize=8, loc="best")
    ax.grid(True, color="#e6e6e6", linewidth=0.7)
    return ax


def hydrograph_plot(results, ax=None, wells=None, names=None):
    """Heads at the observation wells (all, or the numbers in `wells`) against time,
    from the listing's head maps, pumping-period ends marked."""
    ax = _axes(ax)
    n = _names(results, names)
    t = n.to_time_unit(np.array([h.time_days for h in results.head_maps]))
    lines = []
    for k, w in enumerate(results.wells):
        if wells is not None and w.number not in wells:
            continue
        heads = np.array([h.heads[w.row - 1, w.column - 1] for h in results.head_maps])
        (line,) = ax.plot(t, heads, marker="o", markersize=3.5,
                          color=SOLUTE_COLOURS[k % len(SOLUTE_COLOURS)],
                          label="well %d (column %d, row %d)" % (w.number, w.column, w.row))
        lines.append(line)
    ax.tarnix["lines"] = lines
    ax.tarnix["periods"] = [ax.axvline(n.to_time_unit(e), color="#7f7f7f", linestyle=":")
                            for e in period_ends(results)]
    ax.set_xlabel(n.time_label())
    ax.set_ylabel(n.length_label("head"))
    ax.set_title("Heads at the observation wells", fontsize=11)
    if lines:
        ax.legend(fontsize=8)
    ax.grid(True, color="#e6e6e6", linewidth=0.7)
    return ax


def profile_plot(results, species=1, kind="conc", ax=None, names=None, log=False, deck=None):
    """Profiles along the profile row (the second row of the transport subgrid,
    bioprof.out) against x: one curve per print point, coloured by time; cells
    outside the aquifer are left out."""
    import matplotlib

    ax = _axes(ax)
    ix1, iy1, ix2, _ = results.subgrid
    outside = _inactive(results, deck)[iy1, ix1 - 1:ix2]  # primary row IY1 + 1
    n = _names(results, names)
    cmap = matplotlib.colormaps["viridis"]
    profiles = results.profiles
    lines = []
    last = max(1, len(profiles) - 1)
    for k, p in enumerate(profiles):
        values = np.where(outside[p.column - 1], np.nan,
                          (p.conc if kind == "conc" else p.biomass)[:, species - 1])
        (line,) = ax.plot(p.x, values, color=cmap(k / last), linewidth=1.4,
                          label=_time_words(p.time, n))
        lines.append(line)
    ax.tarnix["lines"] = lines
    if log:
        ax.set_yscale("log")
    ax.set_xlabel(n.length_label("x"))
    ax.set_ylabel(_quantity(kind, species, n))
    row = results.subgrid[1] + 1
    ax.set_title("Profile along row %d: %s" % (row, n.solute(species) if kind == "conc"
                                                else n.population(species)), fontsize=11)
    if lines:
        ax.legend(fontsize=7, ncol=2 if len(lines) > 8 else 1, title="time", title_fontsize=8)
    ax.grid(True, color="#e6e6e6", linewidth=0.7)
    return ax


# ---------------------------------------------------------------- the report set

def _save(fig, folder, stem, formats):
    files = []
    for ext in formats:
        path = os.path.join(folder, "%s.%s" % (stem, ext))
        fig.savefig(path, dpi=150 if ext == "png" else None)
        files.append(os.path.basename(path))
    import matplotlib.pyplot as plt
    plt.close(fig)
    return files


def _new_figure(results, kind="map"):
    import matplotlib.pyplot as plt
    if kind == "map":
        w, h = results.nx * results.xdel, results.ny * results.ydel
        aspect = h / w if w > 0 else 1
        return plt.figure(figsize=(8, max(2.6, min(9, 6.4 * aspect + 1.6))), layout="constrained")
    return plt.figure(figsize=(8, 4.6), layout="constrained")


def write_report(folder, formats=("png", "svg"), deck=None, observed=None, thresholds=None,
                 out=None):
    """Writes every figure of the run in `folder` into folder/report (or `out`) in
    each of `formats`, and index.html. deck: `tarnix.Deck` of the run for its
    boundary conditions and wells (read from input.dat through the program when
    None and the program can be found). observed: {well number: CSV path}; without
    it, folder/observed-K.csv is used for well K when present. thresholds: {solute
    number: [levels]} drawn on the concentration maps. Returns the path of index.html."""
    import matplotlib
    from .results import Results

    results = Results(folder)
    n = read_names(folder, results.nsol, results.npop)
    if deck is None:
        deck = _read_deck_quietly(folder)
    out = out or os.path.join(folder, "report")
    os.makedirs(out, exist_ok=True)
    maps_dir = os.path.join(out, "maps")
    os.makedirs(maps_dir, exist_ok=True)
    thresholds = thresholds or {}
    sections = []  # (heading, [(files, caption)])

    def figure(stem, draw, caption, kind="map", section=None):
        fig = _new_figure(results, kind)
        draw(fig.add_subplot())
        files = _save(fig, out, stem, formats)
        for s in sections:
            if s[0] == section:
                s[1].append((files, caption))
                break
        else:
            sections.append((section, [(files, caption)]))

    with matplotlib.rc_context({"font.size": 9}):
        figure("heads", lambda ax: map_plot(results, "head", ax=ax, deck=deck, names=n),
               "Final heads with contours at round levels. " + MARKS,
               section="Heads")
        if deck is not None and float(getattr(deck, "S", 0) or 0) > 0 and len(results.head_maps) > 1:
            figure("drawdown", lambda ax: map_plot(results, "drawdown", point=len(results.head_maps) - 1,
                                                   ax=ax, deck=deck, names=n),
                   "Drawdown at the last printout (positive where the head has fallen).",
                   section="Heads")
        if deck is not None:
            figure("boundaries", lambda ax: boundary_plot(results, deck, ax=ax, names=n),
                   "Nodes by node-identification code, cells outside the aquifer, wells and "
                   "observation wells.", section="Heads")
        if results.wells and results.head_maps:
            figure("hydrographs", lambda ax: hydrograph_plot(results, ax=ax, names=n),
                   "Heads at the observation wells at every head printout of the listing.",
                   kind="chart", section="Heads")
        for ks in range(1, results.nsol + 1):
            figure("solute-%d" % ks,
                   lambda ax, ks=ks: map_plot(results, "conc", ks, ax=ax, deck=deck, names=n,
                                              thresholds=thresholds.get(ks, ())),
                   "Final concentration of %s. %s" % (n.solute(ks), MARKS),
                   section="Concentrations")
        for p in range(1, results.npop + 1):
            figure("population-%d" % p,
                   lambda ax, p=p: map_plot(results, "biomass", p, ax=ax, deck=deck, names=n),
                   "Final microbial mass of %s. %s" % (n.population(p), MARKS),
                   section="Microbial mass")
        for w in results.wells:
            csv_path = (observed or {}).get(w.number) or os.path.join(folder, "observed-%d.csv"
                                                                       % w.number)
            obs = csv_path if os.path.exists(csv_path) else None
            figure("well-%d" % w.number,
                   lambda ax, w=w, obs=obs: breakthrough_plot(results, w.number, ax=ax, names=n,
                                                              populations=True, observed=obs),
                   "Breakthrough curves at observation well %d (column %d, row %d)%s."
                   % (w.number, w.column, w.row, ", with the observed data" if obs else ""),
                   kind="chart", section="Breakthrough curves")
        if results.profiles and results.nmy >= 2:
            for ks in range(1, results.nsol + 1):
                figure("profile-solute-%d" % ks,
                       lambda ax, ks=ks: profile_plot(results, ks, ax=ax, names=n, deck=deck),
                       "%s along the profile row at every print point." % n.solute(ks),
                       kind="chart", section="Profiles")
            for p in range(1, results.npop + 1):
                figure("profile-population-%d" % p,
                       lambda ax, p=p: profile_plot(results, p, "biomass", ax=ax, names=n,
                                                    deck=deck),
                       "%s along the profile row at every print point." % n.population(p),
                       kind="chart", section="Profiles")

        # the maps of every print point, one PNG each, for the time slider
        timed = []
        species = [("conc", ks, n.solute(ks)) for ks in range(1, results.nsol + 1)] + \
                  [("biomass", p, n.population(p)) for p in range(1, results.npop + 1)]
        for kind, number, name in species:
            frames = []
            # one colour scale over all print points, so the maps compare
            vlim = _common_limits(results, kind, number, deck)
            for k in range(len(results.print_points)):
                stem = "%s-%d-%03d" % ("solute" if kind == "conc" else "population", number, k + 1)
                fig = _new_figure(results)
                map_plot(results, kind, number, point=k, ax=fig.add_subplot(), deck=deck,
                         names=n, vlim=vlim[:2], log=vlim[2],
                         thresholds=thresholds.get(number, ()) if kind == "conc" else ())
                fig.savefig(os.path.join(maps_dir, stem + ".png"), dpi=110)
                import matplotlib.pyplot as plt
                plt.close(fig)
                frames.append("maps/%s.png" % stem)
            timed.append((name, frames))

    times = [_time_words(p.chem_time_days, n) for p in results.print_points]
    page = index_html(results, sections, timed, times)
    index = os.path.join(out, "index.html")
    with open(index, "w", encoding="utf-8") as f:
        f.write(page)
    return index


def _common_limits(results, kind, number, deck):
    """(low, high, log) of one colour scale for a species over every print point."""
    inactive = _inactive(results, deck)[_subgrid_slices(results)]
    parts = []
    for p in results.print_points:
        v = np.asarray((p.conc if kind == "conc" else p.biomass)[number - 1], dtype=float)
        parts.append(v[~inactive & np.isfinite(v)])
    values = np.concatenate(parts) if parts else np.zeros(0)
    if values.size == 0:
        return (0.0, 1.0, False)
    lo, hi = float(values.min()), float(values.max())
    positive = values[values > 0]
    if kind == "biomass" and positive.size == values.size and hi / positive.min() >= 100:
        a, b = log_limits(positive.min(), hi)
        return (a, b, True)
    a, _, b = round_limits(lo, hi)
    return (a, b, False)


def _read_deck_quietly(folder):
    try:
        from . import read_deck
    except ImportError:
        return None
    try:
        return read_deck(os.path.join(folder, "input.dat"))
    except Exception as e:  # no program found, or a deck it rejects: no boundary map
        print("tarnix.plot: the deck is not drawn (%s)" % e, file=sys.stderr)
        return None


SLIDER_SCRIPT = """
const slider = document.getElementById('print-point');
const when = document.getElementById('print-time');
const times = JSON.parse(slider.dataset.times);
function show() {
  const k = Number(slider.value);
  for (const img of document.querySelectorAll('img.timed')) {
    img.src = JSON.parse(img.dataset.frames)[k];
  }
  when.textContent = times[k];
}
slider.addEventListener('input', show);
show();
"""


def index_html(results, sections, timed, times):
    """The page of the report: the figures by section, then the maps of every
    solute and population behind one time slider."""
    e = html.escape
    title = results.title.strip() or "(untitled run)"
    h = ["<!DOCTYPE html>", '<html lang="en">', "<head>", '<meta charset="utf-8">',
         "<title>%s \u2013 tarnix report</title>" % e(title),
         "<style>",
         "body { font-family: Helvetica, Arial, sans-serif; margin: 24px auto; max-width: 1000px;"
         " padding: 0 16px; color: #1a1a1a; }",
         "h2 { font-size: 17px; margin-top: 30px; border-bottom: 1px solid #ccc; }",
         "figure { margin: 14px 0 26px 0; } figure img { max-width: 100%; height: auto; }",
         "figcaption { font-size: 13px; color: #404040; } nav a { margin-right: 14px; }",
         ".slider { position: sticky; top: 0; background: #fff; padding: 8px 0; }",
         ".slider input { width: 60%; vertical-align: middle; }",
         "</style>", "</head>", "<body>", "<h1>%s</h1>" % e(title)]
    anchors = [(s, s.lower().replace(" ", "-")) for s, _ in sections]
    if timed:
        anchors.append(("Maps through time", "maps-through-time"))
    h.append("<nav>" + "".join('<a href="#%s">%s</a>' % (a, e(s)) for s, a in anchors) + "</nav>")
    for (section, figures), (_, anchor) in zip(sections, anchors):
        h.append('<h2 id="%s">%s</h2>' % (anchor, e(section)))
        for files, caption in figures:
            shown = next((f for f in files if f.endswith(".png")), files[0])
            others = " ".join('<a href="%s">%s</a>' % (e(f), e(f.rsplit(".", 1)[1].upper()))
                              for f in files if f != shown)
            h.append('<figure><a href="%s"><img src="%s" alt="%s"></a><figcaption>%s %s'
                     "</figcaption></figure>" % (e(shown), e(shown), e(caption), e(caption), others))
    if timed and times:
        h.append('<h2 id="maps-through-time">Maps through time</h2>')
        h.append('<div class="slider"><label for="print-point">Print point</label> '
                 '<input type="range" id="print-point" min="0" max="%d" step="1" value="%d" '
                 "data-times='%s'> <span id=\"print-time\">%s</span></div>"
                 % (len(times) - 1, len(times) - 1, e(json.dumps(times)), e(times[-1])))
        for name, frames in timed:
            h.append("<figure><img class=\"timed\" src=\"%s\" alt=\"%s\" data-frames='%s'>"
                     "<figcaption>%s at the print point chosen above (one colour scale for "
                     "all print points).</figcaption></figure>"
                     % (e(frames[-1]), e(name), e(json.dumps(frames)), e(name)))
        h.append("<script>%s</script>" % SLIDER_SCRIPT)
    h += ["</body>", "</html>", ""]
    return "\n".join(h)


def main(argv=None):
    ap = argparse.ArgumentParser(prog="python3 -m tarnix.plot",
                                 description="Writes the report figures of a tarnix run and "
                                             "report/index.html with a time slider.")
    ap.add_argument("rundir", help="the folder where tarnix has run")
    ap.add_argument("--pdf", action="store_true", help="PNG and PDF instead of PNG and SVG")
    a = ap.parse_args(argv)
    import matplotlib
    matplotlib.use("Agg")
    try:
        index = write_report(a.rundir, ("png", "pdf") if a.pdf else ("png", "svg"))
    except (OSError, ValueError) as e:
        print("tarnix.plot: %s" % e, file=sys.stderr)
        return 1
    print(index)
    return 0


if __name__ == "__main__":
    sys.exit(main())
