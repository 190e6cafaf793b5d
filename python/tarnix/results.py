"""The results of one run as numpy arrays: `Results(folder)`.

Maps are arrays of shape (rows, columns) indexed [j-1, i-1]: row 1 (the upper
edge of the model) first, column 1 (the left edge) first, so that
`matplotlib.pyplot.imshow(a)` draws them the way the listing prints them.
Node (i, j) of the primary grid is the centre of its cell, at
x = (i - 0.5)·XDEL from the left edge of column 1 and y = (j - 0.5)·YDEL from the
upper edge of row 1 (y grows downwards, as the rows do).
"""

import os
from typing import Dict, NamedTuple, Optional

import numpy as np

from . import files
from .files import ResultError, SECOND_ERROR

__all__ = ["Results", "ResultError", "ObservationWell", "Profile", "HeadMap", "PrintPoint",
           "WaterBudget", "ListingWarning", "SECOND_ERROR"]

MARKER = -999.0  # what the final grid files write for cells outside the aquifer


class ObservationWell(NamedTuple):
    """The series of one observation well, one entry per record of its file.

    number, column, row: the well and its primary node.
    time: (nrec,) transport time in days (as printed, three decimals).
    conc: (nrec, nsol) concentration of every solute; conc[:, ks-1] is solute ks.
    biomass: (nrec, npop) biomass of every population.
    record: (nrec,) the record numbers as printed (they restart with every block
    of up to 50 records: use `time`).
    """
    number: int
    column: int
    row: int
    time: np.ndarray
    conc: np.ndarray
    biomass: np.ndarray
    record: np.ndarray


class Profile(NamedTuple):
    """The profile of one print point along the second row of the transport
    subgrid (bioprof.out).

    time: transport time in days (as printed, three significant digits).
    column: (NMX,) subgrid columns 1..NMX; x: their node coordinates.
    conc: (NMX, nsol) concentrations; biomass: (NMX, npop).
    """
    time: float
    column: np.ndarray
    x: np.ndarray
    conc: np.ndarray
    biomass: np.ndarray


class HeadMap(NamedTuple):
    """A head printout of the listing: step 0 is the initial heads.

    heads: (NY, NX) array indexed [j-1, i-1], as printed (seven decimals),
    inactive nodes included with the head they carry.
    """
    step: int
    period: int
    time_seconds: float
    time_days: float
    time_years: float
    heads: np.ndarray


class PrintPoint(NamedTuple):
    """A concentration printout of the listing (step 0: the initial state).

    conc: (nsol, NMY, NMX), biomass: (npop, NMY, NMX), each map indexed
    [jj-1, ii-1] over the transport subgrid, as printed (four significant
    digits). delta_t is None at step 0. mass_balance: {solute number: {label:
    value}} under the listing's labels (`tarnix.files.SOLUTE_LABELS`, and
    `SECOND_ERROR` for the second error when it is printed); empty at step 0.
    """
    step: int
    period: int
    delta_t: Optional[float]
    time_seconds: float
    chem_time_seconds: float
    chem_time_days: float
    time_years: float
    chem_time_years: float
    moves: int
    conc: np.ndarray
    biomass: np.ndarray
    mass_balance: Dict[int, Dict[str, float]]


class WaterBudget(NamedTuple):
    """The water mass balance printed with the heads of a time step.

    cumulative: {label: volume} of "CUMULATIVE MASS BALANCE -- (IN L**3)"
    (`tarnix.files.WATER_CUMULATIVE_LABELS`); rate: {label: rate} of "RATE MASS
    BALANCE" (`tarnix.files.WATER_RATE_LABELS`), labels as printed.
    """
    step: int
    period: int
    time_seconds: float
    time_days: float
    time_years: float
    cumulative: Dict[str, float]
    rate: Dict[str, float]


class ListingWarning(NamedTuple):
    """A warning or note line of the listing (with the lines it continues on)."""
    line: int
    text: str


def _float(text, where):
    try:
        return files.real(text)
    except ValueError as e:
        raise ResultError("%s: %s" % (where, e))


def _floats(d, where):
    return {k: _float(v, where) for k, v in d.items()}


def _grid(rows):
    a = np.array(rows, dtype=float)
    a[a == MARKER] = np.nan
    return a


class Results:
    """The listing and result files of a finished run in `folder`.

    Counts and geometry (from the listing's input echo): title, nx, ny, xdel,
    ydel, nsol, npop, numobs, subgrid = (IX1, IY1, IX2, IY2), nmx, nmy; node
    coordinates x (NX,), y (NY,) of the primary grid and sub_x (NMX,), sub_y
    (NMY,) of the transport subgrid (see the module's docstring); extent() and
    extent(subgrid=True) give the edges for matplotlib's imshow.

    Final state (None when the file is absent or empty, as after a run that
    stopped early); every map is indexed [j-1, i-1] and holds NaN where the file
    writes -999 (cells outside the aquifer):
      heads (NY, NX) from biohead.out;
      conc (nsol, NMY, NMX) from biocon1.out ...; conc[ks-1] is solute ks;
      biomass (npop, NMY, NMX) from biopop1.out ...

    Series: wells (list of `ObservationWell`, well 1 first), profiles (list of
    `Profile`, one per print point).

    From the listing: head_maps (list of `HeadMap`), print_points (list of
    `PrintPoint`: concentration and biomass maps with their times and the
    chemical mass balance), water_budgets (list of `WaterBudget`, one per head
    printout of a time step), warnings (list of `ListingWarning`).

    Raises `ResultError` naming the file and line of anything it cannot read.
    """

    def __init__(self, folder="."):
        self.folder = folder
        listing = files.read_listing(self._path("tarnix.out"))
        for key in ("title", "nx", "ny", "xdel", "ydel", "nsol", "npop", "numobs", "subgrid"):
            setattr(self, key, listing[key])
        ix1, iy1, ix2, iy2 = self.subgrid
        self.nmx, self.nmy = ix2 - ix1 + 1, iy2 - iy1 + 1
        self.x = (np.arange(1, self.nx + 1) - 0.5) * self.xdel
        self.y = (np.arange(1, self.ny + 1) - 0.5) * self.ydel
        self.sub_x = self.x[ix1 - 1:ix2]
        self.sub_y = self.y[iy1 - 1:iy2]
        self._read_listing(listing)
        self._read_final_grids()
        self._read_wells()
        self._read_profiles()

    def _path(self, name):
        return os.path.join(self.folder, name)

    # --- final grids

    def _grid_file(self, name, ncols, nrows, tag=None):
        path = self._path(name)
        if not os.path.exists(path):
            return None
        rows = files.read_grid_file(path, ncols, nrows, tag)
        return None if rows is None else _grid(rows)

    def _read_final_grids(self):
        self.heads = self._grid_file("biohead.out", self.nx, self.ny)
        self.conc = self._stack("biocon%d.out", "ks=", self.nsol)
        self.biomass = self._stack("biopop%d.out", "kb=", self.npop)

    def _stack(self, pattern, tag, count):
        maps = [self._grid_file(pattern % k, self.nmx, self.nmy, tag) for k in range(1, count + 1)]
        if any(m is None for m in maps):
            return None
        return np.array(maps, dtype=float).reshape(count, self.nmy, self.nmx)

    # --- series

    def _read_wells(self):
        self.wells = []
        nsol, npop = self.nsol, self.npop
        for k in range(1, self.numobs + 1):
            path = self._path("bioobs%d.out" % k)
            if not os.path.exists(path):
                continue
            obs = files.read_obs_file(path)
            recs = obs["records"]
            n = len(recs)
            width = len(recs[0][2]) if recs else nsol + npop
            values = np.array([[_float(v, path) for v in r[2]] for r in recs], dtype=float).reshape(n, width)
            if values.shape[1] < nsol + npop:
                raise ResultError("%s: %d values a record, where %d solutes and %d populations need %d"
                                  % (path, values.shape[1], nsol, npop, nsol + npop))
            self.wells.append(ObservationWell(
                obs["well"], obs["column"], obs["row"],
                np.array([_float(r[1], path) for r in recs], dtype=float),
                values[:, :nsol], values[:, nsol:nsol + npop],
                np.array([int(r[0]) for r in recs], dtype=int)))

    def _read_profiles(self):
        self.profiles = []
        path = self._path("bioprof.out")
        if not os.path.exists(path):
            return
        nv = self.nsol + self.npop
        for time, cols in files.read_profile_file(path, nv):
            column = np.array([c for c, _ in cols], dtype=int)
            values = np.array([[_float(v, path) for v in vs] for _, vs in cols], dtype=float).reshape(len(cols), nv)
            self.profiles.append(Profile(_float(time, path), column, self.sub_x[column - 1] if len(column) else
                                         np.zeros(0), values[:, :self.nsol], values[:, self.nsol:]))

    # --- listing

    def _read_listing(self, listing):
        where = self._path("tarnix.out")

        def times(h):
            return [_float(h[k], where) for k in ("TIME(SECONDS)", "TIME(DAYS)", "TIME(YEARS)")]

        self.head_maps = [HeadMap(h["step"], h["period"], *times(h["header"]), np.array(h["rows"], dtype=float))
                          for h in listing["head_maps"]]
        self.water_budgets = [
            WaterBudget(b["step"], b["period"], *(times(b["header"]) if b["header"] else [0.0] * 3),
                        _floats(b["cumulative"], where), _floats(b["rate"], where))
            for b in listing["water_budgets"]]
        self.print_points = []
        for p in listing["print_points"]:
            h = p["header"]
            self.print_points.append(PrintPoint(
                p["step"], p["period"], _float(h["DELTA T"], where) if "DELTA T" in h else None,
                _float(h["TIME(SECONDS)"], where), _float(h["CHEM.TIME(SECONDS)"], where),
                _float(h["CHEM.TIME(DAYS)"], where), _float(h["TIME(YEARS)"], where),
                _float(h["CHEM.TIME(YEARS)"], where), int(h["NO. MOVES COMPLETED"]),
                np.array(p["conc"], dtype=float).reshape(self.nsol, self.nmy, self.nmx),
                np.array(p["biomass"], dtype=float).reshape(self.npop, self.nmy, self.nmx),
                {ks: _floats(b, where) for ks, b in p["mass_balance"].items()}))
        self.warnings = [ListingWarning(n, t) for n, t in listing["warnings"]]

    # --- conveniences

    def mass_balance(self, ks, label):
        """(times in days, values) of one term of solute ks's chemical mass
        balance over the print points that print it; `label` as the listing
        prints it, e.g. "MASS PUMPED IN" or "ERROR  (AS PERCENT)"."""
        pts = [p for p in self.print_points if ks in p.mass_balance and label in p.mass_balance[ks]]
        return (np.array([p.chem_time_days for p in pts], dtype=float),
                np.array([p.mass_balance[ks][label] for p in pts], dtype=float))

    def extent(self, subgrid=False):
        """[left, right, bottom, top] of the primary grid (or of the transport
        subgrid) in model coordinates, for `imshow(a, extent=...)` of a map
        indexed [j-1, i-1]: y grows downwards, as the rows do."""
        if subgrid:
            ix1, iy1, ix2, iy2 = self.subgrid
        else:
            ix1, iy1, ix2, iy2 = 1, 1, self.nx, self.ny
        return [(ix1 - 1) * self.xdel, ix2 * self.xdel, iy2 * self.ydel, (iy1 - 1) * self.ydel]

    def well(self, number):
        """The `ObservationWell` of well `number` (1-based)."""
        for w in self.wells:
            if w.number == number:
                return w
        raise KeyError("no observation well %d in %s" % (number, self.folder))

    def __repr__(self):
        return "Results(%r: %d x %d grid, %d solutes, %d populations, %d print points)" % (
            self.folder, self.nx, self.ny, self.nsol, self.npop, len(self.print_points))
