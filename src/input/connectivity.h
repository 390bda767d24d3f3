// Cell connectivity and slopes: the four neighbours of every cell from the numbered mask, and
// the ground slopes of every cell (one-sided toward the east and south neighbours for overland
// routing, centred for terrain and radiation). The per-run driver calls the three steps after
// the inputs are read; the dike low spots are checked against the neighbours by overland's
// start-up row right after the first (overland/dikes).
#pragma once

class main_var_struct;

// Fills the neighbour arrays.
void main_BuildCheckConnectivity(main_var_struct* var);
// One-sided slopes `sox` (falling eastward) and `soy` (falling southward), m/m.
void main_calc_slopes(main_var_struct* var);
// Centred slopes `sox2` (falling eastward) and `soy2` (falling northward), m/m.
void main_calc_slopes_2_Sides(main_var_struct* var);
// Neighbour cell numbers (0 for none) of every active cell of a numbered mask
// [0..rows+1][0..cols+1], 1-based by cell in row-major order.
void o_connect(int rows, int cols, int* right, int* below, int* above, int* left, int** mask);
