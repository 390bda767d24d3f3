// The rain and weather's state as the other folders see it: read-only. A file outside forcing/
// includes this header, not forcing_state.h, and reads through forcing_view(var); what it has to
// change there goes through forcing/'s own functions or the run's coupling record.
#pragma once

#include "forcing/forcing_state.h"
#include "framework/run_state.h"

inline const forcing_state* forcing_view(const main_var_struct* var) {
    return var->forcing.get();
}
inline const forcing_state* forcing_view(const main_var_struct& var) {
    return var.forcing.get();
}
