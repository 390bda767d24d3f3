// The totals of the overall balance: the volumes that enter, leave and stay in each store over
// the event and the run, the outlet's discharge and peak, and the balance errors. Each process
// books its own flows here; output writes the balance from them. The run-state record holds it
// as `var->balance`.
#pragma once

#include "framework/calendar.h"

struct balance_state {
    // outlet discharge this step (m3/s; screen line "Qout=%16.8lf cms"); the event ends when it
    // falls below the minimum event discharge
    double q_outlet = 0.0;

    // running sum of the outlet outflow volume in the current event (added each overland step;
    // zeroed at event start)
    double discharge_vol_sum = 0.0;
    double init_ov_vol = 0.0;       // initial overland volume at event start
    double final_chan_vol = 0.0;    // final channel volume:")
    double ov_to_lake_vol = 0.0;        // overland volume into lakes
    double ov_from_lake_vol = 0.0;      // volume from lakes onto the overland
    // initial surface volume at event start when above 1e-6 m3, else 0 (rain-to-surface step reads
    // and updates it)
    double event_start_ov_vol = 0.0;

    // 1 when an event has ended and its mass balance is still to be written (set by the end-of-
    // event steps, cleared by the mass balance)
    int mass_balance_due = 0;

    double tot_discharge_vol = 0.0;       // run total discharge volume at the outlet
    double final_chan_sand_vol = 0.0;       // sand left in the channels
    double final_chan_wash_vol = 0.0;       // wash load left in suspension in the channels

    // run total volume lost to the specified-head overland boundary
    double tot_ov_head_bound_out_vol = 0.0;
    // run total volume gained from the specified-head overland boundary
    double tot_ov_head_bound_in_vol = 0.0;
};
