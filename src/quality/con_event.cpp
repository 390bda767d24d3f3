/*
 * At an event start with overland constituent transport, zeroes each constituent's event mass
 * totals for the options in use. It then sums the overland, land-column and soil masses of every
 * cell into the event's starting totals. The zeroing loop must finish first, since the second loop
 * adds into event_ov_mass_init, event_ov_land_mass and event_soil_mass_init.
 */
#include "quality/con_event.h"

#include "channel/channel_view.h"
#include "channel/lake_input.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"

namespace {

// Writes only when k is within the array's cell count, so an array smaller than the constituent
// count is left as it is.
void zero(flex_array_1d<double>& a, int k) {
    if (k <= a.get_num_cells()) a[k] = 0.0;
}
// A null pointer stands for an absent total and is skipped.
void zero(double* a, int k) {
    if (a != nullptr) a[k] = 0.0;
}

} // namespace

void con_event_start(main_var_struct* var) {
    if (!quality_view(var)->ov_con_trans) return;
    const int nc = var->quality->num_constituents;
    for (int k = 1; k <= nc; ++k) {
        for (flex_array_1d<double>* a :
             {&var->quality->event_ov_precip_mass, &var->quality->event_ov_decay_mass,
              &var->quality->event_ov_uptake_mass, &var->quality->event_ov_qlat_mass,
              &var->quality->event_ov_mass_out, &var->quality->event_ov_exfil_mass,
              &var->quality->event_ov_infil_mass, &var->quality->event_ov_point_mass,
              &var->quality->event_ov_mass_init, &var->quality->event_ov_land_mass,
              &var->quality->event_ov_neg_mass})
            zero(*a, k);
        if (var->quality_opts->nutrients) {
            zero(var->quality->event_ov_kvl_mass_in, k);
            zero(var->quality->event_ov_kvl_mass_out, k);
        }
        if (var->quality_opts->soil_con_trans)
            for (flex_array_1d<double>* a :
                 {&var->quality->event_soil_mass_init, &var->quality->event_soil_decay_mass,
                  &var->quality->event_soil_infil_mass, &var->quality->event_ov_to_soil_mass,
                  &var->quality->event_soil_to_ov_mass, &var->quality->event_soil_mass_out,
                  &var->quality->event_soil_mass_in, &var->quality->event_soil_exfil_mass})
                zero(*a, k);
        if (var->quality_opts->sediment_contam)
            for (flex_array_1d<double>* a :
                 {&var->quality->event_soil_sed_mass, &var->quality->event_ov_sed_source_mass,
                  &var->quality->event_ov_sed_out_mass})
                zero(*a, k);
        if (var->quality_opts->sediment_contam && quality_view(var)->chan_con_trans) {
            zero(var->quality->event_chan_qlat_sed_mass, k);
            zero(var->quality->event_chan_sed_source_mass, k);
            zero(var->quality->event_chan_outlet_sed_mass, k);
            // The lake totals are reset only when the channel has lakes.
            if (chan_view(var)->lakes_present)
                for (double* a :
                     std::initializer_list<double*>{var->quality->event_ov_lake_sed_contam_mass,
                                                    var->quality->event_chan_lake_sed_contam_mass,
                                                    var->quality->event_lake_sed_contam_source_mass,
                                                    var->quality->event_lake_settled_sed_mass})
                    zero(a, k);
        }
    }
    // Masses are divided by 1000 as they are summed. Overland mass on cells inside a channel lake
    // is left out of the starting overland total, while land-column mass counts on every cell.
    for (int k = 1; k <= nc; ++k) {
        const double* mass = var->quality->ov_mass[k];
        const double* land = var->quality->soil_column_mass[k];
        double** soil = var->quality->soil_mass[k];
        for (int i = 1; i <= var->num_cells; ++i) {
            if (mass != nullptr && !cell_in_channel_lake(var, i))
                var->quality->event_ov_mass_init[k] += mass[i] / 1000.0;
            if (land != nullptr) var->quality->event_ov_land_mass[k] += land[i] / 1000.0;
            // Soil mass is summed over layers 1..con_soil_layers, and only for cells whose layer
            // array exists.
            if (var->quality_opts->soil_con_trans && soil != nullptr && soil[i] != nullptr)
                for (int layer = 1; layer <= var->quality->con_soil_layers; ++layer)
                    var->quality->event_soil_mass_init[k] += soil[i][layer] / 1000.0;
        }
    }
}
