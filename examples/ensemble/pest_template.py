"""Template files in the form calibration tools use: a copy of input.dat whose
parameter fields are replaced by markers.

The first line is "ptf D", D being the marker delimiter. Every other line is the
deck line itself, where a marker - the delimiter, a parameter name, the delimiter -
stands in place of a field. Filling the template replaces each marker by the
parameter's value, right-justified in the marker's full width (delimiters
included), so a marker written over exactly the columns of a deck field keeps the
fixed columns of the deck intact.

The value is written with a decimal point whatever its magnitude: fields read with
implied decimals (G10.2, for instance) take digits without a point as hundredths.
The text chosen is the shortest one that reads back as exactly the value; when that
is wider than the field, the value is rounded to as many significant digits as the
field holds (strict=False, as a calibration tool does) or refused (strict=True, as
the member writer does, so that a sweep never runs another value than the one in
its table).

Run as a program it fills a template with NAME=VALUE pairs:
    python3 pest_template.py input.tpl al=2.5 csrc=100 umax1=5e-6 > input.dat
"""

import decimal
import math
import sys


class TemplateError(Exception):
    pass


def _rounded(v, digits):
    """v rounded to the given number of significant digits, trailing zeros dropped."""
    ctx = decimal.Context(prec=digits, rounding=decimal.ROUND_HALF_EVEN)
    return ctx.plus(decimal.Decimal(v)).normalize()


def _forms(v, digits):
    """The texts of v rounded to `digits` significant digits, in order of preference:
    fixed point, exponent form, and fixed point without the zero before the point."""
    d = _rounded(v, digits)
    sign = "-" if d < 0 else ""
    d = abs(d)
    if d == 0:
        return ["0."]
    exponent = d.adjusted()
    fixed = format(d, "f")
    if "." not in fixed:
        fixed += "."
    digits_text = "".join(map(str, d.as_tuple().digits))
    expo = digits_text[0] + "." + digits_text[1:] + "E" + str(exponent)
    bare = fixed[1:] if fixed.startswith("0.") else fixed
    forms = [sign + fixed, sign + expo, sign + bare]
    if exponent < -4 or exponent >= 16:
        # very small and very large values read better in exponent form
        forms = [forms[1], forms[0], forms[2]]
    return forms


def format_value(v, width, strict=False):
    """Text of the real v for a field of `width` columns, right-justified, always
    with a decimal point. Raises TemplateError when nothing fits (or, with strict,
    when only a rounded value would fit; the message gives the closest one)."""
    v = float(v)
    if not math.isfinite(v):
        raise TemplateError("value %r is not a finite number" % v)
    if v == 0:
        v = 0.0  # no sign on zero
    exact_digits = next(p for p in range(1, 18) if float(_rounded(v, p)) == v)
    for digits in range(exact_digits, 0, -1):
        fitting = [t for t in _forms(v, digits) if len(t) <= width]
        if fitting:
            text = fitting[0]
            if strict and digits < exact_digits:
                raise TemplateError(
                    "value %s does not fit the %d columns of its field without rounding;"
                    " the closest value that fits is %s" % (repr(v), width, text))
            return text.rjust(width)
    raise TemplateError("value %s cannot be written in a field of %d columns" % (repr(v), width))


class Template:
    """A parsed template: its delimiter, its lines and the markers on them."""

    def __init__(self, text, name="template"):
        self.name = name
        lines = text.split("\n")
        first = lines[0].rstrip("\r")
        head = first.split()
        if len(head) != 2 or head[0].lower() != "ptf" or len(head[1]) != 1:
            raise TemplateError('%s, line 1: expected "ptf" and the marker delimiter, found "%s"'
                                % (name, first))
        self.delim = head[1]
        if self.delim.isalnum():
            raise TemplateError('%s, line 1: the marker delimiter "%s" must not be a letter or digit'
                                % (name, self.delim))
        self.lines = lines[1:]
        self.markers = []  # (line index, first column index, end column index, name)
        for i, line in enumerate(self.lines):
            pos = 0
            while True:
                a = line.find(self.delim, pos)
                if a < 0:
                    break
                b = line.find(self.delim, a + 1)
                if b < 0:
                    raise TemplateError("%s, line %d: unbalanced marker delimiter at column %d"
                                        % (name, i + 2, a + 1))
                pname = line[a + 1:b].strip().lower()
                if not pname or any(c.isspace() for c in pname):
                    raise TemplateError('%s, line %d: "%s" at column %d is not a parameter marker'
                                        % (name, i + 2, line[a:b + 1], a + 1))
                self.markers.append((i, a, b + 1, pname))
                pos = b + 1

    def parameters(self):
        """Parameter names in order of first appearance (lower case)."""
        seen = []
        for m in self.markers:
            if m[3] not in seen:
                seen.append(m[3])
        return seen

    def where(self, pname):
        """Line number in the template file and width of the first marker of pname."""
        for i, a, b, n in self.markers:
            if n == pname:
                return i + 2, b - a
        raise KeyError(pname)

    def fill(self, values, strict=False):
        """The model input file with every marker replaced by its value."""
        values = {k.lower(): v for k, v in values.items()}
        out = list(self.lines)
        for i, a, b, pname in reversed(self.markers):
            if pname not in values:
                raise TemplateError('%s, line %d: no value for parameter "%s"' % (self.name, i + 2, pname))
            try:
                text = format_value(values[pname], b - a, strict)
            except TemplateError as e:
                raise TemplateError("%s, line %d, parameter %s: %s" % (self.name, i + 2, pname, e))
            out[i] = out[i][:a] + text + out[i][b:]
        return "\n".join(out)


def read_template(path):
    with open(path, newline="") as f:
        return Template(f.read(), path)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write("usage: pest_template.py TEMPLATE NAME=VALUE ... > FILE\n")
        return 2
    try:
        tpl = read_template(argv[1])
        values = {}
        for a in argv[2:]:
            k, _, v = a.partition("=")
            values[k] = float(v)
        sys.stdout.write(tpl.fill(values))
    except (TemplateError, ValueError, OSError) as e:
        sys.stderr.write("%s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
