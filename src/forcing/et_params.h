// Start-up reader of the per-cell evapotranspiration parameters (albedo, vegetation height,
// transmission coefficient, canopy resistance) and of the wilting-point map of the same cards.
// Called by the infiltration reader after its own soil parameters (or by the run's reading
// order when there is no infiltration method).
#pragma once

class main_var_struct;

// Reads the EVAPOTRANSPIRATION table and the parameter maps of the run's cards into forcing's
// own arrays. A parameter whose array the run does not have is not read.
void Read_ET(main_var_struct* var);
// Reads the WILTING_POINT map of a long-term Penman run (or says the table's values stay) into
// `Wp` [cell], the soil's wilting point, which the soil's reader passes right after Read_ET;
// nothing when Wp is null.
void et_read_wilting_point(main_var_struct* var, double* Wp);

// The evapotranspiration parameters of cell i that the Richards soil table gives in long-term
// runs (albedo, vegetation height, transmission coefficient, canopy resistance), set by the
// soil's Richards set-up.
void et_take_soil_table_params(main_var_struct* var, int i, double alb, double veg, double Kt,
                               double Rs);
