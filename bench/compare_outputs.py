#!/usr/bin/env python3
"""Byte-for-byte comparison of every output file of two korve builds on the same projects.

For a change that must leave every result as it was (the overland passes made leaner, say):
each project is copied twice, run by the reference build and by the new one on each thread
count asked for, and every file the run wrote is compared byte for byte; so is the screen,
except its timing lines. Prints one line per project and thread count and a summary; exits 1
when some file differs or a run failed on one side only.

Projects: generated ones (tools/make_project.py: the edge-drained plane on ADE and ADE-PC, one
with a roughness map, the V-catchment with and without Green-Ampt soil, the pitted and the plain plane, the
long-term plane with two storms, kept small), the
examples and the test data's small project, and every folder under each --extra directory
(e.g. the thread-table projects: `KORVE_KEEP_PROJECTS=/tmp/tt build/korve_tests
--gtest_filter=ThreadTable.*` writes them there). Standard library only.

  python3 bench/compare_outputs.py --ref /tmp/ovref/build/korve --new build/korve
  python3 bench/compare_outputs.py --ref REF --new NEW --threads 1,8 --extra /tmp/tt --only edge
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
MAKE_PROJECT = os.path.join(ROOT, "tools", "make_project.py")

# name, kind, options of make_project.py
GENERATED = [
    ("edge_ade", "edge", ["--rows", "121", "--cols", "90", "--rain", "50", "--rain-minutes", "30",
                          "--minutes", "45", "--dt", "10"]),
    ("edge_ade_square", "edge", ["--rows", "101", "--cols", "100", "--rain", "50",
                                 "--rain-minutes", "20", "--minutes", "30", "--dt", "10",
                                 "--retention", "0.002", "--manning", "0.04"]),
    ("edge_rough_map", "edge", ["--rows", "121", "--cols", "50", "--rain", "50",
                                "--rain-minutes", "20", "--minutes", "30", "--dt", "10"]),
    ("edge_adepc", "edge", ["--rows", "60", "--cols", "50", "--rain", "50", "--rain-minutes", "20",
                            "--minutes", "30", "--dt", "1", "--overtype", "3"]),
    ("vee", "vee", ["--rows", "80", "--half", "40", "--minutes", "30", "--rain-minutes", "20",
                    "--dt", "5"]),
    ("vee_green_ampt", "vee", ["--rows", "80", "--half", "40", "--minutes", "30",
                               "--rain-minutes", "20", "--dt", "5", "--green-ampt"]),
    ("pits", "pits", ["--rows", "60", "--cols", "60", "--minutes", "30", "--rain-minutes", "20"]),
    ("plane", "plane", ["--rows", "50", "--cols", "70", "--minutes", "30", "--rain-minutes", "20"]),
    ("longterm", "longterm", ["--rows", "50", "--cols", "50", "--days", "1.2", "--first-storm", "2",
                              "--storm-every", "1"]),
]
FOLDERS = ["examples/" + f for f in sorted(os.listdir(os.path.join(ROOT, "examples")))] + \
    ["tests/data/small_project"]
# Files whose contents are the run's own timing, never the same twice.
TIMING_FILES = {"out_time.out"}
TIMING_LINE = re.compile(r"(run time|time to|seconds|time taken|wall|elapsed|cpu time)", re.I)


def rough_map(folder):
    """Gives the generated plane a roughness map of five values instead of one Manning n."""
    with open(os.path.join(folder, "project.idx")) as f:
        header = f.read().split("\n")[:6]
    rows, cols = int(header[4].split()[1]), int(header[5].split()[1])
    lines = header + [" ".join("%.3f" % (0.03 + 0.01 * ((r * 7 + c * 3) % 5)) for c in range(cols))
                      for r in range(rows)]
    with open(os.path.join(folder, "rough.map"), "w") as f:
        f.write("\n".join(lines) + "\n")
    prj = os.path.join(folder, "project.prj")
    with open(prj) as f:
        text = f.read()
    with open(prj, "w") as f:
        f.write(re.sub(r"(?m)^MANNING_N .*$", "ROUGHNESS         rough.map", text))


def with_threads(prj_text, threads):
    lines = [l for l in prj_text.splitlines() if not l.strip().upper().startswith("NUM_THREADS")]
    return "\n".join(lines) + "\nNUM_THREADS %d\n" % threads


def run(korve, folder, prj, threads):
    """Runs korve in folder; returns (exit status, screen)."""
    path = os.path.join(folder, prj)
    with open(path) as f:
        text = f.read()
    with open(path, "w") as f:
        f.write(with_threads(text, threads))
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    p = subprocess.run([korve, prj], cwd=folder, env=env, capture_output=True)
    return p.returncode, p.stdout + p.stderr


def outputs(folder, inputs):
    out = {}
    for root, _, files in os.walk(folder):
        for name in files:
            rel = os.path.relpath(os.path.join(root, name), folder)
            if rel in inputs or name in TIMING_FILES:
                continue
            with open(os.path.join(root, name), "rb") as f:
                out[rel] = f.read()
    return out


def screen_lines(screen):
    return [l for l in screen.decode("utf-8", "replace").splitlines() if not TIMING_LINE.search(l)]


def compare(name, source, prj, ref, new, threads, work):
    inputs = set()
    for root, _, files in os.walk(source):
        for f in files:
            inputs.add(os.path.relpath(os.path.join(root, f), source))
    results = {}
    for side, korve in (("ref", ref), ("new", new)):
        folder = os.path.join(work, "%s_%d_%s" % (name, threads, side))
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(source, folder)
        status, screen = run(korve, folder, prj, threads)
        results[side] = (status, screen, outputs(folder, inputs))
    (sa, ca, oa), (sb, cb, ob) = results["ref"], results["new"]
    problems = []
    if sa != sb:
        problems.append("exit status %d (ref) against %d (new)" % (sa, sb))
    for f in sorted(set(oa) | set(ob)):
        if f not in oa or f not in ob:
            problems.append("%s written by %s only" % (f, "ref" if f in oa else "new"))
        elif oa[f] != ob[f]:
            problems.append("%s differs" % f)
    if screen_lines(ca) != screen_lines(cb):
        problems.append("screen differs")
    print("%-28s %d thread(s): %3d files, status %d: %s" %
          (name, threads, len(oa), sa, "identical" if not problems else "; ".join(problems)))
    sys.stdout.flush()
    return not problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--ref", required=True, help="the reference korve")
    ap.add_argument("--new", required=True, help="the korve to check")
    ap.add_argument("--threads", default="1,8")
    ap.add_argument("--extra", action="append", default=[],
                    help="a directory whose every sub-folder holds one project (repeatable)")
    ap.add_argument("--only", default="", help="run only projects whose name contains this")
    ap.add_argument("--work", default="", help="work folder (default: a temporary one, removed)")
    a = ap.parse_args()
    threads = [int(t) for t in a.threads.split(",")]
    a.ref, a.new = os.path.abspath(a.ref), os.path.abspath(a.new)
    work = a.work or tempfile.mkdtemp(prefix="korve_compare_")
    projects = []  # name, source folder, project file
    gen = os.path.join(work, "generated")
    for name, kind, opts in GENERATED:
        if a.only and a.only not in name:
            continue
        folder = os.path.join(gen, name)
        shutil.rmtree(folder, ignore_errors=True)
        subprocess.run([sys.executable, MAKE_PROJECT, kind, "--out", folder] + opts, check=True,
                       stdout=subprocess.DEVNULL)
        if name == "edge_rough_map":
            rough_map(folder)
        projects.append((name, folder))
    for rel in FOLDERS:
        name = rel.replace("/", "_")
        if not a.only or a.only in name:
            projects.append((name, os.path.join(ROOT, rel)))
    for extra in a.extra:
        for sub in sorted(os.listdir(extra)):
            if os.path.isdir(os.path.join(extra, sub)) and (not a.only or a.only in sub):
                projects.append((sub, os.path.join(extra, sub)))
    ok = True
    try:
        for name, folder in projects:
            prjs = sorted(f for f in os.listdir(folder) if f.endswith(".prj"))
            for prj in prjs:
                label = name if len(prjs) == 1 else name + "/" + prj
                for t in threads:
                    ok &= compare(label.replace("/", "_"), folder, prj, a.ref, a.new, t, work)
    finally:
        if not a.work:
            shutil.rmtree(work, ignore_errors=True)
    print("all identical" if ok else "DIFFERENCES FOUND")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
