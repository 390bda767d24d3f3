#!/usr/bin/env python3
"""Whole-run benchmarks: generated projects run by the korve executable at 1 to 8 threads.

Each project's Markdown table goes to bench/RESULTS.md with the date, the machine and its load;
the default thread counts are 1, 2, 4 and 8.

V-catchment (`--project vee`): two tilted planes draining to a channel link, about 250,000 and
1,000,000 cells. Table: wall time per simulated hour, cell steps per second (time steps x cells
/ wall time), speed-up, peak memory per cell.

Edge-drained plane (`--project edge`): a noisy plane whose whole last row drains at normal
depth, 500 x 500 and 1000 x 1000 cells, 50 mm/h of rain for 60 minutes, 120 minutes simulated,
10 s steps. Table: wall time, ADE sub-steps, cell sub-steps per second (sub-steps x cells /
korve wall time), speed-up, and beside them the scheme-only rate of bench_overland's ADE case
for the same cell count and thread count with the ratio whole-run / scheme-only. The sub-step
count comes from one run of bench_run_steps per size at the largest thread count asked for
(the count does not depend on the thread count), which also says which loop steps take the
time. Both programs are looked for in --bench-dir (a build configured with -DKORVE_BENCH=ON);
a missing one leaves its columns at "-", with a note. --edge-minutes shortens the edge
problem, --scheme-minutes bench_overland's hour of rain, and --no-scheme skips bench_overland.

Long-term plane (`--project longterm`): `tools/make_project.py longterm`, a plane of 30 m cells
under hourly weather (one day repeated), Deardorff evaporation, redistribution soil and a 15 mm
one-hour storm every 5 days, `TIMESTEP 10`, `HYD_FREQ 60`, `QUIET`; 200 x 200 cells by default
(--sizes 40k; 10k is 100 x 100, 1M 1000 x 1000), --days simulated days (default 2). Each
thread count runs --repeat times and the table gives the shortest wall time; with --ref-korve
(another build, e.g. the release before a change) each run of it goes beside one of --korve,
in turns, so both meet the same load. Pin the runs to quiet cores with `taskset -c ...` in
front of the command when other work shares the machine.

Each project's table is a marked section of RESULTS.md: a run replaces only the sections of
the projects it ran and keeps the rest of the file. Size "10k" (about 10,000 cells) is there to
check the tooling quickly; bench_overland has no case of that size. Standard library only.

  python3 bench/run_benchmarks.py --korve build-bench/korve --bench-dir build-bench
  python3 bench/run_benchmarks.py --project vee --korve build/korve --minutes 10
  python3 bench/run_benchmarks.py --project edge --korve build-bench/korve \\
      --bench-dir build-bench --sizes 250k --threads 1,8
  python3 bench/run_benchmarks.py --project edge --sizes 10k --threads 1,2 --edge-minutes 20 \\
      --korve build-bench/korve --bench-dir build-bench --out /tmp/check.md   # a quick check
"""
import argparse
import datetime
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MAKE_PROJECT = os.path.join(ROOT, "tools", "make_project.py")

# name, rows, cells on each side of the channel: rows x (2 half + 1) cells.
VEE_SIZES = [("10k", 100, 49), ("250k", 500, 249), ("1M", 1000, 499)]
# name, rows, cols.
EDGE_SIZES = [("10k", 100, 100), ("250k", 500, 500), ("1M", 1000, 1000)]
# name, rows, cols.
LONGTERM_SIZES = [("10k", 100, 100), ("40k", 200, 200), ("1M", 1000, 1000)]
# The edge plane's fixed problem.
EDGE_RAIN = 50.0
EDGE_RAIN_MINUTES = 60.0
EDGE_DT = 10.0
# bench_overland's square sides (its cases) and its ADE scheme code.
SCHEME_SIDES = (500, 1000)
SCHEME_OVERTYPE = 2


def sh(cmd):
    try:
        return subprocess.run(cmd, capture_output=True, text=True, shell=True).stdout.strip()
    except OSError:
        return ""


def machine():
    model, cores = "", str(os.cpu_count())
    for line in sh("lscpu").splitlines():
        if line.startswith("Model name:"):
            model = line.split(":", 1)[1].strip()
    return "%s, %s logical cores" % (model or "unknown CPU", cores)


def load():
    return os.getloadavg()[0]


def thread_env(threads):
    return dict(os.environ, OMP_NUM_THREADS=str(threads))


def make_project(kind, folder, options):
    subprocess.run([sys.executable, MAKE_PROJECT, kind, "--out", folder] + options, check=True,
                   stdout=subprocess.DEVNULL)


def run_one(korve, folder, threads):
    """Wall time (s) and peak resident memory (kB) of one run of the project in folder."""
    prj = [f for f in os.listdir(folder) if f.endswith(".prj")][0]
    t0 = time.perf_counter()
    with open(os.path.join(folder, "screen.txt"), "w") as out:
        p = subprocess.Popen([korve, prj], cwd=folder, env=thread_env(threads), stdout=out,
                             stderr=subprocess.STDOUT)
        _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - t0
    if status != 0:
        sys.exit("korve failed in %s (status %d); see screen.txt" % (folder, status))
    return wall, usage.ru_maxrss  # kB on Linux


def run_steps(program, folder, threads):
    """One run of bench_run_steps in folder: its ADE sub-step count (None when the scheme is
    not ADE), wall time and the loop steps as (name, seconds, share %) from costliest down."""
    p = subprocess.run([program, "project.prj", "screen_steps.txt"], cwd=folder,
                       env=thread_env(threads), capture_output=True, text=True)
    if p.returncode != 0:
        sys.exit("bench_run_steps failed in %s (status %d): %s" %
                 (folder, p.returncode, p.stderr.strip()))
    fields, steps, in_table = {}, [], False
    for line in p.stdout.splitlines():
        if line.startswith("time-loop step"):
            in_table = True
        elif in_table and line.strip():
            name, seconds, share = line.split()
            steps.append((name, float(seconds), float(share.rstrip("%"))))
        elif ":" in line:
            key, value = line.split(":", 1)
            fields[key.strip()] = value.strip()
    substeps = fields.get("ADE sub-steps", "none")
    return (None if substeps == "none" else int(substeps)), float(fields["wall s"]), steps


def scheme_rate(program, side, threads, minutes):
    """bench_overland's ADE rate (cell sub-steps/s) on side x side cells at `threads`, or None
    when it has no such case or the case failed."""
    if side not in SCHEME_SIDES:
        return None
    env = dict(os.environ)
    if minutes:
        env["KORVE_BENCH_MINUTES"] = "%g" % minutes
    filt = "^BM_Overland/side:%d/overtype:%d/threads:%d/" % (side, SCHEME_OVERTYPE, threads)
    p = subprocess.run([program, "--benchmark_filter=" + filt, "--benchmark_format=json"],
                       env=env, capture_output=True, text=True)
    try:
        cases = json.loads(p.stdout)["benchmarks"]
    except (ValueError, KeyError):
        return None
    for case in cases:
        if not case.get("error_occurred") and "cell_substeps_per_s" in case:
            return float(case["cell_substeps_per_s"])
    return None


def shared_note(loads):
    if max(loads) <= (os.cpu_count() or 1) * 0.5:
        return []
    return ["The machine was shared with other work during this run (load above half its "
            "cores), so the multi-thread figures measure threads waiting for a processor as "
            "much as the model; rerun on an idle machine for speed-ups that mean something.", ""]


def header(title, command):
    return [
        "## " + title,
        "",
        "Generated by `%s` (Release build) on %s." % (command, datetime.date.today().isoformat()),
        "",
        "- Machine: %s." % machine(),
        "- Load (`uptime`) at the start: %s." % sh("uptime"),
    ]


def vee_section(a, korve, command):
    sizes = [s for s in VEE_SIZES if s[0] in a.sizes]
    steps = a.minutes * 60 / a.dt
    start_load = load()
    rows = []
    work = tempfile.mkdtemp(prefix="korve_bench_")
    try:
        for name, nrows, half in sizes:
            cells = nrows * (2 * half + 1)
            for th in a.threads:
                folder = os.path.join(work, "%s_%d" % (name, th))
                make_project("vee", folder, [
                    "--rows", str(nrows), "--half", str(half), "--minutes", "%g" % a.minutes,
                    "--rain-minutes", "%g" % a.minutes, "--dt", "%g" % a.dt,
                    "--hyd-freq", "%g" % max(1.0, a.minutes / 10), "--threads", str(th)])
                before = load()
                wall, rss = run_one(korve, folder, th)
                after = load()
                shutil.rmtree(folder)
                rows.append((name, cells, nrows, th, wall, rss, before, after))
                print("vee %s %d threads: %.2f s, %.0f MB, load %.1f-%.1f" %
                      (name, th, wall, rss / 1024, before, after), flush=True)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    base = {r[0]: r[4] for r in rows if r[3] == 1}
    lines = header("V-catchment", command) + [
        "- Project: V-catchment (two planes of slope 0.01 draining to one channel link, one "
        "channel node per row), uniform rain for the whole run, ADE overland scheme, explicit "
        "channel, time step %g s, %g simulated minutes per run." % (a.dt, a.minutes),
        "- Cell steps/s = time steps x cells / wall time (time steps, not sub-steps). "
        "Wall time per simulated hour scales the measured wall time (start-up included) to "
        "one hour. Memory is the peak resident set of the korve process.",
        "",
        "| cells | channel nodes | threads | wall s / sim. hour | cell steps/s | speed-up "
        "| peak memory / cell | load before-after |",
        "|---|---|---|---|---|---|---|---|",
    ]
    for name, cells, nrows, th, wall, rss, before, after in rows:
        speed = ("%.2f" % (base[name] / wall)) if name in base else "-"
        lines.append("| %s | %d | %d | %.1f | %.2f M | %s | %.0f B | %.1f-%.1f |" %
                     ("{:,}".format(cells), nrows, th, wall * 60 / a.minutes,
                      steps * cells / wall / 1e6, speed, rss * 1024 / cells, before, after))
    lines.append("")
    return lines + shared_note([start_load] + [r[6] for r in rows])


def find_program(bench_dir, name):
    path = os.path.join(bench_dir, name) if bench_dir else ""
    return path if path and os.access(path, os.X_OK) else None


def edge_section(a, korve, command):
    sizes = [s for s in EDGE_SIZES if s[0] in a.sizes]
    steps_prog = find_program(a.bench_dir, "bench_run_steps")
    scheme_prog = None if a.no_scheme else find_program(a.bench_dir, "bench_overland")
    rain_minutes = min(EDGE_RAIN_MINUTES, a.edge_minutes)
    start_load = load()
    rows, profiles = [], []
    work = tempfile.mkdtemp(prefix="korve_bench_")
    try:
        for name, nrows, ncols in sizes:
            cells = nrows * ncols
            folder = os.path.join(work, name)
            # No NUM_THREADS card: the thread count is OMP_NUM_THREADS of each run.
            make_project("edge", folder, [
                "--rows", str(nrows), "--cols", str(ncols), "--rain", "%g" % EDGE_RAIN,
                "--rain-minutes", "%g" % rain_minutes, "--minutes", "%g" % a.edge_minutes,
                "--dt", "%g" % EDGE_DT])
            substeps = None
            if steps_prog:
                th = max(a.threads)
                substeps, wall, steps = run_steps(steps_prog, folder, th)
                profiles.append((name, cells, th, wall, steps))
                print("edge %s bench_run_steps at %d threads: %s ADE sub-steps, %.2f s" %
                      (name, th, substeps, wall), flush=True)
            for th in a.threads:
                before = load()
                wall, rss = run_one(korve, folder, th)
                after = load()
                scheme = None
                if scheme_prog and nrows == ncols:
                    scheme = scheme_rate(scheme_prog, nrows, th, a.scheme_minutes)
                rows.append((name, cells, th, wall, rss, substeps, scheme, before, after))
                print("edge %s %d threads: %.2f s, %.0f MB, scheme-only %s, load %.1f-%.1f" %
                      (name, th, wall, rss / 1024,
                       "-" if scheme is None else "%.2f M/s" % (scheme / 1e6), before, after),
                      flush=True)
            shutil.rmtree(folder)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    base = {r[0]: r[3] for r in rows if r[2] == 1}
    scheme_time = ("%g minutes of rain (KORVE_BENCH_MINUTES)" % a.scheme_minutes
                   if a.scheme_minutes else "one hour of rain")
    lines = header("Edge-drained plane", command) + [
        "- Project: `tools/make_project.py edge`: a plane of slope 0.01 with up to 5 cm of "
        "seeded noise, Manning n 0.05, 10 m cells, every cell of the last row draining at "
        "normal depth; %g mm/h of uniform rain for %g minutes, %g simulated minutes, ADE "
        "overland scheme, time step %g s." % (EDGE_RAIN, rain_minutes, a.edge_minutes, EDGE_DT),
        "- Wall time is that of the korve process (start-up and output included); memory is its "
        "peak resident set.",
    ]
    if steps_prog:
        lines.append(
            "- ADE sub-steps: counted by one run of `bench_run_steps` per size (at %d threads; "
            "the count does not depend on the thread count). Cell sub-steps/s = ADE sub-steps "
            "x cells / korve wall time." % max(a.threads))
    else:
        lines.append("- ADE sub-steps: not measured (no bench_run_steps in --bench-dir %s), so "
                     "the sub-step columns show -." % (a.bench_dir or "(none given)"))
    if scheme_prog:
        lines.append(
            "- Scheme-only: `bench_overland`'s ADE case of the same cell count and thread count "
            "(the scheme alone, on its own generated plane with 30 cm bumps and pits, 50 mm/h, "
            "%s; it has cases of 500 x 500 and 1000 x 1000 cells only). Its terrain differs from "
            "this plane's, so the ratio whole-run / scheme-only is a guide to what the rest of "
            "the run costs, not an exact overhead." % scheme_time)
    else:
        lines.append("- Scheme-only: not measured (%s)." %
                     ("--no-scheme" if a.no_scheme else "no bench_overland in --bench-dir %s"
                      % (a.bench_dir or "(none given)")))
    lines += [
        "",
        "| cells | threads | wall s | ADE sub-steps | cell sub-steps/s | speed-up "
        "| scheme-only cell sub-steps/s | whole-run / scheme-only | peak memory / cell "
        "| load before-after |",
        "|---|---|---|---|---|---|---|---|---|---|",
    ]
    for name, cells, th, wall, rss, substeps, scheme, before, after in rows:
        speed = ("%.2f" % (base[name] / wall)) if name in base else "-"
        rate = substeps * cells / wall if substeps is not None else None
        lines.append("| %s | %d | %.2f | %s | %s | %s | %s | %s | %.0f B | %.1f-%.1f |" % (
            "{:,}".format(cells), th, wall, "-" if substeps is None else "{:,}".format(substeps),
            "-" if rate is None else "%.2f M" % (rate / 1e6), speed,
            "-" if scheme is None else "%.2f M" % (scheme / 1e6),
            "-" if rate is None or scheme is None else "%.2f" % (rate / scheme),
            rss * 1024 / cells, before, after))
    lines.append("")
    if profiles:
        lines += ["Where the time goes (`bench_run_steps`, the costliest loop steps and their "
                  "share of the time loop):", ""]
        for name, cells, th, wall, steps in profiles:
            top = ", ".join("%s %.1f%%" % (s[0], s[2]) for s in steps[:4])
            lines.append("- %s cells, %d threads, %.2f s: %s." %
                         ("{:,}".format(cells), th, wall, top))
        lines.append("")
    return lines + shared_note([start_load] + [r[7] for r in rows])


def longterm_section(a, korve, command):
    sizes = [s for s in LONGTERM_SIZES if s[0] in a.sizes]
    builds = [("new", korve)] + ([("ref", os.path.abspath(a.ref_korve))] if a.ref_korve else [])
    start_load = load()
    rows = []
    work = tempfile.mkdtemp(prefix="korve_bench_")
    try:
        for name, nrows, ncols in sizes:
            folder = os.path.join(work, name)
            make_project("longterm", folder, ["--rows", str(nrows), "--cols", str(ncols),
                                              "--days", "%g" % a.days])
            for th in a.threads:
                walls = {b: [] for b, _ in builds}
                before = load()
                for _ in range(a.repeat):
                    for b, program in builds:
                        walls[b].append(run_one(program, folder, th)[0])
                after = load()
                for b, _ in builds:
                    rows.append((name, nrows * ncols, th, b, min(walls[b]), len(walls[b]),
                                 before, after))
                    print("longterm %s %d threads %s: %s s, load %.1f-%.1f" %
                          (name, th, b, " ".join("%.2f" % w for w in walls[b]), before, after),
                          flush=True)
            shutil.rmtree(folder)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    base = {(r[0], r[3]): r[4] for r in rows if r[2] == 1}
    lines = header("Long-term plane", command) + [
        "- Project: `tools/make_project.py longterm`: a plane of slope 0.01 of 30 m cells, "
        "hourly QTA weather (one day repeated), Deardorff evaporation, redistribution soil "
        "(`INF_REDIST`), a 15 mm one-hour storm every 5 days (the first at noon of the second "
        "day), `TIMESTEP 10`, `HYD_FREQ 60`, `QUIET`; %g simulated days." % a.days,
        "- Wall time: the shortest of %d runs of the korve process (start-up included)%s."
        % (a.repeat, "; `ref` is %s, each of its runs beside one of `new`" % a.ref_korve
           if a.ref_korve else ""),
        "",
        "| cells | threads | build | wall s | speed-up over 1 thread | load before-after |",
        "|---|---|---|---|---|---|",
    ]
    for name, cells, th, b, wall, n, before, after in rows:
        speed = ("%.2f" % (base[(name, b)] / wall)) if (name, b) in base else "-"
        lines.append("| %s | %d | %s | %.2f | %s | %.1f-%.1f |" %
                     ("{:,}".format(cells), th, b, wall, speed, before, after))
    lines.append("")
    return lines + shared_note([start_load] + [r[6] for r in rows])


def write_sections(path, sections):
    """Puts each (key, lines) section between its markers in the file at path, replacing the
    section it held and keeping everything else; a new section goes at the end."""
    text = ""
    if os.path.exists(path):
        with open(path) as f:
            text = f.read()
    if not text.strip():
        text = "# Whole-run benchmarks\n"
    for key, lines in sections:
        begin, end = "<!-- run_benchmarks.py: %s -->" % key, "<!-- end %s -->" % key
        block = "\n".join([begin] + lines + [end])
        pattern = re.compile(re.escape(begin) + ".*?" + re.escape(end), re.S)
        if pattern.search(text):
            text = pattern.sub(lambda _: block, text, count=1)
        else:
            text = text.rstrip("\n") + "\n\n" + block + "\n"
    with open(path, "w") as f:
        f.write(text if text.endswith("\n") else text + "\n")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--project", choices=["vee", "edge", "both", "longterm"], default="both")
    ap.add_argument("--korve", default=os.path.join(ROOT, "build", "korve"))
    ap.add_argument("--bench-dir", default=os.path.join(ROOT, "build-bench"),
                    help="folder of bench_run_steps and bench_overland (edge)")
    ap.add_argument("--minutes", type=float, default=60, help="vee: simulated duration per run")
    ap.add_argument("--dt", type=float, default=5, help="vee: time step, s")
    ap.add_argument("--edge-minutes", type=float, default=120,
                    help="edge: simulated duration (rain stops at 60 minutes or the end)")
    ap.add_argument("--scheme-minutes", type=float, default=0,
                    help="edge: minutes of rain for bench_overland (default its full hour)")
    ap.add_argument("--no-scheme", action="store_true", help="edge: skip bench_overland")
    ap.add_argument("--threads", default="1,2,4,8")
    ap.add_argument("--sizes", default=None,
                    help="250k, 1M, or 10k for a quick check (longterm: 40k by default)")
    ap.add_argument("--days", type=float, default=2, help="longterm: simulated days")
    ap.add_argument("--repeat", type=int, default=1, help="longterm: runs per thread count")
    ap.add_argument("--ref-korve", default="", help="longterm: a second build run beside")
    ap.add_argument("--out", default=os.path.join(HERE, "RESULTS.md"))
    a = ap.parse_args()
    korve = os.path.abspath(a.korve)
    a.bench_dir = os.path.abspath(a.bench_dir) if a.bench_dir else ""
    a.threads = [int(t) for t in a.threads.split(",")]
    a.sizes = (a.sizes or ("40k" if a.project == "longterm" else "250k,1M")).split(",")
    command = "python3 bench/run_benchmarks.py " + shlex.join(sys.argv[1:])
    sections = []
    if a.project in ("vee", "both"):
        sections.append(("vee", vee_section(a, korve, command)))
    if a.project in ("edge", "both"):
        sections.append(("edge", edge_section(a, korve, command)))
    if a.project == "longterm":
        sections.append(("longterm", longterm_section(a, korve, command)))
    write_sections(a.out, sections)
    print("wrote", a.out)


if __name__ == "__main__":
    main()
