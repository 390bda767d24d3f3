/*
 * Exchanges sediment between stream cells and channel nodes for one channel step, then runs
 * transport and rolls the results into step, event and run sums. chan_sediment_exchange first
 * clears each node's lateral sediment, because both return_wash_load and deliver_sediment add to
 * it. Each cell piece mapped to a link that is not a lake, flooded or a structure then either
 * returns wash load to its cell or delivers its suspended and loose sediment. With sediment_contam
 * on, the delivered fines also carry attached constituent mass. Sand and wash transport follow.
 * step_totals and lake_totals read what they left and clear their per-step stores.
 */
#include "quality/chan_sediment.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "quality/chan_sand.h"
#include "quality/chan_wash.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "soil/layered.h"
#include "soil/soil_view.h"

namespace {

// The cell's mixing layer: soil volume (m3) and fine (wash-load) fraction of its top layer.
struct mixing_layer {
    double soil_vol = 0.0;
    double fine = 0.0;
};

// Depth starts in cm and the volume is divided by 100 to give m3. For example, gridsize 30, depth
// 10 and porosity 0.4 give 0.6 × 10 × 900 / 100 = 54 m3. Without layered soil or a porosity map,
// the porosity is 0.
mixing_layer mixing_layer_of(const main_var_struct* var, int cell) {
    mixing_layer m;
    double depth = soil_view(var)->mixing_layer_depth; // cm
    double porosity = 0.0;
    if (input_view(var)->inf_layered_soil) {
        const layered& s = soil_view(var)->soil_layers[soil_view(var)->soiltype[cell]];
        const double top = ly(s, LY_THICKNESS, 1);
        // Each entry takes its own depth; the run's setting stays as the user gave it.
        if (depth < 1e-16 || top < depth) depth = top;
        porosity = ly(s, LY_POROSITY, 1);
    } else if (soil_view(var)->phi_map != nullptr) {
        porosity = soil_view(var)->phi_map[cell];
    }
    const double A = var->gridsize * var->gridsize;
    m.soil_vol = (1.0 - porosity) * depth * A / 100.0;
    // The fine fraction sums the wash classes' fractions in soil layer 1.
    for (int w = 1; w <= var->quality->num_wash_classes; ++w)
        m.fine += var->quality->ov_sed->sed_fract[cell][var->quality->ov_sed->sed_class[w]][1];
    return m;
}

bool rule_in_force(const main_var_struct* var, int link) {
    const int w = chan_view(var)->ltype[link];
    // The rule applies with the run's backwater option, a backwater link, the run's overbank flow,
    // or an overbank link.
    return var->overland_opts->overland_backwater || is_backwater(w) || chan_view(var)->overbank_flow ||
           is_overbank(w);
}

// Wash load carried back onto the cell by channel water leaving over the bank.
void return_wash_load(main_var_struct* var, int s, int k, double step) {
    const int l = chan_view(var)->gst_link[s][k], j = chan_view(var)->gst_node[s][k],
              c = chan_view(var)->gst_gnum[s][k];
    const double p = chan_view(var)->gst_pct[s][k];
    for (int w = 1; w <= var->quality->num_wash_classes; ++w) {
        const int cls = var->quality->ov_sed->sed_class[w];
        // Called only with qlat below zero, so vol is negative. The node's lateral sediment and
        // the channel totals drop, and the cell's suspended store (entry 2) grows by the same
        // amount.
        const double vol = chan_view(var)->chan_dx[l] * p * chan_view(var)->qlat[j][l] *
                           var->quality->SS_node_conc_vol[j + l * chan_view(var)->node_dim][w] *
                           step;
        var->quality->qlat_sed[j][l][cls] += vol;
        var->quality->qlat_tot_sed[j][l][cls] += vol;
        var->quality->tot_sed_to_chan[cls] += vol;
        var->quality->event_sed_to_chan[cls] += vol;
        var->quality->tot_sed_to_chan[0] += vol;
        var->quality->event_sed_to_chan[0] += vol;
        var->quality->ov_sed->vol_sed[c][cls][2] -= vol;
    }
}

// The cell's suspended and loose sediment, share p, into the node. False on a bad volume.
bool deliver_sediment(main_var_struct* var, int s, int k, const mixing_layer& mix) {
    const int l = chan_view(var)->gst_link[s][k], j = chan_view(var)->gst_node[s][k],
              c = chan_view(var)->gst_gnum[s][k];
    const double p = chan_view(var)->gst_pct[s][k];
    double*** vs = var->quality->ov_sed->vol_sed;
    for (int cls = 1; cls <= input_view(var)->sed_flags.num_sed_classes; ++cls) {
        // a is the piece's share of the cell's suspended store (entry 2) and b its share of the
        // loose store (entry 3).
        const double a = vs[c][cls][2] * p;
        const double b = vs[c][cls][3] * p;
        const double vol = a + b;
        const bool wash = var->quality->sand[cls] == 0;
        var->quality->tot_sed_to_chan[cls] += vol;
        var->quality->event_sed_to_chan[cls] += vol;
        var->quality->qlat_sed[j][l][cls] += vol;
        var->quality->qlat_tot_sed[j][l][cls] += vol;
        // Wash classes also add to the all-class totals at entry 0.
        if (wash) {
            var->quality->tot_sed_to_chan[0] += vol;
            var->quality->event_sed_to_chan[0] += vol;
        }
        // A NaN stops the run, and the caller returns false without transport.
        if (std::isnan(var->quality->qlat_sed[j][l][cls])) {
            raise_error(ERR_STOP, "%s", quality_msg::kQlatSedNaN);
            main_err(&errptr);
            return false;
        }
        if (wash && var->quality_opts->sediment_contam) {
            const int idx = j + l * chan_view(var)->node_dim;
            // Zero when the cell's mixing layer holds no fines, or when sediment_contam was off as
            // the layer was computed.
            const double divisor = mix.soil_vol * mix.fine;
            for (int cc = 1; cc <= var->quality->num_constituents; ++cc) {
                // Attached concentration of the soil; none where the layer holds no fines.
                const double m = divisor != 0.0 ? var->quality->soil_mass[cc][c][1] / divisor *
                                                      (1.0 - var->quality->soil_fd[cc][c][1])
                                                : 0.0;
                const double ms = var->quality->sed_bound_conc[cc][c][cls] * a;
                // The bed part comes from the top layer, never beyond what it holds with the
                // exchange already pending.
                const double held =
                    var->quality->soil_mass[cc][c][1] + var->quality->sed_bound_settled_mass[cc][c];
                // For example, b = 0.01 m3 and m = 2000 give 20 g; if the layer and pending
                // exchange hold only 15 g, mb is 15. A negative hold gives 0.
                const double mb = std::clamp(b * m, 0.0, std::max(held, 0.0));
                const double mt = ms + mb;
                var->quality->sed_bound_settled_mass[cc][c] -= mb;
                var->quality->sed_bound_suspended_mass[cc][c] -= ms;
                var->quality->chan_qlat_sed_mass[cc][idx][cls] += mt;
                var->quality->chan_qlat_sed_mass[cc][idx][0] += mt;
                var->quality->event_chan_qlat_sed_mass[cc] += mt / 1000.0;
                var->quality->CHAN_QLAT_SED_MASS[cc] += mt / 1000.0;
            }
        }
        // The shares delivered leave the cell's stores only after the attached mass was taken from
        // them.
        vs[c][cls][2] -= a;
        vs[c][cls][3] -= b;
    }
    return true;
}

void step_totals(main_var_struct* var, double step) {
    // The sand entering this step is moved from totalsand into the run and event sums, and
    // totalsand is cleared for the next step.
    for (int i = 1; i <= var->quality->num_sand_classes; ++i) {
        var->quality->tot_sand_to_chan += var->quality->totalsand[i];
        var->quality->event_sand_to_chan += var->quality->totalsand[i];
        var->quality->totalsand[i] = 0.0;
    }
    // Outflow rates times step give volumes; the loop includes the bed's top entry.
    for (int i = 1; i <= var->quality->num_sand_classes + 1; ++i) {
        var->quality->tot_sand_out += var->quality->qs_out_chan_sand[i] * step;
        var->quality->event_sand_out += var->quality->qs_out_chan_sand[i] * step;
    }
    const double wash = var->quality->qs_out_chan_wash[0];
    var->quality->tot_wash_out += wash * step;
    var->quality->event_wash_out += wash * step;
    // The event's peak wash outflow rate is taken from the all-class entry 0.
    if (wash > var->quality->event_max_wash_rate) var->quality->event_max_wash_rate = wash;
}

// Adds x to [L][0] and [0][0] of a step table and of its run table.
void to_sums(double** step_table, double** run_table, int L, double x) {
    step_table[L][0] += x;
    step_table[0][0] += x;
    run_table[L][0] += x;
    run_table[0][0] += x;
}

void lake_totals(main_var_struct* var) {
    for (int L = 1; L <= chan_view(var)->num_lakes; ++L) {
        for (int w = 1; w <= var->quality->num_wash_classes; ++w) {
            const int s = var->quality->ov_sed->sed_class[w];
            double** step_tables[4] = {
                var->quality->SS_vol_lake_to_chan, var->quality->SS_vol_chan_to_lake,
                var->quality->SS_vol_lake_to_overland, var->quality->SS_vol_lake_settled};
            double** run_tables[4] = {var->quality->GLOBAL_SS_vol_lake_to_chan,
                                      var->quality->GLOBAL_SS_vol_chan_to_lake,
                                      var->quality->GLOBAL_SS_vol_lake_to_overland,
                                      var->quality->GLOBAL_SS_vol_lake_settled};
            // Both values are read before the table loop below zeroes the step entries and the
            // final loop zeroes the overland inputs.
            const double settled = var->quality->SS_vol_lake_settled[L][w];
            const double from_cells = var->quality->sed_vol_overland_to_lake[L][s];
            // Moves each step table's class entry into its run table and into both sums, then
            // clears the step entry.
            for (int t = 0; t < 4; ++t) {
                const double x = step_tables[t][L][w];
                run_tables[t][L][w] += x;
                to_sums(step_tables[t], run_tables[t], L, x);
                step_tables[t][L][w] = 0.0;
            }
            var->quality->GLOBAL_SS_vol_overland_to_lake[L][w] += from_cells;
            var->quality->SS_vol_overland_to_lake[L][w] += from_cells;
            to_sums(var->quality->SS_vol_overland_to_lake,
                    var->quality->GLOBAL_SS_vol_overland_to_lake, L, from_cells);
            var->quality->tot_lake_wash_settled += settled;
            var->quality->event_lake_wash_settled += settled;
            var->quality->tot_lake_wash_in += from_cells;
            var->quality->event_lake_wash_in += from_cells;
        }
        for (int i = 1; i <= var->quality->num_sand_classes; ++i) {
            // Sand classes follow the wash classes in sed_class, so sand class i sits at position
            // num_wash_classes + i.
            const double x =
                var->quality->sed_vol_overland_to_lake
                    [L][var->quality->ov_sed->sed_class[var->quality->num_wash_classes + i]];
            var->quality->tot_lake_depo_in[L] += x;
            var->quality->tot_lake_depo_in[0] += x;
            var->quality->event_lake_depo_in[L] += x;
            var->quality->event_lake_depo_in[0] += x;
        }
        for (int i = 1; i <= var->quality->num_sand_classes + 1; ++i) {
            // Sand deposited in the lake this step; it is cleared after booking.
            const double x = var->quality->lake_depo_vol[L][i];
            var->quality->tot_lake_sand_in[L] += x;
            var->quality->tot_lake_sand_in[0] += x;
            var->quality->event_lake_sand_in[L] += x;
            var->quality->event_lake_sand_in[0] += x;
            var->quality->lake_depo_vol[L][i] = 0.0;
        }
        // (the lake's total over the classes, wash load included, is summed here once)
        for (int k = 1; k <= input_view(var)->sed_flags.num_sed_classes; ++k) {
            const double x = var->quality->sed_vol_overland_to_lake[L][k];
            var->quality->GLOBAL_sed_vol_overland_to_lake[L][k] += x;
            var->quality->GLOBAL_sed_vol_overland_to_lake[L][0] += x;
            // Row 0 and column 0 of the step table keep accumulating, while the class entry is
            // cleared for the next step.
            var->quality->sed_vol_overland_to_lake[L][0] += x;
            var->quality->sed_vol_overland_to_lake[0][k] += x;
            var->quality->sed_vol_overland_to_lake[0][0] += x;
            var->quality->sed_vol_overland_to_lake[L][k] = 0.0;
        }
    }
}

} // namespace

bool chan_sediment_exchange(main_var_struct* var, double step) {
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    // Clears classes 0..num_sed_classes on nodes 1..og_nx1 of every link before the cells add to
    // them.
    for (int l = 1; l <= chan_view(var)->links; ++l)
        for (int n = 1; n <= chan_view(var)->og_nx1[l]; ++n)
            for (int k = 0; k <= classes; ++k)
                var->quality->qlat_sed[n][l][k] = 0.0;

    for (int s = 1; s <= chan_view(var)->streamcells; ++s)
        for (int k = 1; k <= chan_view(var)->gst_ncellsingrid[s]; ++k) {
            const int l = chan_view(var)->gst_link[s][k], j = chan_view(var)->gst_node[s][k],
                      c = chan_view(var)->gst_gnum[s][k];
            mixing_layer mix;
            // Computed only with sediment_contam on; otherwise the layer stays zero.
            if (var->quality_opts->sediment_contam) mix = mixing_layer_of(var, c);
            if (is_lake_or_flooded(chan_view(var)->ltype[l]) ||
                is_structure(chan_view(var)->ltype[l]))
                continue;
            // Under the backwater or overbank rule, a node with no inflow from the cell takes
            // nothing. Only clear over-bank outflow returns wash load.
            if (rule_in_force(var, l) && chan_view(var)->qlat[j][l] < 1e-16) {
                if (chan_view(var)->overbank_flow && chan_view(var)->qlat[j][l] < -1e-16)
                    return_wash_load(var, s, k, step);
            } else if (overland_view(var)->h[c] >= 1e-16) {
                if (!deliver_sediment(var, s, k, mix)) return false;
            }
        }

    // Sand transport runs before wash transport, and both read the lateral sediment just
    // delivered.
    chan_sedxport(var, step);
    chan_wash_transport(var, step);
    // An error raised by either transport ends the step before the totals are booked.
    if (errptr.stop) return false;

    step_totals(var, step);
    if (chan_view(var)->lakes_present) lake_totals(var);
    return true;
}
