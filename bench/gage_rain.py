#!/usr/bin/env python3
"""Inverse-distance rain per record, two korve builds side by side.

The edge-drained plane of tools/make_project.py (ROWS x COLS cells of 30 m, 30 s steps) under
rain from N gages at random points (RATES every 5 minutes, RAIN_INV_DISTANCE) and the same
plane under one gage (whose rate every cell takes without any distance): the difference of the
two wall times, divided by the records spread, is the time of inverse-distance rain per record.
Each build runs each project --repeat times per thread count, alternating builds, and the
least time counts (the machine is shared). Also prints the peak resident memory of the N-gage
run. Markdown table on the standard output. Standard library only.

  python3 bench/gage_rain.py --ref /work/ref/korve --new build/korve --threads 1,8
  python3 bench/gage_rain.py --ref REF --new NEW --rows 200 --cols 200 --gages 50   # quick
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE_PROJECT = os.path.join(os.path.dirname(HERE), "tools", "make_project.py")


def make(folder, a, gages):
    subprocess.run([sys.executable, MAKE_PROJECT, "edge", "--out", folder, "--rows", str(a.rows),
                    "--cols", str(a.cols), "--cell", "30", "--gages", str(gages), "--rain", "10",
                    "--rain-minutes", str(a.minutes), "--minutes", str(a.minutes), "--dt", "30",
                    "--hyd-freq", "10"], check=True, stdout=subprocess.DEVNULL)


def run(korve, folder, threads):
    """Wall time (s) and peak resident memory (kB) of one run."""
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    t0 = time.perf_counter()
    with open(os.path.join(folder, "screen.txt"), "w") as out:
        p = subprocess.Popen([korve, "project.prj"], cwd=folder, env=env, stdout=out,
                             stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    if status != 0:
        sys.exit("%s failed in %s (status %d)" % (korve, folder, status))
    return wall, usage.ru_maxrss


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--ref", required=True)
    ap.add_argument("--new", required=True)
    ap.add_argument("--rows", type=int, default=1000)
    ap.add_argument("--cols", type=int, default=1000)
    ap.add_argument("--gages", type=int, default=500)
    ap.add_argument("--minutes", type=int, default=60, help="rain and run length")
    ap.add_argument("--threads", default="1,8")
    ap.add_argument("--repeat", type=int, default=3)
    a = ap.parse_args()
    records = a.minutes // 5  # the last RATES record ends the rain
    builds = [("ref", os.path.abspath(a.ref)), ("new", os.path.abspath(a.new))]
    with tempfile.TemporaryDirectory(prefix="gage_rain_") as tmp:
        many, one = os.path.join(tmp, "many"), os.path.join(tmp, "one")
        make(many, a, a.gages)
        make(one, a, 1)
        print("%d x %d cells, %d gages, %d records; load %.1f at the start"
              % (a.rows, a.cols, a.gages, records, os.getloadavg()[0]))
        print()
        print("| threads | build | N gages, s | 1 gage, s | per record, s | ns per cell-gage-record "
              "| peak memory, MB |")
        print("|---|---|---|---|---|---|---|")
        for threads in [int(t) for t in a.threads.split(",")]:
            best = {}
            for _ in range(a.repeat):
                for name, korve in builds:
                    for folder in (many, one):
                        wall, rss = run(korve, folder, threads)
                        t, m = best.get((name, folder), (float("inf"), 0))
                        best[(name, folder)] = (min(t, wall), max(m, rss))
            for name, _ in builds:
                tm, rss = best[(name, many)]
                t1, _ = best[(name, one)]
                per = (tm - t1) / records
                print("| %d | %s | %.2f | %.2f | %.3f | %.2f | %.0f |"
                      % (threads, name, tm, t1, per, per * 1e9 / (a.rows * a.cols * a.gages),
                         rss / 1024.0))
        print()
        print("load %.1f at the end" % os.getloadavg()[0])


if __name__ == "__main__":
    main()
