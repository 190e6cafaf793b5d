#!/usr/bin/env python3
"""Writes the full-capacity whole-run deck (bench/decks/full-capacity) and the
decks that drive the particle mover and the cell update through their rarer
paths (mirroring at inactive cells, withdrawal wells and leaky sinks, the
inflow side of an explicit subgrid, nonlinear sorption and exchange with decay,
immobile sets, every placement pattern, full tables and void cells), so that
tools/compare_results.py sees every path that an optimisation could change.

    bench/make_decks.py            rewrites every deck
    bench/make_decks.py --check    fails when a written deck is out of date

Every field is written with a decimal point, so that no implied decimals apply.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def real(v, w):
    """v in w columns with a decimal point (so no implied decimals apply),
    right-justified: the shortest text that reads back as v, else the closest
    that fits."""
    if v == 0:
        return "0.".rjust(w)
    best = None
    for p in range(0, 18):
        for t in ("%.*f" % (p, v), "%.*E" % (p, v)):
            if "E" not in t and "." not in t:
                t += "."
            if "E" in t:
                if "." not in t:
                    t = t.replace("E", ".E")
                mant, exp = t.split("E")
                t = mant + "E" + str(int(exp))
            if len(t) > w or float(t) == 0:
                continue
            err = abs(float(t) - v)
            if best is None or err < best[0]:
                best = (err, t)
            if err == 0:
                return t.rjust(w)
    if best is None or best[0] > 1e-6 * abs(v):
        raise ValueError(f"{v} does not fit {w} columns")
    return best[1].rjust(w)


def ints(values, w):
    out = ""
    for v in values:
        s = str(int(v))
        if len(s) > w:
            raise ValueError(f"{v} does not fit {w} columns")
        out += s.rjust(w)
    return out


def rows(values, per_line, fmt):
    """One map row: values `per_line` to a line."""
    lines = []
    for k in range(0, len(values), per_line):
        lines.append("".join(fmt(v) for v in values[k:k + per_line]))
    return lines


class Deck:
    """A deck from named values; maps are functions of (i, j) or constants."""

    def __init__(self, **kw):
        self.title = "BENCH DECK"
        self.NTIM, self.NPMP, self.NX, self.NY, self.NPMAX = 1, 1, 10, 10, 5000
        self.NPNT, self.NITP, self.ITMAX, self.NPTPND = 1, 10, 200, 4
        self.NPNTMV, self.NPNTVL, self.NPNTD, self.NPDELC, self.NPNCHV = 0, 0, 0, 0, 0
        self.ibio, self.npop = 0, 0
        self.sets = [dict(IREACT=0, nconc=1, IMMOB=0, reaction=None)]
        self.subgrid = None  # (IX1, IY1, IX2, IY2)
        self.PINT, self.TOL, self.POROS, self.BETA, self.S = 1.0, 0.001, 0.25, 0.0, 0.0
        self.TIMX, self.TINIT, self.XDEL, self.YDEL = 1.0, 0.0, 10.0, 10.0
        self.DLTRAT, self.CELDIS, self.ANFCTR = 0.3, 0.5, 1.0
        self.obs = []
        self.wells = []  # (ix, iy, q, [c per solute])
        self.trans = 0.01
        self.thick = 10.0
        self.rech = 0.0
        self.nodeid = 0
        self.codes = []  # (kcode, leak, [c per solute], frech, irch)
        self.wt = 100.0
        self.conc = []  # one per solute: constant or function of (ii, jj)
        self.bio = ""  # biodegradation records and biomass maps, verbatim
        self.later = ""  # records of later periods, verbatim
        self.__dict__.update(kw)

    @property
    def nsol(self):
        return sum(s["nconc"] for s in self.sets)

    def size(self):
        if self.subgrid:
            ix1, iy1, ix2, iy2 = self.subgrid
            return ix2 - ix1 + 1, iy2 - iy1 + 1
        return self.NX, self.NY

    def map(self, out, m, nx, ny, per_line, w, integer=False):
        """Array-control record and, for a map given per cell, its rows."""
        if callable(m):
            out.append("1" + real(1.0, 10))
            for j in range(1, ny + 1):
                vals = [m(i, j) for i in range(1, nx + 1)]
                if integer:
                    out.extend(rows(vals, per_line, lambda v: ints([v], w)))
                else:
                    out.extend(rows(vals, per_line, lambda v: real(v, w)))
        else:
            out.append("0" + real(float(m), 10))

    def text(self):
        out = [self.title.ljust(80)[:80]]
        nx = -self.NX if self.subgrid else self.NX
        ctrl = [self.NTIM, self.NPMP, nx, self.NY, self.NPMAX, self.NPNT, self.NITP,
                len(self.obs), self.ITMAX, len(self.wells), self.NPTPND, len(self.codes),
                self.NPNTMV, self.NPNTVL, self.NPNTD, self.NPDELC, self.NPNCHV, self.ibio,
                self.nsol, self.npop, len(self.sets)]
        out.append(" ".join(str(v) for v in ctrl))
        for s in self.sets:
            out.append(ints([s["IREACT"], s["nconc"], s["IMMOB"]], 5))
        if self.subgrid:
            out.append(" ".join(str(v) for v in self.subgrid))
        par = [self.PINT, self.TOL, self.POROS, self.BETA, self.S, self.TIMX, self.TINIT,
               self.XDEL, self.YDEL, self.DLTRAT, self.CELDIS, self.ANFCTR]
        out.append("".join(real(v, 5) for v in par))
        for s in self.sets:
            if s["reaction"] is not None:
                out.append(" ".join(repr(float(v)) for v in s["reaction"]))
        for ix, iy in self.obs:
            out.append(ints([ix, iy], 5))
        for ix, iy, q, c in self.wells:
            vals = [q] + list(c)
            first, rest = vals[:10], vals[10:]
            out.append(ints([ix, iy], 5) + "".join(real(v, 10) for v in first))
            out.extend(rows(rest, 10, lambda v: real(v, 10)))
        self.map(out, self.trans, self.NX, self.NY, 8, 10)
        self.map(out, self.thick, self.NX, self.NY, 20, 3)
        self.map(out, self.rech, self.NX, self.NY, 20, 4)
        self.map(out, self.nodeid, self.NX, self.NY, 20, 1, integer=True)
        for kcode, leak, c, frech, irch in self.codes:
            c = list(c)
            line = ints([kcode], 2) + real(leak, 10) + real(c[0], 10) + real(frech, 10)
            line += ints([irch], 2) + "".join(real(v, 10) for v in c[1:10])
            out.append(line)
            out.extend(rows(c[10:], 9, lambda v: real(v, 10)))
        if callable(self.wt):
            out.append("1" + real(1.0, 10))
            for j in range(1, self.NY + 1):
                vals = [self.wt(i, j) for i in range(1, self.NX + 1)]
                lines = rows(vals, 10, lambda v: real(v, 12))
                out.extend(" " + l for l in lines)
        else:
            out.append("0" + real(float(self.wt), 10))
        mx, my = self.size()
        for ks in range(self.nsol):
            c = self.conc[ks] if ks < len(self.conc) else 0.0
            self.map(out, c, mx, my, 20, 4)
        if self.ibio:
            out.append(self.bio.rstrip("\n"))
        if self.later:
            out.append(self.later.rstrip("\n"))
        return "\n".join(out) + "\n"


def ring(NX, NY, i, j):
    """Distance of node (i, j) from the inactive outer ring: 1 on the first active ring."""
    return min(i - 1, j - 1, NX - i, NY - j)


# ---------------------------------------------------------------------------
# The full-capacity whole-run deck.
#
# 220 x 100 nodes of 10 m (the inactive outer ring leaves 218 x 98), transport on
# a subgrid of 210 x 100 cells (columns 6 to 215, every row), three particle sets
# with five solutes, two microbial populations under multiplicative Monod
# kinetics, dispersion, and a well field: four withdrawal wells and three
# injection wells in a regional flow from west to east held by leaky columns
# near both ends. The flow is transient with storage S = 0.05 (the steady
# problem on a grid this size makes the solver's iteration diverge).
# ---------------------------------------------------------------------------

def full_capacity(sub=(6, 1, 215, 100), NTIM=30,
                  title="FULL-CAPACITY WHOLE-RUN DECK: 220 X 100, 3 SETS, 5 SOLUTES, 2 POPULATIONS"):
    NX, NY = 220, 100

    def wt(i, j):
        # regional gradient of 1 m per km from west to east
        if ring(NX, NY, i, j) < 1:
            return 0.0
        return 101.0 - 2.0 * (i - 2) / (NX - 3)

    def nodeid(i, j):
        if ring(NX, NY, i, j) < 1:
            return 0
        if i <= 3:
            return 1  # leaky inflow columns, water table above the aquifer
        if i >= NX - 2:
            return 2  # leaky outflow columns
        if 60 <= i <= 63 and 20 <= j <= 24:
            return 3  # an infiltrating source area carrying the hydrocarbon
        return 0

    def thick(i, j):
        return 10.0 if ring(NX, NY, i, j) >= 1 else 0.0

    # pumped wells (solute concentrations only matter for injection)
    z5 = [0.0] * 5
    wells = [
        (100, 30, 0.004, z5), (140, 55, 0.006, z5), (170, 75, 0.005, z5), (190, 40, 0.003, z5),
        (50, 50, -0.002, [40.0, 0.0, 2.0, 5.0, 1.0]),
        (80, 70, -0.003, [0.0, 8.0, 20.0, 0.0, 0.5]),
        (120, 85, -0.002, [10.0, 4.0, 10.0, 2.0, 2.0]),
    ]

    bio = """2
2 5.0E-6 1 0.4 0 0 0
1 1.0  2 0.2
1.0 3.1 0.0 0.0 0.0
2 2.5E-6 2 0.3 0 1 0
1 1.0  3 0.5
2 0.1
1.0 0.0 4.0 0.0 0.0
0
1.0E-7 1.0E-7
0 1.0 1.0
0      0.01
0      0.01
"""
    sets = [
        # hydrocarbon and oxygen, unretarded
        dict(IREACT=0, nconc=2, IMMOB=0, reaction=None),
        # nitrate and a tracer with linear sorption and decay (half-life 2000 days)
        dict(IREACT=1, nconc=2, IMMOB=0, reaction=[0.05, 1.8, 2000 * 86400.0]),
        # a cation under Langmuir sorption
        dict(IREACT=3, nconc=1, IMMOB=0, reaction=[1.8, 0.2, 0.5, 0.0]),
    ]
    return Deck(
        title=title, NTIM=NTIM, NPMP=1, NX=NX, NY=NY, NPMAX=84000, NPNT=10, NITP=10, ITMAX=400, NPTPND=4,
        NPNTMV=0, NPNTVL=0, NPNTD=0, NPDELC=0, NPNCHV=0, ibio=1, npop=2, sets=sets,
        subgrid=sub, PINT=1.0, TOL=0.0001, POROS=0.25, BETA=10.0, S=0.05, TIMX=1.0,
        TINIT=3.0e5, XDEL=10.0, YDEL=10.0, DLTRAT=0.1, CELDIS=0.5, ANFCTR=1.0,
        obs=[(60, 22), (100, 30), (140, 55), (200, 50)], wells=wells, trans=0.01,
        thick=thick, rech=0.0, nodeid=nodeid,
        codes=[(1, 0.001, [0.0, 8.0, 20.0, 0.0, 0.0], 0.0, 0),
               (2, 0.001, [0.0, 0.0, 0.0, 0.0, 0.0], 0.0, 0),
               (3, 0.0, [100.0, 0.0, 0.0, 3.0, 1.0], -1.0e-7, 1)],
        wt=wt, conc=[0.0, 8.0, 20.0, 0.0, 0.0], bio=bio)


# The same model in two time steps on subgrids of the largest size that reach
# one edge of the grid each: the sanitizer build runs them in CI, so that no
# read of a neighbour beyond the last (or before the first) column or row goes
# unnoticed.
EDGE_SUBGRIDS = {
    "west": (1, 2, 210, 99),
    "east": (11, 2, 220, 99),
    "north": (6, 1, 215, 99),
    "south": (6, 2, 215, 100),
}


def capacity_edge(side):
    return full_capacity(sub=EDGE_SUBGRIDS[side], NTIM=2,
                         title=f"CAPACITY DECK, SUBGRID ON THE {side.upper()} EDGE OF THE GRID")


# Seeds of the fuzzing targets: the same grid with uniform maps (the aquifer
# reaches every edge) and a small subgrid in each corner, a deck of a few lines.
CORNER_SUBGRIDS = {
    "nw": (1, 1, 10, 10),
    "ne": (211, 1, 220, 10),
    "sw": (1, 91, 10, 100),
    "se": (211, 91, 220, 100),
}


def capacity_corner(corner):
    d = full_capacity(sub=CORNER_SUBGRIDS[corner], NTIM=2,
                      title=f"CAPACITY GRID, SUBGRID IN THE {corner.upper()} CORNER")
    d.trans, d.thick, d.nodeid, d.wt, d.codes, d.NPMAX = 0.01, 10.0, 0, 100.0, [], 2000
    return d


# ---------------------------------------------------------------------------
# Decks for the checker: small runs that drive the mover and the cell update
# through their rarer paths. Each takes well under a second.
# ---------------------------------------------------------------------------

def well_record(ix, iy, q, c):
    return ints([ix, iy], 5) + "".join(real(v, 10) for v in [q] + list(c))


def redefinition(NTIM, NPNT, NITP, ITMAX, wells, NPNTMV, NPNTVL, NPNTD, NPDELC, NPNCHV, PINT,
                 TIMX, TINIT):
    """Records of a later pumping period that redefine the steps and the wells."""
    head = ints([NTIM, NPNT, NITP, ITMAX, len(wells), NPNTMV, NPNTVL, NPNTD, NPDELC, NPNCHV], 5)
    head += real(PINT, 5) + real(TIMX, 5) + real(TINIT, 5)
    return "\n".join(["1", head] + [well_record(*w) for w in wells]) + "\n"


def cover_wells_mirror():
    """Steady flow between a strongly leaky inflow column and a strongly leaky
    outflow column, around an inactive island and a notch in the upper edge
    (mirroring), with withdrawal and injection wells, leakance of exactly 0.09,
    recharge and discharge, a linear decaying set and a fast-decaying set, the
    nine-particle pattern, void cells that exceed NZCRIT, observation records
    that wrap, every printout and the velocity file, and a second period that
    moves the wells."""
    NX, NY = 24, 14

    def island(i, j):
        return (10 <= i <= 12 and 5 <= j <= 8) or (15 <= i <= 16 and j == 2)

    def trans(i, j):
        return 0.0 if island(i, j) else 0.005

    def nodeid(i, j):
        if ring(NX, NY, i, j) < 1 or island(i, j):
            return 0
        if i == 2:
            return 1
        if i == NX - 1:
            return 2
        if (i, j) in ((8, 3), (14, 10), (19, 7)):
            return 3
        if 4 <= i <= 6 and 3 <= j <= 5:
            return 4
        if 19 <= i <= 21 and 10 <= j <= 12:
            return 5
        return 0

    def wt(i, j):
        if ring(NX, NY, i, j) < 1 or island(i, j):
            return 0.0
        return 101.0 - 2.0 * (i - 2) / (NX - 3)

    def c1(ii, jj):
        return 20.0 if 4 <= ii <= 7 and 8 <= jj <= 11 else 0.0

    sets = [dict(IREACT=1, nconc=2, IMMOB=0, reaction=[0.1, 1.6, 5.0e6]),
            dict(IREACT=-1, nconc=1, IMMOB=0, reaction=[2.0e4])]
    wells = [(16, 4, 0.002, [0, 0, 0]), (18, 11, 0.001, [0, 0, 0]),
             (6, 10, -0.001, [50.0, 10.0, 30.0])]
    later = redefinition(1, 1, 10, 200, [(17, 6, 0.003, [0, 0, 0]), (7, 8, -0.0015, [5, 60, 5])],
                         7, 1, 1, 1, 1, 0.1, 1.0, 0.0)
    return Deck(
        title="CHECK: WELLS, LEAKY SOURCES AND SINKS, MIRRORING, DECAY", NTIM=1, NPMP=2,
        NX=NX, NY=NY, NPMAX=5000, NPNT=1, NITP=10, ITMAX=300, NPTPND=9, NPNTMV=10, NPNTVL=1,
        NPNTD=2, NPDELC=1, NPNCHV=1, sets=sets, PINT=0.4, TOL=0.0001, POROS=0.25, BETA=5.0,
        S=0.0, XDEL=10.0, YDEL=10.0, DLTRAT=0.3, CELDIS=1.0,
        obs=[(5, 9), (16, 4), (12, 12)], wells=wells, trans=trans, thick=10.0,
        nodeid=nodeid,
        codes=[(1, 0.1, [0.0, 5.0, 1.0], 0.0, 0), (2, 0.1, [0.0, 0.0, 0.0], 0.0, 0),
               (3, 0.09, [2.0, 2.0, 2.0], 0.0, 0), (4, 0.001, [8.0, 0.0, 3.0], -2.0e-7, 1),
               (5, 0.0, [0.0, 0.0, 0.0], 1.0e-7, 1)],
        wt=wt, conc=[c1, 1.0, 0.0], later=later)


BIO_FOUR_SOLUTES = """2
2 5.0E-6 1 0.4 1 0 0
1 1.0  2 0.2
4 2.0
1.0 3.1 0.0 0.0
2 2.5E-6 2 0.3 0 1 1
1 1.0  3 0.5
2 0.1
1 50.0
1.0 0.0 4.0 0.0
1
4 10.0 0.1 0.5
1.0E-7 1.0E-7
1 2.0 4.0
0      0.01
"""


def cover_mirror():
    """Long moves (CELDIS above two cells, no dispersion) toward pumping wells
    beside an inactive island and below a notch in the upper edge, fed by
    recharge over the whole aquifer, so that particles overshoot into inactive
    cells and are mirrored back in x and in y."""
    NX, NY = 20, 12

    def island(i, j):
        return (8 <= i <= 9 and 4 <= j <= 7) or (13 <= i <= 14 and j == 2) or (i, j) == (15, 10)

    def trans(i, j):
        return 0.0 if island(i, j) else 0.01

    return Deck(
        title="CHECK: MIRRORING AT INACTIVE CELLS", NTIM=2, NPMP=1, NX=NX, NY=NY, NPMAX=4000,
        NPNT=1, NITP=10, ITMAX=300, NPTPND=9, NPNTMV=0, PINT=1.0, TOL=0.0001, POROS=0.25,
        BETA=0.0, S=0.0, XDEL=10.0, YDEL=10.0, DLTRAT=0.3, CELDIS=2.5,
        wells=[(10, 8, 0.0008, [0.0]), (13, 3, 0.001, [0.0]), (16, 10, 0.0005, [0.0])],
        trans=trans, thick=10.0, rech=-1.0e-7, nodeid=1,
        codes=[(1, 1.0e-5, [10.0], 0.0, 0)], wt=100.0, conc=[1.0])


def cover_subgrid_nonlinear():
    """Transient flow across an explicit subgrid (inflow boundary cells on its
    west side, removal of particles leaving on its east side, mass across its
    edges), Freundlich sorption with decay, Langmuir sorption, an immobile set
    under monovalent exchange with decay, minimum Monod kinetics with
    competitive, noncompetitive and Haldane inhibition and a nutrient, and the
    sixteen-particle pattern."""
    NX, NY = 30, 16
    sub = (8, 4, 24, 13)
    NMX, NMY = 17, 10

    def nodeid(i, j):
        if ring(NX, NY, i, j) < 1:
            return 0
        if i == 2:
            return 1
        if i == NX - 1:
            return 2
        if j == 2 and 12 <= i <= 16:
            return 3  # leakage into the aquifer north of the subgrid
        return 0

    def wt(i, j):
        if ring(NX, NY, i, j) < 1:
            return 0.0
        # the leaky strip north of the subgrid stands a metre above the regional level
        lift = 1.0 if j == 2 and 12 <= i <= 16 else 0.0
        return 102.0 - 4.0 * (i - 2) / (NX - 3) + lift

    def plume(ii, jj):
        return 12.0 if 3 <= ii <= 6 and 4 <= jj <= 7 else 0.5

    def biomass(ii, jj):
        return 0.02 if jj <= 5 else 0.01

    bio = BIO_FOUR_SOLUTES + "1       1.0\n" + "\n".join(
        "".join(real(biomass(ii, jj), 4) for ii in range(1, NMX + 1)) for jj in range(1, NMY + 1))
    sets = [dict(IREACT=2, nconc=2, IMMOB=0, reaction=[1.7, 0.5, 0.8, 3.0e6]),
            dict(IREACT=3, nconc=1, IMMOB=0, reaction=[1.7, 0.3, 2.0, 0.0]),
            dict(IREACT=4, nconc=1, IMMOB=1, reaction=[1.7, 2.0, 0.5, 10.0, 5.0e6])]
    wells = [(10, 8, -0.0005, [30.0, 1.0, 15.0, 4.0]), (20, 10, 0.0008, [0, 0, 0, 0])]
    return Deck(
        title="CHECK: SUBGRID, NONLINEAR SORPTION, EXCHANGE, MINIMUM MONOD", NTIM=4, NPMP=1,
        NX=NX, NY=NY, NPMAX=6000, NPNT=2, NITP=10, ITMAX=300, NPTPND=16, NPNTMV=0, NPNTVL=-1,
        NPNTD=1, NPDELC=0, NPNCHV=-2, ibio=2, npop=2, sets=sets, subgrid=sub, PINT=0.05,
        TOL=0.0001, POROS=0.3, BETA=4.0, S=0.01, TIMX=1.5, TINIT=1.0e5, XDEL=10.0, YDEL=10.0,
        DLTRAT=0.2, CELDIS=0.4, obs=[(12, 6), (3, 3)], wells=wells, trans=0.004, thick=8.0,
        nodeid=nodeid,
        codes=[(1, 0.01, [0.0, 6.0, 10.0, 2.0], 0.0, 0), (2, 0.01, [0.0, 0.0, 0.0, 0.0], 0.0, 0),
               (3, 0.002, [3.0, 3.0, 3.0, 3.0], 0.0, 0)],
        wt=wt, conc=[plume, 6.0, 10.0, 2.0], bio=bio)


def cover_exchange_full():
    """The three remaining exchange isotherms with the eight-particle pattern,
    and a table so close to its limit that the injection well's replacements
    fill it and the set is regenerated."""
    NX, NY = 16, 10

    def nodeid(i, j):
        if ring(NX, NY, i, j) < 1:
            return 0
        return 1 if i == 2 else (2 if i == NX - 1 else 0)

    def wt(i, j):
        return 0.0 if ring(NX, NY, i, j) < 1 else 100.5 - (i - 2) / (NX - 3)

    cells = (NX - 2) * (NY - 2)
    sets = [dict(IREACT=5, nconc=1, IMMOB=0, reaction=[1.5, 1.5, 0.4, 10.0, 0.0]),
            dict(IREACT=6, nconc=1, IMMOB=0, reaction=[1.5, 3.0, 0.4, 12.0, 4.0e6]),
            dict(IREACT=7, nconc=1, IMMOB=0, reaction=[1.5, 0.5, 0.4, 12.0, 0.0])]
    return Deck(
        title="CHECK: EXCHANGE ISOTHERMS AND A FULL TABLE", NTIM=2, NPMP=1, NX=NX, NY=NY,
        NPMAX=cells * 8 + 6, NPNT=1, NITP=10, ITMAX=300, NPTPND=8, NPNTMV=0, sets=sets,
        PINT=0.1, TOL=0.0001, POROS=0.3, BETA=2.0, S=0.0, XDEL=10.0, YDEL=10.0, DLTRAT=0.3,
        CELDIS=0.5, wells=[(5, 5, -0.0008, [6.0, 6.0, 6.0]), (12, 6, 0.0004, [0, 0, 0])],
        trans=0.004, thick=10.0, nodeid=nodeid,
        codes=[(1, 0.02, [2.0, 2.0, 2.0], 0.0, 0), (2, 0.02, [0.0, 0.0, 0.0], 0.0, 0)],
        wt=wt, conc=[1.0, 1.0, 1.0])


def cover_one_row(NPTPND, full):
    """One active row between an injection well and a withdrawal well, with the
    pattern of NPTPND particles on the cell diagonal; with `full` the table has
    no room beyond one generation, so a replacement is skipped after the
    regeneration."""
    NX, NY = 40, 3
    per_cell = {1: 1, 4: 2, 5: 2, 8: 3, 9: 3, 16: 4}[NPTPND]
    cells = NX - 2
    sets = [dict(IREACT=-1, nconc=1, IMMOB=0, reaction=[4.0e6]),
            dict(IREACT=1, nconc=1, IMMOB=0, reaction=[0.2, 1.8, 0.0])]

    def nodeid(i, j):
        return 1 if i == 2 and j == 2 else 0

    return Deck(
        title=f"CHECK: ONE ROW, {NPTPND} PARTICLES PER NODE", NTIM=2, NPMP=1, NX=NX, NY=NY,
        NPMAX=cells * per_cell + (0 if full else 200), NPNT=1, NITP=10, ITMAX=300,
        NPTPND=NPTPND, NPNTMV=0, sets=sets, PINT=0.2, TOL=0.0001, POROS=0.25, BETA=3.0, S=0.0,
        XDEL=10.0, YDEL=10.0, DLTRAT=0.3, CELDIS=0.5,
        wells=[(4, 2, -0.0004, [25.0, 25.0]), (36, 2, 0.0004, [0, 0])], trans=0.003,
        thick=10.0, nodeid=nodeid, codes=[(1, 0.001, [10.0, 10.0], 0.0, 0)],
        wt=100.0, conc=[0.0, 2.0], obs=[(20, 2)])


def startup_strip():
    """The smallest deck of a sweep: a 20 x 3 strip, one row between an injection
    and a withdrawal well, one solute, a few moves; it measures what a run costs
    before and after the work itself (start-up, memory)."""
    NX, NY = 20, 3
    sets = [dict(IREACT=0, nconc=1, IMMOB=0, reaction=None)]
    return Deck(
        title="STARTUP: A 20 X 3 STRIP", NTIM=2, NPMP=1, NX=NX, NY=NY, NPMAX=200, NPNT=1,
        NITP=10, ITMAX=300, NPTPND=4, NPNTMV=0, sets=sets, PINT=0.2, TOL=0.0001, POROS=0.25,
        BETA=3.0, S=0.0, XDEL=10.0, YDEL=10.0, DLTRAT=0.3, CELDIS=0.5,
        wells=[(3, 2, -0.0004, [25.0]), (18, 2, 0.0004, [0])], trans=0.003, thick=10.0,
        nodeid=lambda i, j: 1 if i == 2 and j == 2 else 0,
        codes=[(1, 0.001, [10.0], 0.0, 0)], wt=100.0, conc=[0.0], obs=[(10, 2)])


def cover_single_particle():
    """One particle per node, multiplicative Monod kinetics with two
    populations, and recharge carrying the solutes."""
    NX, NY = 12, 8

    def nodeid(i, j):
        if ring(NX, NY, i, j) < 1:
            return 0
        if i == 2:
            return 1
        if i == NX - 1:
            return 2
        return 3 if 4 <= i <= 5 and 3 <= j <= 5 else 0

    def wt(i, j):
        return 0.0 if ring(NX, NY, i, j) < 1 else 101.0 - 2.0 * (i - 2) / (NX - 3)

    bio = BIO_FOUR_SOLUTES + "0      0.02\n"
    sets = [dict(IREACT=0, nconc=3, IMMOB=0, reaction=None),
            dict(IREACT=0, nconc=1, IMMOB=0, reaction=None)]
    return Deck(
        title="CHECK: ONE PARTICLE PER NODE, MULTIPLICATIVE MONOD", NTIM=3, NPMP=1, NX=NX,
        NY=NY, NPMAX=500, NPNT=1, NITP=10, ITMAX=300, NPTPND=1, NPNTMV=4, ibio=1, npop=2,
        sets=sets, PINT=0.2, TOL=0.0001, POROS=0.3, BETA=3.0, S=0.0, XDEL=10.0, YDEL=10.0,
        DLTRAT=0.3, CELDIS=0.5, trans=0.002, thick=10.0, nodeid=nodeid,
        codes=[(1, 0.5, [0.0, 8.0, 20.0, 1.0], 0.0, 0), (2, 0.5, [0.0, 0.0, 0.0, 0.0], 0.0, 0),
               (3, 0.0, [100.0, 0.0, 0.0, 5.0], -1.0e-7, 1)],
        wt=wt, conc=[0.0, 8.0, 20.0, 1.0], obs=[(6, 4)], bio=bio)


# Where each deck is written, relative to the source tree. The decks that the
# test of identical results for any number of threads runs sit beside that test.
DECKS = {
    "bench/decks/full-capacity/input.dat": full_capacity,
    "tests/transport/decks/wells-mirror.dat": cover_wells_mirror,
    "tests/transport/decks/mirror.dat": cover_mirror,
    "tests/transport/decks/subgrid-nonlinear.dat": cover_subgrid_nonlinear,
    "tests/transport/decks/exchange-full.dat": cover_exchange_full,
    "tests/transport/decks/one-row-5-full.dat": lambda: cover_one_row(5, True),
    "bench/decks/check/own-one-row-8/input.dat": lambda: cover_one_row(8, False),
    "bench/decks/check/own-one-row-9/input.dat": lambda: cover_one_row(9, False),
    "bench/decks/check/own-one-row-16/input.dat": lambda: cover_one_row(16, False),
    "bench/decks/check/own-one-row-4/input.dat": lambda: cover_one_row(4, False),
    "bench/decks/check/own-single-particle/input.dat": cover_single_particle,
    # outside bench/decks: a figure of start-up cost, not a check of results
    "bench/startup/strip-20x3/input.dat": startup_strip,
}
# outside bench/decks/, so not among the decks whose results are recorded
DECKS.update({f"bench/capacity-edges/{side}/input.dat": (lambda s=side: capacity_edge(s))
              for side in EDGE_SUBGRIDS})
DECKS.update({f"fuzz/corpus/capacity/{corner}": (lambda c=corner: capacity_corner(c))
              for corner in CORNER_SUBGRIDS})


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, make in DECKS.items():
        path = os.path.join(HERE, "..", name)
        text = make().text()
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            continue
        if check:
            stale.append(path)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        print("written:", os.path.relpath(path))
    if stale:
        print("out of date:", *stale)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
