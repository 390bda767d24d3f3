#include "overland/con_handover.h"

#include "framework/run_state.h"
#include "overland/overland_state.h"

void ov_exit_vol_taken(main_var_struct* var) {
    var->ov->ov_exit_vol = 0.0;
}
