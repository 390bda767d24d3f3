// Allocation of the channel readers' run-state arrays: each helper releases what the field
// held before, so that reading into a record twice leaks nothing. Used by the channel-input,
// grid-stream and lake-block readers.
#pragma once

#include "framework/alloc.h"

namespace chan_alloc {

inline void vec(int*& p, int n, const char* name) {
    i_free(&p);
    l_alloc(&p, n, name);
}
inline void vec(double*& p, int n, const char* name) {
    d_free(&p);
    d_alloc(&p, n, name);
}
inline void mat(int**& p, int n, int m, const char* name) {
    i2_free(&p);
    i2_alloc(&p, n, m, name);
}
inline void mat(double**& p, int n, int m, const char* name) {
    d2_free(&p);
    d2_alloc(n, m, &p, name);
}
inline void cube(int***& p, int n, int m, int k, const char* name) {
    i3_free(&p);
    i3_alloc(n, m, k, &p, name);
}
inline void cube(double***& p, int n, int m, int k, const char* name) {
    d3_free(&p);
    d3_alloc(n, m, k, &p, name);
}

} // namespace chan_alloc
