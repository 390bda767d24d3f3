// The project reader's state as the other folders see it: read-only. A file outside input/
// includes this header, not input_state.h, and reads through input_view(var); what it has to change
// there goes through input/'s own functions or the run's coupling record.
#pragma once

#include "input/input_state.h"
#include "framework/run_state.h"

inline const input_state* input_view(const main_var_struct* var) {
    return var->input.get();
}
inline const input_state* input_view(const main_var_struct& var) {
    return var.input.get();
}
