// The superjunction system of a large storm sewer in compressed columns and its sparse LU with
// partial pivoting (SuiteSparse KLU). The pattern is built and ordered once per network, the
// first solve factors it, later solves refactor with the same pivots and factor afresh when a
// pivot no longer passes. The storm-sewer solver (superlink_solver.cpp) fills the values and
// calls it; the dense LU stays the solver of small networks and of singular systems.
#pragma once

#include <memory>

#include "framework/owned.h"
#include <vector>

struct sewer_network;
struct superlink_klu; // KLU's records (superlink_sparse.cpp)
struct superlink_klu_free {
    void operator()(superlink_klu* k) const;
};

struct superlink_sparse {
    int n = 0;                   // superjunctions
    std::vector<int> Ap, Ai;     // column starts and row numbers, 0-based as KLU takes them
    std::vector<double> Ax;      // the values, refilled every sub-step
    std::vector<int> diag;       // [junction] slot of its diagonal entry
    std::vector<int> up, down;   // [superlink] slots of F[us][ds] and F[ds][us] (-1: boundary row)
    std::vector<double> x;       // [junction - 1] right-hand side in, heads out
    std::vector<double> row_big; // [junction - 1] work: largest element of each row
    owned<superlink_klu, superlink_klu_free> klu;
    long factors = 0;   // full factorisations (pivots chosen) of the run
    long refactors = 0; // refactorisations with the pivots kept
};

// Builds the pattern of `net`'s system (a diagonal per superjunction, and per superlink an
// entry in the row of each end that is not a boundary) and orders it. false when KLU cannot
// (no memory): the caller solves dense.
bool superlink_sparse_setup(superlink_sparse& sp, const sewer_network& net);
// Solves the system in Ap/Ai/Ax with x as right-hand side, the heads left in x. 0; 1 when KLU
// finds a zero pivot or has no memory (x undefined: the caller solves dense).
int superlink_sparse_solve(superlink_sparse& sp);
// Frees the factors and the pattern; the next setup starts afresh.
void superlink_sparse_free(superlink_sparse& sp);
