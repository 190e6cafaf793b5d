#!/bin/bash
# The example sweep as a Slurm job array: array task i runs members
# (i-1)*PER_TASK+1 to i*PER_TASK of RUNDIR/members.txt, one after the other.
# Submit from the top of the source tree, on a file system the nodes share:
#
#   python3 examples/ensemble/write_members.py run/ensemble
#   n=$(wc -l < run/ensemble/members.txt)
#   job=$(sbatch --parsable --array=1-$n examples/ensemble/sweep.slurm run/ensemble)
#   sbatch --dependency=afterany:$job --output=run/slurm-%j.out \
#          --wrap "python3 examples/ensemble/collect.py --chart obs2_c1 run/ensemble"
#
# A member of the example takes a fraction of a second, less than Slurm needs to
# start a task; give each task a share of the members for large sweeps:
#
#   sbatch --array=1-$(( (n + 99) / 100 )) --export=ALL,PER_TASK=100 examples/ensemble/sweep.slurm run/ensemble
#
# "%50" after the range (--array=1-$n%50) keeps at most 50 tasks running at once.
# TARNIX names the program, as for run_member.sh (default: build/tarnix). Slurm's
# logs go to run/ (made by write_members.py), beside the run folders.
#SBATCH --job-name=tarnix-sweep
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
#SBATCH --mem=256M
#SBATCH --time=00:30:00
#SBATCH --output=run/slurm-%A_%a.out
set -u
rundir=${1:?usage: sbatch --array=1-N examples/ensemble/sweep.slurm RUNDIR}
per_task=${PER_TASK:-1}
task=${SLURM_ARRAY_TASK_ID:?not started as a task of a job array (sbatch --array=...)}
# Slurm runs a copy of this script; the source tree is where sbatch was given.
cd "${SLURM_SUBMIT_DIR:-.}" || exit 1
runner=$PWD/examples/ensemble/run_member.sh
first=$(( (task - 1) * per_task + 1 ))
last=$(( task * per_task ))
failed=0
while IFS= read -r member; do
    [ -n "$member" ] || continue
    "$runner" "$rundir/$member" || failed=$((failed + 1))
done < <(sed -n "${first},${last}p" "$rundir/members.txt")
[ "$failed" -eq 0 ]
