// Groundwater start-up input: the water table and aquifer bottom (Read_GW1, called by the
// infiltration reader before the Richards soil reader, since the columns end at the water
// table), and the boundary codes, static fluxes, wells, conductivity, porosity and well-level
// locations (Read_GW2, a row of the start-up input chain).
#pragma once

#include <string>

class gFILE;
class main_var_struct;

// With WATER_TABLE reads the water-table map into `elevgw` and allocates `exfiltrate`; with
// GW_SIMULATION reads the aquifer bottom, in Richards runs without it puts the bottom 0.1 m
// below the table; a bottom at or above the ground is lowered to the ground.
void Read_GW1(main_var_struct* var);
// With GW_SIMULATION: boundary codes (code 8 prepared for interpolation and recoded 2), wells
// or static fluxes, conductivity (m/s) and porosity from their first source, cell widths and
// storage, and the well-level locations.
void Read_GW2(main_var_struct* var);
// Reads the static flux table `fp` (named `name`) into qwell[cell] (m/s, positive out of the
// aquifer) over the numbered mask of rows x cols; a row or column outside the grid, a short
// file or a bad line stop the run (code 4000) naming the file and line. False after a stop.
bool read_gw_flux_table(FILE* fp, const std::string& name, int** mask, int rows, int cols,
                        double gridsize, double* qwell);
