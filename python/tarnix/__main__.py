"""python3 -m tarnix: decks kept as JSON.

    python3 -m tarnix write case.json input.dat   the deck of a JSON file (Deck.to_dict)
    python3 -m tarnix json input.dat case.json    the JSON of a deck read by the program
"""

import argparse
import json
import sys

from .deck import Deck, DeckError, read_deck


def main(argv=None):
    p = argparse.ArgumentParser(prog="python3 -m tarnix", description="tarnix decks kept as JSON")
    sub = p.add_subparsers(dest="command", required=True)
    w = sub.add_parser("write", help="write the deck of a JSON file (as Deck.to_dict writes it)")
    w.add_argument("json_file")
    w.add_argument("deck_file")
    j = sub.add_parser("json", help="write the JSON of a deck, read by the program")
    j.add_argument("deck_file")
    j.add_argument("json_file")
    a = p.parse_args(argv)
    try:
        if a.command == "write":
            with open(a.json_file) as f:
                Deck.from_dict(json.load(f)).write(a.deck_file)
        else:
            with open(a.json_file, "w") as f:
                json.dump(read_deck(a.deck_file).to_dict(), f, indent=1)
                f.write("\n")
    except (DeckError, OSError, ValueError) as e:
        print("python3 -m tarnix: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
