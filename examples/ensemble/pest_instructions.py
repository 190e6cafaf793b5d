"""Instruction files in the form calibration tools use: how to find the simulated
values of the observations in a result file.

The first line is "pif D", D being the marker delimiter. Every other line holds
instructions, applied left to right while a cursor walks the result file; the
cursor starts before the first line.

  l<n>           advance n lines; the cursor goes to the start of the new line
  D text D       a marker: as the first instruction of a line (primary marker) the
                 file is searched for the text line by line, starting on the line
                 after the cursor's; further on a line (secondary marker) the text
                 is searched on the cursor's line, after the cursor. The cursor
                 goes to the last character of the text found.
  [name]c1:c2    the observation `name` is the number in columns c1 to c2 of the
                 cursor's line (counted from 1); the cursor goes to column c2
  !name!         the observation `name` is the next whitespace-delimited word after
                 the cursor; !dum! reads a word and discards it
  w              the cursor goes past the next run of blanks after it

This reader exists to check instruction files without a calibration tool: run as
a program it prints every observation it reads,
    python3 pest_instructions.py bioobs2.ins run/ensemble/members/m01/bioobs2.out
"""

import math
import os
import sys

try:
    from tarnix import files
except ImportError:  # the package of this source tree, when it is not installed
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "python"))
    from tarnix import files


class InstructionError(Exception):
    pass


def _number(text, where):
    """The value of a number as the program writes it (also `0.164-100`, the
    three-digit exponent without its letter)."""
    try:
        v = files.real(text)
    except ValueError:
        raise InstructionError('%s: "%s" is not a number' % (where, text))
    if not math.isfinite(v):
        raise InstructionError('%s: "%s" is not a finite number' % (where, text))
    return v


def _items(line, delim, where):
    """Split an instruction line into its items."""
    items = []
    i, n = 0, len(line)
    while i < n:
        c = line[i]
        if c.isspace():
            i += 1
        elif c == delim:
            j = line.find(delim, i + 1)
            if j < 0:
                raise InstructionError("%s: unbalanced marker delimiter" % where)
            items.append(("marker", line[i + 1:j]))
            i = j + 1
        elif c == "[":
            j = line.find("]", i + 1)
            if j < 0:
                raise InstructionError('%s: "[" without "]"' % where)
            name = line[i + 1:j].strip().lower()
            k = j + 1
            while k < n and not line[k].isspace():
                k += 1
            cols = line[j + 1:k]
            try:
                c1, c2 = (int(x) for x in cols.split(":"))
            except ValueError:
                raise InstructionError('%s: "%s" after [%s] is not a column range c1:c2'
                                       % (where, cols, name))
            if not (1 <= c1 <= c2):
                raise InstructionError("%s: column range %s of [%s] is empty" % (where, cols, name))
            items.append(("fixed", name, c1, c2))
            i = k
        elif c == "!":
            j = line.find("!", i + 1)
            if j < 0:
                raise InstructionError('%s: "!" without its closing "!"' % where)
            items.append(("word", line[i + 1:j].strip().lower()))
            i = j + 1
        else:
            k = i
            while k < n and not line[k].isspace():
                k += 1
            word = line[i:k]
            low = word.lower()
            if low == "w":
                items.append(("w",))
            elif low[:1] == "l" and low[1:].isdigit() and int(low[1:]) > 0:
                items.append(("l", int(low[1:])))
            else:
                raise InstructionError('%s: unknown instruction "%s"' % (where, word))
            i = k
    return items


def parse(text, name="instructions"):
    """Parsed instruction lines: [(line number, [items])]."""
    lines = text.split("\n")
    head = lines[0].split()
    if len(head) != 2 or head[0].lower() != "pif" or len(head[1]) != 1 or head[1].isalnum():
        raise InstructionError('%s, line 1: expected "pif" and the marker delimiter, found "%s"'
                               % (name, lines[0].rstrip()))
    delim = head[1]
    parsed = []
    for k, line in enumerate(lines[1:], start=2):
        line = line.rstrip("\r")
        if line.strip():
            parsed.append((k, _items(line, delim, "%s, line %d" % (name, k))))
    return parsed


def apply(instruction_text, output_text, ins_name="instructions", out_name="output"):
    """The observations read from output_text, as an ordered dict name -> value."""
    program = parse(instruction_text, ins_name)
    out = [l.rstrip("\r") for l in output_text.split("\n")]
    if out and out[-1] == "":
        out.pop()
    values = {}
    line = -1  # index of the cursor's line; -1 is before the first line
    col = 0    # the cursor's column (1-based); 0 is before the first character

    def current(where):
        if line < 0:
            raise InstructionError("%s: no line of %s has been reached yet" % (where, out_name))
        return out[line]

    def store(name, v, where):
        if name in values:
            raise InstructionError('%s: observation "%s" is read twice' % (where, name))
        values[name] = v

    for k, items in program:
        where = "%s, line %d" % (ins_name, k)
        for pos, item in enumerate(items):
            kind = item[0]
            if kind == "l":
                line += item[1]
                col = 0
                if line >= len(out):
                    raise InstructionError("%s: l%d runs past the end of %s (%d lines)"
                                           % (where, item[1], out_name, len(out)))
            elif kind == "marker" and pos == 0:
                text = item[1]
                start = line + 1
                found = -1
                for j in range(start, len(out)):
                    found = out[j].find(text)
                    if found >= 0:
                        line = j
                        break
                if found < 0:
                    raise InstructionError('%s: marker "%s" not found in %s after line %d'
                                           % (where, text, out_name, start))
                col = found + len(text)
            elif kind == "marker":
                s = current(where)
                found = s.find(item[1], col)
                if found < 0:
                    raise InstructionError('%s: marker "%s" not found on line %d of %s after column %d'
                                           % (where, item[1], line + 1, out_name, col))
                col = found + len(item[1])
            elif kind == "fixed":
                _, name, c1, c2 = item
                s = current(where)
                if len(s) < c1:
                    raise InstructionError("%s: line %d of %s ends before column %d"
                                           % (where, line + 1, out_name, c1))
                store(name, _number(s[c1 - 1:c2], "%s, [%s] on line %d of %s"
                                    % (where, name, line + 1, out_name)), where)
                col = c2
            elif kind == "word":
                s = current(where)
                a = col
                while a < len(s) and s[a].isspace():
                    a += 1
                if a >= len(s):
                    raise InstructionError("%s: !%s! finds nothing after column %d of line %d of %s"
                                           % (where, item[1], col, line + 1, out_name))
                b = a
                while b < len(s) and not s[b].isspace():
                    b += 1
                if item[1] != "dum":
                    store(item[1], _number(s[a:b], "%s, !%s! on line %d of %s"
                                           % (where, item[1], line + 1, out_name)), where)
                col = b
            elif kind == "w":
                s = current(where)
                a = col
                while a < len(s) and not s[a].isspace():
                    a += 1
                while a < len(s) and s[a].isspace():
                    a += 1
                if a >= len(s):
                    raise InstructionError("%s: w finds no further word on line %d of %s"
                                           % (where, line + 1, out_name))
                col = a  # the next character, column a + 1, starts the word
    return values


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: pest_instructions.py INSTRUCTION_FILE RESULT_FILE\n")
        return 2
    try:
        with open(argv[1]) as f:
            ins = f.read()
        with open(argv[2]) as f:
            out = f.read()
        for name, v in apply(ins, out, argv[1], argv[2]).items():
            print("%-20s %s" % (name, repr(v)))
    except (InstructionError, OSError) as e:
        sys.stderr.write("%s\n" % e)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
