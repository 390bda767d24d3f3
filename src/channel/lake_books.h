// What the overland flow moves into and out of a channel lake: the lake's volume changes and the
// step's inflow (lake_in_dv) or outflow (lake_out_dv) records it, so that chan_book_lakes can
// move it to the run's totals. The overland schemes, boundaries and low spots call these where
// water crosses into or out of a lake cell; they are inline because the schemes call them for
// every lake face of every sub-step.
#pragma once

#include <cmath>

#include "channel/channel_state.h"
#include "framework/run_state.h"

// v m3 (v >= 0) into lake L.
inline void chan_lake_receive(main_var_struct* var, int L, double v) {
    var->chan->lake_volume[L] += v;
    var->chan->lake_in_dv[L] += v;
}

// v m3 (v >= 0) out of lake L.
inline void chan_lake_give(main_var_struct* var, int L, double v) {
    var->chan->lake_volume[L] -= v;
    var->chan->lake_out_dv[L] += v;
}

// w m3 into lake L when positive, out of it otherwise.
inline void chan_lake_exchange(main_var_struct* var, int L, double w) {
    if (w > 0.0)
        var->chan->lake_in_dv[L] += w;
    else
        var->chan->lake_out_dv[L] += std::fabs(w);
    var->chan->lake_volume[L] += w;
}

// A step of the overland flow starts (again): every lake's records of the step are cleared, and
// when the step is begun again (`undo`) what it had moved goes back into the lakes first.
inline void chan_lake_clear_step(main_var_struct* var, bool undo) {
    for (int L = 1; L <= var->chan->num_lakes; ++L) {
        if (undo) var->chan->lake_volume[L] += var->chan->lake_out_dv[L] - var->chan->lake_in_dv[L];
        var->chan->lake_in_dv[L] = 0.0;
        var->chan->lake_out_dv[L] = 0.0;
    }
}

// A step of the overland flow begun again from a saved lake L: its level and volume as saved,
// nothing moved yet.
inline void chan_lake_restore(main_var_struct* var, int L, double elev, double volume) {
    var->chan->lake_elev[L] = elev;
    var->chan->lake_volume[L] = volume;
    var->chan->lake_in_dv[L] = 0.0;
    var->chan->lake_out_dv[L] = 0.0;
}
