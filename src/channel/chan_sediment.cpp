/*
 * Moves sediment between the overland cells along streams and their channel nodes for one time
 * step, then runs the channel's sand and wash transport and adds the step's volumes to run and
 * event totals. chan_sediment_exchange first clears the lateral table qlat_sed, then visits each
 * grid cell of each stream cell. Where channel water leaves over the bank under the backwater or
 * overbank rule, wash load goes back to the cell; otherwise a wet cell sends its share of
 * suspended and loose sediment into the node, with the constituent mass of wash classes when
 * sediment_contam is on. After chan_sedxport and chan_wash_transport, step_totals and (only with
 * lakes) lake_totals add step values to the totals and zero the step tables. A false return comes
 * with the stop code set.
 */
#include "channel/chan_sediment.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "overland/overland_state.h"
#include "quality/entry_points_quality.h"
#include "quality/sediment.h"
#include "soil/layered.h"

namespace {

// The cell's mixing layer: soil volume (m3) and fine (wash-load) fraction of its top layer.
struct mixing_layer {
    double soil_vol = 0.0;
    double fine = 0.0;
};

// The volume is in m3 because depth is in cm, hence the division by 100: a 30 m cell (A = 900), 5
// cm and porosity 0.4 give 0.6 * 5 * 900 / 100 = 27 m3. fine sums the cell's top-layer fractions
// over the wash classes only.
mixing_layer mixing_layer_of(const main_var_struct* var, int cell) {
    mixing_layer m;
    double depth = var->mixing_layer_depth; // cm
    double porosity = 0.0;
    if (var->inf_layered_soil) {
        const layered& s = var->soil_layers[var->soiltype[cell]];
        const double top = ly(s, LY_THICKNESS, 1);
        // Each entry takes its own depth; the run's setting stays as the user gave it.
        if (depth < 1e-16 || top < depth) depth = top;
        porosity = ly(s, LY_POROSITY, 1);
    } else if (var->phi_map != nullptr) {
        porosity = var->phi_map[cell];
    }
    const double A = var->gridsize * var->gridsize;
    m.soil_vol = (1.0 - porosity) * depth * A / 100.0;
    for (int w = 1; w <= var->num_wash_classes; ++w)
        m.fine += var->ov_sed->sed_fract[cell][var->ov_sed->sed_class[w]][1];
    return m;
}

// The exchange follows the backwater/overbank rule when the run enables either one, or when the
// link's type is backwater or overbank.
bool rule_in_force(const main_var_struct* var, int link) {
    const int w = var->chan->ltype[link];
    return var->options->overland_backwater || is_backwater(w) || var->overbank_flow ||
           is_overbank(w);
}

// Wash load carried back onto the cell by channel water leaving over the bank.
void return_wash_load(main_var_struct* var, int s, int k, double step) {
    // The caller calls this only for qlat below -1e-16, so vol is negative. The channel-side
    // tables and totals therefore fall, and subtracting vol from vol_sed[c][cls][2] raises the
    // cell's suspended volume.
    const int l = var->chan->gst_link[s][k], j = var->chan->gst_node[s][k],
              c = var->chan->gst_gnum[s][k];
    const double p = var->chan->gst_pct[s][k];
    for (int w = 1; w <= var->num_wash_classes; ++w) {
        const int cls = var->ov_sed->sed_class[w];
        const double vol = var->chan->chan_dx[l] * p * var->chan->qlat[j][l] *
                           var->SS_node_conc_vol[j + l * var->chan->node_dim][w] * step;
        var->qlat_sed[j][l][cls] += vol;
        var->qlat_tot_sed[j][l][cls] += vol;
        var->tot_sed_to_chan[cls] += vol;
        var->event_sed_to_chan[cls] += vol;
        var->tot_sed_to_chan[0] += vol;
        var->event_sed_to_chan[0] += vol;
        var->ov_sed->vol_sed[c][cls][2] -= vol;
    }
}

// The cell's suspended and loose sediment, share p, into the node. False on a bad volume.
bool deliver_sediment(main_var_struct* var, int s, int k, const mixing_layer& mix) {
    const int l = var->chan->gst_link[s][k], j = var->chan->gst_node[s][k],
              c = var->chan->gst_gnum[s][k];
    const double p = var->chan->gst_pct[s][k];
    double*** vs = var->ov_sed->vol_sed;
    for (int cls = 1; cls <= var->sed_flags.num_sed_classes; ++cls) {
        // Entry [2] is the cell's suspended volume and [3] its loose volume, each cut to the share
        // p. With p = 0.5, 2 and 1 give a = 1 and b = 0.5, so 1.5 goes to the node and the cell
        // keeps 1 and 0.5.
        const double a = vs[c][cls][2] * p;
        const double b = vs[c][cls][3] * p;
        const double vol = a + b;
        // Classes with sand[cls] == 0 are wash load; only they count in the [0] wash totals and
        // carry constituent mass.
        const bool wash = var->sand[cls] == 0;
        var->tot_sed_to_chan[cls] += vol;
        var->event_sed_to_chan[cls] += vol;
        var->qlat_sed[j][l][cls] += vol;
        var->qlat_tot_sed[j][l][cls] += vol;
        if (wash) {
            var->tot_sed_to_chan[0] += vol;
            var->event_sed_to_chan[0] += vol;
        }
        // A NaN would spread through the transport step, so it sets the stop code and makes the
        // whole exchange return false.
        if (std::isnan(var->qlat_sed[j][l][cls])) {
            std::printf("%s", channel_msg::kQlatSedNaN);
            errptr.code = ERR_STOP;
            main_err(&errptr);
            return false;
        }
        if (wash && var->options->sediment_contam) {
            const int idx = j + l * var->chan->node_dim;
            // Concentration attached to the soil is its mass over the fine soil volume, less the
            // dissolved fraction. Suspended sediment carries its own concentration per class.
            const double divisor = mix.soil_vol * mix.fine;
            for (int cc = 1; cc <= var->num_constituents; ++cc) {
                // Attached concentration of the soil; none where the layer holds no fines.
                const double m = divisor != 0.0 ? var->soil_mass[cc][c][1] / divisor *
                                                      (1.0 - var->soil_diss_frac[cc][c][1])
                                                : 0.0;
                const double ms = var->ov_susp_sed_conc[cc][c][cls] * a;
                const double mb = b * m;
                const double mt = ms + mb;
                var->ov_soil_sed_mass[cc][c] -= mb;
                var->ov_susp_sed_mass[cc][c] -= ms;
                var->chan_qlat_sed_mass[cc][idx][cls] += mt;
                var->chan_qlat_sed_mass[cc][idx][0] += mt;
                var->event_chan_qlat_sed_mass[cc] += mt / 1000.0;
                var->CHAN_QLAT_SED_MASS[cc] += mt / 1000.0;
            }
        }
        vs[c][cls][2] -= a;
        vs[c][cls][3] -= b;
    }
    return true;
}

void step_totals(main_var_struct* var, double step) {
    // The per-node volume table starts each step from zero.
    for (int l = 1; l <= var->chan->links; ++l)
        for (int n = 1; n <= var->chan->nx[l]; ++n)
            var->chan->qp_vol_sed[n][l] = 0.0;
    for (int i = 1; i <= var->num_sand_classes; ++i) {
        var->tot_sand_to_chan += var->totalsand[i];
        var->event_sand_to_chan += var->totalsand[i];
        var->totalsand[i] = 0.0;
    }
    for (int i = 1; i <= var->num_sand_classes + 1; ++i) {
        var->tot_sand_out += var->qs_out_chan_sand[i] * step;
        var->event_sand_out += var->qs_out_chan_sand[i] * step;
    }
    const double wash = var->qs_out_chan_wash[0];
    var->tot_wash_out += wash * step;
    var->event_wash_out += wash * step;
    if (wash > var->event_max_wash_rate) var->event_max_wash_rate = wash;
    if (var->optimize && var->options->optimize_sed && var->in_sed_loc)
        for (int loc = 1; loc <= var->num_sed_locations; ++loc) {
            // Node addresses are link * node_dim + node. With node_dim 50, link 3 and node 7, the
            // address is 157.
            const int i = var->slink[loc] * var->chan->node_dim + var->snode[loc];
            double q = 0.0;
            for (int w = 1; w <= var->num_wash_classes; ++w)
                q += var->qsmax[i][w];
            // Each sediment location keeps its accumulated wash volume and its peak summed wash
            // rate.
            var->vol_loc[loc] += q * step;
            if (q > var->qp_loc[loc]) var->qp_loc[loc] = q;
        }
}

// Adds x to [L][0] and [0][0] of a step table and of its run table.
void to_sums(double** step_table, double** run_table, int L, double x) {
    // Column 0 holds the lake's total over classes, and row 0 the total over lakes.
    step_table[L][0] += x;
    step_table[0][0] += x;
    run_table[L][0] += x;
    run_table[0][0] += x;
}

void lake_totals(main_var_struct* var) {
    for (int L = 1; L <= var->chan->num_lakes; ++L) {
        for (int w = 1; w <= var->num_wash_classes; ++w) {
            const int s = var->ov_sed->sed_class[w];
            double** step_tables[4] = {var->SS_vol_lake_to_chan, var->SS_vol_chan_to_lake,
                                       var->SS_vol_lake_to_overland, var->SS_vol_lake_settled};
            double** run_tables[4] = {var->GLOBAL_SS_vol_lake_to_chan, var->GLOBAL_SS_vol_chan_to_lake,
                                      var->GLOBAL_SS_vol_lake_to_overland,
                                      var->GLOBAL_SS_vol_lake_settled};
            // Settled and from_cells are read before the loop zeroes the step tables and before
            // the last loop clears sed_vol_overland_to_lake, so both keep this step's values.
            const double settled = var->SS_vol_lake_settled[L][w];
            const double from_cells = var->sed_vol_overland_to_lake[L][s];
            for (int t = 0; t < 4; ++t) {
                const double x = step_tables[t][L][w];
                run_tables[t][L][w] += x;
                to_sums(step_tables[t], run_tables[t], L, x);
                step_tables[t][L][w] = 0.0;
            }
            var->GLOBAL_SS_vol_overland_to_lake[L][w] += from_cells;
            var->SS_vol_overland_to_lake[L][w] += from_cells;
            to_sums(var->SS_vol_overland_to_lake, var->GLOBAL_SS_vol_overland_to_lake, L, from_cells);
            var->sed_vol_overland_to_lake[L][0] += from_cells;
            var->tot_lake_wash_settled += settled;
            var->event_lake_wash_settled += settled;
            var->tot_lake_wash_in += from_cells;
            var->event_lake_wash_in += from_cells;
        }
        for (int i = 1; i <= var->num_sand_classes; ++i) {
            // The sand classes follow the wash classes in sed_class, hence the offset
            // num_wash_classes + i.
            const double x =
                var->sed_vol_overland_to_lake[L][var->ov_sed->sed_class[var->num_wash_classes + i]];
            var->tot_lake_depo_in[L] += x;
            var->tot_lake_depo_in[0] += x;
            var->event_lake_depo_in[L] += x;
            var->event_lake_depo_in[0] += x;
        }
        for (int i = 1; i <= var->num_sand_classes + 1; ++i) {
            const double x = var->lake_depo_vol[L][i];
            var->tot_lake_sand_in[L] += x;
            var->tot_lake_sand_in[0] += x;
            var->event_lake_sand_in[L] += x;
            var->event_lake_sand_in[0] += x;
            var->lake_depo_vol[L][i] = 0.0;
        }
        // This loop zeroes each class entry of the lake, so it must stay after the wash and sand
        // loops that read those entries.
        for (int k = 1; k <= var->sed_flags.num_sed_classes; ++k) {
            const double x = var->sed_vol_overland_to_lake[L][k];
            var->GLOBAL_sed_vol_overland_to_lake[L][k] += x;
            var->GLOBAL_sed_vol_overland_to_lake[L][0] += x;
            var->sed_vol_overland_to_lake[L][0] += x;
            var->sed_vol_overland_to_lake[0][k] += x;
            var->sed_vol_overland_to_lake[0][0] += x;
            var->sed_vol_overland_to_lake[L][k] = 0.0;
        }
    }
}

} // namespace

bool chan_sediment_exchange(main_var_struct* var, double step) {
    const int classes = var->sed_flags.num_sed_classes;
    // Clearing is needed because return_wash_load and deliver_sediment add into qlat_sed with +=.
    // Nodes 1..og_nx1 and classes 0..num_sed_classes are cleared, with 0 being the class total.
    for (int l = 1; l <= var->chan->links; ++l)
        for (int n = 1; n <= var->chan->og_nx1[l]; ++n)
            for (int k = 0; k <= classes; ++k)
                var->qlat_sed[n][l][k] = 0.0;

    for (int s = 1; s <= var->chan->streamcells; ++s)
        for (int k = 1; k <= var->chan->gst_ncellsingrid[s]; ++k) {
            const int l = var->chan->gst_link[s][k], j = var->chan->gst_node[s][k],
                      c = var->chan->gst_gnum[s][k];
            mixing_layer mix;
            if (var->options->sediment_contam) mix = mixing_layer_of(var, c);
            if (is_lake_or_flooded(var->chan->ltype[l]) || is_structure(var->chan->ltype[l]))
                continue;
            // Under the rule, a node that takes in no lateral water gets no sediment. Only an
            // outflow below -1e-16 with overbank flow on returns wash load, and a near-zero qlat
            // does nothing. Off the rule, a cell needs water depth of at least 1e-16 to deliver.
            if (rule_in_force(var, l) && var->chan->qlat[j][l] < 1e-16) {
                if (var->overbank_flow && var->chan->qlat[j][l] < -1e-16)
                    return_wash_load(var, s, k, step);
            } else if (var->ov->h[c] >= 1e-16) {
                // A failed delivery ends the step at once, so no transport runs and no totals are
                // taken.
                if (!deliver_sediment(var, s, k, mix)) return false;
            }
        }

    chan_sedxport(var, step);
    chan_wash_transport(var, step);
    // The transport routines report failure through the stop flag, and the totals are then
    // skipped.
    if (errptr.stop) return false;

    step_totals(var, step);
    if (var->chan->lakes_present) lake_totals(var);
    return true;
}
