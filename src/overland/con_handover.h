// The overland water term that the constituent steps take: the volume that left the grid at
// the outlet cell (`ov_exit_vol`), which the overland step adds up between two constituent
// outlet steps. The constituent steps (quality/ov_con_sources, quality/chan_con_sources) call
// this once they have used it, so that the overland starts again from zero.
#pragma once

class main_var_struct;

void ov_exit_vol_taken(main_var_struct* var);
