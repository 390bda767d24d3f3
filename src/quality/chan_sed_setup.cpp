/*
 * Prepares channel sediment for a run with channel routing on. It checks the sand size, allocates
 * the node and lake arrays, copies each node's starting bed elevation, and fills every erodible
 * node with its starting bed sand. That sand goes into entry 0 and the top entry of ch_sand_vol,
 * the top entry being the one chan_sed_contents counts. Its sum becomes the run's starting channel
 * sand. Allocation errors are checked only after both allocation groups have run.
 */
#include "quality/chan_sed_setup.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/con_handover.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "quality/quality_messages.h"
#include "quality/quality_state.h"

double trapezoid_bed_sand(double porosity, double max_eros, double bottom, double dx) {
    // For example, porosity 0.4, max_eros 0.5, bottom 3 and dx 100 give 0.6 × 0.5 × 3 × 100 = 90
    // m3.
    return (1.0 - porosity) * max_eros * bottom * dx;
}

double breakpoint_bed_sand(double porosity, double max_eros, double width, double dx, double height,
                           double top_area) {
    // For example, porosity 0.4, width 10, dx 100, height 2, max_eros 0.5 and top area 12 give 0.6
    // × (10 × 100 × 2.5 − 100 × 12) = 780 m3.
    return (1.0 - porosity) * (width * dx * (height + max_eros) - dx * top_area);
}

namespace {

void alloc_lake_arrays(main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const int lakes = ch.num_lakes, n = input_view(var)->sed_flags.num_sed_classes;
    q.tot_lake_depo_in.alloc(lakes, "tot_lake_depo_in");
    q.tot_lake_sand_in.alloc(lakes, "tot_lake_sand_in");
    q.event_lake_sand_in.alloc(lakes, "event_lake_sand_in");
    q.event_lake_depo_in.alloc(lakes, "event_lake_depo_in");
    q.init_sed_vol_lake.alloc(lakes, "init_sed_vol_lake");
    // Has one more column than the class count; lake_totals reads it up to num_sand_classes + 1.
    q.lake_depo_vol.alloc(lakes, n + 1, "lake_depo_vol");
    for (fixed_array_2d<double>* a :
         {&q.sed_vol_overland_to_lake, &q.SS_conc_lake, &q.SS_conc_vol_lake, &q.SS_vol_lake,
          &q.SS_vol_lake_to_overland, &q.SS_vol_overland_to_lake, &q.SS_vol_lake_settled,
          &q.SS_vol_chan_to_lake, &q.SS_vol_lake_to_chan, &q.GLOBAL_SS_vol_lake_to_chan,
          &q.GLOBAL_SS_vol_chan_to_lake, &q.GLOBAL_sed_vol_overland_to_lake,
          &q.GLOBAL_SS_vol_lake_to_overland, &q.GLOBAL_SS_vol_lake_settled,
          &q.GLOBAL_SS_vol_overland_to_lake})
        a->alloc(lakes, n, "lake sediment");
}

void alloc_node_arrays(main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const int nd = ch.node_dim, ld = ch.link_dim, n = input_view(var)->sed_flags.num_sed_classes;
    // Flattened node/link rows run to node + node_dim x link for links 1..link_dim.
    const int flat = nd * (ld + 1);
    var->quality->org_bel.alloc(nd, ld, "org_bel");
    // Has one entry past the class count for the bed's sand stock, the top entry the set-up fills.
    q.ch_sand_vol.alloc(nd, ld, n + 1, "ch_sand_vol");
    var->quality->ch_wash_vol.alloc(nd, ld, n, "ch_wash_vol");
    q.qlat_sed.alloc(nd, ld, n, "qlat_sed");
    q.qlat_tot_sed.alloc(nd, ld, n, "qlat_tot_sed");
    q.qs_out_chan_sand.alloc(n + 1, "qs_out_chan_sand");
    q.qs_out_chan_wash.alloc(n, "qs_out_chan_wash");
    q.tot_sed_to_chan.alloc(n, "tot_sed_to_chan");
    q.event_sed_to_chan.alloc(n, "event_sed_to_chan");
    q.totalsand.alloc(n + 1, "totalsand");
    q.SS_node_conc_vol.alloc(flat, n, "SS_node_conc_vol");
    q.chan_sed_conc.alloc(flat, n, "chan_sed_conc");
    // Has n + 1 columns like ch_sand_vol; the attached step reads it by wash position.
    q.qsmax.alloc(flat, n + 1, "qsmax");
    // The wash-load step's work arrays live for the run.
    q.wash_flux_pred.alloc(flat, n, "wash_flux_pred");
    q.wash_flux_corr.alloc(flat, n, "wash_flux_corr");
    q.wash_flux.alloc(flat, n, "wash_flux");
    q.wash_conc_pred.alloc(flat, n, "wash_conc_pred");
    q.wash_vol_pred.alloc(nd, ld, n, "wash_vol_pred");
    q.wash_budget.alloc(n, "wash_budget");
    q.qspot.alloc(flat, "qspot");
    chan_sed_bed_alloc(var);
}

} // namespace

void Setup_Channel_Sediment(main_var_struct* var) {
    // Nothing is allocated unless channel routing mode 1 is on.
    if (input_view(var)->chan_sed_routing != 1) return;
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    // The sand capacity needs a grain: without one every node's capacity is not a number.
    if (!(var->quality->sand_size > 0.0)) {
        raise_error(ERR_STOP, quality_msg::kSandSizeMissing, var->quality->sand_size);
        return;
    }
    alloc_node_arrays(var);
    if (ch.lakes_present) alloc_lake_arrays(var);
    // A failed allocation sets errptr.stop; the beds are not filled into arrays that may be
    // missing.
    if (errptr.stop) return;

    // Run totals start at 0 and accumulate across every step of the run.
    q.tot_sand_out = q.tot_wash_out = q.tot_lake_wash_settled = q.tot_sand_to_chan = 0.0;
    q.tot_lake_wash_in = 0.0;

    // Beds that cannot erode keep their start too: the bed elevations file prints it for all.
    for (int l = 1; l <= ch.links; ++l) {
        for (int j = 1; j <= ch.nx[l]; ++j) {
            var->quality->org_bel[j][l] = ch.bel[j][l];
            chan_new_bel_set(var, j, l, ch.bel[j][l]);
        }
    }

    const double p = q.sed_porosity;
    const int top = q.num_sand_classes + 1;
    double total = 0.0;
    for (int l = 1; l <= ch.links; ++l) {
        const int w = ch.ltype[l];
        const bool trap = is_erodible_trapezoid(w), bp = is_erodible_breakpoint(w);
        if (!trap && !bp) continue;
        const double dx = ch.chan_dx[l];
        for (int j = 1; j <= ch.nx[l]; ++j) {
            // Without a max_eros table the erodible depth is 0, so the bed starts with no sand.
            const double eros = ch.max_eros != nullptr ? ch.max_eros[j][l] : 0.0;
            double V = 0.0;
            if (trap) {
                // The trapezoid's bottom width is indexed through ldex rather than by link.
                V = trapezoid_bed_sand(p, eros, ch.bottom[j][ch.ldex[l]], dx);
            } else {
                // Break-point node: width spans the first to the last station, and height is
                // numhts × ht_spc. xarea at that height is the flow area at the top.
                const int t = ch.table_num[j][l], b = ch.bplink[l];
                const int m = ch.numpairs[t], h = ch.numhts[t];
                const double width = std::fabs(ch.xbp_lnn[b][j][m] - ch.xbp_lnn[b][j][1]);
                V = breakpoint_bed_sand(p, eros, width, dx, h * ch.ht_spc[t], ch.xarea[h][t]);
                chan_sand_vol0_set(var, b, j, V);
            }
            // Entry 0 and the top entry both start at the bed's stock.
            q.ch_sand_vol[j][l][0] = q.ch_sand_vol[j][l][top] = V;
            total += V;
        }
    }
    var->quality->run_init_chan_sand_vol = total;
}
