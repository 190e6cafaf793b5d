"""Readers of the result files of one tarnix run, for the ensemble tools.

Values are kept as the text the program wrote (stripped of blanks), so that what
is collected is exactly what the member's own files hold.
"""

import os
import re


class ResultError(Exception):
    pass


# Observation-well records are written (I3 F9.3 25E10.3): record number, time in
# days, then the concentration of every solute and the biomass of every population.
OBS_FIELDS = [(0, 3), (3, 12)]
OBS_VALUE_START, OBS_VALUE_WIDTH = 12, 10


def read_obs_file(path):
    """One observation-well file: {'well', 'column', 'row', 'records'}, each record
    a tuple (time text, [value texts]). The record numbers restart with every block
    the program writes, so records are kept in file order."""
    with open(path) as f:
        lines = f.read().split("\n")
    if lines and lines[-1] == "":
        lines.pop()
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
        time = line[3:12].strip()
        values = [line[OBS_VALUE_START + OBS_VALUE_WIDTH * i:OBS_VALUE_START + OBS_VALUE_WIDTH * (i + 1)].strip()
                  for i in range(n)]
        records.append((time, values))
    return {"well": well, "column": column, "row": row, "records": records}


# Echo lines of the listing that give the counts a collector needs.
_COUNTS = {
    "nsol": re.compile(r"^ {13}nsol +\(No\. of solutes\) += +(-?\d+)$"),
    "npop": re.compile(r"^ {13}npop +\(No\. of microbial pop\.\) += +(-?\d+)$"),
    "numobs": re.compile(r"^ {21}FOR HYDROGRAPH PRINTOUT\) = +(-?\d+)$"),
}

# Labels of the cumulative water balance and of the chemical mass balance of a
# solute, with the column names the collector gives them.
WATER_LABELS = [
    ("RECHARGE AND INJECTION", "recharge_and_injection"),
    ("PUMPAGE AND E-T WITHDRAWAL", "pumpage_and_et_withdrawal"),
    ("CUMULATIVE  NET  PUMPAGE", "net_pumpage"),
    ("WATER RELEASE FROM STORAGE", "release_from_storage"),
    ("LEAKAGE INTO AQUIFER", "leakage_into_aquifer"),
    ("LEAKAGE OUT OF AQUIFER", "leakage_out_of_aquifer"),
    ("CUMULATIVE  NET  LEAKAGE", "net_leakage"),
    ("MASS BALANCE RESIDUAL", "residual"),
    ("ERROR  (AS PERCENT)", "error_percent"),
]
SOLUTE_LABELS = [
    ("MASS IN BOUNDARIES", "mass_in_boundaries"),
    ("MASS OUT BOUNDARIES", "mass_out_boundaries"),
    ("MASS PUMPED IN", "mass_pumped_in"),
    ("MASS PUMPED OUT", "mass_pumped_out"),
    ("MASS LOST BY DECAY", "mass_lost_by_decay"),
    ("MASS ADSORBED ON SOLIDS", "mass_adsorbed"),
    ("INITIAL MASS ADSORBED", "initial_mass_adsorbed"),
    ("INFLOW MINUS OUTFLOW", "inflow_minus_outflow"),
    ("INITIAL MASS DISSOLVED", "initial_mass_dissolved"),
    ("PRESENT MASS DISSOLVED", "present_mass_dissolved"),
    ("CHANGE MASS DISSOLVED", "change_mass_dissolved"),
    ("CHANGE TOTL.MASS STORED", "change_total_mass_stored"),
    ("mass lost by degradation", "mass_lost_by_degradation"),
    ("mass gain by production", "mass_gain_by_production"),
    ("MASS BALANCE RESIDUAL", "residual"),
    ("ERROR  (AS PERCENT)", "error_percent"),
    # only when the initial mass is compared with the change in mass stored
    ("ERROR  (AS PERCENT)", "error2_percent"),
]


def _labelled(line):
    """(label, value text) of a line "   LABEL = value", or None."""
    if "=" not in line:
        return None
    label, _, value = line[1:].partition("=")
    return label.strip(), value.strip()


def read_listing(path):
    """Counts and final balances from the listing: {'nsol', 'npop', 'numobs',
    'water': {name: text}, 'solutes': {ks: {name: text}}}. The balances are the
    last ones printed, i.e. those at the end of the run."""
    with open(path) as f:
        lines = f.read().split("\n")
    found = {}
    for line in lines:
        for key, pattern in _COUNTS.items():
            if key not in found:
                m = pattern.match(line)
                if m:
                    found[key] = int(m.group(1))
    for key in _COUNTS:
        if key not in found:
            raise ResultError("%s: the input echo gives no %s (is it a tarnix listing?)" % (path, key))
    water = None
    solutes = {}
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("0  CUMULATIVE MASS BALANCE -- (IN L**3)"):
            water, i = _read_block(lines, i + 1, WATER_LABELS, path)
            continue
        if line == " CHEMICAL MASS BALANCE" and i >= 2:
            m = re.match(r"^ Solute +(\d+)$", lines[i - 2])
            if not m:
                raise ResultError("%s, line %d: a chemical mass balance without its solute line" % (path, i + 1))
            solutes[int(m.group(1))], i = _read_block(lines, i + 1, SOLUTE_LABELS, path)
            continue
        i += 1
    if water is None:
        raise ResultError("%s: no water mass balance is printed" % path)
    return {"nsol": found["nsol"], "npop": found["npop"], "numobs": found["numobs"],
            "water": water, "solutes": solutes}


def _read_block(lines, i, labels, path):
    """The labelled values of one balance block from line i on, in the order of
    `labels`; of the solute balance the second error may be absent. Returns the
    values and the index of the first line after the block."""
    block = {}
    want = 0
    start = i
    while i < len(lines) and want < len(labels):
        lv = _labelled(lines[i])
        if lv is None:
            if lines[i].strip() and "COMPARE" not in lines[i]:
                break  # a line that belongs to what follows the block
        elif lv[0] == labels[want][0]:
            block[labels[want][1]] = lv[1]
            want += 1
        else:
            break
        i += 1
    for _, name in labels:
        if name not in block:
            if name != "error2_percent":
                raise ResultError("%s, line %d: the balance block lacks %s" % (path, start, name))
            block[name] = ""
    return block, i


def member_status(folder):
    """Exit status the member's run recorded in its folder, or None before a run."""
    p = os.path.join(folder, "exit-status")
    if not os.path.exists(p):
        return None
    with open(p) as f:
        text = f.read().strip()
    try:
        return int(text)
    except ValueError:
        raise ResultError('%s: "%s" is not an exit status' % (p, text))
