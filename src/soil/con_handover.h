// The soil's water terms that the constituent steps take: the volume infiltrated from the
// surface (`ov_infil_vol`, filled by the infiltration step), and the exfiltrated volume and the
// layer fluxes of the soil column (`soil_exfil_vol`, `L1L2_Flux`, `bottom_flux`, filled by the
// infiltration and soil-moisture steps). The soil keeps adding to them between two constituent
// steps; the constituent steps (quality/ov_con_sources, quality/soil_con) call these once they
// have used them, so that the soil starts again from zero.
#pragma once

class main_var_struct;

// The infiltrated volumes of every cell, used by the overland constituent sources.
void soil_infil_vol_taken(main_var_struct* var);

// The exfiltrated volumes and layer fluxes of every cell, used by the soil constituent step.
void soil_column_fluxes_taken(main_var_struct* var);

// The constituent mass that exfiltration brings to the surface (`ov_exfil_con_mass`
// [constituent][cell], which the infiltration step adds to), changed by the constituent steps:
// - the overland sources took mass x of constituent i at cell j;
void soil_exfil_con_mass_taken(main_var_struct* var, int i, int j, double x);
// - the soil constituent step adds the mass x of constituent i that cell j's column exfiltrated.
void soil_exfil_con_mass_add(main_var_struct* var, int i, int j, double x);

// ---- The soil arrays the constituent set-ups size, and the layer moisture they ask for ----
// The infiltrated and exfiltrated volumes of every cell (`ov_infil_vol`, `ov_exfil_vol`), once.
void soil_con_volumes_alloc(main_var_struct* var);
// The exfiltrated volumes of the soil columns (`soil_exfil_vol`), once.
void soil_column_exfil_alloc(main_var_struct* var);
// The layer moisture and saturated moisture of `layers` constituent layers (`THETA`,
// `THETAS`), unless the soil has them already.
void soil_layer_moisture_alloc(main_var_struct* var, int layers);
// n more constituent rows of the exfiltrated mass (`ov_exfil_con_mass`), at zero.
void soil_exfil_con_rows_add(main_var_struct* var, int n);
// The moisture of cell's `layers` constituent layers (thicknesses thickness[1..layers], m) of a
// three-layer soil, into `THETA` and `THETAS`.
void soil_layer_moisture_of_cell(main_var_struct* var, int cell, const double* thickness,
                                 int layers);
