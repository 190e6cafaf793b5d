"""Readers of the listing and the result files of one run, standard library only.

Values are kept as the text the program wrote, field by field, next to what the
callers need to find them (well numbers, steps, times): tools that copy values
as printed (the ensemble collector, calibration checks) use these readers
directly; `tarnix.Results` turns them into numpy arrays.

Every number the program writes is read by `real`, which knows the forms of its
fixed-column output: `0.1234E+02`, `1.2345E-01`, the three-digit exponent written
without its letter (`0.164-100` is 0.164E-100), `Infinity`, `NaN`, and a field
of asterisks (a value too wide for its field), read as NaN.
"""

import math
import os
import re


class ResultError(Exception):
    """A result file or listing that cannot be read as the program writes it."""


_REAL = re.compile(r"^([+-]?(?:\d+\.?\d*|\.\d+))(?:[EeDd]([+-]?\d+)|([+-]\d+))?$")


def real(text):
    """The value of one printed real field; raises ValueError for anything else.

    >>> real(" 0.164-100"), real("-0.1234E+02"), real("1.2345+100")
    (1.64e-101, -12.34, 1.2345e+100)
    """
    t = text.strip()
    if t and t == "*" * len(t):
        return math.nan
    if t in ("Infinity", "+Infinity", "-Infinity", "NaN"):
        return float(t)
    m = _REAL.match(t)
    if not m:
        raise ValueError('"%s" is not a number' % text)
    exponent = m.group(2) or m.group(3)
    return float(m.group(1) + ("e" + exponent if exponent else ""))


def fields(line, start, width, count):
    """`count` fields of `width` columns from column `start` (0-based) of a line,
    as text; a line shorter than the layout reads as padded with blanks."""
    return [line[start + width * k:start + width * (k + 1)] for k in range(count)]


def _lines(path):
    with open(path) as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


class _Cursor:
    """Lines of a file with a position, for the readers of maps and blocks."""

    def __init__(self, path, lines, pos=0):
        self.path, self.lines, self.pos = path, lines, pos

    def line(self):
        if self.pos >= len(self.lines):
            raise ResultError("%s: the file ends inside a block (after line %d)" % (self.path, self.pos))
        text = self.lines[self.pos]
        self.pos += 1
        return text

    def values(self, n, lead, width, per_line):
        """n values written `per_line` a line, `lead` columns first on every line."""
        out = []
        while len(out) < n:
            where = self.pos + 1
            k = min(per_line, n - len(out))
            for text in fields(self.line(), lead, width, k):
                try:
                    out.append(real(text))
                except ValueError as e:
                    raise ResultError("%s, line %d: %s" % (self.path, where, e))
        return out

    def grid(self, ncols, nrows, lead, width, per_line):
        """A map written row by row, each row starting on a new line: a list of
        rows (row 1 first), each a list of the columns' values."""
        return [self.values(ncols, lead, width, per_line) for _ in range(nrows)]


# --- final grid files -------------------------------------------------------

def read_grid_file(path, ncols, nrows, tag=None):
    """A final grid file (biohead.out, bioconk.out, biopopk.out): rows of `ncols`
    values written (1P 8E12.4), after a line "ks=" or "kb=" when `tag` names it.
    Returns the rows as lists of floats (-999.0 marks cells outside the aquifer),
    or None when the file is empty (a run that stopped early)."""
    lines = _lines(path)
    if not lines:
        return None
    cur = _Cursor(path, lines)
    if tag is not None:
        head = cur.line()
        if not head.strip().startswith(tag):
            raise ResultError('%s, line 1: "%s" is not the "%s" line' % (path, head.rstrip(), tag))
    rows = cur.grid(ncols, nrows, 0, 12, 8)
    if cur.pos != len(lines):
        raise ResultError("%s: %d lines after a grid of %d rows of %d values"
                          % (path, len(lines) - cur.pos, nrows, ncols))
    return rows


# --- observation wells ------------------------------------------------------

# Records (I3 F9.3 25E10.3): record number, time in days, then the concentration
# of every solute and the biomass of every population.
OBS_VALUE_START, OBS_VALUE_WIDTH = 12, 10


def read_obs_file(path):
    """One observation-well file: {'well', 'column', 'row', 'records'}, each record
    a tuple (number text, time text, [value texts]), texts stripped of blanks. The
    record numbers restart with every block the program writes, so the records
    are kept in file order."""
    lines = _lines(path)
    if len(lines) < 5 or not lines[0].startswith("0OBS.WELL NO."):
        raise ResultError("%s: not an observation-well file (its heading is missing)" % path)
    try:
        well, column, row = (int(x) for x in lines[2].split())
    except ValueError:
        raise ResultError('%s, line 3: "%s" is not the well number, column and row' % (path, lines[2]))
    records = []
    count = None
    for k, line in enumerate(lines[5:], start=6):
        rest = len(line) - OBS_VALUE_START
        if rest <= 0 or rest % OBS_VALUE_WIDTH:
            raise ResultError("%s, line %d: not an observation record (%d characters)" % (path, k, len(line)))
        n = rest // OBS_VALUE_WIDTH
        if count is None:
            count = n
        elif n != count:
            raise ResultError("%s, line %d: %d values where the records before have %d" % (path, k, n, count))
        values = [t.strip() for t in fields(line, OBS_VALUE_START, OBS_VALUE_WIDTH, n)]
        records.append((line[0:3].strip(), line[3:12].strip(), values))
    return {"well": well, "column": column, "row": row, "records": records}


# --- profiles ---------------------------------------------------------------

def read_profile_file(path, nvalues):
    """bioprof.out: a list of (time text in days, [(column, [value texts])]) per
    print point; each column line (I4 15G10.3) holds `nvalues` values (nsol
    concentrations, then npop biomasses) along the second subgrid row."""
    lines = _lines(path)
    if not lines or not lines[0].startswith(" Col."):
        raise ResultError("%s: not a profile file (its heading is missing)" % path)
    points = []
    for k, line in enumerate(lines[1:], start=2):
        if line.startswith(" Time = "):
            points.append((line[8:18].strip(), []))
            continue
        if not points:
            raise ResultError("%s, line %d: a profile line before the first time line" % (path, k))
        try:
            column = int(line[0:4])
        except ValueError:
            raise ResultError('%s, line %d: "%s" is not a subgrid column' % (path, k, line[0:4]))
        points[-1][1].append((column, [t.strip() for t in fields(line, 4, 10, nvalues)]))
    return points


# --- the listing ------------------------------------------------------------

# Labels of the water budget and of the chemical mass balance, as printed.
WATER_CUMULATIVE_LABELS = [
    "RECHARGE AND INJECTION", "PUMPAGE AND E-T WITHDRAWAL", "CUMULATIVE  NET  PUMPAGE",
    "WATER RELEASE FROM STORAGE", "LEAKAGE INTO AQUIFER", "LEAKAGE OUT OF AQUIFER",
    "CUMULATIVE  NET  LEAKAGE", "MASS BALANCE RESIDUAL", "ERROR  (AS PERCENT)",
]
WATER_RATE_LABELS = [
    "LEAKAGE INTO AQUIFER", "LEAKAGE OUT OF AQUIFER", "NET LEAKAGE    (QNET)",
    "RECHARGE AND INJECTION", "PUMPAGE AND E-T WITHDRAWAL", "NET WITHDRAWAL   (TPUM)",
]
SOLUTE_LABELS = [
    "MASS IN BOUNDARIES", "MASS OUT BOUNDARIES", "MASS PUMPED IN", "MASS PUMPED OUT",
    "MASS LOST BY DECAY", "MASS ADSORBED ON SOLIDS", "INITIAL MASS ADSORBED",
    "INFLOW MINUS OUTFLOW", "INITIAL MASS DISSOLVED", "PRESENT MASS DISSOLVED",
    "CHANGE MASS DISSOLVED", "CHANGE TOTL.MASS STORED", "mass lost by degradation",
    "mass gain by production", "MASS BALANCE RESIDUAL", "ERROR  (AS PERCENT)",
]
# The second error, printed only when the initial mass is compared with the
# change in mass stored, is kept under the heading of its comparison.
SECOND_ERROR = "COMPARE INITIAL MASS STORED WITH CHANGE IN MASS STORED"

# Warning and note lines, and how many lines of text each continues on.
_WARNING_CONTINUES = [
    ("ONE-DIMENSIONAL", 3), ("INITIAL TIME STEP IS LONGER", 1), ("ANFCTR WAS SPECIFIED", 1),
    ("DECAY HALF-LIFE IS LESS THAN TIMV", 2), ("THIS OBS. WELL IS LOCATED OUTSIDE", 1),
    ("EXECUTION TERMINATED", 1),
]

_ECHO = {
    "nx": re.compile(r"^ +NX +\(NUMBER OF COLUMNS\) += +(-?\d+)$"),
    "ny": re.compile(r"^ +NY +\(NUMBER OF ROWS\) += +(-?\d+)$"),
    "nmx": re.compile(r"^ +NMX +\(NUMBER OF COLUMNS\) += +(-?\d+)$"),
    "nmy": re.compile(r"^ +NMY +\(NUMBER OF ROWS\) += +(-?\d+)$"),
    "nsol": re.compile(r"^ +nsol +\(No\. of solutes\) += +(-?\d+)$"),
    "npop": re.compile(r"^ +npop +\(No\. of microbial pop\.\) += +(-?\d+)$"),
    "numobs": re.compile(r"^ +FOR HYDROGRAPH PRINTOUT\) += +(-?\d+)$"),
    "first": re.compile(r"^ +FIRST NODE \(UPPER LEFT\) AT: *(-?\d+) +(-?\d+)$"),
    "last": re.compile(r"^ +LAST NODE \(LOWER RIGHT\) AT: *(-?\d+) +(-?\d+)$"),
}
_PERIOD = re.compile(r"^. +START PUMPING PERIOD NO\. *(\d+)\s*$")
_ECHO_REAL = {
    "xdel": " XDEL  (X-DISTANCE (L UNITS)) =",
    "ydel": " YDEL  (Y-DISTANCE (L UNITS)) =",
}


def _labelled(line):
    """(label, value text) of a line "   LABEL = value", or None."""
    if "=" not in line:
        return None
    label, _, value = line[1:].partition("=")
    return label.strip(), value.strip()


def _time_header(cur, stop_label):
    """The labelled lines of a printout header up to the one whose label starts
    with `stop_label`: {label: value text}."""
    header = {}
    while True:
        lv = _labelled(cur.line())
        if lv is None:
            continue
        header[lv[0]] = lv[1]
        if lv[0].startswith(stop_label):
            return header


def _balance(cur, labels, path):
    """The labelled lines of one balance block in the order of `labels`, skipping
    the heading lines between them: {label: value text}."""
    block = {}
    start = cur.pos + 1
    for label in labels:
        while True:
            lv = _labelled(cur.line())
            if lv is None:
                continue
            if lv[0] != label:
                raise ResultError('%s, line %d: "%s" where the balance block from line %d has "%s"'
                                  % (path, cur.pos, lv[0], start, label))
            block[label] = lv[1]
            break
    return block


def read_listing(path):
    """Everything `tarnix.Results` takes from the listing, values as text:

    - 'title', and the counts of the echo: 'nx', 'ny', 'nsol', 'npop', 'numobs',
      'xdel', 'ydel', 'subgrid' (IX1, IY1, IX2, IY2);
    - 'head_maps': per head printout {'step', 'period', 'header' {label: text},
      'rows' [[float]]}, the initial heads (step 0) first;
    - 'water_budgets': per head printout of a time step {'step', 'period',
      'header', 'cumulative' {label: text}, 'rate' {label: text}};
    - 'print_points': per concentration printout {'step', 'period', 'header'
      {label: text}, 'conc' [solute][row][column] floats, 'biomass' likewise,
      'mass_balance' {solute number: {label: text}}};
    - 'warnings': [(line number, text)].
    """
    lines = _lines(path)
    out = {"title": lines[1][1:].rstrip() if len(lines) > 1 else ""}
    ints = {}
    reals = {}
    warnings = []
    for number, line in enumerate(lines, start=1):
        if "1CONCENTRATION" == line or "1HEAD DISTRIBUTION - ROW" == line:
            break  # the echo is over
        for key, pattern in _ECHO.items():
            if key not in ints:
                m = pattern.match(line)
                if m:
                    ints[key] = tuple(int(g) for g in m.groups())
        for key, label in _ECHO_REAL.items():
            if key not in reals and line.startswith("            " + label):
                try:
                    reals[key] = real(line.partition(") =")[2])
                except ValueError:
                    raise ResultError('%s, line %d: "%s" does not give %s' % (path, number, line, key))
    for key in ("nx", "ny", "nsol", "npop", "numobs"):
        if key not in ints:
            raise ResultError("%s: the input echo gives no %s (is it a tarnix listing?)" % (path, key))
        out[key] = ints[key][0]
    for key in ("xdel", "ydel"):
        if key not in reals:
            raise ResultError("%s: the input echo gives no %s (is it a tarnix listing?)" % (path, key))
        out[key] = reals[key]
    if "first" in ints and "last" in ints:
        out["subgrid"] = ints["first"] + ints["last"]
    else:
        out["subgrid"] = (1, 1, out["nx"], out["ny"])
    nx, ny = out["nx"], out["ny"]
    ix1, iy1, ix2, iy2 = out["subgrid"]
    nmx, nmy = ix2 - ix1 + 1, iy2 - iy1 + 1
    nsol, npop = out["nsol"], out["npop"]

    head_maps, budgets, points = [], [], []
    period = 1
    cur = _Cursor(path, lines)
    skip_next_head = False
    while cur.pos < len(lines):
        number = cur.pos + 1
        line = cur.line()
        m = _PERIOD.match(line)
        if m:
            period = int(m.group(1))
        elif line == "1HEAD DISTRIBUTION - ROW":
            header = _time_header(cur, "TIME(YEARS)")
            step = int(header["NUMBER OF TIME STEPS"])
            if skip_next_head:  # the header of the rounded map, written again
                skip_next_head = False
                continue
            cur.line()  # the blank line under the header
            rows = cur.grid(nx, ny, 1, 12, 10)
            head_maps.append({"step": step, "period": period, "header": header, "rows": rows})
            skip_next_head = step != 0
        elif line.startswith("0  CUMULATIVE MASS BALANCE -- (IN L**3)"):
            last = head_maps[-1] if head_maps else {"step": 0, "header": {}}
            cumulative = _balance(cur, WATER_CUMULATIVE_LABELS, path)
            rate = _balance(cur, WATER_RATE_LABELS, path)
            budgets.append({"step": last["step"], "period": period, "header": last["header"],
                            "cumulative": cumulative, "rate": rate})
        elif line == "1CONCENTRATION":
            header = _time_header(cur, "NO. MOVES COMPLETED")
            cur.line()  # the blank line under the header
            point = {"step": int(header["NUMBER OF TIME STEPS"]), "period": period, "header": header,
                     "conc": [], "biomass": [], "mass_balance": {}}
            for what, count in (("conc", nsol), ("biomass", npop)):
                for _ in range(count):
                    cur.line()  # " Solute   k" or " population   p"
                    point[what].append(cur.grid(nmx, nmy, 0, 12, 10))
            points.append(point)
        elif line == " CHEMICAL MASS BALANCE" and points:
            m = re.match(r"^ Solute +(\d+)$", lines[cur.pos - 3])
            if not m:
                raise ResultError("%s, line %d: a chemical mass balance without its solute line" % (path, number))
            block = _balance(cur, SOLUTE_LABELS, path)
            if cur.pos < len(lines) and SECOND_ERROR in lines[cur.pos]:
                cur.line()
                block[SECOND_ERROR] = _labelled(cur.line())[1]
            points[-1]["mass_balance"][int(m.group(1))] = block
        elif ("***" in line or "** NOTE **" in line) and re.search("[A-Za-z]", line):
            text = line[1:].strip()
            for key, more in _WARNING_CONTINUES:
                if key in line:
                    for _ in range(more):
                        if cur.pos < len(lines) and lines[cur.pos][1:].strip():
                            text += " " + cur.line()[1:].strip()
                    break
            warnings.append((number, text))
    out.update(head_maps=head_maps, water_budgets=budgets, print_points=points, warnings=warnings)
    return out


def member_status(folder):
    """Exit status a run recorded in the file "exit-status" of its folder (as the
    ensemble scripts keep it), or None before a run."""
    p = os.path.join(folder, "exit-status")
    if not os.path.exists(p):
        return None
    with open(p) as f:
        text = f.read().strip()
    try:
        return int(text)
    except ValueError:
        raise ResultError('%s: "%s" is not an exit status' % (p, text))
