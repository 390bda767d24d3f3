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
        i_free(&outlet_chan_node);
        i_free(&outlet_chan_link);
        d_free(&outlet_q_to_channel);
    }
    drain_var_struct(const drain_var_struct&) = delete;
    drain_var_struct& operator=(const drain_var_struct&) = delete;

    int drain_junctions = 0;    // number of junctions
    int** inlet_type = nullptr; // [node][link] inlet codes; row 0 holds the junction codes
    double* Q_junc = nullptr;   // flow at each junction in the current step, m3/s
    // Outlets into the channel: the channel node and link of each, and the volume (m3) each
    // delivers over the current channel step.
    int chan_outlets = 0;
    int* outlet_chan_node = nullptr;
    int* outlet_chan_link = nullptr;
    double* outlet_q_to_channel = nullptr;
};
