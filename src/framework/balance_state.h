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
    double init_chan_vol = 0.0;     // initial channel volume at event start
    double final_chan_vol = 0.0;    // final channel volume:")
    // rain volume reaching the surface in the current event (zeroed at event start
    double rain_vol = 0.0;
    double event_lake_precip_vol = 0.0; // precipitation volume onto lakes in the event
    double total_lake_precip_vol = 0.0; // precipitation volume onto lakes over the run
    double ov_to_lake_vol = 0.0;        // overland volume into lakes
    double ov_from_lake_vol = 0.0;      // volume from lakes onto the overland
    // initial surface volume at event start when above 1e-6 m3, else 0 (rain-to-surface step reads
    // and updates it)
    double event_start_ov_vol = 0.0;

    // 1 when an event has ended and its mass balance is still to be written (set by the end-of-
    // event steps, cleared by the mass balance)
    int mass_balance_due = 0;

    double run_init_surface_vol = 0.0; // overland water volume at the start of the run
    double run_init_chan_vol = 0.0; // channel water volume at the start of the run
    double tot_precip_vol = 0.0;    // run total precipitation volume
    double tot_discharge_vol = 0.0;       // run total discharge volume at the outlet
    double final_chan_sand_vol = 0.0;       // sand left in the channels
    double final_chan_wash_vol = 0.0;       // wash load left in suspension in the channels
    // snow on the ground at the start of the run (the initial snow water equivalent), m3
    double run_init_snow_vol = 0.0;

    // run total volume lost to the specified-slope overland boundary
    double tot_ov_slope_bound_out_vol = 0.0;
    // run total volume lost to the specified-head overland boundary
    double tot_ov_head_bound_out_vol = 0.0;
    // run total volume gained from the specified-head overland boundary
    double tot_ov_head_bound_in_vol = 0.0;
    double event_start_ov_slope_bound_out_vol = 0.0; // tot_ov_slope_bound_out_vol at event start
    double event_start_ov_head_bound_out_vol = 0.0;  // tot_ov_head_bound_out_vol at event start
    double event_start_ov_head_bound_in_vol = 0.0;   // tot_ov_head_bound_in_vol at event start
    // run total volume gained from the specified-discharge overland boundary
    double tot_ov_q_bound_in_vol = 0.0;
    double event_start_ov_q_bound_in_vol = 0.0; // tot_ov_q_bound_in_vol at event start
    // run total volume lost to the specified-discharge overland boundary
    double tot_ov_q_bound_out_vol = 0.0;
    double event_start_ov_q_bound_out_vol = 0.0; // tot_ov_q_bound_out_vol at event start
    // run total of specified-discharge boundary volume that could not be met
    double tot_ov_q_bound_unmet_vol = 0.0;
    double event_start_ov_q_bound_unmet_vol = 0.0;   // tot_ov_q_bound_unmet_vol at event start
    double tot_interception_vol = 0.0;               // run total interception volume
    double tot_canopy_sublimation_vol = 0.0;         // run total canopy sublimation volume
    double tot_stream_point_source_vol = 0.0;        // run total volume of channel point sources
    double tot_stream_point_sink_vol = 0.0;          // run total volume of channel point sinks
    double tot_lake_point_source_vol = 0.0;          // run total volume of lake point sources
    double tot_lake_point_sink_vol = 0.0;            // run total volume of lake point sinks
};
