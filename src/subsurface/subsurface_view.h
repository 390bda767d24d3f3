// The subsurface's state as the other folders see it: read-only. A file outside subsurface/
// includes this header, not subsurface_state.h, and reads through subsurface_view(var); what it has
// to change there goes through subsurface/'s own functions or the run's coupling record.
#pragma once

#include "subsurface/subsurface_state.h"
#include "framework/run_state.h"

inline const subsurface_state* subsurface_view(const main_var_struct* var) {
    return var->subsurface.get();
}
inline const subsurface_state* subsurface_view(const main_var_struct& var) {
    return var.subsurface.get();
}
