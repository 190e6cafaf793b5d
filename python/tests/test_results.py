"""Results read from real runs, checked against the files read another way."""

import os
import re
import shutil
import unittest

import numpy as np

import tarnix
from tarnix import files
from support import TempDirs


def split_values(path, skip=0):
    """Every number of a file whose values are separated by blanks."""
    with open(path) as f:
        text = f.read().split("\n", skip)[-1]
    return np.array([float(v) for v in text.split()])


def last_listing_value(path, label):
    """The value of the last listing line "label = value"."""
    with open(path) as f:
        values = re.findall(r"^ +%s *= *(\S+) *$" % re.escape(label), f.read(), re.M)
    return float(values[-1])


class RealNumbers(unittest.TestCase):
    def test_forms_the_program_writes(self):
        cases = [
            (" 0.164-100", 0.164e-100), ("0.1640+100", 0.164e100), ("-1.2345E-01", -0.12345),
            ("  0.1234E+02", 12.34), ("1.5D-3", 0.0015), ("  100.9999905", 100.9999905),
            ("0.00      ", 0.0), ("   Infinity", float("inf")), ("-Infinity", float("-inf")),
        ]
        for text, value in cases:
            with self.subTest(text=text):
                self.assertEqual(files.real(text), value)
        self.assertTrue(np.isnan(files.real("    NaN")))
        self.assertTrue(np.isnan(files.real("**********")))
        for bad in ("", "1.2.3", "E+02", "0.1E", "abc"):
            with self.subTest(bad=bad):
                self.assertRaises(ValueError, files.real, bad)


class PlumeResults(TempDirs):
    """The biodegradation-plume example: 42 x 10 grid, 3 solutes, 2 populations."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.folder = cls.run_deck("examples/biodegradation-plume/input.dat", "plume")
        cls.r = tarnix.Results(cls.folder)

    def path(self, name):
        return os.path.join(self.folder, name)

    def test_echo_and_coordinates(self):
        r = self.r
        self.assertEqual((r.nx, r.ny, r.nsol, r.npop, r.numobs, r.subgrid), (42, 10, 3, 2, 3, (1, 1, 42, 10)))
        self.assertEqual(r.title, "Hydrocarbon plume degraded by aerobes and denitrifiers")
        self.assertEqual((r.x[0], r.x[-1], r.y[1]), (5.0, 415.0, 15.0))

    def test_final_grids_equal_the_files(self):
        r = self.r
        heads = split_values(self.path("biohead.out")).reshape(r.ny, r.nx)
        np.testing.assert_array_equal(np.where(heads == -999.0, np.nan, heads), r.heads)
        self.assertTrue(np.isnan(r.heads[0, 0]) and np.isfinite(r.heads[1, 1]))
        for ks in range(1, r.nsol + 1):
            c = split_values(self.path("biocon%d.out" % ks), skip=1).reshape(r.nmy, r.nmx)
            np.testing.assert_array_equal(np.where(c == -999.0, np.nan, c), r.conc[ks - 1])
        for p in range(1, r.npop + 1):
            b = split_values(self.path("biopop%d.out" % p), skip=1).reshape(r.nmy, r.nmx)
            np.testing.assert_array_equal(np.where(b == -999.0, np.nan, b), r.biomass[p - 1])

    def test_well_series_and_profiles_equal_the_files(self):
        r = self.r
        self.assertEqual([(w.number, w.column, w.row) for w in r.wells], [(1, 10, 2), (2, 20, 2), (3, 30, 2)])
        for w in r.wells:
            rows = split_values(self.path("bioobs%d.out" % w.number), skip=5).reshape(-1, 2 + r.nsol + r.npop)
            np.testing.assert_array_equal(rows[:, 0], w.record)
            np.testing.assert_array_equal(rows[:, 1], w.time)
            np.testing.assert_array_equal(rows[:, 2:2 + r.nsol], w.conc)
            np.testing.assert_array_equal(rows[:, 2 + r.nsol:], w.biomass)
        self.assertEqual(r.wells[0].time[-1], 730.5)  # two years
        self.assertEqual(len(r.profiles), len(r.print_points))
        last = r.profiles[-1]
        self.assertEqual(last.time, 730.0)  # G10.3 of 730.5 days
        self.assertEqual(list(last.column), list(range(1, r.nmx + 1)))
        # the profile runs along the second subgrid row: the final grids within G10.3
        np.testing.assert_allclose(last.conc[1:-1], np.moveaxis(r.conc[:, 1, 1:-1], 0, 1), rtol=5e-3, atol=5e-4)

    def test_listing_maps_of_the_last_print_point_equal_the_final_grids(self):
        r = self.r
        last = r.print_points[-1]
        self.assertEqual((last.step, last.period, last.moves, last.chem_time_days), (24, 1, 10, 730.5))
        active = np.isfinite(r.conc)
        # listing 0.dddd (four digits) against the files' d.dddd (five)
        np.testing.assert_allclose(last.conc[active], r.conc[active], rtol=6e-4, atol=1e-30)
        np.testing.assert_allclose(last.biomass[np.isfinite(r.biomass)], r.biomass[np.isfinite(r.biomass)],
                                   rtol=6e-4, atol=1e-30)
        heads = r.head_maps[-1]
        self.assertEqual((heads.step, heads.time_years), (24, 2.0))
        ok = np.isfinite(r.heads)
        np.testing.assert_allclose(heads.heads[ok], r.heads[ok], rtol=6e-5)
        self.assertEqual(r.head_maps[0].step, 0)

    def test_budgets_under_the_listing_labels(self):
        r = self.r
        listing = self.path("tarnix.out")
        with open(listing) as f:
            text = f.read()
        self.assertEqual(len(r.water_budgets), text.count("CUMULATIVE MASS BALANCE -- (IN L**3)"))
        self.assertEqual([b.step for b in r.water_budgets], [6, 12, 18, 24])
        last = r.water_budgets[-1]
        self.assertEqual(list(last.cumulative), files.WATER_CUMULATIVE_LABELS)
        self.assertEqual(list(last.rate), files.WATER_RATE_LABELS)
        self.assertEqual(last.cumulative["LEAKAGE INTO AQUIFER"], 0.49491e5)
        self.assertEqual(last.rate["NET WITHDRAWAL   (TPUM)"], last_listing_value(listing, "NET WITHDRAWAL   (TPUM)"))
        self.assertEqual(r.print_points[0].mass_balance, {})
        mb = r.print_points[-1].mass_balance
        self.assertEqual(sorted(mb), [1, 2, 3])
        self.assertEqual(list(mb[1]), files.SOLUTE_LABELS)  # solute 1 has no second error
        self.assertIn(tarnix.SECOND_ERROR, mb[2])
        self.assertEqual(mb[3]["mass lost by degradation"], last_listing_value(listing, "mass lost by degradation"))
        t, v = r.mass_balance(1, "MASS PUMPED IN")
        self.assertEqual(len(t), len(r.print_points) - 1)
        self.assertEqual(t[-1], 730.5)
        self.assertTrue(np.all(np.diff(v) > 0))  # the source keeps injecting
        self.assertEqual(r.warnings, [])

    def test_three_digit_exponents(self):
        """Values below 1E-99 lose the E of their exponent in every file."""
        folder = os.path.join(self.tmp, "tiny")
        shutil.copytree(self.folder, folder)

        def patch(name, line_no, start, width, text):
            p = os.path.join(folder, name)
            with open(p) as f:
                lines = f.read().split("\n")
            line = lines[line_no - 1]
            lines[line_no - 1] = line[:start] + text.rjust(width) + line[start + width:]
            with open(p, "w") as f:
                f.write("\n".join(lines))

        patch("bioobs1.out", 6, 12, 10, "0.164-100")
        patch("biocon1.out", 2, 0, 12, "1.6400-100")
        patch("bioprof.out", 4, 4, 10, "0.164-100")
        r = tarnix.Results(folder)
        self.assertEqual(r.wells[0].conc[0, 0], 1.64e-101)
        self.assertEqual(r.conc[0, 0, 0], 1.64e-100)
        self.assertEqual(r.profiles[0].conc[1, 0], 1.64e-101)


class OtherRuns(TempDirs):
    def test_subgrid_periods_and_warnings(self):
        r = tarnix.Results(self.run_deck("tests/driver/decks/subgrid_transient.dat", "subgrid"))
        self.assertEqual((r.subgrid, r.nmx, r.nmy), ((3, 2, 10, 4), 8, 3))
        self.assertEqual(r.conc.shape, (2, 3, 8))
        self.assertEqual(r.biomass.shape, (0, 3, 8))
        np.testing.assert_array_equal(r.sub_x, r.x[2:10])
        self.assertEqual(r.extent(subgrid=True), [20.0, 100.0, 80.0, 20.0])  # columns 3-10, rows 2-4
        self.assertEqual(r.extent(), [0.0, 120.0, 100.0, 0.0])
        self.assertEqual(r.wells, [])
        texts = [w.text for w in r.warnings]
        self.assertIn("*** WARNING ***  NITP SHOULD EQUAL 10", texts)
        self.assertIn("*** WARNING ***   ANFCTR WAS SPECIFIED AS 0.0 DEFAULT ACTION: RESET ANFCTR = 1.0", texts)

        r = tarnix.Results(self.run_deck("examples/remediation/input.dat", "remediation"))
        self.assertEqual(sorted({(p.period) for p in r.print_points}), [1, 2, 3])
        self.assertEqual([m.period for m in r.head_maps].count(2), 3)

    def test_what_cannot_be_read(self):
        folder = os.path.join(self.tmp, "not-a-run")
        os.makedirs(folder)
        with open(os.path.join(folder, "tarnix.out"), "w") as f:
            f.write("1SOMETHING ELSE\n0TITLE\n")
        with self.assertRaisesRegex(tarnix.ResultError, r"not-a-run/tarnix.out: the input echo gives no nx"):
            tarnix.Results(folder)
        self.assertRaises(FileNotFoundError, tarnix.Results, os.path.join(self.tmp, "nowhere"))


if __name__ == "__main__":
    unittest.main()
