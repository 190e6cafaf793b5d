#!/usr/bin/env python3
"""Write one run folder per member of a parameter sweep.

    python3 write_members.py [--template input.tpl] [--members members.csv] [--replace] RUNDIR

The members table is a CSV file: a header line "member,<parameter>,...", then one
line per member with its name and the value of every parameter. The template is
the deck with a marker over the columns of every parameter's field (see
pest_template.py); each member's input.dat is the template filled with its values.
A value that its field cannot hold exactly is refused rather than rounded.

RUNDIR receives:
    members/<name>/input.dat   one folder per member, in the order of the table
    members.txt                the member folders, one a line, relative to RUNDIR
    members.csv                a copy of the table, for the collector

--replace removes the member folders of an earlier sweep in RUNDIR first (only
when RUNDIR holds the members.txt of one).
"""

import argparse
import csv
import os
import re
import shutil
import sys

import pest_template

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = re.compile(r"^[A-Za-z0-9][A-Za-z0-9_.-]*$")


class MemberError(Exception):
    pass


def read_members(path, parameters):
    """The members table: [(name, {parameter: value})], checked against the
    template's parameters."""
    with open(path, newline="") as f:
        rows = [r for r in csv.reader(f) if r and any(c.strip() for c in r) and not r[0].startswith("#")]
    if not rows:
        raise MemberError("%s: empty table" % path)
    header = [h.strip().lower() for h in rows[0]]
    if header[0] != "member":
        raise MemberError('%s, line 1: the first column must be "member", found "%s"' % (path, rows[0][0]))
    columns = header[1:]
    for c in columns:
        if c not in parameters:
            raise MemberError('%s, line 1: column "%s" names no parameter of the template (%s)'
                              % (path, c, ", ".join(parameters)))
    for p in parameters:
        if p not in columns:
            raise MemberError('%s, line 1: no column for the template parameter "%s"' % (path, p))
    members = []
    seen = set()
    for k, row in enumerate(rows[1:], start=2):
        if len(row) != len(header):
            raise MemberError("%s, line %d: %d values where the header has %d" % (path, k, len(row), len(header)))
        name = row[0].strip()
        if not NAME.match(name):
            raise MemberError('%s, line %d: "%s" is not a member name (letters, digits, "_", "-", ".")'
                              % (path, k, name))
        if name in seen:
            raise MemberError('%s, line %d: member "%s" appears twice' % (path, k, name))
        seen.add(name)
        values = {}
        for c, text in zip(columns, row[1:]):
            try:
                values[c] = float(text)
            except ValueError:
                raise MemberError('%s, line %d, %s: "%s" is not a number' % (path, k, c, text.strip()))
        members.append((name, values))
    if not members:
        raise MemberError("%s: the table has no member" % path)
    return members


def write_members(template_path, members_path, rundir, replace=False):
    tpl = pest_template.read_template(template_path)
    members = read_members(members_path, tpl.parameters())
    decks = []
    for name, values in members:
        try:
            decks.append((name, tpl.fill(values, strict=True)))
        except pest_template.TemplateError as e:
            raise MemberError("member %s: %s" % (name, e))
    folder = os.path.join(rundir, "members")
    if os.path.exists(folder):
        if not replace:
            raise MemberError("%s exists: remove it or give --replace" % folder)
        if not os.path.exists(os.path.join(rundir, "members.txt")):
            raise MemberError("%s exists but %s holds no members.txt of a sweep; not removed"
                              % (folder, rundir))
        shutil.rmtree(folder)
    os.makedirs(folder)
    for name, deck in decks:
        os.makedirs(os.path.join(folder, name))
        with open(os.path.join(folder, name, "input.dat"), "w", newline="") as f:
            f.write(deck)
    with open(os.path.join(rundir, "members.txt"), "w") as f:
        for name, _ in decks:
            f.write("members/%s\n" % name)
    shutil.copyfile(members_path, os.path.join(rundir, "members.csv"))
    return [name for name, _ in decks]


def main(argv):
    ap = argparse.ArgumentParser(description="Write one run folder per member of a sweep.")
    ap.add_argument("--template", default=os.path.join(HERE, "input.tpl"))
    ap.add_argument("--members", default=os.path.join(HERE, "members.csv"))
    ap.add_argument("--replace", action="store_true", help="replace the member folders of an earlier sweep")
    ap.add_argument("rundir")
    a = ap.parse_args(argv[1:])
    try:
        os.makedirs(a.rundir, exist_ok=True)
        names = write_members(a.template, a.members, a.rundir, a.replace)
    except (MemberError, pest_template.TemplateError, OSError) as e:
        sys.stderr.write("write_members: %s\n" % e)
        return 1
    print("%d members written to %s" % (len(names), os.path.join(a.rundir, "members")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
