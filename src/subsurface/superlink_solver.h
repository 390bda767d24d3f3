// The storm-sewer solver: per sub-step every superlink is reduced to two linear relations
// between its end flows and its superjunction heads, the heads are solved together (dense LU
// for small networks, sparse LU for large ones), and the interior depths and flows follow.
// `superlink` runs one network step; the storm-sewer loop step (superlink_step.cpp) calls it.
// Its stages are in the files that superlink_internal.h lists.
#pragma once

#include <utility>
#include <vector>

#include "framework/fixed_array.h"
#include "framework/gfile.h"
#include "subsurface/superlink_sparse.h"

class main_var_struct;
struct sewer_network;

// How the superjunction heads are solved: by the network's size (the program's only way), or
// forced by tests and benchmarks. `compare` solves every system both ways, keeps the dense
// heads and records how far the sparse ones differ.
enum class superlink_solve_path { by_size, dense, sparse, compare };

// The solver's arrays and counters, sized at its first call and kept for the run. Pipe and node
// arrays are [node or pipe][superlink] with rows for the largest computational pipe count + 2.
struct superlink_solver {
    int rows = 0;  // node rows allocated
    int links = 0; // superlinks allocated
    int junctions = 0;
    double dx2 = 0.0;     // cell area, m2
    double ddt_min = 1.0; // shortest Courant sub-step, s

    fixed_array_2d<double> Q, ldepth, A, wet_per, top_width, hyd_R, l_veloc, n_veloc, C, Ac;
    fixed_array_2d<double> a, b, c, P, E, D, T, U, V, W, O, X, Y, Z;
    fixed_array_1d<double> Q_us, Q_ds, ds_A;
    fixed_array_1d<double> us_gam, us_kap, us_mu, ds_gam, ds_kap, ds_mu;
    fixed_array_1d<double> Dstar, us_alpha, us_beta, us_chi, ds_alpha, ds_beta, ds_chi;
    fixed_array_1d<double> bound_junc_head; // [junction] fixed head of a boundary, m
    fixed_array_1d<double> Q_junc_in;       // [junction] inflow found at the step's start, m3/s
    superlink_solve_path path = superlink_solve_path::dense; // as set up: dense, sparse, compare
    fixed_array_2d<double> F, aa; // [junction][junction] dense system and its LU (dense path)
    superlink_sparse sparse;      // the sparse system and its factors (sparse path)
    fixed_array_1d<double> G, bb, x, scale; // [junction]
    // [junction] sums of the end relations' terms of arriving and leaving superlinks
    fixed_array_1d<double> in_beta, in_chi, out_alpha, out_chi;
    fixed_array_1d<int> indx; // [junction] row permutation
    // [junction] what the end pipes bring and take over a sub-step (m3/s), and the share of
    // its outflows a superjunction can give
    fixed_array_1d<double> junc_in, junc_out, junc_keep;

    // The water the network holds, m3, carried from sub-step to sub-step by the same flows
    // that the continuity equations balance: per interior node (its plan area and half of each
    // pipe beside it) and per non-boundary superjunction (its plan area and the outer halves of
    // the end pipes that meet it). Depths and heads follow from these volumes, so that the
    // linearised storage of a sub-step neither makes nor loses water.
    fixed_array_2d<double> node_water; // [node][superlink]
    fixed_array_1d<double> junc_water; // [junction]
    // [superlink] The outer half of an end pipe holds its own water (m3), at the depth of the
    // end node, where its superjunction keeps none (a boundary) or where the end falls freely
    // into its superjunction; what it passed on over the last sub-step (m3, < 0 when a
    // boundary fed it); and whether it holds its own water (1) or is the superjunction's (0).
    fixed_array_1d<double> us_end_water, ds_end_water, us_end_out, ds_end_out;
    fixed_array_1d<int> us_own, ds_own;
    // End pipes meeting each superjunction: (superlink, 1 for its upstream end or 0 for its
    // downstream end).
    std::vector<std::vector<std::pair<int, int>>> junc_ends;

    gFILE flow_fp; // "superlink_flows.out", open for the run

    // What the last call moved (m3) and how it stepped.
    double taken_vol = 0.0;      // taken from cells by inlets
    double inflow_vol = 0.0;     // into the network
    double outflow_vol = 0.0;    // out of it through outlets and releases
    double to_channel_vol = 0.0; // handed to channel nodes
    int substeps = 0;            // sub-steps of the last call
    double last_dt_c = 0.0;      // Courant limit of the last call, s (0: none)
    double pipe_vol = 0.0;       // water in the pipes after the last call, m3
    // Run total (m3) of what passed the boundary superjunctions without being handed on; < 0
    // when the boundaries fed the network.
    double boundary_out_vol = 0.0;
};

// Sizes the solver arrays for `net` (rows: largest computational pipe count + 2) and sets up
// the superjunction solve, dense or sparse by the network's size.
void superlink_alloc(superlink_solver& s, const sewer_network& net);
// Forces the way of the solvers set up from now on (tests and benchmarks; the program leaves
// it at by_size); returns the way it replaces.
superlink_solve_path superlink_set_solve_path(superlink_solve_path path);
// What the `compare` way has seen in this process: systems solved both ways, and the largest
// relative difference of a sparse head from the dense one (infinite for a NaN).
struct superlink_solve_comparison {
    long systems = 0;
    double worst = 0.0;
};
superlink_solve_comparison superlink_compared();

// Steps 1-7 of one sub-step of length dt (s) for superlink l: depth floor, geometry,
// coefficients, recurrences, end conditions and the two end relations. 0, or -1 after a
// message with the stop raised (a depth routine failed, a division by zero).
int superlink_reduce(superlink_solver& s, sewer_network& net, int l, double dt);
// Back-substitution of superlink l with the new heads: end flows, end depths, interior depths
// and pipe flows.
void superlink_back_substitute(superlink_solver& s, sewer_network& net, int l);
// Limits the flows of a sub-step of dt s so that no interior node and no non-boundary
// superjunction gives more water than it holds and receives; Q_us and Q_ds follow the end
// pipes' flows.
void superlink_limit_outflows(superlink_solver& s, sewer_network& net, double dt);
// Assembles the superjunction system for a sub-step of dt s into G and F (dense path) or the
// sparse values (sparse path; both when comparing), the same sums in the same order.
void superlink_assemble(superlink_solver& s, const sewer_network& net, double dt);
// Solves F H = G and stores the heads (raised to the bottom when more than 1 mm below). 0, or
// -1 with code 134 stored on a singular matrix (heads unchanged). The sparse path gives a zero
// row the dense path's lines and error, and hands a system KLU finds singular, or one with a
// NaN or infinite element, to the dense LU, which answers it as it always has.
int superlink_solve_heads(superlink_solver& s, sewer_network& net);

// LU decomposition in place of a[1..n][1..n] (Crout, implicit row scaling, partial pivoting:
// a later row wins a tie); `scale` is work of n + 1 entries. 0, or -1 after the singular-matrix
// lines.
int ludcmp_cwd(double** a, int n, int* indx, double* d, double* scale);
// Solves with the decomposition: b holds the right-hand side on entry, the solution on return.
void lubksb_cwd(double** a, int n, const int* indx, double* b);
// Writes the three run-time error lines around `message` to standard error.
void sl_nrerror(const char* message);

// Sub-step length of a step of dt s under Courant limit dt_c (s; at most 1e-8: none), at least
// ddt_min unless dt itself is shorter.
double superlink_substep(double dt, double dt_c, double ddt_min);
// Length of the sub-step that starts at t s into a step of dt s, sub-steps being `step` s long.
double superlink_step_length(double dt, double t, double step);
// Courant limit of the network (s; 100,000 when no pipe limits it).
double superlink_courant(const superlink_solver& s, const sewer_network& net);
// Water held at the interior nodes of every superlink, m3.
double superlink_pipe_volume(const superlink_solver& s, const sewer_network& net);
// Water held by the non-boundary superjunctions and the end pipes' halves beside them, m3.
double superlink_manhole_volume(const superlink_solver& s, const sewer_network& net);
// Water (m3) that interior node n of superlink l holds at depth y (m): its plan area and half
// of each pipe beside it, a surcharged pipe keeping its narrow slot above the crown.
double superlink_node_volume(const sewer_network& net, int n, int l, double y);
// Water (m3) that non-boundary superjunction j holds at head H (m).
double superlink_junction_volume(const superlink_solver& s, const sewer_network& net, int j,
                                 double H);
// Water held by the outer halves of end pipes that hold their own, m3.
double superlink_end_half_volume(const superlink_solver& s, const sewer_network& net);
// The outer half of each end pipe that holds its own water, over a sub-step of dt s: it takes
// its pipe's flow, fills to the end node's depth and passes the rest on into its
// superjunction (us_end_out, ds_end_out). A boundary feeds it only where the end is not in
// free fall and is no outlet; where its water falls short of that depth, the end node's depth
// is the one its water gives. A half that stops falling freely gives its water to its
// superjunction at the store.
void superlink_end_halves(superlink_solver& s, sewer_network& net, double dt);
// Books the flows of a sub-step of dt s into the water of the interior nodes and of the
// non-boundary superjunctions, and sets their depths and heads from that water.
void superlink_store(superlink_solver& s, sewer_network& net, double dt);

// First-call state: heads at the superjunction bottoms, every node 0.0001 m deep, no flow.
void superlink_start(superlink_solver& s, sewer_network& net);
// Outlets of one sub-step into channel nodes and cells: each hands on what left its pipes'
// outlet ends (ds_end_out); the volume they hand on (m3) is added to *handed. -1 with code 4000
// stored on a NaN flow; a negative flow moves nothing.
int superlink_outlets(main_var_struct* var, superlink_solver& s, sewer_network& net,
                      double* handed);
// One network step of dt s at call number `call` (0: first-call set-up). 0; -1 with the error
// stored (134, 4000); the flow file failing stops the run (4000) before anything is solved.
int superlink(main_var_struct* var, int call, double dt);
