// End-of-run output: the run's final stores, its global water balance and the summary file's
// closing block, the subsystem summaries, the calibration result line, then the final maps
// and hot starts. Called once by the per-run driver after a time loop that ended cleanly.
#pragma once

#include <cstdio>

class main_var_struct;

// Completes the run totals and writes the end-of-run summary, the calibration line and the
// final maps; a file that cannot be opened stops it with code 4000 reported. The calibration
// line goes to forcing's calibration file `calibration` (null: none).
void main_finish_output(const main_var_struct* var, FILE* calibration);

// The global balance of step 8 alone (final totals, overall and surface errors in percent);
// returns the simple soil-moisture balance in percent (0 without soil-moisture accounting).
double finish_global_balance(const main_var_struct* var);

// Writes the global mass-balance block, its warning and the lake, drain and dike lines.
void finish_global_block(const main_var_struct* var, double simple_soil_error);
