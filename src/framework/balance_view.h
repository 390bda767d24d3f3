// The shared balance terms' state as the other folders see it: read-only. A file outside framework/
// includes this header, not balance_state.h, and reads through balance_view(var); what it has to
// change there goes through framework/'s own functions or the run's coupling record.
#pragma once

#include "framework/balance_state.h"
#include "framework/run_state.h"

inline const balance_state* balance_view(const main_var_struct* var) {
    return var->balance.get();
}
inline const balance_state* balance_view(const main_var_struct& var) {
    return var.balance.get();
}
