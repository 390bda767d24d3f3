/*
 * Sums the constituent mass left in each store at the end of an event or of the run. The stores
 * hold grams, and every sum divides by 1000 to give kg. There are summing routines for the lakes,
 * the channel nodes, the overland cells and the soil layers. quality_event_end and quality_run_end
 * call them, and each first releases the channels' pending handover. Most sums only add to
 * GLOBAL_MASS_FINAL, so it must be reset earlier: by the lake sum, by run_final_global_start for
 * explicit channels without lakes, or by run_final_start without channel transport.
 */
#include "quality/con_masses.h"

#include "channel/channel_view.h"
#include "channel/lake_input.h"
#include "channel/linktype.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "quality/chan_sed_event.h"
#include "quality/ov_con_sources.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"
#include "quality/sediment.h"
#include "quality/soil_con.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_options.h"

void con_final_lake_masses(main_var_struct* var, bool global) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    // Without lakes or their arrays this returns before any reset, so with `global` the caller
    // must zero GLOBAL_MASS_FINAL itself, as quality_run_end does through run_final_global_start.
    if (!ch.lakes_present || q.lake_mass == nullptr || q.LAKE_MASS_FINAL == nullptr) return;
    // What the last re-partitioning left attached in a lake stays in the watershed too.
    const bool attached = var->quality_opts->sediment_contam && q.lake_tot_mass != nullptr;
    for (int c = 1; c <= q.num_constituents; ++c) {
        q.LAKE_MASS_FINAL[c] = 0.0;
        // The whole-model total is reset here for each constituent, so this call has to come
        // before every other sum that adds to it.
        if (global) q.GLOBAL_MASS_FINAL[c] = 0.0;
        for (int L = 1; L <= ch.num_lakes; ++L) {
            // Lake masses are held in grams. For example, 2500 g in each of two lakes adds 5 kg.
            q.LAKE_MASS_FINAL[c] += q.lake_mass[c][L] / 1000.0;
            if (global) q.GLOBAL_MASS_FINAL[c] += q.lake_mass[c][L] / 1000.0;
            if (global && attached) q.GLOBAL_MASS_FINAL[c] += q.lake_tot_mass[c][L] / 1000.0;
        }
    }
}

void con_final_chan_masses(main_var_struct* var, bool global) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    if (ch.chan_node_mass == nullptr || q.CHAN_MASS_FINAL == nullptr) return;
    const bool attached = var->quality_opts->sediment_contam && q.chan_tot_node_mass != nullptr;
    const int nw = q.num_wash_classes;
    for (int c = 1; c <= q.num_constituents; ++c) {
        q.CHAN_MASS_FINAL[c] = 0.0;
        // The attached totals are reset only when sediment constituents are on; otherwise they
        // keep whatever they held before.
        if (attached) q.CHAN_SED_TOT_MASS[c] = q.CHAN_TOT_NODE_MASS[c] = 0.0;
        for (int l = 1; l <= ch.links; ++l) {
            if (is_structure_lake_or_flooded(ch.ltype[l])) continue;
            int last = ch.nx[l];
            // With lakes, nodes past og_nx1[l] are left out. For example, nx 20 and og_nx1 15 sums
            // nodes 1 to 15.
            if (ch.lakes_present && ch.og_nx1 != nullptr && ch.og_nx1[l] < last)
                last = ch.og_nx1[l];
            for (int n = 1; n <= last; ++n) {
                // Node arrays are flat, with node_dim slots per link: node 3 of link 2 with
                // node_dim 50 is index 103.
                const int x = n + ch.node_dim * l;
                // Dissolved mass is concentration times node volume, which is the reach length
                // chan_dx times the cross-section area[n][l].
                const double dissolved = ch.chan_conc.data()[c][x] * ch.chan_dx[l] * ch.area[n][l];
                q.CHAN_MASS_FINAL[c] += dissolved / 1000.0;
                if (global) q.GLOBAL_MASS_FINAL[c] += dissolved / 1000.0;
                if (!attached) continue;
                // The node's total goes only into CHAN_TOT_NODE_MASS; GLOBAL_MASS_FINAL takes the
                // dissolved and attached parts instead.
                q.CHAN_TOT_NODE_MASS[c] += q.chan_tot_node_mass[c][x] / 1000.0;
                double on_sediment = 0.0;
                // Each wash class w uses the contaminated-sediment concentration of its sediment
                // class sed_class[w], weighted by that class's wash volume at the node.
                for (int w = 1; w <= nw; ++w)
                    on_sediment += q.ch_wash_vol[n][l][w] *
                                   q.chan_sed_contam_node_conc[c][x][q.ov_sed->sed_class[w]];
                q.CHAN_SED_TOT_MASS[c] += on_sediment / 1000.0;
                if (global) q.GLOBAL_MASS_FINAL[c] += on_sediment / 1000.0;
            }
        }
    }
}

void event_constituent_masses(main_var_struct* var) {
    // Pending top-layer mass is booked into the soil first, so the soil-layer sums below include
    // it.
    soil_con_book_pending(var);
    quality_state& q = *var->quality;
    const int nc = q.num_constituents;
    const bool sediment = var->quality_opts->sediment_contam != 0;
    if (quality_view(var)->chan_con_trans && chan_view(var)->lakes_present &&
        q.event_lake_mass_final)
        for (int c = 1; c <= nc; ++c) {
            q.event_lake_mass_final[c] = 0.0;
            for (int L = 1; L <= chan_view(var)->num_lakes; ++L)
                q.event_lake_mass_final[c] += var->quality->lake_mass[c][L] / 1000.0;
        }
    if (quality_view(var)->ov_con_trans) {
        const bool soil = var->quality_opts->soil_con_trans != 0;
        for (int c = 1; c <= nc; ++c) {
            q.OV_MASS_FINAL[c] = q.OV_LAND_MASS_FINAL[c] = 0.0;
            if (soil) q.event_soil_mass_final[c] = 0.0;
            for (int i = 1; i <= var->num_cells; ++i) {
                // Cells for which cell_in_channel_lake holds are left out of the overland
                // dissolved mass, but their land mass still counts.
                if (!cell_in_channel_lake(var, i)) q.OV_MASS_FINAL[c] += q.ov_mass[c][i] / 1000.0;
                q.OV_LAND_MASS_FINAL[c] += q.soil_column_mass[c][i] / 1000.0;
                if (soil)
                    for (int j = 1; j <= q.con_soil_layers; ++j)
                        q.event_soil_mass_final[c] += q.soil_mass[c][i][j] / 1000.0;
            }
        }
    }
    // `global` is false here, so the event balance keeps the channel totals apart from
    // GLOBAL_MASS_FINAL.
    if (quality_view(var)->chan_con_trans) con_final_chan_masses(var, false);
    // Returns when the sediment arrays have fewer rows than there are constituents.
    if (!sediment || q.OV_SED_SUSP_MASS.get_num_cells() < nc) return;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    for (int c = 1; c <= nc; ++c) {
        q.OV_SED_SUSP_MASS[c] = q.OV_TOT_MASS_FINAL[c] = 0.0;
        for (int i = 1; i <= var->num_cells; ++i) {
            // OV_TOT_MASS_FINAL takes each cell's total mass in its water. OV_SED_SUSP_MASS takes
            // only the part on suspended sediment, which is concentration per class times
            // suspended volume.
            q.OV_TOT_MASS_FINAL[c] += q.sed_bound_suspended_mass[c][i] / 1000.0;
            for (int s = 1; s <= classes; ++s)
                q.OV_SED_SUSP_MASS[c] +=
                    q.sed_bound_conc[c][i][s] * q.ov_sed_vol_susp[i][s] / 1000.0;
        }
    }
}

// Returns grams. Overland lateral sources count negative; overland sediment sources (with sediment
// constituents) and channel lateral masses count positive. For example, -300 g overland lateral,
// +40 g sediment and +250 g in the channel nodes give -10 g.
double con_pending_exchange_mass(main_var_struct* var, int c) {
    quality_state& q = *var->quality;
    const channel_state& ch = *chan_view(var);
    double pending = 0.0;
    const double* sed = var->quality_opts->sediment_contam ? q.ov_sed_src[c] : nullptr;
    for (int j = 1; j <= var->num_cells; ++j) {
        pending -= q.ov_qlat_src[c][j];
        if (sed != nullptr) pending += sed[j];
    }
    if (input_view(var)->chan_explic && q.chan_qlat_mass != nullptr &&
        q.chan_qlat_mass[c] != nullptr)
        for (int l = 1; l <= ch.links; ++l)
            for (int n = 1; n <= ch.nx[l]; ++n)
                pending += q.chan_qlat_mass[c][n + l * ch.node_dim];
    return pending;
}

namespace {

void run_final_start(main_var_struct* var) {
    quality_state& q = *var->quality;
    for (int c = 1; c <= q.num_constituents; ++c) {
        q.OV_MASS_FINAL[c] = q.OV_LAND_MASS_FINAL[c] = 0.0;
        // With channel transport, the whole-model total is left as quality_run_end's lake and
        // channel sums set it.
        if (!quality_view(var)->chan_con_trans) q.GLOBAL_MASS_FINAL[c] = 0.0;
        if (var->quality_opts->soil_con_trans) q.event_soil_mass_final[c] = 0.0;
    }
}

void run_final_global_start(main_var_struct* var) {
    quality_state& q = *var->quality;
    for (int c = 1; c <= q.num_constituents; ++c)
        q.GLOBAL_MASS_FINAL[c] = 0.0;
}

// Runs only with soil transport. Every layer of every cell goes into both the soil final and the
// whole model.
void run_final_soil_mass(main_var_struct* var, int c) {
    quality_state& q = *var->quality;
    for (int i = 1; i <= var->num_cells; ++i)
        for (int j = 1; j <= q.con_soil_layers; ++j) {
            q.event_soil_mass_final[c] += q.soil_mass[c][i][j] / 1000.0;
            q.GLOBAL_MASS_FINAL[c] += q.soil_mass[c][i][j] / 1000.0;
        }
}

void run_final_overland_mass(main_var_struct* var, int c) {
    quality_state& q = *var->quality;
    const bool soil = var->quality_opts->soil_con_trans != 0;
    const bool sed = var->quality_opts->sediment_contam != 0;
    const bool explic = input_view(var)->chan_explic != 0;
    const bool wt = var->subsurface_opts->water_table != 0;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    if (sed) q.OV_SED_SUSP_MASS[c] = 0.0;
    // A cell's dissolved mass is the one it holds: its concentration is that of the last
    // transport step, and the depth has moved on since.
    for (int i = 1; i <= var->num_cells; ++i) {
        if (!cell_in_channel_lake(var, i)) {
            const double m = q.ov_mass[c][i] / 1000.0;
            q.OV_MASS_FINAL[c] += m;
            q.GLOBAL_MASS_FINAL[c] += m;
        }
        // With soil transport, run_final_soil_mass has already put the soil layers into
        // GLOBAL_MASS_FINAL, so the column mass is added only without it to avoid counting twice.
        // The land final takes it either way.
        if (!soil) q.GLOBAL_MASS_FINAL[c] += q.soil_column_mass[c][i] / 1000.0;
        q.OV_LAND_MASS_FINAL[c] += q.soil_column_mass[c][i] / 1000.0;
        if (!sed) continue;
        double attached = 0.0;
        for (int s = 1; s <= classes; ++s)
            attached += q.sed_bound_conc[c][i][s] * q.ov_sed_vol_susp[i][s];
        q.OV_SED_SUSP_MASS[c] += attached / 1000.0;
        q.GLOBAL_MASS_FINAL[c] += attached / 1000.0;
    }
    // Without explicit channels, the attached mass that left overland is added to the run's
    // outflow.
    if (sed && !explic) q.GLOBAL_MASS_OUT[c] += q.OV_SED_OUT_MASS[c];
    // Soil-only nutrient slots are left out of the mass pending between stores.
    if (q.constituent_type[c] != CON_SOIL_NUTRIENT)
        q.GLOBAL_MASS_FINAL[c] += con_pending_exchange_mass(var, c) / 1000.0;
    // Groundwater mass the soil columns gave up and the surface has yet to receive: the
    // columns' balance has it out, the watershed still holds it.
    const double* rising = soil && wt ? soil_view(var)->ov_exfil_con_mass[c] : nullptr;
    if (rising != nullptr)
        for (int i = 1; i <= var->num_cells; ++i)
            q.GLOBAL_MASS_FINAL[c] += rising[i] / 1000.0;
}

} // namespace

void quality_event_end(main_var_struct* var) {
    // The mass the channels took with their last water is owed before any ledger is summed.
    ov_con_release_channel_handover(var);
    // The sediment sums run before the constituent masses.
    if (input_view(var)->sed_flags.soil_erosion) event_sediment_sums(var);
    if (quality_view(var)->ov_con_trans || quality_view(var)->chan_con_trans)
        event_constituent_masses(var);
}

void con_run_final_masses(main_var_struct* var) {
    // run_final_start must run before the per-constituent sums, because those only add.
    if (quality_view(var)->con_trans) run_final_start(var);
    const int nc = quality_view(var)->num_constituents;
    if (var->quality_opts->soil_con_trans)
        for (int c = 1; c <= nc; ++c)
            run_final_soil_mass(var, c);
    if (quality_view(var)->ov_con_trans)
        for (int c = 1; c <= nc; ++c)
            run_final_overland_mass(var, c);
}

void quality_run_end(main_var_struct* var) {
    ov_con_release_channel_handover(var);
    const bool chan = quality_view(var)->chan_con_trans != 0;
    // The lake sum comes first because it resets the whole-model total that the later sums add to.
    if (chan) con_final_lake_masses(var, true);
    // What reached the soil's top layer since the last soil step counts in the run's masses.
    soil_con_book_pending(var);
    if (chan && input_view(var)->chan_explic) {
        // con_final_chan_masses only adds to the whole-model total, and without lakes the lake sum
        // returned before resetting it, so it is reset here.
        if (!chan_view(var)->lakes_present) run_final_global_start(var);
        con_final_chan_masses(var, true);
    }
    // This comes last, because run_final_start keeps the whole-model total under channel
    // transport.
    con_run_final_masses(var);
}
