#include "input/checks.h"

#include <cstdio>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_messages.h"
#include "input/input_state.h"
#include "input/options.h"

namespace {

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

// The Green-Ampt parameter maps, which the layered-soil and Richards methods take from their
// own soil tables instead.
void clear_ga_maps(main_var_struct* var) {
    var->input->moisture = 0;
    var->input->conductivity = 0;
    var->input->capillary = 0;
    var->input->porosity = 0;
    var->input->pore_index = 0;
    var->input->residual_sat = 0;
}

// The plot window's check, as installed from above; none at program start.
main_consistency_check plot_window_check = nullptr;

// Long-term runs need soil-moisture accounting and the evapotranspiration parameters.
int check_long_term(main_var_struct* var) {
    if (!var->input->inf_redist && !var->input->inf_richards && !var->input->inf_layered_soil)
        return refuse(ERR_LONG_TERM_NEEDS_REDIST);
    // Richards columns and the table's Evapotranspiration section bring their own parameters.
    const bool own = var->input->inf_richards || var->input->mtable_flags.evapotranspiration;
    if (!var->input->albedo && !own) return refuse(ERR_ALBEDO_MISSING);
    if (var->input->et_calc_penman) {
        if (!var->input->vheight && !own) return refuse(ERR_VEG_HEIGHT_MISSING);
        if (!var->input->tcoeff && !own) return refuse(ERR_TRANS_COEFF_MISSING);
        if (!var->input->canopy && !own) return refuse(ERR_STOMATAL_RES_MISSING);
        if (!var->input->wilting_point && !own) return refuse(ERR_WILTING_POINT_MISSING);
    }
    return 1;
}

// Aquifer parameters of simulated groundwater.
int check_groundwater(main_var_struct* var) {
    if (var->input->gw_porosity_map == 1 && var->input->gw_unif_porosity_given == 1)
        return refuse(ERR_GW_POROSITY_BOTH);
    if (var->input->gw_porosity_map != 1 && var->input->gw_unif_porosity_given != 1 &&
        var->input->mtable_flags.groundwater != 1)
        warn(ERR_WARN_GW_POROSITY_NONE);
    if (var->input->gw_hycond_map == 1 && var->input->gw_unif_hycond_given == 1)
        return refuse(ERR_GW_HYCOND_BOTH);
    if (var->input->gw_hycond_map != 1 && var->input->gw_unif_hycond_given != 1 &&
        var->input->mtable_flags.groundwater != 1)
        warn(ERR_WARN_GW_HYCOND_NONE);
    if (var->options->sacramento) return refuse(ERR_GW_AND_SACRAMENTO);
    const double relax = var->input->gw_relax_coeff, tol = var->input->gw_lsor_con;
    if (!(relax > 0.0 && relax < 2.0) || !(tol > 0.0)) {
        if (!(relax > 0.0 && relax < 2.0))
            raise_error(ERR_STOP, input_msg::kGwSweepCard, "GW_RELAX_COEFF", relax,
                        "greater than 0 and less than 2");
        else
            raise_error(ERR_STOP, input_msg::kGwSweepCard, "GW_LSOR_CON", tol, "greater than 0");
        return 0;
    }
    return 1;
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
    if (var->input->gw_simulation) return refuse(ERR_TPX_GROUNDWATER);
    return 1;
}

} // namespace

void main_consistency_set_plot_window_check(main_consistency_check check) {
    plot_window_check = check;
}

int main_consistency_checks(main_var_struct* var) {
    if (var->options->manning_n_given && var->input->roughness) return refuse(ERR_ROUGHNESS_BOTH);
    if (var->long_term && var->input->et_calc_penman && var->input->et_calc_deardorff)
        return refuse(ERR_ET_METHOD_BOTH);
    if ((var->input->hmet_surfaways && var->input->hmet_samson) ||
        (var->input->hmet_surfaways && var->input->hmet_qta) ||
        (var->input->hmet_qta && var->input->hmet_samson))
        return refuse(ERR_HMET_FORMAT_BOTH);
    if (var->long_term && !var->input->et_calc_penman && !var->input->et_calc_deardorff)
        return refuse(ERR_ET_METHOD_NONE);
    if (var->input->precip_unif &&
        (var->input->rain_intensity == 0.0 || var->input->rain_duration == 0.0)) {
        // Rain events start a run's events: a long-term run without rain has none to start.
        if (var->long_term) std::fputs(input_msg::kLongTermNeedsRainFile, stdout);
        return refuse(ERR_PRECIP_MISSING);
    }
    if (plot_window_check != nullptr && !plot_window_check(var)) return 0;
    if (var->long_term && !check_long_term(var)) return 0;

    if (var->input->inf_layered_soil == 1) clear_ga_maps(var);
    if (var->input->inf_richards == 1) {
        if (var->input->gw_simulation && var->input->aquifer_delta_z <= 0.0)
            return refuse(ERR_AQUIFER_DELTA_Z_MISSING);
        clear_ga_maps(var);
    }
    if (var->input->route_lat_snow && var->input->overtype == 1) {
        raise_error(ERR_STOP, "%s", input_msg::kRouteLatSnowOvertype);
        return 0;
    }
    if (var->input->chan_implicit == 1) return refuse(ERR_CHAN_IMPLICIT);
    // The channel sub-step divides by the Courant limit.
    if (var->input->chan_explic == 1 && !(var->options->max_courant_number > 0.0)) {
        raise_error(ERR_STOP, input_msg::kCourantNotPositive);
        return 0;
    }
    if (var->input->chan_explic == 1 && var->input->sed_flags.soil_erosion == 1)
        var->input->chan_sed_routing = 1;

    if (var->input->gw_simulation == 1 && !check_groundwater(var)) return 0;
    if (var->options->tpx && !check_tpx(var)) return 0;
    if (var->options->bruk && !var->options->tpx) return refuse(ERR_BRUK_WITHOUT_TPX);
    return 0;
}
