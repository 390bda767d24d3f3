// Soil parameters and initial moisture of the infiltration methods: the per-cell arrays of
// the method, the area reduction, the Green-Ampt parameter maps and tables, the three-layer
// soil records, the initial moisture and the soil-moisture hot start. Called by the input
// step of the start-up (the array group by the per-cell allocation).
#pragma once

class main_var_struct;

// Allocates (when still missing) the per-cell arrays of the run's infiltration method, its
// parameter maps and the Green-Ampt work vector; nothing without an infiltration method.
void alloc_infil_arrays(main_var_struct* var);
// Reads the area reduction and the parameters of the run's method, then the evapotranspiration
// parameters with the initial moisture, the snow canopy, the water table and the Richards soils.
// A parameter the method needs and nothing supplies stops the run.
void Read_Infiltration(main_var_struct* var);
// Reads the initial moisture `thi` of a run with the MOISTURE card from its map, else from the
// mapping table's initial-moisture table; nothing when the run has no `thi`.
void Read_Initial_Moisture(main_var_struct* var);
// Reads the SOIL_TYPE_MAP file into the cells' soil types; false when the map stopped the run.
bool read_soil_type_map(main_var_struct* var);
// Fills `area_redux` with the fraction of each cell left (1 - the fraction read), or 1.
void Read_Area_Reduction(main_var_struct* var);
// Sets thi[1..n] to `uniform`; with `residual` 1 then raises each value below thr_map to
// thr_map + 0.01 and lowers each above phi_map to phi_map - 0.01.
void theta_init(int n, double* thi, const double* phi_map, const double* thr_map, int residual,
                double uniform);
// Reads the soil-moisture hot-start map (card READ_SM_HOTSTART) into `theta_all` and the top
// moisture state of the run's method.
void ReadSMHotstart(main_var_struct* var);
