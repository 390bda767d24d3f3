/*
 * Lets other parts of the run change channel state through small setters and clearers. They clear
 * the per-step volumes once those have been taken, set node concentrations and masses, and
 * subtract taken point and lake exchange masses. They also size the constituent, lake, sediment
 * and cell arrays. chan_con_event_book adds one constituent's step masses to the event totals and
 * skips any total that is not allocated.
 */
#include "channel/con_handover.h"

#include <algorithm>
#include <utility>

#include "channel/channel_state.h"
#include "framework/run_state.h"
#include "input/input_view.h"

void chan_con_volumes_taken(main_var_struct* var) {
    channel_state& ch = *var->chan;
    // The routed outlet volume has been taken, so the next step starts from zero.
    ch.chan_out_vol = 0.0;
    // (nodes a lake has taken keep no volume for the day it gives them back)
    for (int l = 1; l <= ch.links; ++l)
        for (int j = 1, last = std::max(ch.nx[l], ch.og_nx1[l]); j <= last; ++j)
            ch.qp_vol[j][l] = 0.0;
    // Exchange volumes exist only with stream loss and an allocated array.
    if (var->chan->stream_loss && ch.gst_qriv_vol != nullptr)
        for (int s = 1; s <= ch.streamcells; ++s)
            for (int k = 1; k <= ch.gst_ncellsingrid[s]; ++k)
                ch.gst_qriv_vol[s][k] = 0.0;
}

void chan_lateral_volumes_taken(main_var_struct* var) {
    channel_state& ch = *var->chan;
    // The lateral volumes are cleared only when the array was allocated.
    if (ch.gst_Vlat)
        for (int s = 1; s <= ch.streamcells; ++s)
            for (int k = 1; k <= ch.gst_ncellsingrid[s]; ++k)
                ch.gst_Vlat[s][k] = 0.0;
}

void chan_con_node_set(main_var_struct* var, int c, int x, double m, double conc) {
    var->chan->chan_node_mass[c][x] = m;
    var->chan->chan_conc.data()[c][x] = conc;
}

void chan_con_node_conc_set(main_var_struct* var, int c, int x, double conc) {
    var->chan->chan_conc.data()[c][x] = conc;
}

void chan_point_mass_taken(main_var_struct* var, int c, int x, double p) {
    // Removes the point mass the caller has taken from the node's flux.
    var->chan->chan_point_mass_flux[c][x] -= p;
}

void chan_lake_gw_vol_taken(main_var_struct* var, int cell) { var->chan->lake_gw_vol[cell] = 0.0; }

void chan_new_bel_set(main_var_struct* var, int j, int l, double bel) {
    var->chan->new_bel[j][l] = bel;
}

void chan_sand_vol0_set(main_var_struct* var, int b, int j, double v) {
    var->chan->ch_sand_vol0[b][j] = v;
}

// ---- The channel constituent arrays the constituent and sediment set-ups size ----

void chan_con_node_rows_add(main_var_struct* var, int before, double** conc, double** mass,
                            int bound, int after) {
    channel_state& ch = *var->chan;
    // The rows are added in three groups, zero rows, then the given rows, then zero rows, so both
    // arrays stay row for row aligned.
    const int nld = ch.node_link_dim;
    if (before > 0) {
        ch.chan_conc.add_arrays(before, 0.0, nld);
        ch.chan_node_mass.add_arrays(before, 0.0, nld);
    }
    if (bound > 0) {
        ch.chan_conc.add_arrays(bound, conc, nld);
        ch.chan_node_mass.add_arrays(bound, mass, nld);
    }
    if (after > 0) {
        ch.chan_conc.add_arrays(after, 0.0, nld);
        ch.chan_node_mass.add_arrays(after, 0.0, nld);
    }
}

void chan_con_totals_alloc(main_var_struct* var, int nc) {
    channel_state& ch = *var->chan;
    const int nld = ch.node_link_dim;
    ch.chan_point_mass_flux.alloc(nc, nld, "channel constituent node array");
    ch.chan_point_conc.alloc_once(nc, nld, "chan_point_conc");
    for (fixed_array_1d<double>* a :
         {&ch.event_chan_mass_init, &ch.event_chan_mass_out, &ch.event_chan_point_mass,
          &ch.event_chan_decay_mass, &ch.event_chan_lat_mass, &ch.event_chan_gw_mass,
          &ch.event_chan_kvl_mass_in, &ch.event_chan_kvl_mass_out})
        a->alloc(nc, "channel constituent total");
}

void chan_con_lake_arrays_alloc(main_var_struct* var, int nc) {
    channel_state& ch = *var->chan;
    // One row per constituent, one column per lake; the groundwater volume has one entry per cell.
    ch.lake_chan_exchange_mass.alloc(nc, ch.num_lakes, "lake constituent array");
    ch.lake_gw_vol.alloc(var->num_cells, "lake_gw_vol");
    for (fixed_array_1d<double>* a :
         {&ch.event_lake_mass_init, &ch.event_lake_decay_mass, &ch.event_lake_precip_mass,
          &ch.event_lake_gw_mass, &ch.event_lake_point_mass, &ch.event_lake_chan_inflow_mass,
          &ch.event_lake_chan_outflow_mass, &ch.event_lake_ov_inflow_mass,
          &ch.event_lake_chan_exchange_mass})
        a->alloc(nc, "lake constituent total");
}

void chan_ov_qlat_vol_alloc(main_var_struct* var) {
    var->chan->ov_qlat_vol.alloc_once(var->num_cells, "ov_qlat_vol");
}

void chan_channel_cells_alloc(main_var_struct* var) {
    var->chan->channel_cells.alloc(var->num_cells, "channel_cells");
}

void chan_sed_bed_alloc(main_var_struct* var) {
    channel_state& ch = *var->chan;
    ch.new_bel.alloc(ch.node_dim, ch.link_dim, "new_bel");
    // new_bel is allocated on each call, while the discharge volumes are made only once so earlier
    // volumes are kept.
    if (ch.qp_vol_sed == nullptr) ch.qp_vol_sed.alloc(ch.node_dim, ch.link_dim, "qp_vol_sed");
}

void chan_con_event_book(main_var_struct* var, int i, const chan_con_event_masses& m, bool lakes) {
    channel_state& ch = *var->chan;
    using share = std::pair<double*, double>;
    // Each pair is a total and this constituent's mass for it; unallocated totals are skipped.
    for (auto [total, x] : {share{ch.event_chan_mass_out, m.out},
                            share{ch.event_chan_point_mass, m.point},
                            share{ch.event_chan_decay_mass, m.decay},
                            share{ch.event_chan_lat_mass, m.lat},
                            share{ch.event_chan_gw_mass, m.gw},
                            share{ch.event_chan_kvl_mass_in, m.kvl_in},
                            share{ch.event_chan_kvl_mass_out, m.kvl_out}})
        if (total != nullptr) total[i] += x;
    // Lake totals are touched only when the caller has lakes.
    if (!lakes) return;
    for (auto [total, x] : {share{ch.event_lake_chan_inflow_mass, m.lake_chan_inflow},
                            share{ch.event_lake_chan_outflow_mass, m.lake_chan_outflow},
                            share{ch.event_lake_point_mass, m.lake_point},
                            share{ch.event_lake_decay_mass, m.lake_decay},
                            share{ch.event_lake_gw_mass, m.lake_gw},
                            share{ch.event_lake_precip_mass, m.lake_precip},
                            share{ch.event_lake_chan_exchange_mass, m.lake_chan_exchange},
                            share{ch.event_lake_ov_inflow_mass, m.lake_ov_inflow}})
        if (total != nullptr) total[i] += x;
}

void chan_lake_exchange_mass_taken(main_var_struct* var, int i, int L, double x) {
    // Removes the mass the caller has taken from lake L's exchange for constituent i.
    var->chan->lake_chan_exchange_mass[i][L] -= x;
}
