// Watershed mask, cell numbering, elevation and outlet. The mask decides which grid cells take
// part in the run and numbers them row by row from the north-west; that number indexes every
// per-cell array. The input reading of the start-up chain calls the two readers first; the
// location readers of the outputs turn grid positions into cell numbers with gnum_locater.
#pragma once

class main_var_struct;

// Reads the mask from watershed_mask_fp (and closes it), checks its cell size against
// GRIDSIZE, numbers the active cells, records their rows, columns and centres, writes
// "maskmap" and sets the watershed area. Needs `mask` allocated [0..rows+1][0..cols+1], zeroed.
void read_watershed_mask(main_var_struct* var);
// Reads the elevation of every cell from elevation_fp (and closes it) into `elev` and finds
// the outlet cell of OUTROW/OUTCOL; an outlet outside the mask stops the run unless channels
// are routed explicitly.
void Read_Elevation_Map(main_var_struct* var);
// Stores in cell[j] the cell number of grid position (row[j], col[j]) and prints it; leaves
// cell[j] alone and prints nothing when the position is no active cell. `n` is not used.
void gnum_locater(int** mask, int rows, int cols, int n, const int* row, const int* col, int* cell,
                  int j);
