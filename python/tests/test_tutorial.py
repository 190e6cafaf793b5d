"""The tutorial docs/python.md runs as written, and its deck is the example's."""

import os
import re
import unittest

from support import ROOT, TempDirs, binary

import tarnix.deck


class Tutorial(TempDirs):
    def test_the_tutorial_runs_and_builds_the_plume_example(self):
        try:
            import matplotlib  # noqa: F401
        except ImportError:
            self.skipTest("matplotlib is not installed (Debian: python3-matplotlib)")
        with open(os.path.join(ROOT, "docs", "python.md")) as f:
            blocks = re.findall(r"```python\n(.*?)```", f.read(), re.S)
        self.assertGreaterEqual(len(blocks), 5)
        here = os.getcwd()
        os.environ.setdefault("TARNIX_BIN", binary())
        os.chdir(self.tmp)
        try:
            namespace = {}
            for block in blocks:
                exec(compile(block, "docs/python.md", "exec"), namespace)
        finally:
            os.chdir(here)
        for name in ("plume.png", "breakthrough.png", "plume-report.pdf", "input-thick.dat",
                     "case.json", "sweep/beta-10/bioobs2.out"):
            self.assertTrue(os.path.exists(os.path.join(self.tmp, name)), name)

        def values(path):
            return [(r["record"], r["values"]) for r in tarnix.deck.dump(path)["records"]]

        self.assertEqual(values(os.path.join(self.tmp, "input.dat")),
                         values(os.path.join(ROOT, "examples", "biodegradation-plume", "input.dat")))


if __name__ == "__main__":
    unittest.main()
