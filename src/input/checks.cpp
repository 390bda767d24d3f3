#include "input/checks.h"

#include <cstdio>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_messages.h"
#include "input/input_state.h"
#include "input/options.h"

namespace {

// The checks of the process folders' cards, installed by a higher layer; null checks nothing.
main_check checks[static_cast<int>(checks_slot::count)] = {};

// Runs the check of `slot`, when there is one; false when it refused.
bool run_check(main_var_struct* var, checks_slot slot) {
    const main_check check = checks[static_cast<int>(slot)];
    return check == nullptr || check(var);
}

// Long-term runs need soil-moisture accounting and the evapotranspiration parameters.
int check_long_term(main_var_struct* var) {
    if (!var->input->inf_redist && !var->input->inf_richards && !var->input->inf_layered_soil)
        return raise_refusal(ERR_LONG_TERM_NEEDS_REDIST);
    return run_check(var, checks_slot::et_parameters) ? 1 : 0;
}

} // namespace

int main_consistency_checks(main_var_struct* var) {
    if (!run_check(var, checks_slot::overland_roughness)) return 0;
    if (!run_check(var, checks_slot::weather_and_et_method)) return 0;
    if (!run_check(var, checks_slot::uniform_rain)) return 0;
    if (!run_check(var, checks_slot::plot_window)) return 0;
    if (var->long_term && !check_long_term(var)) return 0;

    if (var->input->inf_richards == 1) {
        if (!run_check(var, checks_slot::richards_aquifer)) return 0;
    }
    if (!run_check(var, checks_slot::overland_snow_routing)) return 0;
    if (var->input->chan_implicit == 1) return raise_refusal(ERR_CHAN_IMPLICIT);
    if (!run_check(var, checks_slot::courant_limit)) return 0;
    if (var->input->chan_explic == 1 && var->input->sed_flags.soil_erosion == 1)
        var->input->chan_sed_routing = 1;

    if (!run_check(var, checks_slot::groundwater)) return 0;
    run_check(var, checks_slot::land_management);
    return 0;
}

void main_checks_set_check(checks_slot slot, main_check check) {
    checks[static_cast<int>(slot)] = check;
}
