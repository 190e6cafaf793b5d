"""Runs the package's tests (unittest); exit status 77 (skipped) without numpy."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))

try:
    import numpy  # noqa: F401
except ImportError:
    print("skipped: numpy is not installed for %s (Debian: apt-get install python3-numpy)" % sys.executable)
    sys.exit(77)

sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, HERE)
suite = unittest.defaultTestLoader.discover(HERE, pattern="test_*.py", top_level_dir=HERE)
result = unittest.TextTestRunner(verbosity=2).run(suite)
sys.exit(0 if result.wasSuccessful() else 1)
