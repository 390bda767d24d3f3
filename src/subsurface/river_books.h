// The aquifer's inbox of the channels' exchange: river_source and lake_source hold, per cell,
// the m3 (positive into the stream or lake) that channel routing exchanged with the aquifer
// since the groundwater step or the channel's own tally last took it. The channel books them
// through these verbs, the amount as argument, where the exchange happens (every stream cell
// and lake cell of every accepted sub-step, so the additions keep their order); the aquifer
// takes them in its own step. Inline: they are called in the routing's cell loops.
#pragma once

#include "framework/run_state.h"
#include "subsurface/subsurface_state.h"

// q m3 exchanged by the part of node n of link l that lies in cell `cell`; av_qriv keeps the
// node's share for the groundwater-exchange output while that output runs.
inline void gw_book_river_exchange(main_var_struct* var, int cell, int n, int l, double q) {
    var->subsurface->river_source[cell] += q;
    if (var->subsurface->av_qriv != nullptr) var->subsurface->av_qriv[n][l] += q;
}

// q m3 exchanged through the bed of a channel lake in cell `cell`.
inline void gw_book_lake_exchange(main_var_struct* var, int cell, double q) {
    var->subsurface->lake_source[cell] += q;
}

// The channel step has counted cell i's stream exchange into its own totals.
inline void gw_clear_river_source(main_var_struct* var, int i) {
    var->subsurface->river_source[i] = 0.0;
}

// The channel step has counted cell i's lake-bed exchange into its own totals.
inline void gw_clear_lake_source(main_var_struct* var, int i) {
    var->subsurface->lake_source[i] = 0.0;
}

// The channel network of nd nodes by ld links is set up with stream-aquifer exchange: av_qriv
// is made for it (once).
inline void gw_alloc_river_exchange(main_var_struct* var, int nd, int ld) {
    var->subsurface->av_qriv.alloc_once(nd, ld, "av_qriv");
}

// The channel lakes of a grid of n cells exchange water with the aquifer: lake_source is made
// (anew) for them.
inline void gw_alloc_lake_exchange(main_var_struct* var, int n) {
    var->subsurface->lake_source.alloc(n, "lake_source");
}
