"""Report figures: the data drawn equal the results they come from (contour levels,
colour limits, curve points, well positions), and the report page works in a real
browser."""

import os
import sys
import types
import unittest

import numpy as np

try:
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib import colors
except ImportError:  # the package's other tests run without matplotlib
    matplotlib = None

from support import ROOT, TempDirs

if matplotlib is not None:
    from tarnix import Results, plot, read_deck
    from tarnix.names import Names, NamesError, read_names, write_names

sys.path.insert(0, os.path.join(ROOT, "tools"))
import browser_check  # noqa: E402


def needs_matplotlib(cls):
    return unittest.skipIf(matplotlib is None, "matplotlib is not installed")(cls)


@needs_matplotlib
class RoundNumbers(unittest.TestCase):
    def test_scale_ends_and_levels(self):
        # (low, high) -> (round low end, step, round high end)
        cases = [((4.5509e-07, 49.985), (0.0, 10.0, 50.0)),
                 ((98.2, 100.99), (98.0, 0.5, 101.0)),
                 ((-0.013, 0.0021), (-0.015, 0.005, 0.005)),
                 ((3.0, 3.0), (2.7, 0.1, 3.3)),
                 ((0.0, 0.0), (-1.0, 0.5, 1.0))]
        for (lo, hi), want in cases:
            with self.subTest(lo=lo, hi=hi):
                got = plot.round_limits(lo, hi)
                self.assertEqual(got, want)
                self.assertLessEqual(got[0], lo)
                self.assertGreaterEqual(got[2], hi)
        self.assertEqual(plot.round_levels(0.3, 2.45), [0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25])
        self.assertEqual(plot.round_levels(95.5, 101.0), [96.0, 97.0, 98.0, 99.0, 100.0])
        self.assertEqual(plot.round_levels(2.0, 2.0), [])
        self.assertEqual(plot.log_limits(3.2e-3, 41.0), (1e-3, 100.0))


@needs_matplotlib
class SideFile(TempDirs):
    def test_names_and_their_faults(self):
        folder = os.path.join(self.tmp, "names")
        os.makedirs(folder)
        write_names(os.path.join(folder, "tarnix-names.txt"), length_unit="m", time_unit="years",
                    solutes=["tracer", None], solute_units=[None, "meq/L"],
                    populations=["denitrifiers"])
        n = read_names(folder, 2, 1)
        self.assertEqual((n.length_unit, n.time_unit, n.days_per_time_unit), ("m", "years", 365.25))
        self.assertEqual((n.solute(1), n.solute(2), n.solute_unit(2), n.population(1)),
                         ("tracer", "solute 2", "meq/L", "denitrifiers"))
        self.assertEqual(n.length_label("x"), "x (m)")
        self.assertEqual(Names(1, 0).length_label("x"), "x, length (deck units)")
        cases = [("length unit m\n", 'line 1: expected "key = value"'),
                 ("\nsolute 3 = toluene\n", 'line 2: "solute 3": the deck has 2 solutes'),
                 ("time unit = fortnights\n", 'time unit "fortnights" is not one of'),
                 ("colour = red\n", 'unknown key "colour"'),
                 ("solute 1 = a\nsolute  1 = b\n", 'line 2: "solute 1" is given a second time')]
        for text, message in cases:
            with self.subTest(text=text):
                with open(os.path.join(folder, "tarnix-names.txt"), "w") as f:
                    f.write(text)
                with self.assertRaises(NamesError) as e:
                    read_names(folder, 2, 1)
                self.assertIn(message, str(e.exception))
                self.assertTrue(str(e.exception).startswith("tarnix-names.txt: line "))


@needs_matplotlib
class Maps(TempDirs):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.plume = Results(cls.run_deck("examples/biodegradation-plume/input.dat", "plume"))

    def tearDown(self):
        plt.close("all")

    def test_concentration_map_scale_contours_and_thresholds(self):
        r = self.plume
        ax = plot.map_plot(r, "conc", 1, thresholds=[5.0, 1e9])
        mesh = ax.tarnix["mesh"]
        data = r.conc[0][np.isfinite(r.conc[0])]
        lo, hi = data.min(), data.max()
        vmin, vmax = mesh.get_clim()
        self.assertEqual((vmin, vmax), plot.round_limits(lo, hi)[::2])
        self.assertLessEqual(vmin, lo)
        self.assertGreaterEqual(vmax, hi)
        # the cells drawn are the final grid, cells outside the aquifer left out
        np.testing.assert_array_equal(np.ma.filled(mesh.get_array(), np.nan).ravel(),
                                      r.conc[0].ravel())
        self.assertEqual(list(ax.tarnix["contours"].levels), plot.round_levels(lo, hi))
        # a threshold beyond the values is left out, the other stands out
        self.assertEqual(list(ax.tarnix["thresholds"].levels), [5.0])
        self.assertGreater(ax.tarnix["thresholds"].collections[0].get_linewidth()[0],
                           ax.tarnix["contours"].collections[0].get_linewidth()[0])
        # true proportions over the subgrid, row 1 at the top
        ix1, iy1, ix2, iy2 = r.subgrid
        self.assertEqual(ax.get_xlim(), ((ix1 - 1) * r.xdel, ix2 * r.xdel))
        self.assertEqual(ax.get_ylim(), (iy2 * r.ydel, (iy1 - 1) * r.ydel))
        self.assertEqual(ax.get_aspect(), 1.0)
        self.assertEqual(ax.get_xlabel(), "x, length (deck units)")
        bar = ax.tarnix["colorbar"].ax  # below this long plume, beside a squarer map
        self.assertEqual(bar.get_xlabel() or bar.get_ylabel(), "solute 1 (mg/L)")

    def test_biomass_over_decades_on_a_log_scale(self):
        r = self.plume
        data = r.biomass[1][np.isfinite(r.biomass[1])]
        self.assertGreater(data.max() / data.min(), 100)
        ax = plot.map_plot(r, "biomass", 2)
        norm = ax.tarnix["mesh"].norm
        self.assertIsInstance(norm, colors.LogNorm)
        self.assertEqual((norm.vmin, norm.vmax), plot.log_limits(data.min(), data.max()))
        for level in ax.tarnix["contours"].levels:  # whole decades
            self.assertAlmostEqual(np.log10(level), round(np.log10(level)))

    def test_heads_and_a_print_point_of_the_listing(self):
        r = self.plume
        ax = plot.map_plot(r, "head", point=2, ax=plt.subplots()[1])
        np.testing.assert_array_equal(np.ma.filled(ax.tarnix["mesh"].get_array(), np.nan).ravel(),
                                      np.where(np.isnan(r.heads), np.nan,
                                               r.head_maps[2].heads).ravel())
        self.assertEqual(ax.get_xlim(), (0.0, r.nx * r.xdel))
        ax = plot.map_plot(r, "conc", 2, point=1)
        self.assertEqual(ax.tarnix["mesh"].get_array().max(),
                         np.nanmax(np.where(np.isnan(r.conc[1]), np.nan,
                                            r.print_points[1].conc[1])))
        with self.assertRaises(ValueError):
            plot.map_plot(r, "conc", 4)

    def test_wells_told_apart_on_an_observation_well_node(self):
        r = self.plume
        first = r.wells[0]

        def well(i, j, q):
            return types.SimpleNamespace(IXW=i, IYW=j, QW=q, CW=[])
        # injection on the node of observation well 1, pumping elsewhere; in the
        # second period the pumping well stops
        deck = types.SimpleNamespace(
            wells=[well(first.column, first.row, -0.002), well(30, 5, 0.003)],
            periods=[types.SimpleNamespace(IRDEF=1, NREC=1,
                                           wells=[well(first.column, first.row, -0.002)])],
            thickness=np.where(np.isnan(r.heads), 0.0, 1.0))
        node = [(first.column - 0.5) * r.xdel, (first.row - 0.5) * r.ydel]
        pumping = [29.5 * r.xdel, 4.5 * r.ydel]
        ax = plot.map_plot(r, "head", deck=deck, period=2)
        w = ax.tarnix["wells"]
        self.assertEqual(w["injecting"].get_offsets().tolist(), [node])
        self.assertEqual(w["idle"].get_offsets().tolist(), [pumping])
        self.assertIsNone(w["pumping"])
        rings = ax.tarnix["observation_wells"]
        self.assertEqual(rings.get_offsets().tolist(),
                         [[(o.column - 0.5) * r.xdel, (o.row - 0.5) * r.ydel] for o in r.wells])
        # rings around, triangles inside: both show
        self.assertGreater(rings.get_sizes()[0], w["injecting"].get_sizes()[0])
        self.assertEqual(len(rings.get_facecolors()), 0)
        # in the first period the other well pumps
        ax = plot.map_plot(r, "head", deck=deck, period=1)
        self.assertEqual(ax.tarnix["wells"]["pumping"].get_offsets().tolist(), [pumping])


@needs_matplotlib
class Series(TempDirs):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.folder = cls.run_deck("examples/remediation/input.dat", "remediation")
        cls.r = Results(cls.folder)

    def tearDown(self):
        plt.close("all")

    def test_breakthrough_with_periods_observed_points_and_log_time(self):
        r = self.r
        w = r.wells[1]
        csv_path = os.path.join(self.tmp, "observed.csv")
        with open(csv_path, "w") as f:
            f.write("days,solute 1\n100,0.5\n800,\n1500,2.25\n")
        ax = plot.breakthrough_plot(r, w.number, observed=csv_path)
        (line,) = ax.tarnix["lines"]
        np.testing.assert_array_equal(line.get_xdata(), w.time)
        np.testing.assert_array_equal(line.get_ydata(), w.conc[:, 0])
        (points,) = ax.tarnix["observed"]
        self.assertEqual(list(points.get_xdata()), [100.0, 1500.0])
        self.assertEqual(list(points.get_ydata()), [0.5, 2.25])
        # three periods: two ends, where the listing's printouts of a period stop
        ends = [v.get_xdata()[0] for v in ax.tarnix["periods"]]
        self.assertEqual(ends, [2191.5, 3287.2])

        names = Names(1, 0)
        names.time_unit, names.days_per_time_unit = "years", 365.25
        ax = plot.breakthrough_plot(r, w.number, log_time=True, names=names)
        (line,) = ax.tarnix["lines"]
        np.testing.assert_allclose(line.get_xdata(), w.time[w.time > 0] / 365.25)
        self.assertEqual(ax.get_xscale(), "log")
        self.assertEqual(ax.get_xlabel(), "time (years)")

    def test_hydrographs_and_profiles(self):
        r = self.r
        ax = plot.hydrograph_plot(r)
        self.assertEqual(len(ax.tarnix["lines"]), len(r.wells))
        for line, w in zip(ax.tarnix["lines"], r.wells):
            np.testing.assert_array_equal(line.get_xdata(), [h.time_days for h in r.head_maps])
            np.testing.assert_array_equal(line.get_ydata(),
                                          [h.heads[w.row - 1, w.column - 1] for h in r.head_maps])
        ax = plot.profile_plot(r, 1)
        self.assertEqual(len(ax.tarnix["lines"]), len(r.profiles))
        outside = np.isnan(r.heads[1])  # the subgrid is the grid: profile row 2
        self.assertTrue(outside[0] and outside[-1])
        for line, p in zip(ax.tarnix["lines"], r.profiles):
            np.testing.assert_array_equal(line.get_xdata(), p.x)
            np.testing.assert_array_equal(line.get_ydata(), np.where(outside, np.nan, p.conc[:, 0]))

    def test_boundary_map_by_node_code(self):
        r = self.r
        deck = read_deck(os.path.join(self.folder, "input.dat"))
        ax = plot.boundary_plot(r, deck)
        ids = np.asarray(deck.node_id) * np.ones((r.ny, r.nx))
        drawn = ax.tarnix["mesh"].get_array().reshape(r.ny, r.nx)
        codes = sorted(int(c) for c in np.unique(ids) if c != 0)
        self.assertEqual(codes, [1, 2, 3])
        outside = np.isnan(r.heads)
        for k, code in enumerate(codes, 1):
            self.assertTrue(np.all(drawn[(ids == code) & ~outside] == k), code)
        self.assertTrue(np.all(np.ma.getmaskarray(drawn) == outside))
        labels = [t.get_text() for t in ax.get_legend().get_texts()]
        self.assertIn("code 1: leakance 1", labels)
        self.assertTrue(any(t.startswith("code 3: recharge -1e-08") for t in labels), labels)
        self.assertIn("outside the aquifer", labels)
        # the two wells of the second period are idle in the last one
        idle = ax.tarnix["wells"]["idle"].get_offsets().tolist()
        self.assertEqual(sorted(idle), sorted([[(w.IXW - 0.5) * r.xdel, (w.IYW - 0.5) * r.ydel]
                                               for w in deck.periods[0].wells]))

    def test_observed_file_faults(self):
        path = os.path.join(self.tmp, "bad.csv")
        with open(path, "w") as f:
            f.write("days,solute 1\n100,0.5\nlate,1\n")
        with self.assertRaises(ValueError) as e:
            plot.read_observed(path)
        self.assertIn("line 3: the time 'late' is not a number", str(e.exception))


@needs_matplotlib
class Report(TempDirs):
    def test_report_set_and_its_page_in_a_browser(self):
        folder = self.run_deck("examples/biodegradation-plume/input.dat", "plume")
        r = Results(folder)
        index = plot.write_report(folder)
        out = os.path.join(folder, "report")
        self.assertEqual(index, os.path.join(out, "index.html"))
        # the deck read through the program gives the boundary map
        stems = ["heads", "boundaries", "hydrographs"] + \
            ["solute-%d" % k for k in range(1, r.nsol + 1)] + \
            ["population-%d" % p for p in range(1, r.npop + 1)] + \
            ["well-%d" % w.number for w in r.wells]
        for stem in stems:
            for ext in ("png", "svg"):
                self.assertGreater(os.path.getsize(os.path.join(out, stem + "." + ext)), 0, stem)
        with open(index, encoding="utf-8") as f:
            page = f.read()
        self.assertEqual(page.count('class="timed"'), r.nsol + r.npop)
        frames = os.listdir(os.path.join(out, "maps"))
        self.assertEqual(len(frames), (r.nsol + r.npop) * len(r.print_points))
        if not browser_check.find_browser():
            if os.environ.get("TARNIX_REQUIRE_BROWSER"):
                self.fail("TARNIX_REQUIRE_BROWSER is set but no chromium is found")
            self.skipTest("no chromium installed: the page is not opened in a browser")
        self.assertEqual(browser_check.check_page(index, slider="print-point",
                                                  timed="img.timed"), [])


if __name__ == "__main__":
    unittest.main()
