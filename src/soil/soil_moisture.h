// Soil-moisture accounting between infiltration steps (redistribution and three-layer runs):
// each cell's account of a top and a lower layer takes the infiltrated depth, drains downward
// by its unsaturated conductivity, gives water to evapotranspiration in dry intervals of
// long-term runs and passes what leaves its bottom to the groundwater recharge arrays. The
// loop step is called every pass of the time loop by the driver.
#pragma once

#include "overland/soil_cells.h"
#include "soil/infil_cells.h"
#include "soil/layered.h"

class main_var_struct;
class bc_powers;
struct sm_cell_terms;

// Arrays and scalars of one accounting step (1-based per-cell arrays; depths of water in cm
// unless said otherwise).
struct sm_arrays {
    int n = 0;
    double* Ws1 = nullptr;
    double* Ws1_L1 = nullptr;
    double* Ws1_L2 = nullptr;
    const double* soil_depth = nullptr; // depth of the account, cm
    double* sm_inf_depth = nullptr;     // m infiltrated since the last step; consumed
    double* L1L2_Flux = nullptr;
    double* bottom_flux = nullptr;
    double* bottomfav = nullptr;
    double* gwrechage = nullptr;
    double* DIRECT_EVAP = nullptr;
    int* yes_exfil = nullptr;
    const double* pot_et = nullptr;  // cm/s
    const double* pot_aet = nullptr; // cm/s
    const double* ri = nullptr;
    int snow_present = 0;
    const double* snowdepth = nullptr;
    int ovr_flow_block = 0;
    const double* ovr_flow_block_area_frac = nullptr;
    int et_calc_deardorff = 0;
    // Redistribution runs: the cell's parameter maps and the account's depths (cm).
    const double* ks_map = nullptr; // m/s
    const double* phi_map = nullptr;
    const double* thr_map = nullptr;
    const double* field_capacity = nullptr;
    const double* Wp = nullptr;
    double soil_moist_depth = 0.0;
    double top_layer_depth = 0.0;
    bc_powers* powers = nullptr; // the cells' exponents of their pore indexes, kept for the run
    // Three-layer runs: the cell's soil record.
    const layered* soil_layers = nullptr;
    const int* soiltype = nullptr;
    // Work vector of n + 1 entries for the cells' terms of the totals (runs on the thread team)
    sm_cell_terms* terms = nullptr;
};

// Totals of one accounting step, m of depth summed over cells.
struct sm_result {
    double evap = 0.0;       // evaporated (ponds, layers and below the account)
    double from_below = 0.0; // drawn from below the account
};

// One accounting step of dt seconds for every cell of a redistribution run; it reads the ponds
// (m) and takes what it evaporates of them through overland's handle `pond`.
sm_result soil_moisture(const sm_arrays& a, ov_soil_cells pond, const infil_cells& cells,
                        double dt);
// The same for a three-layer run (soil records instead of the cell maps).
sm_result soil_moisture_gna_multi(const sm_arrays& a, ov_soil_cells pond, const infil_cells& cells,
                                  double dt);
// The loop step: acts with soil-moisture accounting when its clock is due (not in snow
// calibration); books the evaporation totals and refreshes theta_all.
void mainloop_soil_moisture(main_var_struct* var);
