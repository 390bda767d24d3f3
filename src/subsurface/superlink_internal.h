// What the files of the storm-sewer solver share, and no other file includes: the constants
// of the pipes, a pipe's section with its surcharge slot, and the outer halves of the end pipes
// that stand in a superjunction. superlink_solver.cpp sets the solver up and runs a network
// step (inflows, sub-steps, outlets); superlink_reduce.cpp reduces each superlink to its two
// end relations and back-substitutes the heads; superlink_heads.cpp assembles and solves the
// superjunction system; superlink_water.cpp limits the outflows, steps the end halves, stores
// the water and finds depths and heads from it.
#pragma once

#include <algorithm>
#include <utility>

#include "subsurface/conduit_geometry.h"
#include "subsurface/sewer_network.h"
#include "subsurface/superlink_solver.h"

namespace superlink_detail {

constexpr double kGravity = 9.81;
constexpr double kDepthFloor = 0.0001; // m: a dry pipe keeps this much for its geometry
constexpr double kSlot = 0.01;         // slot width of a surcharged pipe, diameters

// Flow area (m2) and top width (m) of pipe p of superlink l at depth y (m): its own section
// up to the crown, and above it the narrow slot of a surcharged pipe.
inline void slot_section(const sewer_network& net, int p, int l, double y, double* area,
                         double* top) {
    *area = *top = 0.0;
    if (!(y > 0.0)) return;
    const double Dm = net.diameter[p][l];
    double per = 0.0;
    superlink_culvsec(Dm, std::min(y, Dm), net.width[p][l], net.sec_type[p][l], area, &per, top);
    if (y >= Dm) {
        *top = kSlot * Dm;
        *area += kSlot * Dm * (y - Dm);
    }
}

// The outer half of an end pipe stands in the superjunction at that end: its water (m3) and
// surface (m2) with the superjunction's head at H (m).
inline void end_half(const sewer_network& net, const std::pair<int, int>& end, double H,
                     double* water, double* surface) {
    const int l = end.first;
    const bool upstream = end.second == 1;
    const int p = upstream ? 1 : net.superlink_cnodes[l];
    double area = 0.0, top = 0.0;
    slot_section(net, p, l, H - (upstream ? net.us_Zinv[l] : net.ds_Zinv[l]), &area, &top);
    *water = 0.5 * net.dxc[p][l] * area;
    *surface = 0.5 * net.dxc[p][l] * top;
}

// Whether an end's half is part of its superjunction's water (as the last store left it).
inline bool junction_holds(const superlink_solver& s, const std::pair<int, int>& e) {
    return (e.second == 1 ? s.us_own[e.first] : s.ds_own[e.first]) == 0;
}

// The way of the superjunction solve for a network of `junctions` superjunctions, as set by
// superlink_set_solve_path: dense below a size, sparse from it, unless forced.
superlink_solve_path solve_path_for(int junctions);

} // namespace superlink_detail
