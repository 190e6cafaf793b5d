"""Reals written for the deck reader: the shortest text that reads back to the
same double, always with a decimal point (so that a layout's implied decimals
never apply). Standard library only."""

import math

from .files import real


def _decimal(v):
    """(sign, digits, k) of a finite v != 0 with |v| = 0.digits × 10**k, digits
    the shortest that read back to v (no trailing zeros)."""
    s = repr(abs(v))
    mant, _, exp = s.partition("e")
    whole, _, frac = mant.partition(".")
    exp = int(exp) if exp else 0
    lead = whole.lstrip("0")
    if lead:
        k = len(lead) + exp
    else:
        k = exp - (len(frac) - len(frac.lstrip("0")))
    digits = (lead + frac).lstrip("0").rstrip("0")
    return ("-" if v < 0 else ""), digits, k


def texts(v):
    """Texts that read back exactly to v, shortest first: positional forms
    (`125.`, `.0015`, `12.5`) before exponent forms (`1.E-8`, `.15E-2`) of the
    same length; the exponent form without its letter (`1.5-8`) comes last of
    all, for narrow fields only."""
    if v == 0:
        return ["-0." if math.copysign(1.0, v) < 0 else "0."]
    if not math.isfinite(v):
        return []
    sign, d, k = _decimal(v)
    n = len(d)
    if k <= 0:
        positional = "." + "0" * (-k) + d
    elif k < n:
        positional = d[:k] + "." + d[k:]
    else:
        positional = d + "0" * (k - n) + "."
    exponent = [d[0] + "." + d[1:] + "E" + str(k - 1), "." + d + "E" + str(k)]
    ordered = sorted([positional] + exponent, key=len)  # stable: positional first among ties
    letterless = d[0] + "." + d[1:] + ("-" if k - 1 < 0 else "+") + str(abs(k - 1))
    return [sign + t for t in ordered] + [sign + letterless]


def shortest(v):
    """The shortest exact text of v with a decimal point (free-form records)."""
    return texts(v)[0]


def _pointless(r):
    """Texts of r without a decimal point, exact where a layout has no implied
    decimals: `125`, `15E-9`."""
    if r == 0 or not math.isfinite(r):
        return []
    sign, d, k = _decimal(r)
    out = [sign + d + "E" + str(k - len(d))]
    if k >= len(d):
        out.insert(0, sign + d + "0" * (k - len(d)))
    return out


def field_text(v, width, factor=1.0, decimals=None):
    """The shortest text of at most `width` columns whose value times `factor`
    is exactly v, or None when there is none. A decimal point is written
    wherever a text with one fits; only in a field without implied decimals
    (`decimals` 0) may a number go without it (`125` in three columns), and the
    exponent form without its letter is the last resort."""
    if not math.isfinite(v):
        return None
    if factor == 1.0:
        candidates = [v]
    else:
        r = v / factor
        up = math.nextafter(r, math.inf)
        down = math.nextafter(r, -math.inf)
        candidates = [r, up, down, math.nextafter(up, math.inf), math.nextafter(down, -math.inf)]
    forms = [texts(r) for r in candidates]
    passes = [[ts[:-1] if len(ts) > 1 else ts for ts in forms]]
    if decimals == 0:
        passes.append([_pointless(r) for r in candidates])
    passes.append([ts[-1:] if len(ts) > 1 else [] for ts in forms])
    for group in passes:
        best = None
        for ts in group:
            for t in ts:
                if len(t) <= width and (best is None or len(t) < len(best)) and real(t) * factor == v:
                    best = t
        if best is not None:
            return best
    return None
