"""Runs of the program from Python: `run(deck_or_folder, ...)` -> Results."""

import os
import subprocess
import tempfile

from .deck import Deck, find_binary
from .results import Results

__all__ = ["run", "RunError"]


class RunError(Exception):
    """A run that ended with a non-zero exit status: status, stderr (the
    program's messages) and folder (where its files are)."""

    def __init__(self, status, stderr, folder):
        first = stderr.strip().splitlines()[0] if stderr.strip() else "no message"
        super().__init__("tarnix stopped with exit status %d in %s: %s" % (status, folder, first))
        self.status, self.stderr, self.folder = status, stderr, folder


def run(deck_or_folder, folder=None, threads=None, binary=None):
    """Runs the program and returns the `Results` of the run.

    deck_or_folder: a `Deck`, written as input.dat into `folder` (a new
    temporary folder when None, kept for the results); or the path of a folder
    that holds input.dat, run in place (`folder` must then be None or the same).
    threads: OMP_NUM_THREADS of the run (None: as the environment says).
    binary: the program (else TARNIX_BIN, else next to the package, else PATH).

    Raises RunError with the exit status and the program's standard error when
    the run does not end with status 0.
    """
    if isinstance(deck_or_folder, Deck):
        if folder is None:
            folder = tempfile.mkdtemp(prefix="tarnix-run-")
        os.makedirs(folder, exist_ok=True)
        deck_or_folder.write(os.path.join(folder, "input.dat"))
    else:
        given = os.fspath(deck_or_folder)
        if folder is not None and os.path.abspath(folder) != os.path.abspath(given):
            raise ValueError("run(folder): a folder is run in place; give a Deck to run it elsewhere")
        folder = given
    env = dict(os.environ)
    if threads is not None:
        env["OMP_NUM_THREADS"] = str(int(threads))
    proc = subprocess.run([find_binary(binary)], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    stderr = proc.stderr.decode("utf-8", "replace")
    if proc.returncode != 0:
        raise RunError(proc.returncode, stderr, folder)
    return Results(folder)
