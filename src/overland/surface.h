// Overland surface parameters: retention depth, Manning roughness with its depth exponent,
// flow-blockage fractions and the roughness copy that snow-covered cells give up. The
// start-up chain calls the readers after the overland lakes; the ADE schemes, the overland
// boundaries and the overland-channel exchange call compute_overland_roughness every step.
#pragma once

#include <cmath>

class main_var_struct;

// Fills retent_dep (m) from the RETEN_DEPTH map or table (mm), else the uniform RETENTION
// value (mm), else 0.
void Read_Retention_Depth(main_var_struct* var);
// Fills dist_rough from the ROUGHNESS map or table, else the uniform MANNING_N, and
// roughness_exp from the ROUGH_EXP table; stops the run on a zero or invalid roughness.
void Read_Overland_Roughness(main_var_struct* var);
// With snow roughness on, keeps a copy of dist_rough for snow-free cells, or turns snow
// roughness off when a snow Darcy value is given.
void Copy_Overland_Roughness_Values(main_var_struct* var);
// Fills the blocked area and side fractions from the OVR_FLOW_BLOCK table.
void Read_Ovr_Flow_Block(main_var_struct* var);

// out[i] = rough[i] x exp(-exponent[i] x depth[i]) for i = 1..n (the first argument is not
// read); returns out[n] (0 when n < 1). Runs in parallel over cells for large n.
double compute_overland_roughness(int first, int n, const double* rough, const double* depth,
                                  const double* exponent, double* out);
// Recomputes ov_mann_exp from dist_rough at the current depths h; where no cell has a depth
// exponent this makes it a copy of dist_rough. Called wherever dist_rough changes.
void refresh_overland_roughness(main_var_struct* var);

// Manning n at depth h (m) for roughness n0 and depth exponent a (1/m). A zero exponent
// gives n0 itself (exp(0) is 1) without the cost of exp.
inline double depth_roughness(double n0, double a, double h) {
    return a == 0.0 ? n0 : n0 * std::exp(-a * h);
}

// The roughness map read from the exchange file for the next event (run/tpx): a cell without
// a positive roughness takes 0.04.
void ov_floor_exchange_roughness(main_var_struct* var);
