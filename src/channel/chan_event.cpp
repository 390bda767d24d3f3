#include "channel/chan_event.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"

void chan_event_start(main_var_struct* v, int reset) {
    if (v->links <= 0 || v->yp == nullptr || v->area == nullptr) return;
    if (reset) {
        for (int l = 1; l <= v->links; ++l)
            for (int n = 1; n <= v->nx[l]; ++n) {
                v->qp[n][l] = 0.0;
                v->yp[n][l] = v->bel[n][l];
                if (v->qlat != nullptr) v->qlat[n][l] = 0.0;
            }
        if (v->head_bound) {
            const int l = v->links, n = v->nx[v->links];
            v->yp[n][l] = v->bound_depth + v->bel[n][l];
            v->chan_depth[n][l] = v->bound_depth;
        }
    }
    // The areas still hold the water carried over; the channel step derives the depths from
    // them before it routes.
    ex_section_all(v, 0);
    if (errptr.stop) return;

    const bool con = v->chan_con_trans && v->num_constituents > 0;
    if (v->lakes_present) {
        v->init_lake_vol = 0.0;
        for (int k = 1; k <= v->num_lakes; ++k)
            v->init_lake_vol += v->lake_volume[k];
        if (con && v->lake_mass != nullptr && v->event_lake_mass_init != nullptr)
            for (int c = 1; c <= v->num_constituents; ++c) {
                v->event_lake_mass_init[c] = 0.0;
                for (int k = 1; k <= v->num_lakes; ++k)
                    v->event_lake_mass_init[c] += v->lake_mass[c][k] / 1000.0;
            }
    }
    v->init_chan_vol = 0.0;
    for (int l = 1; l <= v->links; ++l) {
        if (!is_not_structure_lake_or_flooded(v->ltype[l])) continue;
        for (int n = 1; n <= v->nx[l]; ++n) {
            if (std::isnan(v->area[n][l]))
                std::printf(channel_msg::kEventNegArea, n, l, v->ltype[l]);
            v->init_chan_vol += v->chan_dx[l] * v->area[n][l];
            if (con && v->chan_node_mass != nullptr && v->event_chan_mass_init != nullptr)
                for (int c = 1; c <= v->num_constituents; ++c)
                    v->event_chan_mass_init[c] +=
                        v->chan_node_mass[c][n + v->node_dim * l] / 1000.0;
        }
    }
}
