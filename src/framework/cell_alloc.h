// Allocators of the per-cell array groups, which the processes allocate once per run after the
// mask has numbered the cells: an array that exists already is kept, so that no path through
// the groups can allocate one twice and lose the first. Used by each process's allocation
// function; the run's per-cell allocation (run/cell_arrays) calls those in a fixed order.
#pragma once

#include "framework/alloc.h"

namespace cell_alloc {

inline void vec(double*& p, int n, const char* name) {
    if (p == nullptr) d_alloc(&p, n, name);
}
inline void vec(int*& p, int n, const char* name) {
    if (p == nullptr) l_alloc(&p, n, name);
}
inline void mat(double**& p, int n, int m, const char* name) {
    if (p == nullptr) d2_alloc(n, m, &p, name);
}
inline void cube(double***& p, int n, int m, int k, const char* name) {
    if (p == nullptr) d3_alloc(n, m, k, &p, name);
}

} // namespace cell_alloc
