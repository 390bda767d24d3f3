#include "channel/con_handover.h"

#include <algorithm>

#include "channel/channel_state.h"
#include "framework/run_state.h"
#include "input/input_view.h"

void chan_con_volumes_taken(main_var_struct* var) {
    channel_state& ch = *var->chan;
    ch.chan_out_vol = 0.0;
    // (nodes a lake has taken keep no volume for the day it gives them back)
    for (int l = 1; l <= ch.links; ++l)
        for (int j = 1, last = std::max(ch.nx[l], ch.og_nx1[l]); j <= last; ++j)
            ch.qp_vol[j][l] = 0.0;
    if (input_view(var)->stream_loss && ch.gst_qriv_vol != nullptr)
        for (int s = 1; s <= ch.streamcells; ++s)
            for (int k = 1; k <= ch.gst_ncellsingrid[s]; ++k)
                ch.gst_qriv_vol[s][k] = 0.0;
}

void chan_lateral_volumes_taken(main_var_struct* var) {
    channel_state& ch = *var->chan;
    if (ch.gst_Vlat)
        for (int s = 1; s <= ch.streamcells; ++s)
            for (int k = 1; k <= ch.gst_ncellsingrid[s]; ++k)
                ch.gst_Vlat[s][k] = 0.0;
}

void chan_con_node_set(main_var_struct* var, int c, int x, double m, double conc) {
    var->chan->chan_node_mass[c][x] = m;
    var->chan->chan_conc.rows[c][x] = conc;
}

void chan_con_node_conc_set(main_var_struct* var, int c, int x, double conc) {
    var->chan->chan_conc.rows[c][x] = conc;
}

void chan_point_mass_taken(main_var_struct* var, int c, int x, double p) {
    var->chan->chan_point_mass_flux[c][x] -= p;
}

void chan_lake_gw_vol_taken(main_var_struct* var, int cell) { var->chan->lake_gw_vol[cell] = 0.0; }

void chan_new_bel_set(main_var_struct* var, int j, int l, double bel) {
    var->chan->new_bel[j][l] = bel;
}

void chan_sand_vol0_set(main_var_struct* var, int b, int j, double v) {
    var->chan->ch_sand_vol0[b][j] = v;
}
