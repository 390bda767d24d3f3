// The snow's state as the other folders see it: read-only. A file outside snow/
// includes this header, not snow_state.h, and reads through snow_view(var); what it has to change
// there goes through snow/'s own functions or the run's coupling record.
#pragma once

#include "snow/snow_state.h"
#include "framework/run_state.h"

inline const snow_state* snow_view(const main_var_struct* var) {
    return var->snow.get();
}
inline const snow_state* snow_view(const main_var_struct& var) {
    return var.snow.get();
}
