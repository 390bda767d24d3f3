#include "input/checks.h"

#include <cstdio>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_messages.h"

namespace {

// Leaves a code that ends the run in the error record; the driver reports it.
int refuse(int code) {
    errptr.code = code;
    errptr.stop = 1;
    return 0;
}

// Reports a warning at once; the run goes on.
void warn(int code) {
    errptr.code = code;
    main_err(&errptr);
}

// The Green-Ampt parameter maps, which the layered-soil and Richards methods take from their
// own soil tables instead.
void clear_ga_maps(main_var_struct* var) {
    var->moisture = 0;
    var->conductivity = 0;
    var->capillary = 0;
    var->porosity = 0;
    var->pore_index = 0;
    var->residual_sat = 0;
}

// Plot-window settings, tested only when the window is asked for.
int check_plot_window(main_var_struct* var) {
    if (!var->options->xrain && !var->options->xdepth && !var->xinfdep) return refuse(ERR_XWIN_NOTHING_TO_PLOT);
    if (var->xchan && !var->chan_explic) {
        var->xchan = 0;
        warn(ERR_WARN_XWIN_CHAN_DEPTH);
    }
    if (var->x_freq == -1) return refuse(ERR_XWIN_FREQ);
    if (var->xinfdep && !var->green_ampt && !var->inf_redist) {
        var->xinfdep = 0;
        warn(ERR_WARN_XWIN_INFDEP);
    }
    if (var->xsurf && !var->green_ampt && !var->inf_redist && !var->inf_richards) {
        var->xsurf = 0;
        warn(ERR_WARN_XWIN_SURF);
    }
    if (var->xsurf && var->xinfdep) return refuse(ERR_XWIN_INFDEP_AND_SURF);
    if (var->xwin_width < 750 || var->xwin_height < 500) return refuse(ERR_XWIN_SIZE);
    return 1;
}

// Long-term runs need soil-moisture accounting and the evapotranspiration parameters.
int check_long_term(main_var_struct* var) {
    if (!var->inf_redist && !var->inf_richards && !var->inf_layered_soil)
        return refuse(ERR_LONG_TERM_NEEDS_REDIST);
    // Richards columns and the table's Evapotranspiration section bring their own parameters.
    const bool own = var->inf_richards || var->mtable_flags.evapotranspiration;
    if (!var->albedo && !own) return refuse(ERR_ALBEDO_MISSING);
    if (var->et_calc_penman) {
        if (!var->vheight && !own) return refuse(ERR_VEG_HEIGHT_MISSING);
        if (!var->tcoeff && !own) return refuse(ERR_TRANS_COEFF_MISSING);
        if (!var->canopy && !own) return refuse(ERR_STOMATAL_RES_MISSING);
        if (!var->wilting_point && !own) return refuse(ERR_WILTING_POINT_MISSING);
    }
    return 1;
}

// Aquifer parameters of simulated groundwater.
int check_groundwater(main_var_struct* var) {
    if (var->gw_porosity_map == 1 && var->gw_unif_porosity_given == 1)
        return refuse(ERR_GW_POROSITY_BOTH);
    if (var->gw_porosity_map != 1 && var->gw_unif_porosity_given != 1 &&
        var->mtable_flags.groundwater != 1)
        warn(ERR_WARN_GW_POROSITY_NONE);
    if (var->gw_hycond_map == 1 && var->gw_unif_hycond_given == 1)
        return refuse(ERR_GW_HYCOND_BOTH);
    if (var->gw_hycond_map != 1 && var->gw_unif_hycond_given != 1 &&
        var->mtable_flags.groundwater != 1)
        warn(ERR_WARN_GW_HYCOND_NONE);
    if (var->options->sacramento) return refuse(ERR_GW_AND_SACRAMENTO);
    return 1;
}

// The land-management framework's start-up lines and its checks.
int check_tpx(main_var_struct* var) {
    std::printf(input_msg::kTpxRunning);
    if (var->options->bruk) std::printf(input_msg::kTpxShareFile, var->bruk_share_file.c_str());
    if (var->options->tpx_event_num_given) std::printf(input_msg::kTpxEventCall, var->options->tpx_event_num);
    if (!var->options->bruk) return refuse(ERR_TPX_NO_COMODEL);
    if (var->options->tpx_event_num < 0 && var->options->tpx_event_num_given)
        return refuse(ERR_TPX_EVENT_NUM_MISSING);
    if (var->gw_simulation) return refuse(ERR_TPX_GROUNDWATER);
    return 1;
}

} // namespace

int main_consistency_checks(main_var_struct* var) {
    if (var->options->manning_n_given && var->roughness) return refuse(ERR_ROUGHNESS_BOTH);
    if (var->long_term && var->et_calc_penman && var->et_calc_deardorff)
        return refuse(ERR_ET_METHOD_BOTH);
    if ((var->hmet_surfaways && var->hmet_samson) || (var->hmet_surfaways && var->hmet_qta) ||
        (var->hmet_qta && var->hmet_samson))
        return refuse(ERR_HMET_FORMAT_BOTH);
    if (var->long_term && !var->et_calc_penman && !var->et_calc_deardorff)
        return refuse(ERR_ET_METHOD_NONE);
    if (var->precip_unif && (var->rain_intensity == 0.0 || var->rain_duration == 0.0))
        return refuse(ERR_PRECIP_MISSING);
    if (var->options->xwindows == 1 && !check_plot_window(var)) return 0;
    if (var->long_term && !check_long_term(var)) return 0;

    if (var->inf_layered_soil == 1) clear_ga_maps(var);
    if (var->inf_richards == 1) {
        if (var->gw_simulation && var->aquifer_delta_z < 0.0)
            return refuse(ERR_AQUIFER_DELTA_Z_MISSING);
        clear_ga_maps(var);
    }
    if (var->chan_implicit == 1) return refuse(ERR_CHAN_IMPLICIT);
    // The channel sub-step divides by the Courant limit.
    if (var->chan_explic == 1 && !(var->options->max_courant_number > 0.0)) {
        std::printf(input_msg::kCourantNotPositive);
        raise_stop();
        return 0;
    }
    if (var->chan_explic == 1 && var->sed_flags.soil_erosion == 1) var->chan_sed_routing = 1;
    if (var->chan_discharge && !var->chan_explic) var->chan_discharge = 0;

    if (var->gw_simulation == 1 && !check_groundwater(var)) return 0;
    if (var->options->tpx && !check_tpx(var)) return 0;
    if (var->options->bruk && !var->options->tpx) return refuse(ERR_BRUK_WITHOUT_TPX);
    return 0;
}
