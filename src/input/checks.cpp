#include "input/checks.h"

#include <cstdio>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_messages.h"
#include "quality/nutrient_checks.h"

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
void clear_ga_maps(main_var_struct* v) {
    v->moisture = 0;
    v->conductivity = 0;
    v->capillary = 0;
    v->porosity = 0;
    v->pore_index = 0;
    v->residual_sat = 0;
}

// Plot-window settings, tested only when the window is asked for.
int check_plot_window(main_var_struct* v) {
    if (!v->xrain && !v->xdepth && !v->xinfdep) return refuse(ERR_XWIN_NOTHING_TO_PLOT);
    if (v->xchan && !v->chan_explic) {
        v->xchan = 0;
        warn(ERR_WARN_XWIN_CHAN_DEPTH);
    }
    if (v->x_freq == -1) return refuse(ERR_XWIN_FREQ);
    if (v->xinfdep && !v->green_ampt && !v->inf_redist) {
        v->xinfdep = 0;
        warn(ERR_WARN_XWIN_INFDEP);
    }
    if (v->xsurf && !v->green_ampt && !v->inf_redist && !v->inf_richards) {
        v->xsurf = 0;
        warn(ERR_WARN_XWIN_SURF);
    }
    if (v->xsurf && v->xinfdep) return refuse(ERR_XWIN_INFDEP_AND_SURF);
    if (v->xwin_width < 750 || v->xwin_height < 500) return refuse(ERR_XWIN_SIZE);
    return 1;
}

// Long-term runs need soil-moisture accounting and the evapotranspiration parameters.
int check_long_term(main_var_struct* v) {
    if (!v->inf_redist && !v->inf_richards && !v->inf_layered_soil)
        return refuse(ERR_LONG_TERM_NEEDS_REDIST);
    // Richards columns and the table's Evapotranspiration section bring their own parameters.
    const bool own = v->inf_richards || v->mtable_flags.evapotranspiration;
    if (!v->albedo && !own) return refuse(ERR_ALBEDO_MISSING);
    if (v->et_calc_penman) {
        if (!v->vheight && !own) return refuse(ERR_VEG_HEIGHT_MISSING);
        if (!v->tcoeff && !own) return refuse(ERR_TRANS_COEFF_MISSING);
        if (!v->canopy && !own) return refuse(ERR_STOMATAL_RES_MISSING);
        if (!v->wilting_point && !own) return refuse(ERR_WILTING_POINT_MISSING);
    }
    return 1;
}

// Aquifer parameters of simulated groundwater.
int check_groundwater(main_var_struct* v) {
    if (v->gw_porosity_map == 1 && v->gw_unif_porosity_given == 1)
        return refuse(ERR_GW_POROSITY_BOTH);
    if (v->gw_porosity_map != 1 && v->gw_unif_porosity_given != 1 &&
        v->mtable_flags.groundwater != 1)
        warn(ERR_WARN_GW_POROSITY_NONE);
    if (v->gw_hycond_map == 1 && v->gw_unif_hycond_given == 1) return refuse(ERR_GW_HYCOND_BOTH);
    if (v->gw_hycond_map != 1 && v->gw_unif_hycond_given != 1 && v->mtable_flags.groundwater != 1)
        warn(ERR_WARN_GW_HYCOND_NONE);
    if (v->sacramento) return refuse(ERR_GW_AND_SACRAMENTO);
    return 1;
}

// The land-management framework's start-up lines and its checks.
int check_tpx(main_var_struct* v) {
    std::printf(input_msg::kTpxRunning);
    if (v->bruk_exchange) std::printf(input_msg::kTpxShareFile, v->bruk_share_file.c_str());
    if (v->tpx_event_num_given) std::printf(input_msg::kTpxEventCall, v->tpx_event_num);
    if (!v->bruk_exchange) return refuse(ERR_TPX_NO_COMODEL);
    if (v->tpx_event_num < 0 && v->tpx_event_num_given) return refuse(ERR_TPX_EVENT_NUM_MISSING);
    if (v->gw_simulation) return refuse(ERR_TPX_GROUNDWATER);
    return 1;
}

} // namespace

int main_consistency_checks(main_var_struct* v) {
    if (v->manning_n_given && v->roughness) return refuse(ERR_ROUGHNESS_BOTH);
    if (v->long_term && v->et_calc_penman && v->et_calc_deardorff)
        return refuse(ERR_ET_METHOD_BOTH);
    if ((v->hmet_surfaways && v->hmet_samson) || (v->hmet_surfaways && v->hmet_qta) ||
        (v->hmet_qta && v->hmet_samson))
        return refuse(ERR_HMET_FORMAT_BOTH);
    if (v->long_term && !v->et_calc_penman && !v->et_calc_deardorff)
        return refuse(ERR_ET_METHOD_NONE);
    if (v->precip_unif && (v->rain_intensity == 0.0 || v->rain_duration == 0.0))
        return refuse(ERR_PRECIP_MISSING);
    if (v->xwindows == 1 && !check_plot_window(v)) return 0;
    if (v->long_term && !check_long_term(v)) return 0;

    if (v->inf_layered_soil == 1) clear_ga_maps(v);
    if (v->inf_richards == 1) {
        if (v->gw_simulation && v->aquifer_delta_z < 0.0)
            return refuse(ERR_AQUIFER_DELTA_Z_MISSING);
        clear_ga_maps(v);
    }
    if (v->chan_implicit == 1) return refuse(ERR_CHAN_IMPLICIT);
    // The channel sub-step divides by the Courant limit.
    if (v->chan_explic == 1 && !(v->max_courant_number > 0.0)) {
        std::printf(input_msg::kCourantNotPositive);
        raise_stop();
        return 0;
    }
    if (v->chan_explic == 1 && v->sed_flags.soil_erosion == 1) v->chan_sed_routing = 1;
    if (v->chan_discharge && !v->chan_explic) v->chan_discharge = 0;

    if (v->gw_simulation == 1 && !check_groundwater(v)) return 0;
    if (v->tpx_run && !check_tpx(v)) return 0;
    if (v->bruk_exchange && !v->tpx_run) return refuse(ERR_BRUK_WITHOUT_TPX);
    if (v->nutrients) ntr_Checks(v->nutr);
    return 0;
}
