#!/usr/bin/env python3
"""Tests of the sweep and calibration files of examples/ensemble.

    TARNIX=build/tarnix python3 examples/ensemble/test_ensemble.py [-v]

TARNIX names the program (default: build/tarnix of this source tree). The tests of
the runs through GNU parallel are skipped when it is not installed, unless
TARNIX_REQUIRE_PARALLEL=1, which makes its absence a failure (continuous
integration sets it).
"""

import contextlib
import csv
import io
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import collect  # noqa: E402
import make_pest  # noqa: E402
import pest_instructions as pi  # noqa: E402
import pest_template as pt  # noqa: E402
import write_members as wm  # noqa: E402

TARNIX = os.path.abspath(os.environ.get("TARNIX", os.path.join(TOP, "build", "tarnix")))
BASE = {"al": 5.0, "csrc": 100.0, "umax1": 5.0e-6}  # the values written in input.dat


def read(path):
    with open(path, newline="") as f:
        return f.read()


def members_table():
    with open(os.path.join(HERE, "members.csv"), newline="") as f:
        rows = list(csv.reader(f))
    return [(r[0], dict(zip(rows[0][1:], (float(x) for x in r[1:])))) for r in rows[1:]]


def tree(folder):
    """Every file below folder: relative path -> bytes."""
    out = {}
    for root, _, files in os.walk(folder):
        for name in files:
            p = os.path.join(root, name)
            with open(p, "rb") as f:
                out[os.path.relpath(p, folder)] = f.read()
    return out


def obs_records(path):
    """(time, values) of every record of an observation file, read here by the
    record layout (I3 F9.3 25E10.3) on its own."""
    lines = read(path).split("\n")[5:]
    recs = []
    for line in lines:
        if not line:
            continue
        fields = [line[3:12]] + [line[12 + 10 * i:22 + 10 * i] for i in range((len(line) - 12) // 10)]
        recs.append((float(fields[0]), [float(x) for x in fields[1:]]))
    return recs


def final_balances(listing):
    """A few of the end-of-run balance figures, found here in the listing's text:
    {CSV column: text}."""
    text = "\n".join(listing)
    out = {}
    water = text.rindex("0  CUMULATIVE MASS BALANCE -- (IN L**3)")
    out["water_error_percent"] = re.search(r"ERROR  \(AS PERCENT\)    = +(\S+)", text[water:]).group(1)
    for s in (1, 2, 3):
        block = text[text.rindex(" Solute%4d\n \n CHEMICAL MASS BALANCE" % s):]
        for label, column in (("MASS PUMPED IN         =", "mass_pumped_in"),
                              ("PRESENT MASS DISSOLVED =", "present_mass_dissolved"),
                              ("mass lost by degradation=", "mass_lost_by_degradation"),
                              ("ERROR  (AS PERCENT)    =", "error_percent")):
            out["c%d_%s" % (s, column)] = re.search(re.escape(label) + r" *(\S+)", block).group(1)
    return out


# ---------------------------------------------------------------------------
# Template rules


class TemplateRules(unittest.TestCase):
    def test_value_fills_the_marker_width_with_a_decimal_point(self):
        # value, width, text expected
        cases = [
            (5.0, 5, "   5."),            # a whole number keeps its point
            (100.0, 10, "      100."),    # (20G10.2 would read "100" as 1.00)
            (2.5, 5, "  2.5"),
            (0.5, 10, "       0.5"),
            (2.5e-6, 10, "    2.5E-6"),   # small values in exponent form
            (-1.0e-7, 10, "    -1.E-7"),
            (0.001, 4, ".001"),           # the leading zero goes when the field is short
            (0.0, 3, " 0."),
            (-0.0, 3, " 0."),
            (1.23456789, 5, "1.235"),     # rounded to what the field holds
            (123456.0, 5, "1.2E5"),
            (0.1 + 0.2, 20, "0.30000000000000004".rjust(20)),  # exact when there is room
        ]
        for v, w, text in cases:
            with self.subTest(value=v, width=w):
                self.assertEqual(pt.format_value(v, w), text)
                self.assertEqual(len(text), w)

    def test_refusals(self):
        cases = [
            (1.23456789, 5, True, "without rounding; the closest value that fits is 1.235"),
            (5.0, 1, False, "cannot be written in a field of 1 columns"),
            (float("nan"), 10, False, "not a finite number"),
        ]
        for v, w, strict, message in cases:
            with self.subTest(value=v, width=w):
                with self.assertRaisesRegex(pt.TemplateError, re.escape(message)):
                    pt.format_value(v, w, strict=strict)

    def test_markers_are_replaced_in_place(self):
        tpl = pt.Template("ptf #\nab#x  #cd# Y #\n#x#\nno marker\n", "t.tpl")
        self.assertEqual(tpl.parameters(), ["x", "y"])
        self.assertEqual(tpl.fill({"X": 2.5, "y": 7}), "ab  2.5cd   7.\n2.5\nno marker\n")

    def test_malformed_templates(self):
        cases = [
            ("1 2 3\n", "expected \"ptf\" and the marker delimiter"),
            ("ptf a\n", "must not be a letter or digit"),
            ("ptf $\nok\n  $x $ and $y\n", "t.tpl, line 3: unbalanced marker delimiter at column 12"),
            ("ptf $\n$ $\n", "is not a parameter marker"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                with self.assertRaisesRegex(pt.TemplateError, re.escape(message)):
                    pt.Template(text, "t.tpl")
        with self.assertRaisesRegex(pt.TemplateError, 'line 2: no value for parameter "z"'):
            pt.Template("ptf $\n$z  $\n", "t.tpl").fill({"x": 1})

    def test_shipped_template_covers_the_deck_fields(self):
        tpl = pt.read_template(os.path.join(HERE, "input.tpl"))
        # (template line, first column, last column) of each parameter's deck field:
        # BETA is the fourth field of the parameter record (12G5.0), the source
        # concentration of solute 1 the second field of node-code record 3
        # (I2 3G10.2 ...), the maximum uptake rate of process 1 the second value
        # of its free-form process record, written in columns 3 to 12.
        fields = {"al": (5, 16, 20), "csrc": (45, 13, 22), "umax1": (101, 3, 12)}
        got = {n: (i + 2, a + 1, b) for i, a, b, n in tpl.markers}
        self.assertEqual(got, fields)
        # filled with the deck's own values the template is the deck, byte for byte
        self.assertEqual(tpl.fill(BASE, strict=True), read(os.path.join(HERE, "input.dat")))


# ---------------------------------------------------------------------------
# Instruction rules

OUT = """\
 HEADING
 time   1.0
 a= 1.5 b=-2.0E+01
 time   2.0
 -0.100E+01-0.200E+01 end
 0.164-100 0.500E+01
"""


class InstructionRules(unittest.TestCase):
    def test_rules_read_the_expected_values(self):
        cases = [
            # line advance, then fixed columns (touching fields are apart by columns)
            ("l5 [p]2:11 [q]12:21", {"p": -1.0, "q": -2.0}),
            # a primary marker searches from the line after the cursor's, so the
            # same marker twice finds successive lines; secondary markers stay on
            # the line
            ("@time@ !t1!\n@time@ !t2!", {"t1": 1.0, "t2": 2.0}),
            ("@a=@ !a! @b=@ !b!", {"a": 1.5, "b": -20.0}),
            ("l3 !dum! !a! !dum!", {"a": 1.5}),
            ("l2 w w !t!", {"t": 1.0}),  # w goes past a word and the blanks after it
            ("@HEADING@\nl2 [A]5:7", {"a": 1.5}),  # names are case-insensitive
            ("l6 [tiny]1:10 !five!", {"tiny": 1.64e-101, "five": 5.0}),  # below 1E-99 the E is dropped
        ]
        for ins, expected in cases:
            with self.subTest(ins=ins):
                self.assertEqual(pi.apply("pif @\n" + ins + "\n", OUT), expected)

    def test_rules_refuse_what_cannot_be_read(self):
        cases = [
            ("@nowhere@", 'marker "nowhere" not found'),
            ("l7", "l7 runs past the end of output (6 lines)"),
            ("l1 [x]30:40", "line 1 of output ends before column 30"),
            ("l1 [x]1:4", '" HEA" is not a number'),
            ("l2 w w w", "w finds no further word on line 2"),
            ("l2 !x!\nl0", 'unknown instruction "l0"'),
            ("l2 @time@ @time@", 'marker "time" not found on line 2'),
            ("l2 !dum! !x!\nl2 !dum! !x!", 'observation "x" is read twice'),
            ("!x!", "no line of output has been reached yet"),
            ("l1 [x]3", 'is not a column range c1:c2'),
        ]
        for ins, message in cases:
            with self.subTest(ins=ins):
                with self.assertRaisesRegex(pi.InstructionError, re.escape(message)):
                    pi.apply("pif @\n" + ins + "\n", OUT)
        with self.assertRaisesRegex(pi.InstructionError, "expected \"pif\""):
            pi.apply("ptf @\nl1\n", OUT)


# ---------------------------------------------------------------------------
# Member writer


class MemberWriter(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def table(self, text):
        p = os.path.join(self.dir, "members.csv")
        with open(p, "w") as f:
            f.write(text)
        return p

    def test_bad_tables_are_refused_and_write_nothing(self):
        tpl = os.path.join(HERE, "input.tpl")
        cases = [
            ("member,al,csrc\nm1,5,100\n", 'no column for the template parameter "umax1"'),
            ("member,al,csrc,umax1,dlt\nm1,5,100,5e-6,1\n", 'column "dlt" names no parameter'),
            ("name,al,csrc,umax1\nm1,5,100,5e-6\n", 'the first column must be "member"'),
            ("member,al,csrc,umax1\n../x,5,100,5e-6\n", '"../x" is not a member name'),
            ("member,al,csrc,umax1\nm1,5,100,5e-6\nm1,6,100,5e-6\n", 'member "m1" appears twice'),
            ("member,al,csrc,umax1\nm1,five,100,5e-6\n", 'al: "five" is not a number'),
            ("member,al,csrc,umax1\nm1,5,100\n", "3 values where the header has 4"),
            # BETA has five columns: 3.14159 would be run as 3.142
            ("member,al,csrc,umax1\nm1,3.14159,100,5e-6\n",
             "member m1: %s, line 5, parameter al: value 3.14159 does not fit the 5 columns"
             % tpl),
        ]
        for text, message in cases:
            with self.subTest(table=text):
                run = os.path.join(self.dir, "run")
                with self.assertRaisesRegex(wm.MemberError, re.escape(message)):
                    wm.write_members(tpl, self.table(text), run)
                self.assertFalse(os.path.exists(os.path.join(run, "members")))

    def test_replace_removes_only_an_earlier_sweep(self):
        tpl = os.path.join(HERE, "input.tpl")
        table = self.table("member,al,csrc,umax1\nm1,5,100,5e-6\n")
        run = os.path.join(self.dir, "run")
        os.makedirs(os.path.join(run, "members", "mine"))
        with self.assertRaisesRegex(wm.MemberError, "holds no members.txt of a sweep; not removed"):
            wm.write_members(tpl, table, run, replace=True)
        self.assertTrue(os.path.isdir(os.path.join(run, "members", "mine")))
        shutil.rmtree(os.path.join(run, "members"))
        wm.write_members(tpl, table, run)
        with open(os.path.join(run, "members", "m1", "stale.out"), "w") as f:
            f.write("x")
        with self.assertRaisesRegex(wm.MemberError, "exists: remove it or give --replace"):
            wm.write_members(tpl, table, run)
        self.assertEqual(wm.write_members(tpl, table, run, replace=True), ["m1"])
        self.assertEqual(sorted(os.listdir(os.path.join(run, "members", "m1"))), ["input.dat"])


# ---------------------------------------------------------------------------
# Runs: the members one by one, then through GNU parallel

_serial = {}


def serial_sweep():
    """The example's members written and run one after the other (made once)."""
    if not _serial:
        if not os.access(TARNIX, os.X_OK):
            raise AssertionError("no program %s (build it, or set TARNIX)" % TARNIX)
        base = tempfile.mkdtemp(prefix="tarnix-ensemble-")
        run = os.path.join(base, "serial")
        os.makedirs(run)
        wm.write_members(os.path.join(HERE, "input.tpl"), os.path.join(HERE, "members.csv"), run)
        env = dict(os.environ, TARNIX=TARNIX)
        for line in read(os.path.join(run, "members.txt")).split():
            subprocess.run([os.path.join(HERE, "run_member.sh"), line], cwd=run, env=env, check=True)
        _serial.update(base=base, run=run)
    return _serial["run"]


def tearDownModule():
    if _serial and not os.environ.get("TARNIX_KEEP"):
        shutil.rmtree(_serial["base"])


class MemberRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_dir = serial_sweep()

    def member(self, name):
        return os.path.join(self.run_dir, "members", name)

    def test_every_filled_deck_runs_with_its_values(self):
        table = members_table()
        self.assertGreaterEqual(len(table), 20)
        for name, v in table:
            with self.subTest(member=name):
                folder = self.member(name)
                self.assertEqual(read(os.path.join(folder, "exit-status")).strip(), "0")
                lst = read(os.path.join(folder, "tarnix.out")).split("\n")
                # the input echo shows what the deck reader took from the filled fields
                beta = [l for l in lst if "BETA    (LONGITUDINAL DISPERSIVITY) =" in l][0]
                self.assertAlmostEqual(float(beta.split("=")[1]), v["al"], delta=0.051)
                code3 = lst[[i for i, l in enumerate(lst) if "THE FOLLOWING ASSIGNMENTS" in l][0] + 4]
                self.assertEqual(code3[8:10], " 3")
                self.assertAlmostEqual(float(code3[27:37]) / v["csrc"], 1.0, delta=5e-3)
                umax = [l for l in lst if "Maximum uptake rate =" in l][0]
                self.assertAlmostEqual(float(umax.split("=")[1]) / v["umax1"], 1.0, delta=5e-3)
        # and the parameters matter: members differ in their results
        self.assertNotEqual(read(os.path.join(self.member("m01"), "bioobs2.out")),
                            read(os.path.join(self.member("m14"), "bioobs2.out")))

    def test_collected_csv_holds_the_members_own_values(self):
        out = os.path.join(self.run_dir, "collected.csv")
        svg = os.path.join(self.run_dir, "collected.svg")
        with contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(collect.main(["collect", "--csv", out, "--svg", svg, "--chart", "obs2_c1",
                                           self.run_dir]), 0)
        with open(out, newline="") as f:
            rows = list(csv.DictReader(f))
        table = members_table()
        by_member = {}
        for r in rows:
            by_member.setdefault(r["member"], []).append(r)
        self.assertEqual(list(by_member), [n for n, _ in table])
        for name, params in table:
            folder = self.member(name)
            mine = by_member[name]
            wells = [obs_records(os.path.join(folder, "bioobs%d.out" % k)) for k in (1, 2, 3)]
            self.assertEqual(len(mine), len(wells[0]))
            self.assertEqual(len(mine), 240)  # 24 steps of 10 moves, one record a move
            listing = read(os.path.join(folder, "tarnix.out")).split("\n")
            finals = final_balances(listing)
            for i, r in enumerate(mine):
                self.assertEqual(int(r["record"]), i + 1)
                for p, v in params.items():
                    self.assertEqual(float(r[p]), v)
                self.assertEqual(float(r["time_days"]), wells[0][i][0])
                for k in (1, 2, 3):
                    t, values = wells[k - 1][i]
                    got = [float(r["obs%d_c%d" % (k, s)]) for s in (1, 2, 3)] + \
                          [float(r["obs%d_x%d" % (k, p)]) for p in (1, 2)]
                    self.assertEqual(got, values, "%s, time %s, well %d" % (name, t, k))
                for column, value in finals.items():
                    # the end-of-run balances on the last row only
                    self.assertEqual(r[column], value if i == len(mine) - 1 else "", "%s %s" % (name, column))
        # the chart is well-formed SVG with one curve group per member
        root = ET.parse(svg).getroot()
        groups = [g for g in root.iter("{http://www.w3.org/2000/svg}g") if g.get("class") == "member"]
        self.assertEqual([g.get("id") for g in groups], [n for n, _ in table])
        self.assertTrue(all(len(list(g)) >= 1 for g in groups))
        # every member's curve has a style of its own
        line = "{http://www.w3.org/2000/svg}polyline"
        styles = {frozenset((k, v) for k, v in next(g.iter(line)).attrib.items() if k != "points")
                  for g in groups}
        self.assertEqual(len(styles), len(table))
        title = next(root.iter("{http://www.w3.org/2000/svg}text")).text
        self.assertEqual(title, "Observation well 2 (column 20, row 2): solute 1, 24 members")

    def test_chart_styles_tell_every_member_apart(self):
        # more parameters vary than a curve has properties: one style per member
        rows = [["m%02d" % i, str(i % 2), str(i % 3), str(i % 4), str(i)] for i in range(40)]
        styles, key = collect.curve_styles(["a", "b", "c", "d"], rows)
        self.assertIsNone(key)
        self.assertEqual(len(set(styles)), 40)
        # three parameters: colour, dash and width each follow one parameter
        rows = [["m%d" % i, a, b, c] for i, (a, b, c) in enumerate(
            (a, b, c) for a in ("1", "2") for b in ("0.5", "5", "50") for c in ("x", "y", "z", "w"))]
        styles, key = collect.curve_styles(["p", "q", "r"], rows)
        self.assertEqual([(kind, p) for kind, p, _ in key], [("colour", "r"), ("dash", "q"), ("width", "p")])
        self.assertEqual(key[1][2], ["0.5", "5", "50"])
        self.assertEqual(len(set(styles)), 24)
        self.assertEqual({s[1] for s, r in zip(styles, rows) if r[2] == "5"}, {collect.DASHES[1]})
        # a value with a three-digit exponent is drawn, asterisks break the curve
        self.assertEqual([collect._value(t) for t in ("0.164-100", "**********")], [1.64e-101, None])

    def test_collector_skips_members_that_did_not_finish(self):
        run = os.path.join(self.run_dir, "..", "partial")
        shutil.rmtree(run, ignore_errors=True)
        for name in ("m01", "m02", "m03"):
            shutil.copytree(self.member(name), os.path.join(run, "members", name))
        with open(os.path.join(run, "members.csv"), "w") as f:
            f.write("member,al,csrc,umax1\nm01,2.5,50,2.5E-6\nm02,2.5,50,5E-6\nm03,2.5,50,1E-5\n")
        with open(os.path.join(run, "members", "m02", "exit-status"), "w") as f:
            f.write("2\n")
        with open(os.path.join(run, "members", "m02", "tarnix.err"), "w") as f:
            f.write("the flow solution did not converge\n")
        os.remove(os.path.join(run, "members", "m03", "exit-status"))
        err = io.StringIO()
        with contextlib.redirect_stderr(err), contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(collect.main(["collect", run]), 1)
        self.assertIn("member m02: tarnix ended with exit status 2: the flow solution did not converge",
                      err.getvalue())
        self.assertIn("member m03: not run (no exit-status", err.getvalue())
        with open(os.path.join(run, "ensemble.csv"), newline="") as f:
            self.assertEqual({r["member"] for r in csv.DictReader(f)}, {"m01"})

    def test_instruction_files_read_the_observation_files(self):
        def observations(pst_path):
            pst = read(pst_path).split("\n")
            section = pst[pst.index("* observation data") + 1:pst.index("* model command line")]
            return {l.split()[0]: float(l.split()[1]) for l in section}

        read_all = {}
        base = self.member("m14")  # the member with the deck's own values
        self.assertEqual(read(os.path.join(base, "input.dat")), read(os.path.join(HERE, "input.dat")))
        for k in (1, 2, 3):
            out = read(os.path.join(base, "bioobs%d.out" % k))
            got = pi.apply(read(os.path.join(HERE, "bioobs%d.ins" % k)), out)
            # expected: hydrocarbon and oxygen at the last move of every monthly step,
            # i.e. records 10, 20, ..., 240
            recs = obs_records(os.path.join(base, "bioobs%d.out" % k))
            expected = {}
            for i in range(1, 25):
                expected["w%dc1_%02d" % (k, i)] = recs[10 * i - 1][1][0]
                expected["w%dc2_%02d" % (k, i)] = recs[10 * i - 1][1][1]
            self.assertEqual(got, expected)
            read_all.update(got)
        # the control file written from this run observes what the instructions
        # read, with the instruction files shipped; the shipped control file
        # observes the same names
        out = tempfile.mkdtemp()
        try:
            with contextlib.redirect_stdout(io.StringIO()):
                make_pest.make(base, out, 10, [1, 2])
            self.assertEqual(observations(os.path.join(out, "ensemble.pst")), read_all)
            for k in (1, 2, 3):
                self.assertEqual(read(os.path.join(out, "bioobs%d.ins" % k)),
                                 read(os.path.join(HERE, "bioobs%d.ins" % k)))
        finally:
            shutil.rmtree(out)
        self.assertEqual(set(observations(os.path.join(HERE, "ensemble.pst"))), set(read_all))


class ControlFile(unittest.TestCase):
    def test_control_file_matches_its_template_and_instructions(self):
        pst = read(os.path.join(HERE, "ensemble.pst")).split("\n")
        self.assertEqual(pst[0], "pcf")
        sec = {}
        name = None
        for line in pst[1:]:
            if line.startswith("* "):
                name = line[2:]
                sec[name] = []
            elif line.strip() and not line.startswith("++"):
                sec[name].append(line.split())
        npar, nobs, npargp, nprior, nobsgp = (int(x) for x in sec["control data"][1])
        ntpl, nins, precis, dpoint = sec["control data"][2][:4]
        self.assertEqual(dpoint, "point")  # G10.2 fields need the decimal point
        tpl = pt.read_template(os.path.join(HERE, "input.tpl"))
        params = sec["parameter data"]
        self.assertEqual([p[0] for p in params], tpl.parameters())
        self.assertEqual(npar, len(params))
        for p in params:
            _, width = tpl.where(p[0])
            for v in p[3:6]:
                pt.format_value(float(v), width, strict=True)  # start and bounds fit the field
            self.assertLessEqual(float(p[4]), float(p[3]))
            self.assertLessEqual(float(p[3]), float(p[5]))
            self.assertEqual(p[6], sec["parameter groups"][0][0])
        self.assertEqual((npargp, nprior), (1, 0))
        groups = [g[0] for g in sec["observation groups"]]
        self.assertEqual(nobsgp, len(groups))
        self.assertEqual(nobs, len(sec["observation data"]))
        self.assertTrue(all(o[3] in groups for o in sec["observation data"]))
        files = sec["model input/output"]
        self.assertEqual(files[0], ["input.tpl", "input.dat"])
        self.assertEqual(int(ntpl), 1)
        self.assertEqual(int(nins), len(files) - 1)
        names = []
        for ins, out in files[1:]:
            text = read(os.path.join(HERE, ins))
            names += [n for _, items in pi.parse(text) for it in items if it[0] == "fixed" for n in [it[1]]]
            self.assertRegex(out, r"^bioobs\d\.out$")
        self.assertEqual(names, [o[0] for o in sec["observation data"]])
        command = sec["model command line"][0][0]
        self.assertTrue(os.access(os.path.join(HERE, command), os.X_OK))


class ModelCommand(unittest.TestCase):
    def test_a_failed_run_leaves_no_observation_file(self):
        if not os.access(TARNIX, os.X_OK):
            self.fail("no program " + TARNIX)
        d = tempfile.mkdtemp()
        try:
            for f in ("run_model.sh", "input.tpl"):
                shutil.copy(os.path.join(HERE, f), d)
            deck = pt.read_template(os.path.join(HERE, "input.tpl")).fill(BASE)
            env = dict(os.environ, TARNIX=TARNIX)
            with open(os.path.join(d, "input.dat"), "w") as f:
                f.write(deck)
            r = subprocess.run(["./run_model.sh"], cwd=d, env=env, stderr=subprocess.PIPE)
            self.assertEqual(r.returncode, 0)
            self.assertTrue(os.path.exists(os.path.join(d, "bioobs3.out")))
            # the next deck is cut short: its run stops, and the last run's
            # observation files must not be left for the calibration to read
            with open(os.path.join(d, "input.dat"), "w") as f:
                f.write("\n".join(deck.split("\n")[:30]) + "\n")
            r = subprocess.run(["./run_model.sh"], cwd=d, env=env, stderr=subprocess.PIPE)
            self.assertEqual(r.returncode, 1)
            self.assertIn(b"end-of-file during read", r.stderr)
            self.assertEqual([f for f in os.listdir(d) if f.startswith("bioobs")], [])
        finally:
            shutil.rmtree(d)


class ParallelRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if shutil.which("parallel") is None:
            if os.environ.get("TARNIX_REQUIRE_PARALLEL") == "1":
                raise AssertionError("GNU parallel is not installed")
            raise unittest.SkipTest("GNU parallel is not installed")
        cls.serial = serial_sweep()
        base = os.path.dirname(cls.serial)
        env = dict(os.environ, TARNIX=TARNIX)
        env.pop("PARALLEL", None)
        cls.local = os.path.join(base, "parallel")
        cls.ssh = os.path.join(base, "sshlogin")
        # the documented command, on all local cores
        cls.result = subprocess.run([os.path.join(HERE, "sweep.sh"), cls.local], env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # the form for several machines, with the local machine as the only login
        env["PARALLEL"] = "--sshlogin 4/: --workdir ."
        cls.result_ssh = subprocess.run([os.path.join(HERE, "sweep.sh"), cls.ssh], env=env,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def test_parallel_members_equal_members_run_one_by_one(self):
        for run, result in ((self.local, self.result), (self.ssh, self.result_ssh)):
            with self.subTest(run=os.path.basename(run)):
                self.assertEqual(result.returncode, 0, result.stderr.decode())
                serial = tree(os.path.join(self.serial, "members"))
                parallel = tree(os.path.join(run, "members"))
                self.assertEqual(sorted(parallel), sorted(serial))
                self.assertGreaterEqual(len([p for p in serial if p.endswith("bioobs2.out")]), 20)
                for path in serial:
                    self.assertTrue(parallel[path] == serial[path], "%s differs" % path)
                log = read(os.path.join(run, "joblog.tsv")).strip().split("\n")
                self.assertEqual(len(log), 1 + len(members_table()))
                self.assertTrue(all(l.split("\t")[6] == "0" for l in log[1:]))
                # the collector ran over the same member files
                self.assertTrue(os.path.exists(os.path.join(run, "ensemble.csv")))
                self.assertTrue(os.path.exists(os.path.join(run, "breakthrough.svg")))

    def test_a_failing_member_fails_the_sweep(self):
        d = os.path.join(os.path.dirname(self.serial), "failing")
        os.makedirs(d)
        # a template with the move criterion CELDIS (columns 51-55 of the
        # parameter record) as its parameter; CELDIS = 0 is a deck tarnix rejects
        deck = read(os.path.join(HERE, "input.dat")).split("\n")
        deck[3] = deck[3][:50] + "$cd $" + deck[3][55:]
        with open(os.path.join(d, "celdis.tpl"), "w") as f:
            f.write("ptf $\n" + "\n".join(deck))
        with open(os.path.join(d, "celdis.csv"), "w") as f:
            f.write("member,cd\ngood,0.1\nbad,0\n")
        env = dict(os.environ, TARNIX=TARNIX, TEMPLATE=os.path.join(d, "celdis.tpl"),
                   MEMBERS=os.path.join(d, "celdis.csv"), CHART="obs1_c2")
        env.pop("PARALLEL", None)
        r = subprocess.run([os.path.join(HERE, "sweep.sh"), os.path.join(d, "run")], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(r.returncode, 1)
        err = r.stderr.decode()
        self.assertIn("members/bad: tarnix ended with exit status 1", err)
        self.assertIn("collect: member bad: tarnix ended with exit status 1", err)
        self.assertIn("1 member(s) failed", err)
        with open(os.path.join(d, "run", "ensemble.csv"), newline="") as f:
            self.assertEqual({r["member"] for r in csv.DictReader(f)}, {"good"})


if __name__ == "__main__":
    unittest.main()
