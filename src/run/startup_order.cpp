#include "run/startup_order.h"

#include "calibration/calibration_cards.h"
#include "channel/channel_cards.h"
#include "channel/channel_files.h"
#include "forcing/forcing_cards.h"
#include "forcing/forcing_files.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/cards.h"
#include "input/checks.h"
#include "input/input_files.h"
#include "input/input_state.h"
#include "input/openfiles.h"
#include "output/close_files.h"
#include "output/nutrient_outlet.h"
#include "output/open_outputs.h"
#include "output/output_cards.h"
#include "overland/overland_cards.h"
#include "overland/overland_files.h"
#include "quality/quality_cards.h"
#include "quality/quality_files.h"
#include "run/tpx_cards.h"
#include "snow/permafrost_diag.h"
#include "snow/snow_cards.h"
#include "snow/snow_files.h"
#include "soil/soil_cards.h"
#include "soil/soil_files.h"
#include "subsurface/subsurface_cards.h"
#include "subsurface/subsurface_files.h"

namespace {

using run_fn = void (*)(main_var_struct* var);
using test_fn = bool (*)(main_var_struct* var);
using when_fn = bool (*)(const main_var_struct* var);

// ---- the card sections, in the order of the catalogue --------------------------------------

constexpr const dq_card_section& (*kCardSections[])() = {
    snow_card_section,    forcing_card_section,   soil_card_section,
    quality_card_section, channel_card_section,   overland_card_section,
    subsurface_card_section, output_card_section, calibration_card_section,
    tpx_card_section,
};

// ---- the file opening ------------------------------------------------------------------------

// A row of the file opening: a folder's opener (output's reads the record only), which leaves a
// stop in the error record, or one of input's own, which returns false; `when` (null: always)
// says whether the row runs.
struct open_row {
    run_fn opener = nullptr;
    void (*output_opener)(const main_var_struct* var) = nullptr;
    test_fn own = nullptr;
    when_fn when = nullptr;

    constexpr open_row(run_fn f, when_fn w = nullptr) : opener(f), when(w) {}
    constexpr open_row(void (*f)(const main_var_struct*), when_fn w = nullptr)
        : output_opener(f), when(w) {}
    constexpr open_row(test_fn f, when_fn w = nullptr) : own(f), when(w) {}
};

// The soil's layer and moisture inputs are read by the layered-soil, Richards and
// redistribution methods only.
bool soil_layers(const main_var_struct* var) {
    return var->input->inf_layered_soil == 1 || var->input->inf_richards == 1 ||
           var->input->inf_redist == 1;
}

constexpr open_row kOpenFiles[] = {
    // the mask, the elevations, the two always-written outputs and the aquifer's inputs
    {input_open_grid_and_summary},
    {output_open_hydrographs},
    {subsurface_open_aquifer_boundary},
    {subsurface_open_aquifer_maps},
    // the soil group
    {soil_open_tables, soil_layers},
    {subsurface_open_aquifer_bottom, soil_layers},
    {forcing_open_evap_output, soil_layers},
    // the water table is read whatever the infiltration method (or none)
    {subsurface_open_water_table},
    // permafrost output, the soil's initial moisture, Green-Ampt and redistribution maps, the
    // weather, evapotranspiration and rain inputs
    {snow_open_gipl_output},
    {soil_open_green_ampt_maps},
    {forcing_open_weather_and_rain},
    // the channel network, interception, overland lakes, retention, roughness and hot starts
    {chan_open_grid_stream},
    {forcing_open_interception_maps},
    {ov_open_surface_maps},
    {chan_open_input},
    {output_open_chan_hotstart},
    {ov_open_hotstart},
    {snow_open_swe_hotstart},
    {soil_open_sm_hotstart},
    {chan_open_hotstart},
    // the location lists and the series written at them
    {input_open_hyd_locations},
    {output_open_hyd_location_series},
    {subsurface_open_gwflux_locations},
    {output_open_gwflux_location_series},
    {input_open_cell_locations},
    {output_open_cell_and_basin_series},
    {subsurface_open_junction_locations},
    {output_open_junction_series},
    {subsurface_open_node_locations},
    {output_open_node_and_location_series},
    {input_open_theta_locations},
    {output_open_theta_location_series},
    // the link-node outputs, the nutrient outlet files (with NUTRIENTS), the storm-sewer outputs
    // and the constituent map
    {output_open_channel_series},
    {ntr_OpenNutrientHydOut},
    {output_open_sewer_series},
    {quality_open_contam_map},
};

// ---- the consistency checks ------------------------------------------------------------------

// A row of the checks: false (a refusal left in the error record) ends them; `when` (null:
// always) says whether the row runs.
struct check_row {
    test_fn check;
    when_fn when = nullptr;
};

bool long_term(const main_var_struct* var) {
    return var->long_term != 0;
}
bool richards(const main_var_struct* var) {
    return var->input->inf_richards == 1;
}

constexpr check_row kChecks[] = {
    {input_check_dates},
    {ov_check_roughness_cards},
    {forcing_check_weather_and_et_method},
    {forcing_check_uniform_rain},
    {[](main_var_struct* var) { return output_check_plot_window(var); }},
    {input_check_long_term_method},
    {forcing_check_et_parameters, long_term},
    {subsurface_check_richards_aquifer, richards},
    {ov_check_snow_routing},
    {input_check_implicit_channels},
    {chan_check_courant_number},
    {input_route_channel_sediment},
    {subsurface_check_groundwater},
    {tpx_check_cards},
};

// ---- the closing, at the end of every run, whatever stopped it ------------------------------

// The permafrost diagnostic files end holding what their routines last gave them.
void end_permafrost_diagnostics(main_var_struct* var) {
    if (var->snow) gipl_diag_output(var);
}
void close_output(main_var_struct* var) {
    output_close_files(var);
}
// The run's own files: the land-management exchange map and the spare handle.
void close_run_files(main_var_struct* var) {
    var->exchange_map_fp.close();
    var->options->spare_fp.close();
}

// Each folder closes its own files.
constexpr run_fn kCloseFiles[] = {
    end_permafrost_diagnostics,
    input_close_files,
    forcing_close_files,
    soil_close_files,
    ov_close_files,
    chan_close_files,
    subsurface_close_files,
    snow_close_files,
    quality_close_files,
    close_output,
    close_run_files,
};

} // namespace

void install_process_cards() {
    for (const auto section : kCardSections)
        dq_install_section(section());
}

void main_openfiles(main_var_struct* var) {
    for (const open_row& row : kOpenFiles) {
        if (row.when != nullptr && !row.when(var)) continue;
        if (row.own != nullptr) {
            if (!row.own(var)) return;
        } else {
            if (row.opener != nullptr)
                row.opener(var);
            else
                row.output_opener(var);
            if (errptr.stop != 0) return;
        }
    }
}

void main_close_all_files(main_var_struct* var) {
    for (const run_fn close : kCloseFiles)
        close(var);
    // The record goes right after this; the error reporter must not keep its summary file.
    if (errptr.out == &var->input->summary_fp) errptr.out = nullptr;
}

int main_consistency_checks(main_var_struct* var) {
    for (const check_row& row : kChecks) {
        if (row.when != nullptr && !row.when(var)) continue;
        if (!row.check(var)) return 0;
    }
    return 0;
}
