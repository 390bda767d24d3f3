/*
 * Moves a cell's suspended sediment and constituent mass into a channel lake when the lake takes
 * the cell over, and recomputes lake concentrations as mass over volume.
 */
#include "quality/lake_cells.h"

#include "framework/run_state.h"
#include "input/input_view.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"

void sed_cell_into_lake(main_var_struct* var, int c, int lake) {
    ov_sed_var_struct* sp = var->quality->ov_sed.get();
    // Returns with nothing changed when the sediment stores or the lake sediment table were never
    // allocated.
    if (sp == nullptr || sp->vol_sed == nullptr ||
        var->quality->sed_vol_overland_to_lake == nullptr)
        return;
    for (int k = 1; k <= input_view(var)->sed_flags.num_sed_classes; ++k) {
        double* v = sp->vol_sed[c][k];
        var->quality->sed_vol_overland_to_lake[lake][k] += v[SED_STORE_SUSPENDED];
        // Every class is booked to the lake and zeroed; only sand classes are also added to the
        // cell's deposits.
        if (var->quality->sand[k] == 1) v[SED_STORE_DEPOSITED] += v[SED_STORE_SUSPENDED];
        v[SED_STORE_SUSPENDED] = 0.0;
    }
}

void con_cell_into_lake(main_var_struct* var, int c, int lake) {
    quality_state& q = *var->quality;
    if (q.lake_ov_inflow_mass == nullptr) return;
    for (int s = 1; s <= q.num_constituents; ++s) {
        q.lake_ov_inflow_mass[s][lake] += q.ov_mass[s][c];
        q.ov_mass[s][c] = 0.0;
        q.ov_conc[s][c] = 0.0;
    }
}

void con_lake_volume(main_var_struct* var, int lake, double vol, double tiny) {
    quality_state& q = *var->quality;
    if (q.lake_mass == nullptr || q.lake_conc == nullptr) return;
    for (int c = 1; c <= q.num_constituents; ++c)
        q.lake_conc[c][lake] = vol > tiny ? q.lake_mass[c][lake] / vol : 0.0;
}
