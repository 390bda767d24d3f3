// The channel network's state as the other folders see it: read-only. A file outside channel/
// includes this header, not channel_state.h, and reads through chan_view(var); what it has to
// change there goes through channel/'s own functions or the run's coupling record.
#pragma once

#include "channel/channel_state.h"
#include "framework/run_state.h"

inline const channel_state* chan_view(const main_var_struct* var) {
    return var->chan.get();
}
inline const channel_state* chan_view(const main_var_struct& var) {
    return var.chan.get();
}
