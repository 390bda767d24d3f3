#include "input/openfiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_state.h"
#include "input/options.h"

namespace {

// The openers of the process folders' files, installed by a higher layer; null opens nothing.
main_openfiles_opener openers[static_cast<int>(openfiles_slot::count)] = {};

// Runs the opener of `slot`, when there is one; false when it left a stop.
bool run_opener(main_var_struct* var, openfiles_slot slot) {
    const main_openfiles_opener open = openers[static_cast<int>(slot)];
    if (open == nullptr) return true;
    open(var);
    return errptr.stop == 0;
}

// Leaves a failed open in the error record: `code` with the two texts its message prints.
bool fail(int code, const std::string& name, const std::string& file) {
    errptr.name = name;
    errptr.file = file;
    raise_error(code);
    return false;
}

// Opens one file of the table; a failure stops the run with code 4 naming `role`, unless
// `tolerated` (the mapping table provides the parameter; the stream stays closed). Returns
// false when the step must end.
template <class Name>
bool open_row(gFILE& f, Name& name, const char* mode, const char* role, bool tolerated = false) {
    if (f.open(name, mode) || tolerated) return true;
    return fail(ERR_OPEN_FILE, role, std::string(name));
}

// Rows 1 to 15: mask, elevation, the two always-written outputs, overland locations and
// groundwater inputs.
bool open_basics(main_var_struct* var) {
    if (!open_row(var->input->watershed_mask_fp, var->options->watershed_mask_file, "r",
                  "watershed mask"))
        return false;
    if (!open_row(var->input->elevation_fp, var->options->elevation_file, "r", "elevation data"))
        return false;
    if (!open_row(var->input->summary_fp, var->options->summary_file, "w", "output summary"))
        return false;
    errptr.out = &var->input->summary_fp;
    if (!run_opener(var, openfiles_slot::output_hydrographs)) return false;
    if (!run_opener(var, openfiles_slot::aquifer_boundary)) return false;
    return run_opener(var, openfiles_slot::aquifer_maps);
}

// Rows 16 to 20: the soil inputs of the layered-soil, Richards and redistribution methods.
bool open_soil_group(main_var_struct* var) {
    if (!run_opener(var, openfiles_slot::soil_tables)) return false;
    if (!run_opener(var, openfiles_slot::aquifer_bottom)) return false;
    return run_opener(var, openfiles_slot::evap_output);
}

// Rows 21 to 35: permafrost output, Green-Ampt maps, weather and evapotranspiration inputs,
// the rain-gage file.
bool open_soil_and_weather(main_var_struct* var) {
    if (!run_opener(var, openfiles_slot::permafrost_output)) return false;
    // The soil's initial moisture, Green-Ampt and redistribution maps (with either method).
    if (!run_opener(var, openfiles_slot::green_ampt_maps)) return false;
    if (!run_opener(var, openfiles_slot::weather_and_rain)) return false;
    return true;
}

// Rows 36 to 50: channel network, interception, overland lakes, retention, roughness and the
// hot starts.
bool open_surface_and_channels(main_var_struct* var) {
    if (!run_opener(var, openfiles_slot::grid_stream)) return false;
    if (!run_opener(var, openfiles_slot::interception_maps)) return false;
    if (!run_opener(var, openfiles_slot::overland_maps)) return false;
    if (!run_opener(var, openfiles_slot::channel_input)) return false;
    if (!run_opener(var, openfiles_slot::chan_hotstart_output)) return false;
    if (!run_opener(var, openfiles_slot::overland_hotstart)) return false;
    if (!run_opener(var, openfiles_slot::swe_hotstart)) return false;
    if (!run_opener(var, openfiles_slot::sm_hotstart)) return false;
    if (!run_opener(var, openfiles_slot::channel_hotstart)) return false;
    return true;
}

// Rows 51 to 69: location lists and the series written at them.
bool open_locations(main_var_struct* var) {
    if (var->input->in_hyd_location == 1 &&
        !open_row(var->input->in_hyd_location_fp, var->input->in_hyd_location_file, "r",
                  "hydrograph location"))
        return false;
    if (!run_opener(var, openfiles_slot::hyd_location_output)) return false;
    if (!run_opener(var, openfiles_slot::gwflux_locations)) return false;
    if (!run_opener(var, openfiles_slot::gwflux_location_output)) return false;
    if (var->input->in_celldepdis_location == 1 &&
        !open_row(var->input->in_celldepdis_location_fp, var->input->in_celldepdis_location_file,
                  "r", "dep dis cell location"))
        return false;
    if (!run_opener(var, openfiles_slot::cell_and_basin_output)) return false;
    if (!run_opener(var, openfiles_slot::junction_locations)) return false;
    if (!run_opener(var, openfiles_slot::junction_output)) return false;
    if (!run_opener(var, openfiles_slot::node_locations)) return false;
    if (!run_opener(var, openfiles_slot::node_and_location_output)) return false;
    if (var->input->in_theta_location == 1 &&
        !open_row(var->input->in_theta_location_fp, var->input->in_theta_location_file, "r",
                  "in_theta location"))
        return false;
    return run_opener(var, openfiles_slot::theta_location_output);
}

// Rows 70 to 80: link-node outputs, nutrient outlet files, storm-sewer outputs and the
// contaminant map.
bool open_network_outputs(main_var_struct* var) {
    if (!run_opener(var, openfiles_slot::channel_output)) return false;
    if (!run_opener(var, openfiles_slot::nutrient_outlets)) return false;
    if (!run_opener(var, openfiles_slot::sewer_output)) return false;
    if (!run_opener(var, openfiles_slot::contam_map)) return false;
    return true;
}

} // namespace

bool open_option_file(gFILE& f, std::string& name, const char* mode, const char* role,
                      bool tolerated) {
    return open_row(f, name, mode, role, tolerated);
}

bool open_option_file(gFILE& f, char* name, const char* mode, const char* role, bool tolerated) {
    return open_row(f, name, mode, role, tolerated);
}

void main_openfiles_set_opener(openfiles_slot slot, main_openfiles_opener open) {
    openers[static_cast<int>(slot)] = open;
}

void main_openfiles_set_nutrient_opener(main_openfiles_opener open) {
    main_openfiles_set_opener(openfiles_slot::nutrient_outlets, open);
}

void main_openfiles(main_var_struct* var) {
    if (!open_basics(var)) return;
    if ((var->input->inf_layered_soil == 1 || var->input->inf_richards == 1 ||
         var->input->inf_redist == 1) &&
        !open_soil_group(var))
        return;
    // The water table is read whatever the infiltration method (or none).
    if (!run_opener(var, openfiles_slot::water_table)) return;
    if (!open_soil_and_weather(var) || !open_surface_and_channels(var) || !open_locations(var))
        return;
    open_network_outputs(var);
}
