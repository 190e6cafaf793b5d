"""tarnix for Python: decks written by name, runs, and results read as arrays.

    import tarnix
    deck = tarnix.read_deck("examples/biodegradation-plume/input.dat")
    deck.BETA = 10.0
    r = tarnix.run(deck, "run/beta10")
    r.conc[0]            # final concentration of solute 1, indexed [j-1, i-1]

`tarnix.files` (the readers of the result files, values as printed) needs only
the standard library; everything else needs numpy, imported when first used.
"""

__version__ = "1.0"

_LAZY = {
    "Results": "results", "ResultError": "files",
    "ObservationWell": "results", "Profile": "results", "HeadMap": "results",
    "PrintPoint": "results", "WaterBudget": "results", "ListingWarning": "results",
    "SECOND_ERROR": "files",
    "Deck": "deck", "DeckError": "deck", "read_deck": "deck", "ParticleSet": "deck", "Well": "deck",
    "NodeCode": "deck", "Process": "deck", "Nutrient": "deck", "Period": "deck",
    "run": "runs", "RunError": "runs",
}

__all__ = sorted(_LAZY)


def __getattr__(name):
    module = _LAZY.get(name)
    if module is None:
        raise AttributeError("module 'tarnix' has no attribute %r" % name)
    import importlib
    value = getattr(importlib.import_module("." + module, __name__), name)
    globals()[name] = value
    return value
