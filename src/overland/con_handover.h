// The overland water term that the constituent steps take: the volume that left the grid at
// the outlet cell (`ov_exit_vol`), which the overland step adds up between two constituent
// outlet steps. The constituent steps (quality/ov_con_sources, quality/chan_con_sources) call
// this once they have used it, so that the overland starts again from zero.
#pragma once

class gFILE;
class main_var_struct;

void ov_exit_vol_taken(main_var_struct* var);

// The overland constituent transport has used the step's depths: every cell's `h_old` becomes
// its depth `h`, the start of the next transport step.
void ov_con_depths_kept(main_var_struct* var);

// ---- The overland work vector the nutrient set-up fills ----
// Reads the map of cell values `fp` (named `file`) into the work vector `hdummy` (sized once),
// as the nutrient start-up asks for each map it takes; the caller checks errptr.
void ov_work_map_read(main_var_struct* var, gFILE& fp, const char* file);
