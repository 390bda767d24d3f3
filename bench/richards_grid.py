#!/usr/bin/env python3
"""The Richards grid: 108 runs of a 3 x 3 flat plane of Richards columns, timed side by side.

Six soils (three Brooks-Corey, three Haverkamp) x three initial moistures (0.01 above residual
"dry", midway "mid", 0.002 below porosity "wet") x three rains (1, 25 and 200 mm/h for an hour)
x two node spacings (0.5 and 5 cm), each run for 6 h on a plane of 30 m cells that holds its
ponds (RETENTION 100000), three layers of 30/30/40 cm, TIMESTEP 10. Wilting point 0.005 above
residual, field capacity midway between residual and porosity.

Each configuration is run by two builds in turn (the order swapped every round), one thread
(OMP_NUM_THREADS=1), so that both meet the same load; a configuration's time is the median of
its rounds of the run's own "Run time". Prints per configuration the two times, their ratio,
both runs' infiltration (cm, the summary's "Total amount of infiltration" over the plane's
area) and the largest balance error of each summary (percent: every "... error ... percent"
line), then totals per relation and start. Standard library only.

  python3 bench/richards_grid.py --ref /work/wt/rbase/build/korve --new build/korve --rounds 3
  python3 bench/richards_grid.py --ref REF --new NEW --starts wet,mid --only bc_loam
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

# name, relation, Ks (cm/h), porosity, residual, then lambda and bubbling head (cm) for
# Brooks-Corey, or alpha (cm), beta, A and B for Haverkamp.
SOILS = [
    ("bc_sand", "brooks", 21.0, 0.417, 0.02, [0.592, 7.26]),
    ("bc_loam", "brooks", 1.32, 0.434, 0.027, [0.252, 11.15]),
    ("bc_clay", "brooks", 0.06, 0.475, 0.09, [0.165, 37.3]),
    ("hv_sand", "havercamp", 33.98, 0.287, 0.075, [36.93, 3.96, 1.175e6, 4.74]),
    ("hv_loam", "havercamp", 1.32, 0.434, 0.027, [30.0, 2.5, 5e4, 3.0]),
    ("hv_clay", "havercamp", 0.159, 0.495, 0.124, [5.21, 4.0, 124.6, 1.77]),
]
STARTS = ["dry", "mid", "wet"]
RAINS = [1, 25, 200]  # mm/h, for an hour
SPACINGS = [0.5, 5.0]  # cm
LAYERS = [30, 30, 40]  # cm
AREA = 9 * 30.0 * 30.0  # m2
MINUTES = 360

HEADER = "north: 90\nsouth: 0\neast: 90\nwest: 0\nrows: 3\ncols: 3\n"
RUN_TIME = re.compile(r"Run time:\s*([0-9.]+)\(s\)")
ERROR_LINE = re.compile(r"error.*?(-?[0-9.]+)\s*percent", re.I)
INFILTRATION = re.compile(r"Total amount of infiltration=\s*(-?[0-9.eE+]+)")


def start_moisture(start, porosity, residual):
    return {"dry": residual + 0.01, "mid": (residual + porosity) / 2.0,
            "wet": porosity - 0.002}[start]


def configurations(only, starts):
    for soil in SOILS:
        if only and not any(o in soil[0] for o in only):
            continue
        for start in starts:
            for rain in RAINS:
                for dz in SPACINGS:
                    yield soil, start, rain, dz


def name_of(cfg):
    soil, start, rain, dz = cfg
    return "%s_%s_%03dmm_%scm" % (soil[0], start, rain, ("%g" % dz).replace(".", "p"))


def write_project(folder, cfg):
    (name, relation, ks, porosity, residual, params), start, rain, dz = cfg
    os.makedirs(folder, exist_ok=True)
    ones = HEADER + "1 1 1\n1 1 1\n1 1 1\n"
    with open(os.path.join(folder, "p.msk"), "w") as f:
        f.write(ones)
    with open(os.path.join(folder, "soil.map"), "w") as f:
        f.write(ones)
    with open(os.path.join(folder, "p.ele"), "w") as f:
        f.write(HEADER + "100 100 100\n100 100 100\n100 100 100\n")
    theta = start_moisture(start, porosity, residual)
    wilting = residual + 0.005
    capacity = (residual + porosity) / 2.0
    # Per layer: Ks, porosity, residual, initial, wilting and field-capacity moisture,
    # thickness, the relation's parameters, node spacing.
    table = "1\n0\n1\n"
    for thick in LAYERS:
        table += " ".join("%.10g" % v for v in
                          [ks, porosity, residual, theta, wilting, capacity, thick] + params +
                          [dz]) + "\n"
    with open(os.path.join(folder, "rich.txt"), "w") as f:
        f.write(table)
    with open(os.path.join(folder, "p.prj"), "w") as f:
        f.write("KORVEPROJECT\nWATERSHED_MASK p.msk\nELEVATION p.ele\nROWS 3\nCOLS 3\n"
                "GRIDSIZE 30\nOUTROW 3\nOUTCOL 2\nOUTSLOPE 0.01\nSTART_DATE 2020 6 1\n"
                "START_TIME 12 0\nTOT_TIME %d\nTIMESTEP 10\nHYD_FREQ 60\nMANNING_N 0.1\n"
                "OVERTYPE ADE\nRETENTION 100000\nSUMMARY p.sum\nOUTLET_HYDRO p.otl\n"
                "INF_RICHARDS\nRICHARDS_C_OPTION %s\nSOIL_TYPE_MAP soil.map\n"
                "SOIL_LAYER_INPUT_FILE rich.txt\nPRECIP_UNIF\nRAIN_INTENSITY %g\n"
                "RAIN_DURATION 60\n" % (MINUTES, relation, rain))


def run_once(korve, project, scratch):
    """Runs a copy of the project; returns (run time s, infiltration cm, largest |error| %)."""
    if os.path.exists(scratch):
        shutil.rmtree(scratch)
    shutil.copytree(project, scratch)
    env = dict(os.environ, OMP_NUM_THREADS="1")
    done = subprocess.run([korve, "p.prj"], cwd=scratch, env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, errors="replace")
    screen = done.stdout
    m = RUN_TIME.search(screen)
    try:
        with open(os.path.join(scratch, "p.sum"), errors="replace") as f:
            summary = f.read()
    except OSError:
        summary = ""
    if done.returncode != 0 or not m:
        sys.stderr.write("%s failed in %s (code %d):\n%s\n" % (korve, scratch, done.returncode,
                                                               screen[-2000:]))
        return None
    errors = [abs(float(e)) for e in ERROR_LINE.findall(summary)]
    inf = INFILTRATION.search(summary)
    infil = float(inf.group(1)) / AREA * 100.0 if inf else float("nan")
    return float(m.group(1)), infil, max(errors) if errors else float("nan")


def ratio(new, ref):
    return new / ref if ref > 0 else float("inf") if new > 0 else 1.0


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--ref", required=True, help="korve of the build compared against")
    ap.add_argument("--new", required=True, help="korve of the build measured")
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--starts", default="dry,mid,wet", help="any of dry, mid, wet")
    ap.add_argument("--only", default="", help="comma-separated parts of soil names")
    ap.add_argument("--keep", default="", help="folder for the projects (default: temporary)")
    args = ap.parse_args()
    ref, new = os.path.abspath(args.ref), os.path.abspath(args.new)
    starts = [s for s in args.starts.split(",") if s]
    only = [o for o in args.only.split(",") if o]
    root = args.keep or tempfile.mkdtemp(prefix="korve_rgrid_")
    cfgs = list(configurations(only, starts))
    for cfg in cfgs:
        write_project(os.path.join(root, "projects", name_of(cfg)), cfg)

    times = {name_of(c): {"ref": [], "new": []} for c in cfgs}
    last = {}
    for r in range(args.rounds):
        for i, cfg in enumerate(cfgs):
            n = name_of(cfg)
            order = [("ref", ref), ("new", new)]
            if (r + i) % 2:
                order.reverse()
            for side, korve in order:
                got = run_once(korve, os.path.join(root, "projects", n),
                               os.path.join(root, "runs", side))
                if got is None:
                    times[n][side].append(float("nan"))
                    continue
                times[n][side].append(got[0])
                last[(n, side)] = got
        sys.stderr.write("round %d of %d done\n" % (r + 1, args.rounds))

    print("%-28s %8s %8s %6s  %9s %9s  %9s %9s" % ("configuration", "ref s", "new s", "ratio",
                                                      "ref cm", "new cm", "ref err%", "new err%"))
    sums = {}
    worst_error = 0.0
    over = []
    for cfg in cfgs:
        n = name_of(cfg)
        t_ref = statistics.median(times[n]["ref"])
        t_new = statistics.median(times[n]["new"])
        g_ref = last.get((n, "ref"), (0, float("nan"), float("nan")))
        g_new = last.get((n, "new"), (0, float("nan"), float("nan")))
        print("%-28s %8.2f %8.2f %6.2f  %9.4f %9.4f  %9.6f %9.6f" %
              (n, t_ref, t_new, ratio(t_new, t_ref), g_ref[1], g_new[1], g_ref[2], g_new[2]))
        worst_error = max(worst_error, g_new[2])
        if ratio(t_new, t_ref) > 2.0 and max(t_new, t_ref) >= 0.2:
            over.append(n)
        relation = "brooks" if cfg[0][1] == "brooks" else "havercamp"
        for key in [("all", "all"), (relation, "all"), ("all", cfg[1]), (relation, cfg[1])]:
            s = sums.setdefault(key, [0.0, 0.0])
            s[0] += t_ref
            s[1] += t_new
        if cfg[1] != "dry":
            s = sums.setdefault(("all", "wet+mid"), [0.0, 0.0])
            s[0] += t_ref
            s[1] += t_new
    print("\n%-28s %8s %8s %6s" % ("totals", "ref s", "new s", "ratio"))
    for key in sorted(sums):
        s = sums[key]
        print("%-28s %8.2f %8.2f %6.2f" % ("%s, %s" % key, s[0], s[1], ratio(s[1], s[0])))
    print("\nlargest balance error of the new build: %.6f %%" % worst_error)
    print("configurations above 2x (either side at 0.2 s or more): %s" %
          (", ".join(over) if over else "none"))
    print("projects in %s" % root)


if __name__ == "__main__":
    main()
