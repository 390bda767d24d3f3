// The soil's state as the other folders see it: read-only. A file outside soil/
// includes this header, not soil_state.h, and reads through soil_view(var); what it has to change
// there goes through soil/'s own functions or the run's coupling record.
#pragma once

#include "soil/soil_state.h"
#include "framework/run_state.h"

inline const soil_state* soil_view(const main_var_struct* var) {
    return var->soil.get();
}
inline const soil_state* soil_view(const main_var_struct& var) {
    return var.soil.get();
}
