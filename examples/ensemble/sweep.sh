#!/bin/sh
# The example sweep in one command: write a folder per member of members.csv, run
# every member through GNU parallel on all local cores, and collect the results.
#
#   examples/ensemble/sweep.sh [RUNDIR]        (default: run/ensemble)
#
# Afterwards RUNDIR holds members/<name>/ (each member's deck and result files),
# joblog.tsv (GNU parallel's record of every run), ensemble.csv (every member's
# observation-well series and final mass balances) and breakthrough.svg.
#
# Environment:
#   TARNIX    the program (default: build/tarnix of this source tree, built with
#             make when it is missing)
#   JOBS      parallel jobs on this machine (default: one per core)
#   PARALLEL  further options for GNU parallel, which reads this variable itself;
#             to spread the members over several machines sharing this folder:
#             PARALLEL='--sshlogin 8/node1,8/node2,: --workdir .'
#   MEMBERS   the members table (default: members.csv next to this script)
#   TEMPLATE  the deck template (default: input.tpl next to this script)
#   CHART     the column drawn in breakthrough.svg (default: obs2_c1, the
#             hydrocarbon at observation well 2)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
rundir=${1:-run/ensemble}

if [ -z "${TARNIX:-}" ] && [ ! -x "$top/build/tarnix" ]; then
    make -C "$top" build
fi
if [ -n "${TARNIX:-}" ]; then
    case $TARNIX in
        /*) ;;
        */*) TARNIX=$(pwd)/$TARNIX ;;
    esac
    export TARNIX
    env_opt="--env TARNIX"
else
    env_opt=""
fi
if ! command -v parallel >/dev/null 2>&1; then
    echo "sweep.sh: GNU parallel is not installed (Debian, Ubuntu: apt-get install parallel)" >&2
    exit 1
fi

mkdir -p "$rundir"
python3 "$here/write_members.py" --replace --template "${TEMPLATE:-$here/input.tpl}" \
    --members "${MEMBERS:-$here/members.csv}" "$rundir"
failed=0
# -q passes the script's path to the shell quoted, whatever characters it holds
# shellcheck disable=SC2086
(cd "$rundir" && parallel -q --jobs "${JOBS:-100%}" --joblog joblog.tsv $env_opt \
    "$here/run_member.sh" {} :::: members.txt) || failed=$?
collected=0
python3 "$here/collect.py" --chart "${CHART:-obs2_c1}" "$rundir" || collected=$?
if [ "$failed" -ne 0 ]; then
    echo "sweep.sh: $failed member(s) failed; see $rundir/joblog.tsv and $rundir/members/*/tarnix.err" >&2
fi
[ "$failed" -eq 0 ] && [ "$collected" -eq 0 ]
