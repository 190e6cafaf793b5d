#!/usr/bin/env python3
"""Write the instruction files and the control file of a calibration of the sweep
deck, with observations taken from a finished run.

    python3 make_pest.py [--every 10] [--solutes 1,2] [--out DIR] RUNFOLDER

RUNFOLDER is a folder where tarnix has run input.dat (the deck with the "true"
parameter values); its observation-well files give the observed values, so a
calibration started from other values should find the deck's values again.

For every observation well k it writes bioobs<k>.ins, which reads the
concentrations of the chosen solutes at every `every`-th record (with the example's
ten particle moves a step: the end of every monthly time step). Observation names
are w<k>c<s>_<i>, i counting the observation times. The control file ensemble.pst
lists the parameters of input.tpl with their starting values and bounds, the
observations with weight 1 in one group per solute, the model command
run_model.sh and the template and instruction files.
"""

import argparse
import os
import sys

import pest_instructions
import pest_template
import tarnix_results as tr

HERE = os.path.dirname(os.path.abspath(__file__))

# Starting value, lower and upper bound of every parameter of input.tpl, all
# log-transformed: the longitudinal dispersivity (m), the hydrocarbon concentration
# of the infiltrating source water (mg/L) and the maximum uptake rate of the
# aerobic degradation (1/s). The bounds keep every value within its deck field.
PARAMETERS = [
    ("al", 10.0, 0.5, 50.0),
    ("csrc", 70.0, 10.0, 500.0),
    ("umax1", 1.0e-5, 1.0e-7, 1.0e-4),
]

# NOPTMAX (10, first on the ninth line) bounds the iterations of pestpp-glm and
# pestpp-ies alike. An agent waits panther_poll_interval seconds (1 by default)
# after every run before it asks for the next; a run of the deck takes a tenth of
# that, so the agents are told not to wait.
CONTROL = """\
pcf
* control data
restart estimation
{npar} {nobs} 1 0 {ngroups}
1 {nins} single point 1 0 0
10.0 2.0 0.3 0.03 10
10.0 10.0 0.001
0.1
10 0.005 4 4 0.005 4
1 1 1
* parameter groups
sweep relative 0.01 0.0 switch 2.0 parabolic
* parameter data
{parameters}
* observation groups
{groups}
* observation data
{observations}
* model command line
./run_model.sh
* model input/output
input.tpl input.dat
{files}
++ies_num_reals(30)
++panther_poll_interval(0)
"""


def instruction_text(well, solutes, every, count):
    """Instructions for bioobs<well>.out: find the column headings, then advance
    `every` lines per observation time and read each solute's fixed columns."""
    width = len(str(count))
    lines = ["pif @", "@TIME (DAYS)@"]
    for i in range(1, count + 1):
        items = ["l%d" % every]
        for s in solutes:
            c1 = tr.OBS_VALUE_START + tr.OBS_VALUE_WIDTH * (s - 1) + 1
            items.append("[w%dc%d_%0*d]%d:%d" % (well, s, width, i, c1, c1 + tr.OBS_VALUE_WIDTH - 1))
        lines.append(" ".join(items))
    return "\n".join(lines) + "\n"


def make(runfolder, out, every, solutes):
    listing = tr.read_listing(os.path.join(runfolder, "tarnix.out"))
    tpl = pest_template.read_template(os.path.join(HERE, "input.tpl"))
    names = [p[0] for p in PARAMETERS]
    if names != tpl.parameters():
        raise SystemExit("make_pest: input.tpl has the parameters %s, this script knows %s"
                         % (tpl.parameters(), names))
    for s in solutes:
        if not 1 <= s <= listing["nsol"]:
            raise SystemExit("make_pest: the deck has no solute %d" % s)
    observations = []
    files = []
    for k in range(1, listing["numobs"] + 1):
        out_name = "bioobs%d.out" % k
        obs = tr.read_obs_file(os.path.join(runfolder, out_name))
        count = len(obs["records"]) // every
        text = instruction_text(k, solutes, every, count)
        with open(os.path.join(runfolder, out_name)) as f:
            values = pest_instructions.apply(text, f.read(), "bioobs%d.ins" % k, out_name)
        # the observed value is the text the run printed, not its conversion
        for i in range(1, count + 1):
            line_values = obs["records"][i * every - 1][1]
            for s in solutes:
                name = "w%dc%d_%0*d" % (k, s, len(str(count)), i)
                assert float(line_values[s - 1]) == values[name]
                observations.append("%-12s %12s  1.0  conc%d" % (name, line_values[s - 1], s))
        with open(os.path.join(out, "bioobs%d.ins" % k), "w") as f:
            f.write(text)
        files.append("bioobs%d.ins %s" % (k, out_name))
    parameters = []
    for name, start, lo, hi in PARAMETERS:
        line_no, width = tpl.where(name)
        for v in (start, lo, hi):
            pest_template.format_value(v, width, strict=True)  # every bound fits its field
        parameters.append("%-6s log factor %.6G %.6G %.6G sweep 1.0 0.0 1" % (name, start, lo, hi))
    text = CONTROL.format(npar=len(PARAMETERS), nobs=len(observations), ngroups=len(solutes),
                          nins=len(files), parameters="\n".join(parameters),
                          groups="\n".join("conc%d" % s for s in solutes),
                          observations="\n".join(observations), files="\n".join(files))
    with open(os.path.join(out, "ensemble.pst"), "w") as f:
        f.write(text)
    return len(observations)


def main(argv):
    ap = argparse.ArgumentParser(description="Write the instruction and control files of a calibration.")
    ap.add_argument("--every", type=int, default=10, help="read every n-th record (default 10)")
    ap.add_argument("--solutes", default="1,2", help="solutes observed (default 1,2)")
    ap.add_argument("--out", default=HERE, help="where the files go (default: next to this script)")
    ap.add_argument("runfolder")
    a = ap.parse_args(argv[1:])
    n = make(a.runfolder, a.out, a.every, [int(s) for s in a.solutes.split(",")])
    print("%d observations written to %s" % (n, os.path.join(a.out, "ensemble.pst")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
