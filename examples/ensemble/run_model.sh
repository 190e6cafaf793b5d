#!/bin/sh
# The model command of the calibration (ensemble.pst): one run of tarnix in the
# folder where the calibration tool, or one of its agents, has just written
# input.dat from input.tpl.
#
# The result files of the previous run are removed first, and the observation
# files again when the run stops early, so that a failed run can never hand the
# previous run's values to the calibration: the tool finds no observation file
# and counts the run as failed.
#
# The program is ./tarnix when the folder holds a copy of it (the simplest for
# agents on other machines), else TARNIX, else tarnix on PATH. Calibration
# agents usually run one per core, so the run takes one thread unless
# OMP_NUM_THREADS says otherwise (the results are the same on any number).
set -u
export OMP_NUM_THREADS="${OMP_NUM_THREADS:-1}"
rm -f tarnix.out bioprof.out biohead.out biovel.out bioobs[1-5].out \
    biocon[0-9]*.out biopop[0-9]*.out
if [ -x ./tarnix ]; then
    ./tarnix
else
    "${TARNIX:-tarnix}"
fi
status=$?
if [ "$status" -ne 0 ]; then
    rm -f bioobs[1-5].out
fi
exit "$status"
