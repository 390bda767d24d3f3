#include "input/checks.h"

#include <cstdio>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_messages.h"
#include "input/input_state.h"
#include "input/options.h"

bool input_check_long_term_method(main_var_struct* var) {
    if (var->long_term && !var->input->inf_redist && !var->input->inf_richards &&
        !var->input->inf_layered_soil)
        return raise_refusal(ERR_LONG_TERM_NEEDS_REDIST);
    return true;
}

bool input_check_implicit_channels(main_var_struct* var) {
    return var->input->chan_implicit != 1 || raise_refusal(ERR_CHAN_IMPLICIT);
}

bool input_route_channel_sediment(main_var_struct* var) {
    if (var->input->chan_explic == 1 && var->input->sed_flags.soil_erosion == 1)
        var->input->chan_sed_routing = 1;
    return true;
}
