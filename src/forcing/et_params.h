// Start-up reader of the per-cell evapotranspiration parameters (albedo, vegetation height,
// transmission coefficient, canopy resistance, wilting point) and of the initial soil
// moisture. Called by the infiltration reader after its own soil parameters.
#pragma once

class main_var_struct;

// Reads the EVAPOTRANSPIRATION table and the parameter maps of the run's cards, then the
// initial moisture `thi` from the MOISTURE map or the GREEN_AMPT_INITIAL_SOIL_MOISTURE table.
// A parameter whose array the run does not have is not read.
void Read_ET(main_var_struct* var);

// The evapotranspiration parameters of cell i that the Richards soil table gives in long-term
// runs (vegetation height, transmission coefficient, canopy resistance), set by the soil's
// Richards set-up.
void et_take_soil_table_params(main_var_struct* var, int i, double veg, double Kt, double Rs);
