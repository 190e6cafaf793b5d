"""Input decks by name: `Deck`, `read_deck`, `Deck.write`, `Deck.to_dict`.

A Deck holds every record of an input deck under the names of the user's manual
(NTIM, PINT, IREACT, FCTR, ...). Maps are numpy arrays of shape (NY, NX), or
(NMY, NMX) over the transport subgrid, indexed [j-1, i-1]: row 1 (the upper
edge) first, column 1 first. A map may also be given as one number, the
constant of an array-control record, which the program places where the manual
says (the thickness only where the transmissivity is not 0, and so on).

`read_deck(path)` reads a deck through the program itself (`tarnix --dump-deck`),
so a Deck holds what the program reads, with every check the program makes.
`Deck.write(path)` writes a deck that the program reads back to exactly the same
values.
"""

import copy
import json
import math
import os
import re
import shutil
import subprocess
import tempfile

import numpy as np

from .numbers import field_text, shortest

__all__ = ["Deck", "DeckError", "ParticleSet", "Well", "NodeCode", "Process", "Nutrient", "Period",
           "read_deck", "find_binary"]

# Capacities of the program.
MAX_NX, MAX_NY, MAX_SUB_NX, MAX_SUB_NY = 220, 100, 210, 100
MAX_NTIM, MAX_NPMAX, MAX_NUMOBS, MAX_NSOL, MAX_NPOP, MAX_NPSET = 100, 95000, 5, 5, 2, 3
MAX_PROCESSES, MAX_NUTRIENTS, MAX_SUBSTRATES, MAX_INHIBITORS = 5, 5, 5, 2
PATTERNS = (1, 4, 5, 8, 9, 16)


class DeckError(Exception):
    """A deck the program rejects, or one that cannot be built or written.

    message: the program's message (after "tarnix: ") or the package's; line: the
    deck line the program names (None when it names none); status: the
    program's exit status (None for the package's own errors).
    """

    def __init__(self, message, line=None, status=None):
        super().__init__(message)
        self.message, self.line, self.status = message, line, status


def find_binary(binary=None):
    """The tarnix program: `binary`, else TARNIX_BIN, else one next to the package
    (../build/tarnix from python/, or tarnix beside it), else tarnix on PATH."""
    if binary:
        return binary
    if os.environ.get("TARNIX_BIN"):
        return os.environ["TARNIX_BIN"]
    here = os.path.dirname(os.path.abspath(__file__))
    for p in (os.path.join(here, "tarnix"), os.path.join(here, "..", "..", "build", "tarnix")):
        if os.access(p, os.X_OK) and os.path.isfile(p):
            return os.path.normpath(p)
    found = shutil.which("tarnix")
    if found:
        return found
    raise DeckError("no tarnix program: set TARNIX_BIN, or put tarnix on PATH")


# --- the items of a deck ----------------------------------------------------------

class _Item:
    """A record's values under their names; unknown names are refused."""
    _fields = {}  # name: default

    def __init__(self, **values):
        for k, v in self._fields.items():
            object.__setattr__(self, k, copy.deepcopy(v))
        for k, v in values.items():
            setattr(self, k, v)

    def __setattr__(self, name, value):
        if name not in self._fields:
            raise AttributeError("%s has no item %s (items: %s)" % (type(self).__name__, name,
                                                                    ", ".join(self._fields)))
        object.__setattr__(self, name, value)

    def to_dict(self):
        return {k: _plain(getattr(self, k)) for k in self._fields}

    @classmethod
    def from_dict(cls, d):
        return cls(**d)

    def __eq__(self, other):
        return type(self) is type(other) and self.to_dict() == other.to_dict()

    def __repr__(self):
        return "%s(%s)" % (type(self).__name__, ", ".join("%s=%r" % (k, getattr(self, k)) for k in self._fields))


def _plain(v):
    """v as JSON-able values (lists, numbers, strings)."""
    if isinstance(v, np.ndarray):
        return v.tolist()
    if isinstance(v, (list, tuple)):
        return [_plain(x) for x in v]
    if isinstance(v, np.generic):
        return v.item()
    return v


REACTIONS = {-1: ["THALF"], 1: ["DK", "RHOB", "THALF"], 2: ["RHOB", "EKF", "XNF", "THALF"],
             3: ["RHOB", "EKL", "CEC", "THALF"], 4: ["RHOB", "EK", "CEC", "CTOT", "THALF"]}
for _t in (5, 6, 7):
    REACTIONS[_t] = REACTIONS[4]


def reaction_items(ireact):
    """The names of the reaction record of a set of type IREACT ([] when none)."""
    return REACTIONS.get(ireact, [])


class ParticleSet(_Item):
    """A particle set (IREACT, nconc, IMMOB) and the constants of its reaction
    record: those of its IREACT are written (−1: THALF; 1: DK, RHOB, THALF; 2:
    RHOB, EKF, XNF, THALF; 3: RHOB, EKL, CEC, THALF; 4 to 7: RHOB, EK, CEC, CTOT,
    THALF)."""
    _fields = {"IREACT": 0, "nconc": 1, "IMMOB": 0, "DK": 0.0, "RHOB": 0.0, "THALF": 0.0, "EKF": 0.0,
               "XNF": 1.0, "EKL": 0.0, "CEC": 0.0, "EK": 0.0, "CTOT": 0.0}


class Well(_Item):
    """A pumping well: column IXW, row IYW, rate QW (L³/s, positive withdraws) and
    CW, the concentration of every solute in the injected water."""
    _fields = {"IXW": 0, "IYW": 0, "QW": 0.0, "CW": []}


class NodeCode(_Item):
    """A node-identification-code record: KCODE, leakance FLEAK, diffuse rate
    FRECH used when IRCH != 0, and CNODE, the concentration of every solute in
    the water entering at these nodes."""
    _fields = {"KCODE": 0, "FLEAK": 0.0, "FRECH": 0.0, "IRCH": 0, "CNODE": []}


class Process(_Item):
    """A degradation process: UMAX, IPOP, YIELD; substrates, competitive,
    noncompetitive and haldane as lists of [solute, constant] pairs; uptake, one
    coefficient per solute."""
    _fields = {"UMAX": 0.0, "IPOP": 1, "YIELD": 0.0, "substrates": [], "competitive": [],
               "noncompetitive": [], "haldane": [], "uptake": []}


class Nutrient(_Item):
    """A nutrient: solute INUT, YNUT, KHNUT, RELNUT."""
    _fields = {"INUT": 0, "YNUT": 0.0, "KHNUT": 0.0, "RELNUT": 0.0}


class Period(_Item):
    """The records of a later pumping period. IRDEF 0: nothing changes, nothing
    else is written. IRDEF >= 1: the redefinition record (NTIM ... NPNCHV, PINT,
    TIMX, TINIT) and, when NREC > 0, the NREC wells."""
    _fields = {"IRDEF": 0, "NTIM": 0, "NPNT": 0, "NITP": 10, "ITMAX": 0, "NREC": None, "NPNTMV": 0,
               "NPNTVL": 0, "NPNTD": 0, "NPDELC": 0, "NPNCHV": 0, "PINT": 0.0, "TIMX": 0.0,
               "TINIT": 0.0, "wells": []}

    def to_dict(self):
        d = super().to_dict()
        d["wells"] = [w.to_dict() for w in self.wells]
        return d

    @classmethod
    def from_dict(cls, d):
        d = dict(d)
        d["wells"] = [Well.from_dict(w) for w in d.get("wells", [])]
        return cls(**d)


CONTROL = ["NTIM", "NPMP", "NX", "NY", "NPMAX", "NPNT", "NITP", "NUMOBS", "ITMAX", "NREC", "NPTPND",
           "NCODES", "NPNTMV", "NPNTVL", "NPNTD", "NPDELC", "NPNCHV", "ibio", "nsol", "npop", "npset"]
PARAMETERS = ["PINT", "TOL", "POROS", "BETA", "S", "TIMX", "TINIT", "XDEL", "YDEL", "DLTRAT", "CELDIS",
              "ANFCTR"]
REDEFINITION = ["NTIM", "NPNT", "NITP", "ITMAX", "NREC", "NPNTMV", "NPNTVL", "NPNTD", "NPDELC", "NPNCHV",
                "PINT", "TIMX", "TINIT"]
# Counts that follow from the lists unless given: None means "the length of the list".
COUNTED = {"NUMOBS": "obs_wells", "NREC": "wells", "NCODES": "node_codes", "npset": "particle_sets"}
# Checks of the control items against the capacities, made when they are set.
LIMITS = {"NTIM": (None, MAX_NTIM, "time steps of a pumping period"),
          "NX": (3, MAX_NX, "columns of the primary grid"), "NY": (3, MAX_NY, "rows of the primary grid"),
          "NPMAX": (None, MAX_NPMAX, "particles of a particle set"),
          "NITP": (4, 220, "iteration parameters the flow solver can form"),
          "NUMOBS": (None, MAX_NUMOBS, "observation wells"), "ITMAX": (None, 499, "flow-solver iterations"),
          "nsol": (None, MAX_NSOL, "solutes"), "npop": (None, MAX_NPOP, "microbial populations"),
          "npset": (1, MAX_NPSET, "particle sets")}

# Maps: layout of a row (width, values a line, columns skipped first, implied decimals).
PRIMARY_MAPS = ["transmissivity", "thickness", "recharge", "node_id", "water_table"]
ROW_LAYOUT = {"transmissivity": (10, 8, 0, 3, "(8E10.3)"), "thickness": (3, 20, 0, 0, "(20G3.0)"),
              "recharge": (4, 20, 0, 1, "(20G4.1)"), "node_id": (1, 20, 0, None, "(20I1)"),
              "water_table": (12, 10, 1, 0, "(1X 10F12.0)"), "conc": (4, 20, 0, 0, "(20G4.0)"),
              "biomass": (4, 20, 0, 0, "(20G4.0)")}
MAP_TITLES = {"transmissivity": "transmissivity map", "thickness": "thickness map",
              "recharge": "recharge map", "node_id": "node identification map",
              "water_table": "water-table map", "conc": "initial-concentration map",
              "biomass": "microbial-mass map"}


class Deck:
    """Every record of an input deck, under the manual's names.

    Title and control record: title, NTIM, NPMP, NX, NY, NPMAX, NPNT, NITP,
    NUMOBS, ITMAX, NREC, NPTPND, NCODES, NPNTMV, NPNTVL, NPNTD, NPDELC, NPNCHV,
    ibio, nsol, npop, npset. NX is the number of columns (positive); a transport
    subgrid is `subgrid` = (IX1, IY1, IX2, IY2), written as a negative NX and the
    subgrid record. NUMOBS, NREC, NCODES and npset may be left None: they are
    then the lengths of obs_wells, wells, node_codes and particle_sets; nsol None
    is the sum of nconc.

    Parameter record: PINT, TOL, POROS, BETA, S, TIMX, TINIT, XDEL, YDEL, DLTRAT,
    CELDIS, ANFCTR. Lists: particle_sets (`ParticleSet`, with their reaction
    constants), obs_wells ([column, row]), wells (`Well`, first period),
    node_codes (`NodeCode`), periods (`Period`, the second period first).

    Maps, each a numpy array of shape (NY, NX) indexed [j-1, i-1], or a number
    (a constant): transmissivity, thickness, recharge, node_id, water_table; and
    over the transport subgrid, shape (NMY, NMX) indexed [jj-1, ii-1]: conc (a
    list, one map per solute) and biomass (one per population). Reading a map
    gives its array: a constant placed as the program places it. `factors`
    holds the FCTR of every map written row by row (default 1.0; "conc" and
    "biomass" are lists): the rows are written as value / FCTR, which lets a
    thickness of 12.5 go into three columns as 125 with FCTR 0.1.

    Biodegradation (ibio > 0): processes (`Process`), nutrients (`Nutrient`),
    death (per population), nzinhib, zinhibfac (per population, as written).
    """

    _SCALARS = (["title"] + CONTROL + PARAMETERS + ["subgrid", "nzinhib"])
    _LISTS = ["particle_sets", "obs_wells", "wells", "node_codes", "processes", "nutrients", "death",
              "zinhibfac", "periods"]

    def __init__(self, **values):
        d = object.__setattr__
        d(self, "_values", {})
        d(self, "_maps", {})
        for k in CONTROL:
            self._values[k] = None if k in COUNTED or k == "nsol" else 0
        self._values.update(title="", NPMP=1, NX=3, NY=3, NITP=10, NPTPND=9, NPMAX=1000, ITMAX=100,
                            subgrid=None, nzinhib=0)
        for k in PARAMETERS:
            self._values[k] = 0.0
        self._values.update(POROS=0.3, XDEL=1.0, YDEL=1.0, CELDIS=0.5, ANFCTR=1.0, TOL=0.0001)
        for k in self._LISTS:
            self._values[k] = []
        for k in PRIMARY_MAPS:
            self._maps[k] = 0.0
        self._maps["conc"], self._maps["biomass"] = [], []
        d(self, "factors", {k: 1.0 for k in PRIMARY_MAPS})
        self.factors.update(conc=[], biomass=[])
        for k, v in values.items():
            setattr(self, k, v)

    # --- attribute access with checks

    def __getattr__(self, name):
        if name in self._values:
            v = self._values[name]
            if v is None and name in COUNTED:
                return len(self._values[COUNTED[name]])
            if v is None and name == "nsol":
                return sum(int(p.nconc) for p in self._values["particle_sets"])
            return v
        if name in PRIMARY_MAPS:
            return self.map_array(name)
        if name in ("conc", "biomass"):
            return _MapList(self, name)
        raise AttributeError("Deck has no item %s" % name)

    def __setattr__(self, name, value):
        if name in PRIMARY_MAPS:
            self._maps[name] = self._check_map(name, value)
            return
        if name in ("conc", "biomass"):
            self._maps[name] = [self._check_map(name, v, k + 1) for k, v in enumerate(value)]
            return
        if name == "factors":
            object.__setattr__(self, "factors", value)
            return
        if name not in self._values:
            raise AttributeError("Deck has no item %s (see help(tarnix.Deck) for the names)" % name)
        if name in CONTROL or name == "nzinhib":
            if value is not None or name not in COUNTED and name != "nsol":
                value = _integer(name, value)
                _check_limit(name, value)
                if name == "NPTPND" and value not in PATTERNS:
                    raise DeckError("NPTPND = %d is no particle pattern; the patterns are 1, 4, 5, 8, 9 and "
                                    "16 a node" % value)
        elif name in PARAMETERS:
            value = _realnum(name, value)
        elif name == "title":
            value = str(value)
            if len(value) > 80:
                raise DeckError("title: %d characters, more than the 80 of its record" % len(value))
            if "\n" in value or "\r" in value or any(ord(c) > 255 for c in value):
                raise DeckError("title: %r holds a line break or a character the deck's one byte a "
                                "character cannot hold" % value)
        elif name == "subgrid" and value is not None:
            value = [_integer("subgrid", v) for v in value]
            if len(value) != 4:
                raise DeckError("subgrid: give IX1, IY1, IX2, IY2 (4 values, not %d)" % len(value))
            if not (1 <= value[2] - value[0] + 1 <= MAX_SUB_NX and 1 <= value[3] - value[1] + 1 <= MAX_SUB_NY):
                raise DeckError("subgrid: %r holds more than %d columns or %d rows, or none"
                                % (value, MAX_SUB_NX, MAX_SUB_NY))
        elif name in self._LISTS:
            value = list(value)
        self._values[name] = value

    @property
    def NMX(self):
        s = self._values["subgrid"]
        return self.NX if s is None else s[2] - s[0] + 1

    @property
    def NMY(self):
        s = self._values["subgrid"]
        return self.NY if s is None else s[3] - s[1] + 1

    def _shape(self, name):
        return (self.NMY, self.NMX) if name in ("conc", "biomass") else (self.NY, self.NX)

    def _check_map(self, name, value, number=None):
        what = MAP_TITLES[name] + ("" if number is None else " %d" % number)
        if np.isscalar(value) and not isinstance(value, str):
            return float(value)
        a = np.array(value, dtype=np.int64 if name == "node_id" else float)
        if a.shape != self._shape(name):
            raise DeckError("%s: an array of shape %s where the deck's %s need %s (rows, columns), indexed "
                            "[j-1, i-1]" % (what, a.shape, "subgrid (NMY, NMX)" if name in ("conc", "biomass")
                                            else "grid (NY, NX)", self._shape(name)))
        return a

    # --- maps

    def _receives(self, name):
        """Where a constant of the map goes (boolean array of the map's shape)."""
        if name == "transmissivity":
            return np.ones(self._shape(name), dtype=bool)
        if name == "thickness":
            t = self.map_array("transmissivity").copy()
            t[0, :] = t[-1, :] = 0
            t[:, 0] = t[:, -1] = 0
            return t != 0
        active = self.map_array("thickness") != 0
        if name in ("conc", "biomass"):
            ix1, iy1 = (1, 1) if self.subgrid is None else self.subgrid[:2]
            return active[iy1 - 1:iy1 - 1 + self.NMY, ix1 - 1:ix1 - 1 + self.NMX]
        return active

    def map_array(self, name, number=None):
        """The array of a map (a constant placed as the program places it);
        conc and biomass take the solute or population number (1-based)."""
        v = self._maps[name] if number is None else self._maps[name][number - 1]
        if isinstance(v, np.ndarray):
            return v
        shape = self._shape(name)
        if name == "node_id":
            c = _truncated(v)
            return np.where(self._receives(name), c, 0).astype(np.int64)
        return np.where(self._receives(name), v, 0.0) if shape[0] and shape[1] else np.zeros(shape)

    def _constant_of(self, name, number=None):
        """The constant that gives the map exactly, or None."""
        v = self._maps[name] if number is None else self._maps[name][number - 1]
        if not isinstance(v, np.ndarray):
            return v
        where = self._receives(name)
        if name == "transmissivity":  # the outer ring is set to 0 whatever is read
            inner = v[1:-1, 1:-1]
            values = np.unique(inner) if inner.size else np.array([0.0])
            return float(values[0]) if len(values) == 1 else None
        if np.any(v[~where] != 0):
            return None
        values = np.unique(v[where])
        if len(values) > 1:
            return None
        if len(values) == 0:
            return 0.0
        c = values[0]
        return int(c) if name == "node_id" else float(c)

    # --- dictionaries

    def to_dict(self):
        """The deck as JSON-able values: {"title", control and parameter items,
        "subgrid", "particle_sets", ..., "maps": {name: constant or rows},
        "factors"}."""
        d = {}
        for k in self._SCALARS:
            d[k] = _plain(self._values[k])
        for k in self._LISTS:
            d[k] = [x.to_dict() if isinstance(x, _Item) else _plain(x) for x in self._values[k]]
        d["maps"] = {k: _plain(self._maps[k]) for k in PRIMARY_MAPS}
        d["maps"]["conc"] = [_plain(m) for m in self._maps["conc"]]
        d["maps"]["biomass"] = [_plain(m) for m in self._maps["biomass"]]
        d["factors"] = _plain(self.factors)
        return d

    @classmethod
    def from_dict(cls, d):
        """The Deck of a dictionary written by to_dict (or by hand)."""
        d = dict(d)
        deck = cls()
        items = {"particle_sets": ParticleSet, "wells": Well, "node_codes": NodeCode, "processes": Process,
                 "nutrients": Nutrient, "periods": Period}
        for k in cls._SCALARS:
            if k in d:
                setattr(deck, k, d.pop(k))
        for k in cls._LISTS:
            if k in d:
                values = d.pop(k)
                setattr(deck, k, [items[k].from_dict(x) if k in items else x for x in values])
        maps = d.pop("maps", {})
        for k in PRIMARY_MAPS + ["conc", "biomass"]:
            if k in maps:
                setattr(deck, k, maps[k])
        factors = d.pop("factors", {})
        deck.factors.update(factors)
        if d:
            raise DeckError("unknown items in the deck's dictionary: %s" % ", ".join(sorted(d)))
        return deck

    def copy(self):
        """An independent copy."""
        return Deck.from_dict(copy.deepcopy(self.to_dict()))

    # --- writing

    def write(self, path):
        """Writes the deck to `path` (the file's folder must exist). Raises
        DeckError naming the record, the item and the field's width for a value
        that cannot be written exactly, and for counts that do not agree with
        the lists."""
        text = _Writer(self).text()
        with open(path, "w", encoding="latin-1", newline="\n") as f:
            f.write(text)

    def text(self):
        """The deck as the text `write` writes."""
        return _Writer(self).text()

    def write_names(self, folder, length_unit=None, time_unit=None, solutes=(), solute_units=(),
                    populations=(), population_units=()):
        """Writes folder/tarnix-names.txt, the names and units the figures use
        (`tarnix.names`): one entry per solute (and population) in order, None
        leaving one out. Raises DeckError for more names than the deck has
        solutes or populations."""
        from .names import NAMES_FILE, NamesError, write_names
        for what, given, count in (("solute", (solutes, solute_units), self.nsol),
                                   ("population", (populations, population_units), self.npop)):
            n = max(len(g) for g in given)
            if n > (count or 0):
                raise DeckError("tarnix-names.txt: %d %s names or units for a deck with %d %ss"
                                % (n, what, count or 0, what))
        try:
            write_names(os.path.join(folder, NAMES_FILE), length_unit, time_unit, solutes,
                        solute_units, populations, population_units)
        except NamesError as e:
            raise DeckError(str(e))

    def __repr__(self):
        return "Deck(%r: %d x %d grid, %d solutes, %d periods)" % (self.title, self.NX, self.NY, self.nsol,
                                                                   max(self.NPMP, 1))


class _MapList:
    """The conc or biomass maps of a deck: items are arrays (constants placed),
    assignment checks the shape."""

    def __init__(self, deck, name):
        self._deck, self._name = deck, name

    def __len__(self):
        return len(self._deck._maps[self._name])

    def __getitem__(self, k):
        n = len(self)
        if isinstance(k, slice):
            return [self[i] for i in range(n)[k]]
        if k < 0:
            k += n
        if not 0 <= k < n:
            raise IndexError("%s map %d: the deck has %d" % (self._name, k, n))
        return self._deck.map_array(self._name, k + 1)

    def __setitem__(self, k, value):
        self._deck._maps[self._name][k] = self._deck._check_map(self._name, value, k + 1)

    def append(self, value):
        self._deck._maps[self._name].append(self._deck._check_map(self._name, value, len(self) + 1))

    def __iter__(self):
        return (self[k] for k in range(len(self)))


def _integer(name, v):
    if isinstance(v, (bool, np.bool_)) or not isinstance(v, (int, np.integer)):
        if isinstance(v, float) and v.is_integer():
            return int(v)
        raise DeckError("%s = %r: an integer is needed" % (name, v))
    return int(v)


def _realnum(name, v):
    try:
        x = float(v)
    except (TypeError, ValueError):
        raise DeckError("%s = %r: a number is needed" % (name, v))
    if not math.isfinite(x):
        raise DeckError("%s = %r: a finite number is needed" % (name, v))
    return x


def _check_limit(name, v):
    if name not in LIMITS:
        return
    low, high, what = LIMITS[name]
    if (low is not None and v < low) or v > high:
        if low is None:
            raise DeckError("%s = %d is more than the %d %s" % (name, v, high, what))
        raise DeckError("%s = %d is not within %d to %d (%s)" % (name, v, low, high, what))


def _truncated(c):
    if not abs(c) < 2147483647.0:
        return -2147483647 if c < 0 else 2147483647
    return int(c)


# --- the writer -------------------------------------------------------------------

class _Writer:
    def __init__(self, deck):
        self.d = deck
        self.lines = []

    def fail(self, record, item, width, value, hint=""):
        raise DeckError("%s, %s: %r cannot be written exactly in the %d columns of its field%s"
                        % (record, item, value, width, hint))

    def real(self, record, item, value, width, factor=1.0, decimals=None, hint=""):
        t = field_text(float(value), width, factor, decimals)
        if t is None:
            self.fail(record, item, width, value, hint)
        return t.rjust(width)

    def int(self, record, item, value, width):
        t = str(int(value))
        if len(t) > width:
            self.fail(record, item, width, value)
        return t.rjust(width)

    def free(self, values):
        out = []
        for v in values:
            if isinstance(v, (int, np.integer)) and not isinstance(v, bool):
                out.append(str(int(v)))
            else:
                x = float(v)
                if not math.isfinite(x):
                    raise DeckError("%r cannot be written in a free-form record" % v)
                out.append(shortest(x))
        self.lines.append(" ".join(out))

    def check_count(self, name, given, items, what):
        _check_limit(name, given)
        n = max(given, 0)
        if n != len(items):
            raise DeckError("%s = %d but the deck has %d %s" % (name, given, len(items), what))

    def text(self):
        d = self.d
        v = d._values
        self.lines.append(d.title.rstrip())
        control = [(-d.NX if d.subgrid is not None else d.NX) if k == "NX" else getattr(d, k) for k in CONTROL]
        self.free(control)
        self.check_count("npset", d.npset, v["particle_sets"], "particle sets")
        _check_limit("nsol", d.nsol)
        total = sum(int(p.nconc) for p in v["particle_sets"])
        if total != d.nsol:
            raise DeckError("the particle sets carry %d solutes in all (nconc(1..npset)), but nsol = %d"
                            % (total, d.nsol))
        for k, p in enumerate(v["particle_sets"], start=1):
            rec = "particle-set record %d" % k
            self.lines.append(self.int(rec, "IREACT", p.IREACT, 5) + self.int(rec, "nconc", p.nconc, 5)
                              + self.int(rec, "IMMOB", p.IMMOB, 5))
        if d.subgrid is not None:
            self.free(d.subgrid)
        self.lines.append("".join(self.real("parameter record", k, getattr(d, k), 5, decimals=0)
                                  for k in PARAMETERS))
        for p in v["particle_sets"]:
            names = reaction_items(p.IREACT)
            if names:
                self.free([getattr(p, k) for k in names])
        self.check_count("NUMOBS", d.NUMOBS, v["obs_wells"], "observation wells")
        for k, (i, j) in enumerate(v["obs_wells"], start=1):
            rec = "observation-well record %d" % k
            self.lines.append(self.int(rec, "column", i, 5) + self.int(rec, "row", j, 5))
        self.check_count("NREC", d.NREC, v["wells"], "wells")
        self.wells(v["wells"], "pumping-well record")
        self.map("transmissivity")
        self.map("thickness")
        self.map("recharge")
        self.map("node_id")
        self.check_count("NCODES", d.NCODES, v["node_codes"], "node codes")
        for k, c in enumerate(v["node_codes"], start=1):
            rec = "node-code record %d" % k
            cnode = self.solute_values(rec, "CNODE", c.CNODE)
            line = (self.int(rec, "KCODE", c.KCODE, 2) + self.real(rec, "FLEAK", c.FLEAK, 10)
                    + self.real(rec, "CNODE(1)", cnode[0] if cnode else 0.0, 10)
                    + self.real(rec, "FRECH", c.FRECH, 10) + self.int(rec, "IRCH", c.IRCH, 2))
            line += "".join(self.real(rec, "CNODE(%d)" % (s + 1), cnode[s], 10) for s in range(1, len(cnode)))
            self.lines.append(line)
        self.map("water_table")
        self.map_list("conc", d.nsol, "solutes (nsol)")
        if d.ibio > 0:
            self.biodegradation()
        periods = v["periods"]
        if len(periods) != max(d.NPMP, 1) - 1:
            raise DeckError("NPMP = %d but the deck has %d later periods (periods; NPMP - 1 are needed)"
                            % (d.NPMP, len(periods)))
        for k, p in enumerate(periods, start=2):
            self.period(k, p)
        return "\n".join(self.lines) + "\n"

    def solute_values(self, record, item, values):
        values = list(values)
        if len(values) != self.d.nsol:
            raise DeckError("%s, %s: %d values for the %d solutes (nsol)" % (record, item, len(values),
                                                                            self.d.nsol))
        return values

    def wells(self, wells, record):
        for k, w in enumerate(wells, start=1):
            rec = "%s %d" % (record, k)
            cw = self.solute_values(rec, "CW", w.CW)
            self.lines.append(self.int(rec, "IXW", w.IXW, 5) + self.int(rec, "IYW", w.IYW, 5)
                              + self.real(rec, "QW", w.QW, 10)
                              + "".join(self.real(rec, "CW(%d)" % (s + 1), c, 10) for s, c in enumerate(cw)))

    def map(self, name, number=None):
        d = self.d
        what = MAP_TITLES[name] + ("" if number is None else " %d" % number)
        width, per_line, skip, decimals, layout = ROW_LAYOUT[name]
        constant = d._constant_of(name, number)
        rec = "array-control record of the " + what
        if constant is not None:
            self.lines.append("0" + self.real(rec, "FCTR", constant, 10, decimals=0))
            return
        factor = d.factors[name] if number is None else _nth(d.factors[name], number, 1.0)
        a = d.map_array(name, number)
        self.lines.append("1" + self.real(rec, "FCTR", factor, 10, decimals=0))
        hint = "; scale the map with its FCTR (factors[%r])" % name
        for j in range(a.shape[0]):
            row = a[j]
            for start in range(0, len(row), per_line):
                chunk = row[start:start + per_line]
                item = lambda i: "row %d, column %d" % (j + 1, start + i + 1)  # noqa: E731
                if name == "node_id":
                    fields = []
                    for i, c in enumerate(chunk):
                        if not 0 <= int(c) <= 9:
                            raise DeckError("%s, %s: code %d does not fit the 1 column of its field (codes are "
                                            "the digits 0 to 9)" % (what + " row", item(i), c))
                        fields.append(str(int(c)))
                else:
                    fields = [self.real(what + " row", item(i), c, width, factor, decimals, hint)
                              for i, c in enumerate(chunk)]
                self.lines.append(" " * skip + "".join(fields))

    def map_list(self, name, count, what):
        maps = self.d._maps[name]
        if len(maps) != count:
            raise DeckError("%s: %d maps for the %d %s" % (name, len(maps), count, what))
        for k in range(1, count + 1):
            self.map(name, k)

    def biodegradation(self):
        d = self.d
        v = d._values
        procs = v["processes"]
        if len(procs) > MAX_PROCESSES:
            raise DeckError("processes: %d, more than the %d degradation processes" % (len(procs), MAX_PROCESSES))
        self.free([len(procs)])
        for k, p in enumerate(procs, start=1):
            lists = [("substrates", MAX_SUBSTRATES), ("competitive", MAX_INHIBITORS),
                     ("noncompetitive", MAX_INHIBITORS), ("haldane", MAX_INHIBITORS)]
            for item, most in lists:
                if len(getattr(p, item)) > most:
                    raise DeckError("process %d: %d %s, more than %d" % (k, len(getattr(p, item)), item, most))
            self.free([len(p.substrates), p.UMAX, int(p.IPOP), p.YIELD, len(p.competitive),
                       len(p.noncompetitive), len(p.haldane)])
            self.free(_pairs(p.substrates))
            for item in ("competitive", "noncompetitive", "haldane"):
                if getattr(p, item):
                    self.free(_pairs(getattr(p, item)))
            self.free([float(x) for x in self.solute_values("uptake record %d" % k, "uptake", p.uptake)])
        nuts = v["nutrients"]
        if len(nuts) > MAX_NUTRIENTS:
            raise DeckError("nutrients: %d, more than the %d nutrients" % (len(nuts), MAX_NUTRIENTS))
        self.free([len(nuts)])
        if nuts:
            self.free([x for n in nuts for x in (int(n.INUT), float(n.YNUT), float(n.KHNUT), float(n.RELNUT))])
        npop = d.npop
        for item in ("death", "zinhibfac"):
            if len(v[item]) != max(npop, 0):
                raise DeckError("%s: %d values for the %d populations (npop)" % (item, len(v[item]), npop))
        self.free([float(x) for x in v["death"]])
        self.free([int(d.nzinhib)] + [float(x) for x in v["zinhibfac"]])
        self.map_list("biomass", max(npop, 0), "populations (npop)")

    def period(self, k, p):
        rec = "redefinition flag record of period %d" % k
        if not 0 <= int(p.IRDEF) <= 9:
            raise DeckError("%s: IRDEF = %d does not fit the 1 column of its field" % (rec, p.IRDEF))
        if p.IRDEF < 1:
            self.lines.append(str(int(p.IRDEF)))
            return
        self.lines.append(str(int(p.IRDEF)))
        rec = "redefinition record of period %d" % k
        nrec = len(p.wells) if p.NREC is None else int(p.NREC)
        if max(nrec, 0) != len(p.wells):
            raise DeckError("%s: NREC = %d but the period has %d wells" % (rec, nrec, len(p.wells)))
        ints = [nrec if n == "NREC" else getattr(p, n) for n in REDEFINITION[:10]]
        line = "".join(self.int(rec, n, x, 5) for n, x in zip(REDEFINITION[:10], ints))
        line += "".join(self.real(rec, n, getattr(p, n), 5, decimals=0) for n in REDEFINITION[10:])
        self.lines.append(line)
        if nrec > 0:
            self.wells(p.wells, "pumping-well record of period %d," % k)


def _nth(values, number, default):
    return values[number - 1] if number <= len(values) else default


def _pairs(pairs):
    out = []
    for s, c in pairs:
        out += [int(s), float(c)]
    return out


# --- reading through the program --------------------------------------------------

_LINE = re.compile(r"line (\d+)")


def dump(path, binary=None):
    """The records of the deck file `path` as the program reads them: the JSON of
    `tarnix --dump-deck` as a dictionary. Raises DeckError with the program's
    message, line and exit status when it rejects the deck."""
    program = find_binary(binary)
    with tempfile.TemporaryDirectory(prefix="tarnix-deck-") as folder:
        shutil.copyfile(path, os.path.join(folder, "input.dat"))
        proc = subprocess.run([program, "--dump-deck", "-C", folder], stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    err = proc.stderr.decode("utf-8", "replace").strip()
    if proc.returncode != 0:
        message = err[len("tarnix: "):] if err.startswith("tarnix: ") else err
        m = _LINE.search(message)
        raise DeckError("%s: %s" % (path, message), int(m.group(1)) if m else None, proc.returncode)
    return json.loads(proc.stdout.decode("utf-8"))


def read_deck(path, binary=None):
    """The Deck of the deck file `path`, read by the program itself (`tarnix
    --dump-deck`) with every check it makes; raises DeckError (message, line,
    status) when the program rejects the deck."""
    return from_records(dump(path, binary)["records"])


class _Records:
    def __init__(self, records):
        self.records, self.pos = records, 0

    def take(self, name):
        if self.pos >= len(self.records):
            raise DeckError("the deck's records end where a %s is expected" % name)
        r = self.records[self.pos]
        if not r["record"].startswith(name):
            raise DeckError('line %d: a "%s" where a %s is expected' % (r["line"], r["record"], name))
        self.pos += 1
        return r["values"]


def from_records(records):
    """The Deck of the records of `tarnix --dump-deck`."""
    rs = _Records(records)
    d = Deck()
    title = rs.take("title record")
    d.title = "".join(title).rstrip()
    control = dict(zip(CONTROL, rs.take("control record")))
    nx = control["NX"]
    for k in CONTROL:
        if k != "NX":
            d._values[k] = control[k]
    d._values["NX"] = abs(nx) if nx <= 0 else nx
    sets = []
    for _ in range(max(control["npset"], 0)):
        ireact, nconc, immob = rs.take("particle-set record")
        sets.append(ParticleSet(IREACT=ireact, nconc=nconc, IMMOB=immob))
    if nx <= 0:
        d._values["subgrid"] = list(rs.take("subgrid record"))
    for k, x in zip(PARAMETERS, rs.take("parameter record")):
        d._values[k] = x
    for p in sets:
        for k, x in zip(reaction_items(p.IREACT), rs.take("reaction record") if reaction_items(p.IREACT) else []):
            setattr(p, k, x)
    d._values["particle_sets"] = sets
    d._values["obs_wells"] = [list(rs.take("observation-well record")) for _ in range(max(control["NUMOBS"], 0))]
    nsol = control["nsol"]
    d._values["wells"] = [_well(rs.take("pumping-well record"), nsol) for _ in range(max(control["NREC"], 0))]
    for name in ("transmissivity", "thickness", "recharge", "node_id"):
        _read_map(d, rs, name)
    codes = []
    for _ in range(max(control["NCODES"], 0)):
        v = rs.take("node-code record")
        codes.append(NodeCode(KCODE=v[0], FLEAK=v[1], FRECH=v[3], IRCH=v[4], CNODE=([v[2]] + v[5:])[:nsol]))
    d._values["node_codes"] = codes
    _read_map(d, rs, "water_table")
    for k in range(1, nsol + 1):
        _read_map(d, rs, "conc", k)
    if control["ibio"] > 0:
        procs = []
        for _ in range(rs.take("process-count record")[0]):
            nsubs, umax, ipop, yld, ncomp, nnonc, nhald = rs.take("process record")
            p = Process(UMAX=umax, IPOP=ipop, YIELD=yld)
            p.substrates = _pairs_of(rs.take("substrate record"))
            if ncomp > 0:
                p.competitive = _pairs_of(rs.take("competitive-inhibition record"))
            if nnonc > 0:
                p.noncompetitive = _pairs_of(rs.take("noncompetitive-inhibition record"))
            if nhald > 0:
                p.haldane = _pairs_of(rs.take("Haldane-inhibition record"))
            p.uptake = rs.take("uptake record")
            procs.append(p)
        d._values["processes"] = procs
        nnut = rs.take("nutrient-count record")[0]
        nuts = []
        if nnut > 0:
            v = rs.take("nutrient record")
            nuts = [Nutrient(INUT=v[4 * n], YNUT=v[4 * n + 1], KHNUT=v[4 * n + 2], RELNUT=v[4 * n + 3])
                    for n in range(nnut)]
        d._values["nutrients"] = nuts
        d._values["death"] = rs.take("death-rate record")
        v = rs.take("inhibition record")
        d._values["nzinhib"], d._values["zinhibfac"] = v[0], v[1:]
        for p in range(1, control["npop"] + 1):
            _read_map(d, rs, "biomass", p)
    periods = []
    for _ in range(max(control["NPMP"], 1) - 1):
        irdef = rs.take("redefinition flag record")[0]
        p = Period(IRDEF=irdef)
        if irdef >= 1:
            for k, x in zip(REDEFINITION, rs.take("redefinition record")):
                setattr(p, k, x)
            p.wells = [_well(rs.take("pumping-well record"), nsol) for _ in range(max(p.NREC, 0))]
        else:
            p = Period(IRDEF=irdef)
        periods.append(p)
    d._values["periods"] = periods
    if rs.pos != len(records):
        raise DeckError('line %d: a "%s" after the last record of the deck'
                        % (records[rs.pos]["line"], records[rs.pos]["record"]))
    return d


def _well(v, nsol):
    return Well(IXW=v[0], IYW=v[1], QW=v[2], CW=v[3:3 + nsol])


def _pairs_of(values):
    return [[values[k], values[k + 1]] for k in range(0, len(values) - 1, 2)]


def _read_map(d, rs, name, number=None):
    what = MAP_TITLES[name]
    control_name = "array-control record of " + ("an " if name == "conc" else "a " if name == "biomass" else
                                                 "the ") + what
    INPUT, FCTR = rs.take(control_name)
    nrows = d.NMY if name in ("conc", "biomass") else d.NY
    if INPUT == 1:
        rows = [rs.take(what + " row") for _ in range(nrows)]
        if name == "node_id":
            value = np.array(rows, dtype=np.int64)
        else:
            value = np.array(rows, dtype=float) * FCTR
    else:
        value, FCTR = float(FCTR), 1.0
    if number is None:
        d._maps[name] = value
        d.factors[name] = FCTR
    else:
        d._maps[name].append(value)
        d.factors[name].append(FCTR)
