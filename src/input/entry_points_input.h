// Entry points of the project reading, consistency checks, file opening, grid readers and the
// check of cards not available in this build, until their modules exist. Each does nothing.
#pragma once

class main_var_struct;

// Project file into the option records and the run state.
void main_readprj(char* project_file, main_var_struct* var);
// Options tested against each other.
int main_consistency_checks(main_var_struct* var);
// The project's files opened in their fixed order.
void main_openfiles(main_var_struct* var);
// Watershed mask, cell numbering and cell centres.
void read_watershed_mask(main_var_struct* var);
// Elevation of every cell and the outlet cell.
void Read_Elevation_Map(main_var_struct* var);
// Cell neighbours and dike low spots.
void main_BuildCheckConnectivity(main_var_struct* var);
// One-sided slopes.
void main_calc_slopes(main_var_struct* var);
// Centred slopes.
void main_calc_slopes_2_Sides(main_var_struct* var);
// Refuses a project that switches on a process this build does not have.
void main_check_unbuilt_features(main_var_struct* var);
