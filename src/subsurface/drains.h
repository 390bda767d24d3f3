// Subsurface drain network: the record the drain reader creates and the run state owns
// (`drain_vars`). The drain step fills it; the event start and the summaries read it.
#pragma once

#include "framework/alloc.h"

// Its arrays and totals come with the drain network; the destructor releases them.
class drain_var_struct {
  public:
    drain_var_struct() = default;
    ~drain_var_struct() {
        i2_free(&inlet_type);
        d_free(&Q_junc);
    }
    drain_var_struct(const drain_var_struct&) = delete;
    drain_var_struct& operator=(const drain_var_struct&) = delete;

    int drain_junctions = 0;    // number of junctions
    int** inlet_type = nullptr; // [node][link] inlet codes; row 0 holds the junction codes
    double* Q_junc = nullptr;   // flow at each junction in the current step, m3/s
};
