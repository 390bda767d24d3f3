#include "channel/chan_sediment.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "quality/entry_points_quality.h"
#include "quality/sediment.h"
#include "soil/layered.h"

namespace {

// The cell's mixing layer: soil volume (m3) and fine (wash-load) fraction of its top layer.
struct mixing_layer {
    double soil_vol = 0.0;
    double fine = 0.0;
};

mixing_layer mixing_layer_of(const main_var_struct* v, int cell) {
    mixing_layer m;
    double depth = v->mixing_layer_depth; // cm
    double porosity = 0.0;
    if (v->inf_layered_soil) {
        const layered& s = v->soil_layers[v->soiltype[cell]];
        const double top = ly(s, LY_THICKNESS, 1);
        // Each entry takes its own depth; the run's setting stays as the user gave it.
        if (depth < 1e-16 || top < depth) depth = top;
        porosity = ly(s, LY_POROSITY, 1);
    } else if (v->phi_map != nullptr) {
        porosity = v->phi_map[cell];
    }
    const double A = v->gridsize * v->gridsize;
    m.soil_vol = (1.0 - porosity) * depth * A / 100.0;
    for (int w = 1; w <= v->num_wash_classes; ++w)
        m.fine += v->ov_sed->sed_fract[cell][v->ov_sed->sed_class[w]][1];
    return m;
}

bool rule_in_force(const main_var_struct* v, int link) {
    const int w = v->ltype[link];
    return v->overland_backwater || is_backwater(w) || v->overbank_flow || is_overbank(w);
}

// Wash load carried back onto the cell by channel water leaving over the bank.
void return_wash_load(main_var_struct* v, int s, int k, double step) {
    const int l = v->gst_link[s][k], j = v->gst_node[s][k], c = v->gst_gnum[s][k];
    const double p = v->gst_pct[s][k];
    for (int w = 1; w <= v->num_wash_classes; ++w) {
        const int cls = v->ov_sed->sed_class[w];
        const double vol =
            v->chan_dx[l] * p * v->qlat[j][l] * v->SS_node_conc_vol[j + l * v->node_dim][w] * step;
        v->qlat_sed[j][l][cls] += vol;
        v->qlat_tot_sed[j][l][cls] += vol;
        v->tot_sed_to_chan[cls] += vol;
        v->event_sed_to_chan[cls] += vol;
        v->tot_sed_to_chan[0] += vol;
        v->event_sed_to_chan[0] += vol;
        v->ov_sed->vol_sed[c][cls][2] -= vol;
    }
}

// The cell's suspended and loose sediment, share p, into the node. False on a bad volume.
bool deliver_sediment(main_var_struct* v, int s, int k, const mixing_layer& mix) {
    const int l = v->gst_link[s][k], j = v->gst_node[s][k], c = v->gst_gnum[s][k];
    const double p = v->gst_pct[s][k];
    double*** vs = v->ov_sed->vol_sed;
    for (int cls = 1; cls <= v->sed_flags.num_sed_classes; ++cls) {
        const double a = vs[c][cls][2] * p;
        const double b = vs[c][cls][3] * p;
        const double vol = a + b;
        const bool wash = v->sand[cls] == 0;
        v->tot_sed_to_chan[cls] += vol;
        v->event_sed_to_chan[cls] += vol;
        v->qlat_sed[j][l][cls] += vol;
        v->qlat_tot_sed[j][l][cls] += vol;
        if (wash) {
            v->tot_sed_to_chan[0] += vol;
            v->event_sed_to_chan[0] += vol;
        }
        if (std::isnan(v->qlat_sed[j][l][cls])) {
            std::printf("%s", channel_msg::kQlatSedNaN);
            errptr.code = ERR_STOP;
            main_err(&errptr);
            return false;
        }
        if (wash && v->sediment_contam) {
            const int idx = j + l * v->node_dim;
            const double divisor = mix.soil_vol * mix.fine;
            for (int cc = 1; cc <= v->num_constituents; ++cc) {
                // Attached concentration of the soil; none where the layer holds no fines.
                const double m = divisor != 0.0 ? v->soil_mass[cc][c][1] / divisor *
                                                      (1.0 - v->soil_diss_frac[cc][c][1])
                                                : 0.0;
                const double ms = v->ov_susp_sed_conc[cc][c][cls] * a;
                const double mb = b * m;
                const double mt = ms + mb;
                v->ov_soil_sed_mass[cc][c] -= mb;
                v->ov_susp_sed_mass[cc][c] -= ms;
                v->chan_qlat_sed_mass[cc][idx][cls] += mt;
                v->chan_qlat_sed_mass[cc][idx][0] += mt;
                v->event_chan_qlat_sed_mass[cc] += mt / 1000.0;
                v->CHAN_QLAT_SED_MASS[cc] += mt / 1000.0;
            }
        }
        vs[c][cls][2] -= a;
        vs[c][cls][3] -= b;
    }
    return true;
}

void step_totals(main_var_struct* v, double step) {
    for (int l = 1; l <= v->links; ++l)
        for (int n = 1; n <= v->nx[l]; ++n)
            v->qp_vol_sed[n][l] = 0.0;
    for (int i = 1; i <= v->num_sand_classes; ++i) {
        v->tot_sand_to_chan += v->totalsand[i];
        v->event_sand_to_chan += v->totalsand[i];
        v->totalsand[i] = 0.0;
    }
    for (int i = 1; i <= v->num_sand_classes + 1; ++i) {
        v->tot_sand_out += v->qs_out_chan_sand[i] * step;
        v->event_sand_out += v->qs_out_chan_sand[i] * step;
    }
    const double wash = v->qs_out_chan_wash[0];
    v->tot_wash_out += wash * step;
    v->event_wash_out += wash * step;
    if (wash > v->event_max_wash_rate) v->event_max_wash_rate = wash;
    if (v->optimize && v->optimize_sed && v->in_sed_loc)
        for (int loc = 1; loc <= v->num_sed_locations; ++loc) {
            const int i = v->slink[loc] * v->node_dim + v->snode[loc];
            double q = 0.0;
            for (int w = 1; w <= v->num_wash_classes; ++w)
                q += v->qsmax[i][w];
            v->vol_loc[loc] += q * step;
            if (q > v->qp_loc[loc]) v->qp_loc[loc] = q;
        }
}

// Adds x to [L][0] and [0][0] of a step table and of its run table.
void to_sums(double** step_table, double** run_table, int L, double x) {
    step_table[L][0] += x;
    step_table[0][0] += x;
    run_table[L][0] += x;
    run_table[0][0] += x;
}

void lake_totals(main_var_struct* v) {
    for (int L = 1; L <= v->num_lakes; ++L) {
        for (int w = 1; w <= v->num_wash_classes; ++w) {
            const int s = v->ov_sed->sed_class[w];
            double** step_tables[4] = {v->SS_vol_lake_to_chan, v->SS_vol_chan_to_lake,
                                       v->SS_vol_lake_to_overland, v->SS_vol_lake_settled};
            double** run_tables[4] = {v->GLOBAL_SS_vol_lake_to_chan, v->GLOBAL_SS_vol_chan_to_lake,
                                      v->GLOBAL_SS_vol_lake_to_overland,
                                      v->GLOBAL_SS_vol_lake_settled};
            const double settled = v->SS_vol_lake_settled[L][w];
            const double from_cells = v->sed_vol_overland_to_lake[L][s];
            for (int t = 0; t < 4; ++t) {
                const double x = step_tables[t][L][w];
                run_tables[t][L][w] += x;
                to_sums(step_tables[t], run_tables[t], L, x);
                step_tables[t][L][w] = 0.0;
            }
            v->GLOBAL_SS_vol_overland_to_lake[L][w] += from_cells;
            v->SS_vol_overland_to_lake[L][w] += from_cells;
            to_sums(v->SS_vol_overland_to_lake, v->GLOBAL_SS_vol_overland_to_lake, L, from_cells);
            v->sed_vol_overland_to_lake[L][0] += from_cells;
            v->tot_lake_wash_settled += settled;
            v->event_lake_wash_settled += settled;
            v->tot_lake_wash_in += from_cells;
            v->event_lake_wash_in += from_cells;
        }
        for (int i = 1; i <= v->num_sand_classes; ++i) {
            const double x =
                v->sed_vol_overland_to_lake[L][v->ov_sed->sed_class[v->num_wash_classes + i]];
            v->tot_lake_depo_in[L] += x;
            v->tot_lake_depo_in[0] += x;
            v->event_lake_depo_in[L] += x;
            v->event_lake_depo_in[0] += x;
        }
        for (int i = 1; i <= v->num_sand_classes + 1; ++i) {
            const double x = v->lake_depo_vol[L][i];
            v->tot_lake_sand_in[L] += x;
            v->tot_lake_sand_in[0] += x;
            v->event_lake_sand_in[L] += x;
            v->event_lake_sand_in[0] += x;
            v->lake_depo_vol[L][i] = 0.0;
        }
        for (int k = 1; k <= v->sed_flags.num_sed_classes; ++k) {
            const double x = v->sed_vol_overland_to_lake[L][k];
            v->GLOBAL_sed_vol_overland_to_lake[L][k] += x;
            v->GLOBAL_sed_vol_overland_to_lake[L][0] += x;
            v->sed_vol_overland_to_lake[L][0] += x;
            v->sed_vol_overland_to_lake[0][k] += x;
            v->sed_vol_overland_to_lake[0][0] += x;
            v->sed_vol_overland_to_lake[L][k] = 0.0;
        }
    }
}

} // namespace

bool chan_sediment_exchange(main_var_struct* v, double step) {
    const int classes = v->sed_flags.num_sed_classes;
    for (int l = 1; l <= v->links; ++l)
        for (int n = 1; n <= v->og_nx1[l]; ++n)
            for (int k = 0; k <= classes; ++k)
                v->qlat_sed[n][l][k] = 0.0;

    for (int s = 1; s <= v->streamcells; ++s)
        for (int k = 1; k <= v->gst_ncellsingrid[s]; ++k) {
            const int l = v->gst_link[s][k], j = v->gst_node[s][k], c = v->gst_gnum[s][k];
            mixing_layer mix;
            if (v->sediment_contam) mix = mixing_layer_of(v, c);
            if (is_lake_or_flooded(v->ltype[l]) || is_structure(v->ltype[l])) continue;
            if (rule_in_force(v, l) && v->qlat[j][l] < 1e-16) {
                if (v->overbank_flow && v->qlat[j][l] < -1e-16) return_wash_load(v, s, k, step);
            } else if (v->h[c] >= 1e-16) {
                if (!deliver_sediment(v, s, k, mix)) return false;
            }
        }

    chan_sedxport(v, step);
    chan_wash_transport(v, step);
    if (errptr.stop) return false;

    step_totals(v, step);
    if (v->lakes_present) lake_totals(v);
    return true;
}
