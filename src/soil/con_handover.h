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
