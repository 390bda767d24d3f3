// The overland flow's state as the other folders see it: read-only. A file outside overland/
// includes this header, not overland_state.h, and reads through overland_view(var); what it has to
// change there goes through overland/'s own functions or the run's coupling record.
#pragma once

#include "overland/overland_state.h"
#include "framework/run_state.h"

inline const overland_state* overland_view(const main_var_struct* var) {
    return var->ov.get();
}
inline const overland_state* overland_view(const main_var_struct& var) {
    return var.ov.get();
}
