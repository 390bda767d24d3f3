/*
 * Measures the channel's sand and wash load for the event balance. chan_sed_event_start clears the
 * event counters and records the starting contents. event_sediment_sums rebuilds the overland
 * class totals and records the final contents. Both measure through chan_sed_contents, so the
 * start and end figures are taken the same way.
 */
#include "quality/chan_sed_event.h"

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "framework/balance_view.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "quality/quality_state.h"
#include "quality/sed_constituents.h"
#include "quality/sediment.h"

// Sums over the og_nx1 nodes of links that are not structures, lakes or flooded. Sand adds bed
// entries 1..num_sand_classes + 1 and wash adds entry 0.
void chan_sed_contents(const main_var_struct* var, double* sand, double* wash) {
    // Carried as constituents, the classes are in the nodes' water; the beds stay as they are.
    if (var->quality->sed_scheme == 2) {
        sed_con_channel_contents(var, sand, wash);
        return;
    }
    const channel_state& ch = *chan_view(var);
    const quality_state& q = *var->quality;
    *sand = *wash = 0.0;
    for (int l = 1; l <= ch.links; ++l) {
        if (is_structure_lake_or_flooded(ch.ltype[l])) continue;
        for (int j = 1; j <= ch.og_nx1[l]; ++j) {
            for (int k = 1; k <= q.num_sand_classes + 1; ++k)
                *sand += q.ch_sand_vol[j][l][k];
            *wash += var->quality->ch_wash_vol[j][l][0];
        }
    }
}

void chan_sed_event_start(main_var_struct* var) {
    // Only runs with soil erosion and channel sediment routing mode 1.
    if (input_view(var)->sed_flags.soil_erosion == 0 || input_view(var)->chan_sed_routing != 1)
        return;
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    // The channel arrays are allocated only by channel set-up; without them there is nothing to
    // clear.
    if (q.ch_sand_vol == nullptr) return;
    // Starts at 0, so the all-class entry is cleared too.
    for (int k = 0; k <= input_view(var)->sed_flags.num_sed_classes; ++k)
        q.event_sed_to_chan[k] = 0.0;
    q.event_sand_to_chan = q.event_sand_out = q.event_wash_out = 0.0;
    q.event_max_wash_rate = 0.0;
    chan_sed_contents(var, &var->quality->event_init_chan_sand_vol,
                      &var->quality->event_init_wash_vol);
    if (!ch.lakes_present) return;
    q.event_lake_wash_in = q.event_lake_wash_settled = 0.0;
    // Row 0 holds the sums over lakes, so it is cleared with the others.
    for (int L = 0; L <= ch.num_lakes; ++L) {
        q.event_lake_sand_in[L] = q.event_lake_depo_in[L] = 0.0;
        // Entry 0 of the step tables holds the event's sums.
        for (double** t : {static_cast<double**>(q.SS_vol_lake_to_chan),
                           static_cast<double**>(q.SS_vol_chan_to_lake),
                           static_cast<double**>(q.SS_vol_overland_to_lake),
                           static_cast<double**>(q.SS_vol_lake_settled),
                           static_cast<double**>(q.SS_vol_lake_to_overland)})
            t[L][0] = 0.0;
        // The lake's starting suspended sediment, read from entry 0 of SS_vol_lake.
        if (L > 0) var->quality->init_sed_vol_lake[L] = var->quality->SS_vol_lake[L][0];
    }
}

void event_sediment_sums(main_var_struct* var) {
    ov_sed_var_struct* sp = var->quality->ov_sed.get();
    if (sp == nullptr || sp->vol_sed == nullptr) return;
    const int classes = input_view(var)->sed_flags.num_sed_classes;
    double** tot = sp->tot_sed;
    if (tot != nullptr) {
        // Clears every class row, including 0, before the cells are summed again.
        for (int s = 0; s <= classes; ++s)
            for (int k = 0; k <= SED_STORE_OUTLET; ++k)
                tot[s][k] = 0.0;
        const channel_state& ch = *chan_view(var);
        const quality_state& q = *var->quality;
        const bool lakes = ch.lakes_present && ch.lake_mask != nullptr;
        for (int i = 1; i <= var->num_cells; ++i) {
            // Fines in a lake cell belong to the lake's own balance.
            const bool in_lake = lakes && ch.lake_mask[i] >= 1;
            for (int s = 1; s <= classes; ++s) {
                // In a lake cell only sand classes count toward the overland totals.
                if (in_lake && q.sand[s] == 0) continue;
                for (int k = 1; k <= SED_STORE_OUTLET; ++k)
                    tot[s][k] += sp->vol_sed[i][s][k];
            }
        }
    }
    // Final channel contents, read the same way as at event start.
    if (input_view(var)->chan_sed_routing == 1 && var->quality->ch_sand_vol != nullptr)
        chan_sed_contents(var, &var->quality->final_chan_sand_vol,
                          &var->quality->final_chan_wash_vol);
}
