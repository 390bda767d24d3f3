// The constituents' and sediment's state as the other folders see it: read-only. A file outside
// quality/ includes this header, not quality_state.h, and reads through quality_view(var); what it
// has to change there goes through quality/'s own functions or the run's coupling record.
#pragma once

#include "quality/quality_state.h"
#include "framework/run_state.h"

inline const quality_state* quality_view(const main_var_struct* var) {
    return var->quality.get();
}
inline const quality_state* quality_view(const main_var_struct& var) {
    return var.quality.get();
}
