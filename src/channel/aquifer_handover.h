// What the channel hands the groundwater step: the aquifer takes in (and clears) the lakes'
// exchange volumes and the stream-aquifer exchange fills the channels' and lakes' exchange rates,
// in place within the aquifer's own cell and node loops, so the channel lends those arrays for
// that step.
#pragma once

class main_var_struct;

// The lakes' groundwater exchange volumes `lake_source` [cell] (m3, out of the aquifer),
// writable, for the groundwater solve and its tally of held cells; null where not made.
double* chan_lake_source_for_aquifer(main_var_struct* var);

// The exchange rates the stream-aquifer exchange fills, null where not made.
struct chan_aquifer_exchange_arrays {
    double** qriv = nullptr;     // [node][link], m2/s
    double** gst_qriv = nullptr; // [stream cell][entry], m2/s
    double* gst_qlake = nullptr; // [cell], m2/s
};
// The channel's arrays, writable, for one stream-aquifer exchange.
chan_aquifer_exchange_arrays chan_arrays_for_aquifer_exchange(main_var_struct* var);
