"""What the package's tests share: the program, the source tree, runs in
temporary folders."""

import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))


def binary():
    """The tarnix program the tests run (TARNIX_BIN, else build/tarnix)."""
    path = os.environ.get("TARNIX_BIN") or os.path.join(ROOT, "build", "tarnix")
    if not os.access(path, os.X_OK):
        raise unittest.SkipTest("no tarnix program at %s (build it, or set TARNIX_BIN)" % path)
    return path


class TempDirs(unittest.TestCase):
    """A test case with a temporary folder, removed afterwards."""

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="tarnix-py-")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    @classmethod
    def run_deck(cls, deck, name, check=True):
        """Runs the deck file `deck` (relative to the source tree) in a folder of
        its own; returns the folder."""
        folder = os.path.join(cls.tmp, name)
        os.makedirs(folder)
        shutil.copyfile(os.path.join(ROOT, deck), os.path.join(folder, "input.dat"))
        env = dict(os.environ, OMP_NUM_THREADS="1")
        proc = subprocess.run([binary()], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if check and proc.returncode != 0:
            raise AssertionError("%s: exit status %d: %s" % (deck, proc.returncode, proc.stderr.decode()))
        return folder
