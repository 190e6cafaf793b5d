#!/bin/sh
# Run tarnix in one member folder of a sweep and record how the run ended.
#
#   run_member.sh MEMBER_FOLDER
#
# The run reads MEMBER_FOLDER/input.dat and writes its listing and result files
# there, as tarnix always does in its working folder. Its messages go to
# MEMBER_FOLDER/tarnix.err and its exit status to MEMBER_FOLDER/exit-status, which
# the collector reads: only members that ended with status 0 are collected.
# The same script serves GNU parallel, the Slurm job array and a plain loop.
#
# TARNIX names the program (default: build/tarnix of this source tree; a bare
# name is looked up on PATH). The script exits with tarnix's exit status.
#
# A sweep runs one member per core, so each member runs on one thread unless
# OMP_NUM_THREADS says otherwise (the results are the same on any number).
set -u
export OMP_NUM_THREADS="${OMP_NUM_THREADS:-1}"
dir=${1:?usage: run_member.sh MEMBER_FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
tarnix=${TARNIX:-$here/../../build/tarnix}
case $tarnix in
    /*) ;;
    */*) tarnix=$(pwd)/$tarnix ;;
    *) tarnix=$(command -v "$tarnix" || echo "$tarnix") ;;
esac
cd "$dir" || exit 1
rm -f exit-status
"$tarnix" 2> tarnix.err
status=$?
echo "$status" > exit-status
if [ "$status" -ne 0 ]; then
    echo "$dir: tarnix ended with exit status $status: $(tail -n 1 tarnix.err)" >&2
fi
exit "$status"
