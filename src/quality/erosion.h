// Overland erosion and deposition: the sediment volumes eroded and deposited on every cell
// in one overland step. Called by the overland routing step when soil erosion is on.
#pragma once

class main_var_struct;

// Erodes and deposits over one overland step of dt seconds: fills ov_sed_vol_eroded and
// ov_sed_vol_deposited [cell][class] and the step's sediment fluxes.
void soil_erode(main_var_struct* var, double dt);
