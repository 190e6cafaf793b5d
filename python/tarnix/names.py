"""Names and units of a run for its figures: the side file "tarnix-names.txt".

The deck knows solutes and populations by number only, and lengths in whatever unit
they were entered. The optional file beside input.dat names them:

    # names and units for the figures of this run
    length unit = m
    time unit = years
    solute 1 = benzene
    solute 1 unit = mg/L
    population 1 = aerobic bacteria

One "key = value" a line; blank lines and lines starting with '#' are skipped. The
keys are `length unit`, `time unit` (seconds, minutes, hours, days, weeks, years, or
s, min, h, d, yr, a), `solute K`, `solute K unit`, `population K` and
`population K unit`, each given at most once. tarnix-plot reads the same file with
the same rules.
"""

import os
import re

__all__ = ["NAMES_FILE", "Names", "read_names", "write_names", "NamesError"]

NAMES_FILE = "tarnix-names.txt"

# days in one time unit; a year has 365.25 days, as the deck's pumping periods
TIME_UNITS = {"seconds": 1 / 86400, "s": 1 / 86400, "minutes": 1 / 1440, "min": 1 / 1440,
              "hours": 1 / 24, "h": 1 / 24, "days": 1.0, "d": 1.0, "weeks": 7.0,
              "years": 365.25, "yr": 365.25, "a": 365.25}


class NamesError(ValueError):
    """A line of tarnix-names.txt that cannot be read; the message names the line."""


class Names:
    """Solute and population names and units, the length and the time unit.

    Without the side file (or a key): "solute k", "population k", mg/L, days, and
    lengths in "deck units".
    """

    def __init__(self, nsol=0, npop=0):
        self.length_unit = None
        self.time_unit = "days"
        self.days_per_time_unit = 1.0
        self.solutes = ["solute %d" % k for k in range(1, nsol + 1)]
        self.solute_units = ["mg/L"] * nsol
        self.populations = ["population %d" % k for k in range(1, npop + 1)]
        self.population_units = ["mg/L"] * npop

    def solute(self, k):
        return self.solutes[k - 1] if 1 <= k <= len(self.solutes) else "solute %d" % k

    def solute_unit(self, k):
        return self.solute_units[k - 1] if 1 <= k <= len(self.solute_units) else "mg/L"

    def population(self, p):
        return self.populations[p - 1] if 1 <= p <= len(self.populations) else "population %d" % p

    def population_unit(self, p):
        return self.population_units[p - 1] if 1 <= p <= len(self.population_units) else "mg/L"

    def length_label(self, quantity):
        """ "x (m)", or "x, length (deck units)" when the unit is not known."""
        if self.length_unit:
            return "%s (%s)" % (quantity, self.length_unit)
        return "%s, length (deck units)" % quantity

    def time_label(self):
        return "time (%s)" % self.time_unit

    def to_time_unit(self, days):
        """Times in days, as the result files give them, in the time unit."""
        return days / self.days_per_time_unit


def read_names(folder, nsol, npop):
    """The names of the run in `folder` for a deck with nsol solutes and npop
    populations: from tarnix-names.txt when it is there, else the defaults."""
    n = Names(nsol, npop)
    path = os.path.join(folder, NAMES_FILE)
    if not os.path.exists(path):
        return n
    seen = set()
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            s = line.strip(" \t\r\n")
            if not s or s.startswith("#"):
                continue

            def bad(why):
                raise NamesError("%s: line %d: %s" % (NAMES_FILE, number, why))
            if "=" not in s:
                bad('expected "key = value", found "%s"' % s)
            key, value = s.split("=", 1)
            key = " ".join(key.split())
            value = value.strip(" \t")
            if not value:
                bad('no value for "%s"' % key)
            if any(ord(c) < 0x20 or ord(c) == 0x7f for c in value):
                bad('a control character in the value of "%s"' % key)
            if key in seen:
                bad('"%s" is given a second time' % key)
            seen.add(key)
            m = re.fullmatch(r"(solute|population) (\d{1,3})( unit)?", key)
            if key == "length unit":
                n.length_unit = value
            elif key == "time unit":
                if value not in TIME_UNITS:
                    bad('time unit "%s" is not one of seconds, minutes, hours, days, weeks, years '
                        '(or s, min, h, d, yr, a)' % value)
                n.time_unit, n.days_per_time_unit = value, TIME_UNITS[value]
            elif m:
                kind, k, unit = m.group(1), int(m.group(2)), m.group(3)
                count = nsol if kind == "solute" else npop
                if not 1 <= k <= count:
                    bad('"%s": the deck has %d %s%s' % (key, count, kind, "" if count == 1 else "s"))
                target = {("solute", False): n.solutes, ("solute", True): n.solute_units,
                          ("population", False): n.populations,
                          ("population", True): n.population_units}[kind, bool(unit)]
                target[k - 1] = value
            else:
                bad('unknown key "%s" (known: length unit, time unit, solute K, solute K unit, '
                    'population K, population K unit)' % key)
    return n


def write_names(path, length_unit=None, time_unit=None, solutes=(), solute_units=(),
                populations=(), population_units=()):
    """Writes a tarnix-names.txt: `solutes` and the other lists hold one entry per
    solute or population in order (None or "" leaves one out)."""
    if time_unit is not None and time_unit not in TIME_UNITS:
        raise NamesError('time unit "%s" is not one of %s' % (time_unit, ", ".join(TIME_UNITS)))
    lines = ["# names and units for the figures of this run"]
    if length_unit:
        lines.append("length unit = %s" % length_unit)
    if time_unit:
        lines.append("time unit = %s" % time_unit)
    for word, names, units in (("solute", solutes, solute_units),
                               ("population", populations, population_units)):
        for k in range(1, max(len(names), len(units)) + 1):
            for suffix, values in (("", names), (" unit", units)):
                v = values[k - 1] if k <= len(values) else None
                if v:
                    if "\n" in v or "\r" in v or not v.strip():
                        raise NamesError("%s %d%s: %r cannot be written on one line"
                                         % (word, k, suffix, v))
                    lines.append("%s %d%s = %s" % (word, k, suffix, v.strip()))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
