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
// The overland sediment volumes (`ov_sed_vol_eroded`, `ov_sed_vol_deposited`) that the
// sediment-bound constituents book from their rates:
// - cell j's classes 0..classes start again from zero;
void ov_sed_vols_cleared(main_var_struct* var, int j, int classes);
// - what cell j deposits of class k is at most `held`, the volume its water held.
void ov_sed_deposit_capped(main_var_struct* var, int j, int k, double held);

// ---- The overland arrays the sediment and nutrient set-ups fill ----
// The sediment volumes of every cell and of the n classes, sized by the sediment start-up.
void ov_sed_vols_alloc(main_var_struct* var, int n);
// Reads the map of cell values `fp` (named `file`) into the work vector `hdummy` (sized once),
// as the nutrient start-up asks for each map it takes; the caller checks errptr.
void ov_work_map_read(main_var_struct* var, gFILE& fp, const char* file);
