// Richards-equation infiltration in vertical soil columns: the soil-table reader that builds
// the columns at start-up and the solver the infiltration step calls. Not built yet: the card
// INF_RICHARDS is refused at start-up, so neither is reached in a run.
#pragma once

class main_var_struct;

// Reads the Richards soil table and builds every cell's column (reads nothing yet).
void Read_Richards(main_var_struct* var);
// Advances every column over dt seconds; returns the evaporated depth summed over cells (m).
double richards_solver(main_var_struct* var, double dt);
