"""Decks read through the program, written back, kept as JSON, and run."""

import hashlib
import json
import os
import subprocess
import sys
import unittest

import numpy as np

import tarnix
from tarnix.numbers import field_text
from support import ROOT, TempDirs, binary

sys.path.insert(0, os.path.join(ROOT, "tools"))
import compare_results  # noqa: E402

FULL_DECK = "bench/decks/full-capacity"


def run_files(folder):
    """Exit status and the checksum of every file a run leaves in folder."""
    proc = subprocess.run([binary()], cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, env=dict(os.environ, OMP_NUM_THREADS="1"))
    files = {}
    for name in sorted(os.listdir(folder)):
        if name != "input.dat":
            with open(os.path.join(folder, name), "rb") as f:
                files[name] = hashlib.sha256(f.read()).hexdigest()
    return proc.returncode, files, proc.stderr


class FieldTexts(unittest.TestCase):
    def test_shortest_exact_text_with_a_decimal_point(self):
        cases = [  # value, width, FCTR, implied decimals of the layout, text
            (0.0001, 5, 1.0, 0, ".0001"), (1e5, 5, 1.0, 0, "1.E5"), (-0.002, 10, 1.0, 2, "-.002"),
            (125.0, 10, 1.0, 2, "125."), (1e-8, 10, 1.0, 2, "1.E-8"), (0.0, 3, 1.0, 0, "0."),
            (12.5, 3, 0.1, 0, "125"),        # no implied decimals: a whole number without its point
            (86400.0, 5, 1.0, 0, "86400"), (1.5e-8, 5, 1.0, 0, "15E-9"),
            (1.5e-8, 5, 1.0, 2, "1.5-8"),  # the exponent without its letter: the last resort
            (-2e-8, 4, 1e-8, 1, "-2."), (52.0, 12, 1.0, 0, "52."),
        ]
        for v, width, factor, d, text in cases:
            with self.subTest(v=v, width=width, factor=factor):
                self.assertEqual(field_text(v, width, factor, d), text)
        for v, width, factor, d in [(12.5, 3, 1.0, 0), (1 / 3, 10, 1.0, 2), (100.0, 3, 1.0, 1),
                                    (1.5e-8, 4, 1.0, 0)]:
            with self.subTest(v=v, width=width):
                self.assertIsNone(field_text(v, width, factor, d))


class RoundTrips(TempDirs):
    def test_every_accepted_deck_of_the_repository(self):
        """read_deck -> write -> run gives the original deck's files byte for byte,
        and to_dict -> JSON -> from_dict -> write gives the same deck text."""
        full = os.environ.get("TARNIX_FULL_DECKS") == "1"
        checked = 0
        for deck in compare_results.find_decks(skip_full=not full):
            path = os.path.join(ROOT, deck)
            with self.subTest(deck=deck):
                try:
                    d = tarnix.read_deck(path)
                except tarnix.DeckError as e:
                    self.assertEqual(e.status, 1, e.message)  # a deck the program rejects
                    continue
                original = os.path.join(self.tmp, "original")
                copy = os.path.join(self.tmp, "copy")
                for folder in (original, copy):
                    os.makedirs(folder, exist_ok=True)
                    for name in os.listdir(folder):
                        os.remove(os.path.join(folder, name))
                with open(path, "rb") as f, open(os.path.join(original, "input.dat"), "wb") as g:
                    g.write(f.read())
                d.write(os.path.join(copy, "input.dat"))
                again = tarnix.Deck.from_dict(json.loads(json.dumps(d.to_dict())))
                self.assertEqual(again.text(), d.text())
                self.assertEqual(run_files(original)[:2], run_files(copy)[:2])
                checked += 1
        self.assertGreater(checked, 40)

    def test_a_map_read_with_a_factor_keeps_it(self):
        """The thickness of the manual's appendix: tenths of a metre with FCTR 0.1."""
        d = tarnix.read_deck(os.path.join(ROOT, "examples/pumping-test/input.dat"))
        west = np.arange(d.NX) < 11
        d.thickness = np.where(d.thickness != 0, np.where(west, 12.5, 15.0), 0.0)
        with self.assertRaisesRegex(tarnix.DeckError, r"thickness map row, row 2, column 2: 12.5 cannot be "
                                                      r"written exactly in the 3 columns of its field; scale"):
            d.text()
        d.factors["thickness"] = 0.1
        lines = d.text().split("\n")
        self.assertIn("1        .1", lines)
        self.assertIn(" 0." + "125" * 10 + "150" * 9, lines)  # row 2, first line of 20 fields
        d.thickness = np.where(d.thickness != 0, 20.0, 0.0)  # uniform again: a constant
        self.assertIn("0       20.", d.text().split("\n"))


class Errors(TempDirs):
    def test_checks_when_values_are_set(self):
        d = tarnix.Deck(NX=12, NY=5)
        cases = [
            (lambda: setattr(d, "thickness", np.zeros((12, 5))), r"thickness map: an array of shape \(12, 5\) "
             r"where the deck's grid \(NY, NX\) need \(5, 12\)"),
            (lambda: setattr(d, "NX", 300), r"NX = 300 is not within 3 to 220 \(columns of the primary grid\)"),
            (lambda: setattr(d, "nsol", 6), r"nsol = 6 is more than the 5 solutes"),
            (lambda: setattr(d, "NPTPND", 7), r"NPTPND = 7 is no particle pattern"),
            (lambda: setattr(d, "NTIM", 2.5), r"NTIM = 2.5: an integer is needed"),
        ]
        for action, message in cases:
            with self.subTest(message=message):
                self.assertRaisesRegex(tarnix.DeckError, message, action)
        with self.assertRaisesRegex(AttributeError, "Deck has no item TIMESTEPS"):
            d.TIMESTEPS = 3
        with self.assertRaisesRegex(AttributeError, "ParticleSet has no item THALFF"):
            tarnix.ParticleSet(THALFF=3.0)

    def test_a_rejected_deck_carries_the_programs_message(self):
        path = os.path.join(self.tmp, "bad.dat")
        with open(os.path.join(ROOT, "examples/pumping-test/input.dat")) as f:
            lines = f.read().split("\n")
        fields = lines[1].split()
        fields[2] = "300"
        lines[1] = " ".join(fields)
        with open(path, "w") as f:
            f.write("\n".join(lines))
        with self.assertRaises(tarnix.DeckError) as e:
            tarnix.read_deck(path)
        self.assertEqual((e.exception.status, e.exception.line), (1, 2))
        self.assertIn("input.dat, line 2, control record: NX = 300: the primary grid has 3 to 220 columns; "
                      "the deck is rejected", e.exception.message)

    def test_a_failed_run_raises_run_error(self):
        d = tarnix.read_deck(os.path.join(ROOT, "examples/pumping-test/input.dat"))
        d.ITMAX = 0  # the flow solution cannot converge in one iteration
        with self.assertRaises(tarnix.RunError) as e:
            tarnix.run(d, os.path.join(self.tmp, "no-convergence"))
        self.assertEqual(e.exception.status, 2)
        self.assertIn("the flow solution did not converge in pumping period 1, time step 1", e.exception.stderr)
        # what the stopped run wrote still reads: no final grids, the heads of the stop
        stopped = tarnix.Results(e.exception.folder)
        self.assertIsNone(stopped.heads)
        self.assertEqual([m.step for m in stopped.head_maps], [0, 1])
        self.assertIn("*** EXECUTION TERMINATED -- MAX # ITERATIONS EXCEEDED FINAL OUTPUT FOLLOWS:",
                      [w.text for w in stopped.warnings])
        d.ITMAX = 100  # and the folder runs in place
        d.write(os.path.join(e.exception.folder, "input.dat"))
        self.assertIsNotNone(tarnix.run(e.exception.folder).heads)

    def test_counts_that_disagree_with_the_lists(self):
        d = tarnix.read_deck(os.path.join(ROOT, "examples/pumping-test/input.dat"))
        d.NUMOBS = 2
        self.assertRaisesRegex(tarnix.DeckError, "NUMOBS = 2 but the deck has 1 observation wells", d.text)
        d.NUMOBS = None
        d.obs_wells.append([5, 5])
        self.assertIn("1 21 15 5000 4 10 2 100", d.text().split("\n")[1])
        d.obs_wells += [[5, 6]] * 4
        self.assertRaisesRegex(tarnix.DeckError, "NUMOBS = 6 is more than the 5 observation wells", d.text)


class CommandLine(TempDirs):
    def test_json_file_to_deck(self):
        deck = os.path.join(ROOT, "examples/remediation/input.dat")
        case, written = os.path.join(self.tmp, "case.json"), os.path.join(self.tmp, "input.dat")
        env = dict(os.environ, PYTHONPATH=os.path.join(ROOT, "python"), TARNIX_BIN=binary())
        for args in (["json", deck, case], ["write", case, written]):
            proc = subprocess.run([sys.executable, "-m", "tarnix"] + args, env=env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
            self.assertEqual(proc.returncode, 0, proc.stderr.decode())
        with open(written) as f:
            self.assertEqual(f.read(), tarnix.read_deck(deck).text())
        proc = subprocess.run([sys.executable, "-m", "tarnix", "write", deck, written], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.assertEqual(proc.returncode, 1)
        self.assertIn(b"python3 -m tarnix: ", proc.stderr)


if __name__ == "__main__":
    unittest.main()
