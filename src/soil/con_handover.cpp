/*
 * Lets the constituent steps clear and adjust the soil's running water and exfiltrated-mass
 * totals, and size the soil arrays they read, without reaching into the soil state themselves. The
 * *_taken functions zero per-cell totals once a constituent step has used them, and the soil then
 * adds to them again. The alloc functions size each array once per run. Cells are indexed
 * 1..num_cells.
 */
#include "soil/con_handover.h"

#include "framework/run_state.h"
#include "input/options.h"
#include "soil/multi_layer.h"
#include "soil/soil_state.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

void soil_infil_vol_taken(main_var_struct* var) {
    double* vol = var->soil->ov_infil_vol;
    for (int j = 1; j <= var->num_cells; ++j)
        vol[j] = 0.0;
}

void soil_column_fluxes_taken(main_var_struct* var) {
    soil_state& soil = *var->soil;
    for (int j = 1; j <= var->num_cells; ++j) {
        // Each of these arrays is zeroed only when it has been allocated.
        if (soil.soil_exfil_vol) soil.soil_exfil_vol[j] = 0.0;
        if (soil.L1L2_Flux) soil.L1L2_Flux[j] = 0.0;
        if (soil.bottom_flux) soil.bottom_flux[j] = 0.0;
    }
}

void soil_exfil_con_mass_taken(main_var_struct* var, int i, int j, double x) {
    var->soil->ov_exfil_con_mass[i][j] -= x;
}

void soil_exfil_con_mass_add(main_var_struct* var, int i, int j, double x) {
    var->soil->ov_exfil_con_mass[i][j] += x;
}

// ---- The soil arrays the constituent set-ups size, and the layer moisture they ask for ----

void soil_con_volumes_alloc(main_var_struct* var) {
    var->soil->ov_exfil_vol.alloc_once(var->num_cells, "ov_exfil_vol");
    var->soil->ov_infil_vol.alloc_once(var->num_cells, "ov_infil_vol");
}

void soil_column_exfil_alloc(main_var_struct* var) {
    var->soil->soil_exfil_vol.alloc_once(var->num_cells, "exfil_water_vol");
}

void soil_layer_moisture_alloc(main_var_struct* var, int layers) {
    soil_state& s = *var->soil;
    // THETA decides for both arrays: once it exists, a later call keeps the earlier size, even
    // with a different layer count.
    if (s.THETA) return;
    s.THETA.alloc(var->num_cells, layers, "THETA");
    s.THETAS.alloc(var->num_cells, layers, "THETAS");
}

void soil_exfil_con_rows_add(main_var_struct* var, int n) {
    var->soil->ov_exfil_con_mass.add_arrays(n, 0.0, var->num_cells);
}

void soil_layer_moisture_of_cell(main_var_struct* var, int cell, const double* thickness,
                                 int layers) {
    soil_state& s = *var->soil;
    // Hands multi_theta the cell's two soil-water stores, the groundwater and surface elevations,
    // the water-table switch and the soil-type tables, so it can split the three-layer soil into
    // the requested layers.
    multi_theta(cell, s.Ws1_L1, s.Ws1_L2, subsurface_view(var)->elevgw, var->elev, thickness,
                var->subsurface_opts->water_table, s.soil_layers, s.soiltype, layers, s.THETA,
                s.THETAS);
}
