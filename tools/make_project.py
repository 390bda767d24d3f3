#!/usr/bin/env python3
"""Writes a synthetic KORVE project into a folder: a tilted plane, a tilted V-catchment with a
channel link down its middle, a noisy terrain with pits, a noisy plane that drains along its
whole low edge, or a long-term plane with hourly weather and storms. Each comes with its mask,
elevation map, project file and uniform rain, and optionally Green-Ampt soil maps or a
redistribution soil over an unconfined aquifer. Standard library only.

    tools/make_project.py plane --rows 40 --cols 1 --out /tmp/plane
    tools/make_project.py vee --rows 20 --half 10 --out /tmp/vee
    tools/make_project.py pits --rows 500 --cols 500 --green-ampt --out /tmp/pits
    tools/make_project.py edge --rows 1000 --cols 1000 --rain 50 --dt 10 --out /tmp/edge
    tools/make_project.py edge --rows 1000 --cols 1000 --gages 500 --dt 10 --out /tmp/gages
    tools/make_project.py plane --rows 300 --cols 300 --cell 30 --aquifer --rain 25 \
        --rain-minutes 30 --minutes 60 --dt 10 --out /tmp/aquifer
    tools/make_project.py longterm --rows 200 --cols 200 --days 2 --out /tmp/longterm

With --gages N the rain comes from N gages at seeded random points over the grid instead,
spread by inverse distance: a RATES record every 5 minutes of the rain, each gage's rate drawn
between half and one and a half times --rain.

Every generated project file is named project.prj and writes its hydrograph to project.otl
(time in minutes, discharge in m3/s) and its summary to project.sum.
"""

import argparse
import datetime
import math
import os
import random
import sys


def write_map(path, rows, cols, cell, value):
    """GRASS ASCII map of rows x cols cells of `cell` m; value(r, c) gives the text of a cell
    (1-based r from the north, c from the west)."""
    with open(path, "w") as f:
        f.write("north: %g\nsouth: 0\neast: %g\nwest: 0\nrows: %d\ncols: %d\n"
                % (rows * cell, cols * cell, rows, cols))
        for r in range(1, rows + 1):
            f.write(" ".join(value(r, c) for c in range(1, cols + 1)))
            f.write("\n")


def plane_terrain(a):
    """Falls `slope` per metre toward the south; the outlet is the middle cell of the last row."""
    def elev(r, c):
        return 100.0 + a.slope * a.cell * (a.rows - r)
    return a.rows, a.cols, elev, (a.rows, (a.cols + 1) // 2), None


def vee_terrain(a):
    """Two planes falling `cross_slope` toward the middle column, which falls `slope` toward the
    south and holds the channel; the outlet is the channel's last cell."""
    cols = 2 * a.half + 1
    mid = a.half + 1

    def elev(r, c):
        return 100.0 + a.slope * a.cell * (a.rows - r) + a.cross_slope * a.cell * abs(c - mid) \
            + (a.bank_depth if c == mid else 0.0)
    return a.rows, cols, elev, (a.rows, mid), mid


def pits_terrain(a):
    """A plane falling toward the south with seeded noise and a pit every `pit_every` cells
    each way; the outlet is the middle cell of the last row, kept lowest."""
    rnd = random.Random(a.seed)
    noise = [[rnd.uniform(-a.noise, a.noise) for _ in range(a.cols)] for _ in range(a.rows)]
    mid = (a.cols + 1) // 2

    def elev(r, c):
        z = 100.0 + a.slope * a.cell * (a.rows - r) + noise[r - 1][c - 1]
        if a.pit_every > 0 and r % a.pit_every == a.pit_every // 2 \
                and c % a.pit_every == a.pit_every // 2:
            z -= a.pit_depth
        if (r, c) == (a.rows, mid):
            z -= 1.0
        return z
    return a.rows, a.cols, elev, (a.rows, mid), None


def edge_terrain(a):
    """A plane falling toward the south with seeded noise; every cell of the last row is an
    overland boundary cell that drains at normal depth (code 1, the plane's slope), through the
    OV_BOUNDARY card and its mapping table. The outlet is the middle cell of the last row."""
    rnd = random.Random(a.seed)
    noise = [[rnd.uniform(-a.noise, a.noise) for _ in range(a.cols)] for _ in range(a.rows)]

    def elev(r, c):
        return 100.0 + a.slope * a.cell * (a.rows - r) + noise[r - 1][c - 1]
    return a.rows, a.cols, elev, (a.rows, (a.cols + 1) // 2), None


def boundary_table(slope):
    """Mapping table of the edge plane: index 1 inside, index 2 on the drained edge."""
    def row(index, desc, values):
        return ("%-6d%s" % (index, desc)).ljust(86) + values
    return "\n".join(["KORVE_INDEX_MAP_TABLES", "INDEX_MAP project.idx Bounds",
                      "OVERLAND_BOUNDARY Bounds", "NUM_IDS 2", "ID  DESC  CODE  VALUE",
                      row(1, "inside", "0 0"), row(2, "edge", "1 %g" % slope)]) + "\n"


def aquifer_files(a, rows, cols, elev, path):
    """A redistribution soil over an unconfined aquifer `aquifer_depth` m deep below the ground,
    its water table 1.5 m down in the first column and 2 m down in the last, its heads fixed
    on the last row, stepping with the base step. Writes the maps and gives the cards."""
    def table(r, c):
        return elev(r, c) - 1.5 - 0.5 * (c - 1) / max(cols - 1, 1)
    maps = [("CONDUCTIVITY", "k.map", "%g" % a.ks), ("CAPILLARY", "hc.map", "%g" % a.suction),
            ("POROSITY", "phi.map", "%g" % a.porosity), ("MOISTURE", "thi.map", "%g" % a.moisture),
            ("PORE_INDEX", "lam.map", "0.3"), ("RESIDUAL_SAT", "thr.map", "0.05")]
    cards = [("INF_REDIST", "")]
    for card, name, value in maps:
        write_map(path(name), rows, cols, a.cell, lambda r, c, v=value: v)
        cards.append((card, name))
    write_map(path("wt.map"), rows, cols, a.cell, lambda r, c: "%.4f" % table(r, c))
    write_map(path("bottom.map"), rows, cols, a.cell,
              lambda r, c: "%.4f" % (elev(r, c) - a.aquifer_depth))
    write_map(path("bound.map"), rows, cols, a.cell, lambda r, c: "2" if r == rows else "1")
    cards += [("WATER_TABLE", "wt.map"), ("GW_SIMULATION", ""), ("AQUIFER_BOTTOM", "bottom.map"),
              ("GW_BOUNDFILE", "bound.map"), ("GW_UNIF_HYCOND", "36"),
              ("GW_UNIF_POROSITY", "0.3"), ("GW_LSOR_DIR", a.gw_dir),
              ("GW_TIMESTEP", "%g" % a.dt)]
    if a.gw_maps > 0:
        cards += [("GW_OUTPUT", "."), ("MAP_TYPE", "0"), ("MAP_FREQ", "%g" % a.gw_maps)]
    return cards


def channel_files(a, rows, mid, elev):
    """One trapezoid link down the middle column: a computational node per cell, the bed
    `bank_depth` below the cell."""
    nodes = rows + 1
    lines = ["KORVE_CHAN", "ALPHA 1.0", "BETA 1.0", "THETA 1.0", "LINKS 1",
             "MAXNODES %d" % nodes, "CONNECT 1 0 0", "LINK 1", "DX %g" % a.cell, "TRAPEZOID",
             "NODES %d" % nodes, "MANNINGS_N %g" % a.chan_n]
    for k in range(1, nodes + 1):
        # Given node k sits at the upstream edge of cell k; the last one at the outlet edge.
        bed = elev(min(k, rows), mid) - a.bank_depth + (0.5 if k <= rows else -0.5) \
            * a.slope * a.cell
        lines.append("NODE %d" % k)
        lines.append("ELEV %.4f" % bed)
        if k == 1:
            lines += ["XSEC", "BOTTOM_WIDTH %g" % a.bottom_width,
                      "BANKFULL_DEPTH %g" % a.bank_depth, "SIDE_SLOPE 1.0"]
    gst = ["GRIDSTREAMFILE", "STREAMCELLS %d" % rows]
    for r in range(1, rows + 1):
        gst += ["CELLIJ %d %d" % (r, mid), "NUMNODES 1", "LINKNODE 1 %d 1.0" % r]
    return "\n".join(lines) + "\n", "\n".join(gst) + "\n"


def gage_file(a, rows, cols):
    """Rain of `gages` gages at random points of the grid, a RATES record every 5 minutes (the
    last one ends the rain)."""
    rnd = random.Random(a.seed + 1)
    records = max(1, int(round(a.rain_minutes / 5.0))) + 1
    lines = ['EVENT "Gages"', "NRGAG %d" % a.gages, "NRPDS %d" % records]
    lines += ["COORD %.3f %.3f" % (rnd.uniform(0, cols * a.cell), rnd.uniform(0, rows * a.cell))
              for _ in range(a.gages)]
    for m in range(records):
        rates = " ".join("%.3f" % (a.rain * rnd.uniform(0.5, 1.5)) for _ in range(a.gages))
        lines.append("RATES 2001 7 4 %d %d %s" % (5 * m // 60, 5 * m % 60, rates))
    return "\n".join(lines) + "\n"


def longterm_files(a, rows, cols, path):
    """Long-term plane from 1 June 2004: one day of hourly QTA weather repeated over the run, a
    rain file with a storm of `storm_mm` over one hour every `storm_every` days (the first
    `first_storm` hours after the start), Deardorff evaporation over uniform albedo and
    redistribution soil maps."""
    start = datetime.datetime(2004, 6, 1)
    stamp = lambda hours: (start + datetime.timedelta(hours=hours)).strftime("%Y %-m %-d %-H")
    with open(path("weather.qta"), "w") as f:
        for hour in range(int(math.ceil(a.days)) * 24 + 24):
            sun = 7 <= hour % 24 <= 18
            f.write("%s 29.92 45 3 6 %d %s\n"
                    % (stamp(hour), 75 if sun else 60, "400.0 520.0" if sun else "0.0 0.0"))
    with open(path("rain.gag"), "w") as f:
        storms = range(a.first_storm, max(int(a.days * 24), a.first_storm + 1), a.storm_every * 24)
        for n, hour in enumerate(storms, start=1):
            f.write('EVENT "storm %d"\nNRGAG 1\nNRPDS 2\nCOORD %g %g\n'
                    % (n, cols * a.cell / 2, rows * a.cell / 2))
            f.write("GAGES %s 0 0.0\nGAGES %s 0 %g\n"
                    % (stamp(hour), stamp(hour + 1), a.storm_mm))
    soil = [("ALBEDO", "alb.map", 0.2), ("CONDUCTIVITY", "k.map", 0.2), ("CAPILLARY", "hc.map", 5),
            ("POROSITY", "phi.map", 0.45), ("MOISTURE", "thi.map", 0.25),
            ("PORE_INDEX", "lam.map", 0.3), ("RESIDUAL_SAT", "thr.map", 0.05)]
    cards = [("LONG_TERM", ""), ("HMET_QTA", "weather.qta"), ("PRECIP_FILE", "rain.gag"),
             ("LATITUDE", 40), ("LONGITUDE", 105), ("GMT", -7), ("ET_CALC_DEARDORFF", ""),
             ("INF_REDIST", "")]
    for card, name, value in soil:
        write_map(path(name), rows, cols, a.cell, lambda r, c, v=value: "%g" % v)
        cards.append((card, name))
    return cards + [("QUIET", "")]


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("kind", choices=["plane", "vee", "pits", "edge", "longterm"])
    p.add_argument("--out", required=True, help="folder to write (created)")
    p.add_argument("--rows", type=int, default=20)
    p.add_argument("--cols", type=int, default=20, help="plane, pits and edge")
    p.add_argument("--half", type=int, default=10, help="vee: cells on each side of the channel")
    p.add_argument("--cell", type=float, default=10.0, help="cell size, m")
    p.add_argument("--slope", type=float, default=0.01, help="slope toward the outlet row")
    p.add_argument("--cross-slope", type=float, default=0.05, help="vee: slope to the channel")
    p.add_argument("--manning", type=float, default=0.05)
    p.add_argument("--retention", type=float, default=0.0, help="m")
    p.add_argument("--rain", type=float, default=10.0, help="rain intensity, mm/h")
    p.add_argument("--rain-minutes", type=float, default=60.0)
    p.add_argument("--minutes", type=float, default=120.0, help="run length")
    p.add_argument("--dt", type=float, default=5.0, help="time step, s")
    p.add_argument("--hyd-freq", type=float, default=1.0, help="hydrograph interval, min")
    p.add_argument("--overtype", default="ADE", help="ADE, ADE-PC, EXPLICIT or a number")
    p.add_argument("--outslope", type=float, default=None, help="default: --slope")
    p.add_argument("--threads", type=int, default=0, help="NUM_THREADS card when above 0")
    p.add_argument("--green-ampt", action="store_true", help="uniform Green-Ampt soil maps")
    p.add_argument("--ks", type=float, default=0.5, help="conductivity, cm/h")
    p.add_argument("--suction", type=float, default=10.0, help="capillary drive, cm")
    p.add_argument("--porosity", type=float, default=0.45)
    p.add_argument("--moisture", type=float, default=0.2)
    p.add_argument("--aquifer", action="store_true",
                   help="a redistribution soil (--ks, --suction, --porosity, --moisture) over an "
                   "unconfined aquifer, fixed heads on the last row")
    p.add_argument("--aquifer-depth", type=float, default=15.0, help="aquifer: bottom depth, m")
    p.add_argument("--gw-dir", type=int, default=0, help="aquifer: GW_LSOR_DIR")
    p.add_argument("--gw-maps", type=float, default=0.0,
                   help="aquifer: head maps every so many minutes when above 0")
    p.add_argument("--chan-n", type=float, default=0.03, help="vee: channel Manning n")
    p.add_argument("--bottom-width", type=float, default=2.0, help="vee: channel, m")
    p.add_argument("--bank-depth", type=float, default=1.0, help="vee: channel, m")
    p.add_argument("--noise", type=float, default=0.05, help="pits, edge: elevation noise, m")
    p.add_argument("--pit-every", type=int, default=7, help="pits: spacing of the pits, cells")
    p.add_argument("--pit-depth", type=float, default=0.3, help="pits: m")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--gages", type=int, default=0,
                   help="rain from this many gages by inverse distance instead of uniform rain")
    p.add_argument("--days", type=float, default=2.0, help="longterm: run length, days")
    p.add_argument("--storm-mm", type=float, default=15.0, help="longterm: depth of a storm")
    p.add_argument("--storm-every", type=int, default=5, help="longterm: days between storms")
    p.add_argument("--first-storm", type=int, default=36,
                   help="longterm: hours from the start to the first storm")
    a = p.parse_args(argv)
    if a.rows < 1 or a.cols < 1 or a.half < 1 or a.cell <= 0 or a.dt <= 0:
        p.error("sizes, cell size and time step must be positive")

    if a.kind == "longterm":
        a.cell, a.dt, a.hyd_freq, a.minutes = 30.0, 10.0, 60.0, a.days * 1440.0
    terrain = {"plane": plane_terrain, "vee": vee_terrain, "pits": pits_terrain,
               "edge": edge_terrain, "longterm": plane_terrain}[a.kind]
    rows, cols, elev, (orow, ocol), mid = terrain(a)
    os.makedirs(a.out, exist_ok=True)
    path = lambda name: os.path.join(a.out, name)
    write_map(path("project.msk"), rows, cols, a.cell, lambda r, c: "1")
    write_map(path("project.ele"), rows, cols, a.cell, lambda r, c: "%.4f" % elev(r, c))

    cards = [
        ("WATERSHED_MASK", "project.msk"), ("ELEVATION", "project.ele"),
        ("ROWS", rows), ("COLS", cols), ("GRIDSIZE", "%g" % a.cell),
        ("TOT_TIME", "%g" % a.minutes), ("TIMESTEP", "%g" % a.dt),
        ("HYD_FREQ", "%g" % a.hyd_freq), ("OUTROW", orow), ("OUTCOL", ocol),
        ("OUTSLOPE", "%g" % (a.slope if a.outslope is None else a.outslope)),
        ("START_DATE", "2004 6 1" if a.kind == "longterm" else "2001 7 4"),
        ("START_TIME", "0 0"),
    ]
    if a.kind == "longterm":
        pass
    elif a.gages > 0:
        with open(path("project.gag"), "w") as f:
            f.write(gage_file(a, rows, cols))
        cards += [("PRECIP_FILE", "project.gag"), ("RAIN_INV_DISTANCE", "")]
    else:
        cards += [("PRECIP_UNIF", ""), ("RAIN_INTENSITY", "%g" % a.rain),
                  ("RAIN_DURATION", "%g" % a.rain_minutes)]
    cards += [("MANNING_N", "%g" % a.manning), ("OVERTYPE", a.overtype)]
    if a.kind == "longterm":
        cards += longterm_files(a, rows, cols, path)
    if a.retention > 0:
        cards.append(("RETENTION", "%g" % a.retention))
    if a.threads > 0:
        cards.append(("NUM_THREADS", a.threads))
    if a.green_ampt:
        soil = [("CONDUCTIVITY", "soil_ks.asc", a.ks), ("CAPILLARY", "soil_hc.asc", a.suction),
                ("POROSITY", "soil_phi.asc", a.porosity), ("MOISTURE", "soil_thi.asc", a.moisture)]
        cards.append(("GREEN_AMPT", ""))
        for card, name, value in soil:
            write_map(path(name), rows, cols, a.cell, lambda r, c, v=value: "%g" % v)
            cards.append((card, name))
    if a.aquifer:
        if a.green_ampt:
            p.error("--aquifer brings its own soil: not with --green-ampt")
        cards += aquifer_files(a, rows, cols, elev, path)
    if a.kind == "vee":
        chan, gst = channel_files(a, rows, mid, elev)
        with open(path("project.chn"), "w") as f:
            f.write(chan)
        with open(path("project.gst"), "w") as f:
            f.write(gst)
        cards += [("CHAN_EXPLIC", ""), ("CHANNEL_INPUT", "project.chn"),
                  ("STREAM_CELL", "project.gst")]
    if a.kind == "edge":
        write_map(path("project.idx"), rows, cols, a.cell, lambda r, c: "2" if r == rows else "1")
        with open(path("project.cmt"), "w") as f:
            f.write(boundary_table(a.slope))
        cards += [("MAPPING_TABLE", "project.cmt"), ("OV_BOUNDARY", "")]
    cards += [("SUMMARY", "project.sum"), ("OUTLET_HYDRO", "project.otl")]
    with open(path("project.prj"), "w") as f:
        f.write("KORVEPROJECT\n# Generated by tools/make_project.py %s\n" % " ".join(argv))
        for card, value in cards:
            f.write(("%-18s%s" % (card, value)).rstrip() + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
