// Start-up of the snow model of long-term runs: the melt model the cards select, the
// temperature-index parameters of every cell (card values, defaults, the elevation-band file)
// and the retention store. The start-up chain (run/project_vars) calls them in its order.
#pragma once

class main_var_struct;

// Base and rain/snow temperatures (every run); in long-term runs the temperature-index
// parameters per cell, or with EB_SNOW only the snow catch factor. Contradictory melt models
// and an unreadable band file stop the run (code 4000).
void Read_NWSRFS_Model(main_var_struct* var);
// The retention store S2, zeroed (every run).
void Setup_NWSRFS_Ret(main_var_struct* var);
// Nothing to set up.
void Setup_Snow_Variables(main_var_struct* var);
// The SNAP parameters of long-term runs with an infiltration method, set again at the
// infiltration start-up before they are copied into the cells.
void snap_params_start(main_var_struct* var);
// The snow model's start state of cell i in long-term runs with an infiltration method (the
// infiltration start-up calls it cell by cell): pack, melt waves and SNAP parameters afresh,
// the snow depths cleared without a starting snow map, else a covered cell kept from soaking.
void snow_cell_start(main_var_struct* var, int i);
