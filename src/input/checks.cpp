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

// Leaves a code that ends the run in the error record; the driver reports it.
int refuse(int code) {
    raise_error(code);
    return 0;
}

// Reports a warning at once; the run goes on.
void warn(int code) {
    raise_error(code);
    main_err(&errptr);
}

// Plot-window settings, tested only when the window is asked for.
int check_plot_window(main_var_struct* var) {
    if (!var->options->xrain && !var->options->xdepth && !var->input->xinfdep)
        return refuse(ERR_XWIN_NOTHING_TO_PLOT);
    if (var->input->xchan && !var->input->chan_explic) {
        var->input->xchan = 0;
        warn(ERR_WARN_XWIN_CHAN_DEPTH);
    }
    // The plot step divides the step index by it; a lone X_FREQ reads 0.
    if (var->input->x_freq < 1) return refuse(ERR_XWIN_FREQ);
    if (var->input->xinfdep && !var->input->green_ampt && !var->input->inf_redist) {
        var->input->xinfdep = 0;
        warn(ERR_WARN_XWIN_INFDEP);
    }
    if (var->input->xsurf && !var->input->green_ampt && !var->input->inf_redist &&
        !var->input->inf_richards) {
        var->input->xsurf = 0;
        warn(ERR_WARN_XWIN_SURF);
    }
    if (var->input->xsurf && var->input->xinfdep) return refuse(ERR_XWIN_INFDEP_AND_SURF);
    if (var->input->xwin_width < 750 || var->input->xwin_height < 500) return refuse(ERR_XWIN_SIZE);
    return 1;
}

// Long-term runs need soil-moisture accounting and the evapotranspiration parameters.
int check_long_term(main_var_struct* var) {
    if (!var->input->inf_redist && !var->input->inf_richards && !var->input->inf_layered_soil)
        return refuse(ERR_LONG_TERM_NEEDS_REDIST);
    return run_check(var, checks_slot::et_parameters) ? 1 : 0;
}

// The land-management framework's start-up lines and its checks.
int check_tpx(main_var_struct* var) {
    std::printf(input_msg::kTpxRunning);
    if (var->options->bruk)
        std::printf(input_msg::kTpxShareFile, var->input->bruk_share_file.c_str());
    if (var->options->tpx_event_num_given) std::printf(input_msg::kTpxEventCall, var->options->tpx_event_num);
    if (!var->options->bruk) return refuse(ERR_TPX_NO_COMODEL);
    if (var->options->tpx_event_num < 0 && var->options->tpx_event_num_given)
        return refuse(ERR_TPX_EVENT_NUM_MISSING);
    return run_check(var, checks_slot::tpx_groundwater);
}

} // namespace

int main_consistency_checks(main_var_struct* var) {
    if (!run_check(var, checks_slot::overland_roughness)) return 0;
    if (!run_check(var, checks_slot::weather_and_et_method)) return 0;
    if (var->input->precip_unif &&
        (var->input->rain_intensity == 0.0 || var->input->rain_duration == 0.0)) {
        // Rain events start a run's events: a long-term run without rain has none to start.
        if (var->long_term) std::fputs(input_msg::kLongTermNeedsRainFile, stdout);
        return refuse(ERR_PRECIP_MISSING);
    }
    if (var->options->xwindows == 1 && !check_plot_window(var)) return 0;
    if (var->long_term && !check_long_term(var)) return 0;

    if (var->input->inf_richards == 1) {
        if (!run_check(var, checks_slot::richards_aquifer)) return 0;
    }
    if (!run_check(var, checks_slot::overland_snow_routing)) return 0;
    if (var->input->chan_implicit == 1) return refuse(ERR_CHAN_IMPLICIT);
    // The channel sub-step divides by the Courant limit.
    if (var->input->chan_explic == 1 && !(var->options->max_courant_number > 0.0)) {
        raise_error(ERR_STOP, input_msg::kCourantNotPositive);
        return 0;
    }
    if (var->input->chan_explic == 1 && var->input->sed_flags.soil_erosion == 1)
        var->input->chan_sed_routing = 1;
    if (var->input->chan_discharge && !var->input->chan_explic) var->input->chan_discharge = 0;

    if (!run_check(var, checks_slot::groundwater)) return 0;
    if (var->options->tpx && !check_tpx(var)) return 0;
    if (var->options->bruk && !var->options->tpx) return refuse(ERR_BRUK_WITHOUT_TPX);
    return 0;
}

void main_checks_set_check(checks_slot slot, main_check check) {
    checks[static_cast<int>(slot)] = check;
}
