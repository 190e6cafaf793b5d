#!/usr/bin/env python3
"""The Slurm job-array script of examples/ensemble on a real one-node cluster.

    TARNIX=build/tarnix python3 examples/ensemble/test_slurm.py [-v]

The test starts its own cluster on this machine: a munge daemon with a key made
for it, and slurmctld and slurmd (in the foreground, -D) with a minimal
slurm.conf, this host as controller and only node, all of it in a temporary
folder. It submits sweep.slurm's job array as the script's header says (one task a
member, and a share of the members a task), waits, and compares every file of
every member with the same member run by hand, byte for byte. The daemons are
stopped by their process ids at the end.

Where slurm-wlm or munge is not installed the test is skipped, and says so,
unless TARNIX_REQUIRE_SLURM=1 (continuous integration sets it), which makes
their absence a failure.
"""

import getpass
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

from test_ensemble import tree  # noqa: E402

TARNIX = os.path.abspath(os.environ.get("TARNIX", os.path.join(TOP, "build", "tarnix")))
PROGRAMS = ["munged", "slurmctld", "slurmd", "sbatch", "squeue", "scontrol", "sinfo"]
DEADLINE = 300  # seconds for the cluster to come up and for each job to end


def which(name):
    # the daemons live in /usr/sbin, which an ordinary user's PATH may lack
    return shutil.which(name) or shutil.which(name, path="/usr/sbin:/sbin")


MISSING = [p for p in PROGRAMS if not which(p)]
if MISSING and os.environ.get("TARNIX_REQUIRE_SLURM") != "1":
    print("test_slurm: skipped: %s not installed (Debian and Ubuntu: apt-get install slurm-wlm munge)"
          % ", ".join(MISSING), file=sys.stderr)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def memory_mb():
    with open("/proc/meminfo") as f:
        for line in f:
            if line.startswith("MemTotal:"):
                return int(line.split()[1]) // 1024
    return 1024


SLURM_CONF = """\
ClusterName=tarnixtest
SlurmctldHost={host}(127.0.0.1)
SlurmUser={user}
SlurmdUser={user}
SlurmctldPort={ctld_port}
SlurmdPort={slurmd_port}
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket={dir}/munge.socket
StateSaveLocation={dir}/state
SlurmdSpoolDir={dir}/spool
SlurmctldPidFile={dir}/slurmctld.pid
SlurmdPidFile={dir}/slurmd.pid
SlurmctldLogFile={dir}/slurmctld.log
SlurmdLogFile={dir}/slurmd.log
PlugStackConfig={dir}/plugstack.conf
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU_Memory
SchedulerType=sched/builtin
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MpiDefault=none
ReturnToService=2
SlurmctldTimeout=30
SlurmdTimeout=30
NodeName={host} NodeAddr=127.0.0.1 CPUs={cpus} RealMemory={memory} State=UNKNOWN
PartitionName=test Nodes={host} Default=YES MaxTime=INFINITE State=UP
"""


@unittest.skipIf(MISSING and os.environ.get("TARNIX_REQUIRE_SLURM") != "1",
                 "slurm-wlm and munge are not installed")
class SlurmJobArray(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if MISSING:
            raise AssertionError("TARNIX_REQUIRE_SLURM=1 but %s not installed" % ", ".join(MISSING))
        if not os.access(TARNIX, os.X_OK):
            raise AssertionError("no program %s (build it, or set TARNIX)" % TARNIX)
        cls.dir = tempfile.mkdtemp(prefix="tarnix-slurm-")
        os.chmod(cls.dir, 0o700)  # munged refuses a key or socket in a folder others may write
        cls.daemons = []
        try:
            cls.start_cluster()
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        # stop the daemons this test started, by their process ids, newest first
        for proc in reversed(cls.daemons):
            if proc.poll() is None:
                os.kill(proc.pid, signal.SIGTERM)
                try:
                    proc.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    os.kill(proc.pid, signal.SIGKILL)
                    proc.wait()
        cls.daemons = []
        shutil.rmtree(cls.dir, ignore_errors=True)

    @classmethod
    def start_cluster(cls):
        d = cls.dir
        host = socket.gethostname().split(".")[0]
        for sub in ("state", "spool", "logs"):
            os.mkdir(os.path.join(d, sub))
        with open(os.path.join(d, "plugstack.conf"), "w"):
            pass
        key = os.path.join(d, "munge.key")
        with open(key, "wb") as f:
            f.write(os.urandom(1024))
        os.chmod(key, 0o400)
        cls.conf = os.path.join(d, "slurm.conf")
        with open(cls.conf, "w") as f:
            f.write(SLURM_CONF.format(host=host, user=getpass.getuser(), dir=d, ctld_port=free_port(),
                                      slurmd_port=free_port(), cpus=len(os.sched_getaffinity(0)),
                                      memory=memory_mb() * 9 // 10))
        cls.env = dict(os.environ, SLURM_CONF=cls.conf, TARNIX=TARNIX)
        for k in [k for k in cls.env if k.startswith("SLURM_") and k != "SLURM_CONF"]:
            del cls.env[k]  # when run inside another Slurm job
        cls.start([which("munged"), "-F", "--force", "--key-file", key,
                   "--socket", os.path.join(d, "munge.socket"), "--pid-file", os.path.join(d, "munged.pid"),
                   "--log-file", os.path.join(d, "munged.log"), "--seed-file", os.path.join(d, "munged.seed")])
        cls.wait_for(lambda: os.path.exists(os.path.join(d, "munge.socket")), "munged's socket")
        cls.start([which("slurmctld"), "-D", "-i", "-f", cls.conf])
        cls.start([which("slurmd"), "-D", "-f", cls.conf, "-N", host])
        cls.wait_for(lambda: cls.node_state() in ("idle", "mixed", "allocated"), "the node to be idle")

    @classmethod
    def start(cls, argv):
        with open(os.path.join(cls.dir, "logs", "daemons.log"), "ab") as log:
            cls.daemons.append(subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, env=cls.env,
                                                cwd=cls.dir, stdin=subprocess.DEVNULL))

    @classmethod
    def wait_for(cls, ready, what):
        end = time.monotonic() + DEADLINE
        while not ready():
            for proc in cls.daemons:
                if proc.poll() is not None:
                    raise AssertionError("%s ended with status %s while waiting for %s; logs: %s"
                                         % (proc.args[0], proc.returncode, what, cls.logs()))
            if time.monotonic() > end:
                raise AssertionError("no %s after %d s; logs: %s" % (what, DEADLINE, cls.logs()))
            time.sleep(0.2)

    @classmethod
    def node_state(cls):
        r = subprocess.run([which("sinfo"), "-h", "-N", "-o", "%T"], env=cls.env, capture_output=True,
                           text=True)
        return r.stdout.strip().rstrip("*~#") if r.returncode == 0 else ""

    @classmethod
    def logs(cls):
        out = []
        for name in ("logs/daemons.log", "munged.log", "slurmctld.log", "slurmd.log"):
            p = os.path.join(cls.dir, name)
            if os.path.exists(p):
                with open(p, errors="replace") as f:
                    out.append("--- %s\n%s" % (name, "".join(f.readlines()[-15:])))
        return "\n".join(out)

    def sbatch(self, *args):
        r = subprocess.run([which("sbatch"), "--parsable", "--output=%s/logs/slurm-%%A_%%a.out" % self.dir]
                           + list(args), cwd=TOP, env=self.env, capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, "sbatch %s: %s" % (" ".join(args), r.stderr))
        return r.stdout.strip().split(";")[0]

    def wait_for_jobs(self, *jobs):
        end = time.monotonic() + DEADLINE
        while True:
            r = subprocess.run([which("squeue"), "-h", "-j", ",".join(jobs), "-o", "%i %T"], env=self.env,
                               capture_output=True, text=True)
            if r.returncode == 0 and not r.stdout.strip():
                return
            self.assertLess(time.monotonic(), end, "jobs %s still queued after %d s: %s\n%s"
                            % (jobs, DEADLINE, r.stdout, self.logs()))
            time.sleep(0.5)

    def job_states(self, job):
        """Array task id -> (state, exit code) of every task of a finished job."""
        r = subprocess.run([which("scontrol"), "-o", "show", "job", job], env=self.env, capture_output=True,
                           text=True)
        self.assertEqual(r.returncode, 0, r.stderr)
        states = {}
        for line in r.stdout.splitlines():
            f = dict(item.split("=", 1) for item in line.split() if "=" in item)
            states[f.get("ArrayTaskId", "")] = (f["JobState"], f["ExitCode"])
        return states

    def write_members(self, rundir):
        subprocess.run([sys.executable, os.path.join(HERE, "write_members.py"), rundir], check=True,
                       capture_output=True)
        with open(os.path.join(rundir, "members.txt")) as f:
            return [m for m in f.read().split() if m]

    def test_job_array_members_equal_runs_by_hand(self):
        hand = os.path.join(self.dir, "hand")
        members = self.write_members(hand)
        for m in members:
            subprocess.run([os.path.join(HERE, "run_member.sh"), os.path.join(hand, m)], env=self.env,
                           check=True, capture_output=True)
        # one task a member, and a share of ten members a task (the last share short);
        # the collector waits for the first array, as the header shows
        one = os.path.join(self.dir, "one")
        shares = os.path.join(self.dir, "shares")
        n = len(self.write_members(one))
        self.assertEqual(self.write_members(shares), members)
        job = self.sbatch("--array=1-%d" % n, "examples/ensemble/sweep.slurm", one)
        per = 10
        job_shares = self.sbatch("--array=1-%d" % ((n + per - 1) // per), "--export=ALL,PER_TASK=%d" % per,
                                 "examples/ensemble/sweep.slurm", shares)
        job_collect = self.sbatch("--dependency=afterany:%s" % job, "--wrap",
                                  "%s examples/ensemble/collect.py --chart obs2_c1 %s" % (sys.executable, one))
        self.wait_for_jobs(job, job_shares, job_collect)
        self.assertEqual(self.job_states(job), {str(i): ("COMPLETED", "0:0") for i in range(1, n + 1)},
                         self.logs())
        self.assertEqual(self.job_states(job_shares),
                         {str(i): ("COMPLETED", "0:0") for i in range(1, (n + per - 1) // per + 1)})
        self.assertEqual(list(self.job_states(job_collect).values()), [("COMPLETED", "0:0")])
        for m in members:
            want = tree(os.path.join(hand, m))
            self.assertIn("tarnix.out", want)
            for rundir in (one, shares):
                self.assertEqual(tree(os.path.join(rundir, m)), want, "%s of %s" % (m, rundir))
        self.assertTrue(os.path.getsize(os.path.join(one, "ensemble.csv")) > 0)
        self.assertTrue(os.path.exists(os.path.join(one, "breakthrough.svg")))


if __name__ == "__main__":
    unittest.main()
