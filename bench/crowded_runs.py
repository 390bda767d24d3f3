#!/usr/bin/env python3
"""Crowded-machine benchmark: a small V-catchment with a channel (4,050 cells, ADE, TIMESTEP 4,
3 hours simulated) run alone, then as 4 and 8 copies started at once, each with the default
settings (no thread count given). Prints each run's wall time and its ratio to the lone run's,
with the machine's load before each round. A run still going after --timeout seconds is stopped
and reported as such. Standard library only.

  python3 bench/crowded_runs.py --korve build/korve
  python3 bench/crowded_runs.py --korve build/korve --copies 4 8 16 --timeout 300
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def make_project(folder):
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_project.py"), "vee",
                    "--rows", "90", "--half", "22", "--dt", "4", "--minutes", "180",
                    "--rain", "20", "--rain-minutes", "60", "--out", folder],
                   check=True, stdout=subprocess.DEVNULL)


def run_round(korve, folders, timeout):
    """Starts one run in each folder at once; the wall time of each (None when stopped)."""
    env = {k: v for k, v in os.environ.items() if k not in ("OMP_NUM_THREADS", "OMP_WAIT_POLICY")}
    start = time.monotonic()
    procs = [subprocess.Popen([korve, "project.prj"], cwd=f, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, env=env) for f in folders]
    times = [None] * len(procs)
    while any(t is None for t in times):
        now = time.monotonic()
        for i, p in enumerate(procs):
            if times[i] is None and p.poll() is not None:
                times[i] = now - start
        if now - start > timeout:
            for i, p in enumerate(procs):
                if times[i] is None:
                    p.kill()
                    p.wait()
            break
        time.sleep(0.02)
    return times


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--korve", default=os.path.join(ROOT, "build", "korve"))
    p.add_argument("--copies", type=int, nargs="+", default=[4, 8])
    p.add_argument("--timeout", type=float, default=120.0, help="seconds a round may take")
    a = p.parse_args(argv)
    korve = os.path.abspath(a.korve)
    work = tempfile.mkdtemp(prefix="korve_crowded_")
    try:
        base = os.path.join(work, "run0")
        make_project(base)
        folders = [base]
        for k in range(1, max(a.copies)):
            folder = os.path.join(work, "run%d" % k)
            shutil.copytree(base, folder)
            folders.append(folder)
        load = os.getloadavg()[0]
        alone = run_round(korve, folders[:1], a.timeout)[0]
        if alone is None:
            print("the lone run took more than %g s" % a.timeout)
            return 1
        print("alone: %.2f s (load %.1f)" % (alone, load))
        for n in a.copies:
            load = os.getloadavg()[0]
            times = run_round(korve, folders[:n], a.timeout)
            shown = ", ".join("%.2f" % t if t is not None else "> %g" % a.timeout for t in times)
            done = [t for t in times if t is not None]
            worst = max(done) / alone if len(done) == n else float("inf")
            print("%d at once (load %.1f): %s s; slowest %.1fx the lone run"
                  % (n, load, shown, worst))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
