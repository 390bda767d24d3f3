// The stream-aquifer exchange as the channel step hands it to the aquifer: river_source holds,
// per cell, the m3 (positive into the stream) that channel routing exchanged since the
// groundwater step or the channel's own tally last took it. Inline: channel routing books every
// stream cell of every accepted sub-step, and the channel step clears every cell.
#pragma once

#include "framework/run_state.h"
#include "subsurface/subsurface_state.h"

// q m3 exchanged by the part of node n of link l that lies in cell `cell`; av_qriv keeps the
// node's share for the groundwater-exchange output while that output runs.
inline void gw_book_river_exchange(main_var_struct* var, int cell, int n, int l, double q) {
    var->subsurface->river_source[cell] += q;
    if (var->subsurface->av_qriv != nullptr) var->subsurface->av_qriv[n][l] += q;
}

// The channel step has counted cell i's exchange into its own totals.
inline void gw_clear_river_source(main_var_struct* var, int i) {
    var->subsurface->river_source[i] = 0.0;
}

// The channel network of nd nodes by ld links is set up with stream-aquifer exchange: av_qriv
// is made for it (once).
inline void gw_alloc_river_exchange(main_var_struct* var, int nd, int ld) {
    var->subsurface->av_qriv.alloc_once(nd, ld, "av_qriv");
}
