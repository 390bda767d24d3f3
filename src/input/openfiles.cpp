#include "input/openfiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_messages.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/soil_map_name.h"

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

// Header of the soil-moisture diagnostics file, with the two layer columns of soil-moisture
// accounting runs.
constexpr char kEvapHeader[] =
    "yr/mo/day  hour     avg_theta    avg_pot      avgetrate    avgfav  "
    "    avgbottomfav  CFGI         temp(C) gridded_temp(C) soil_temp(C)  ";
constexpr char kEvapLayers[] = " avg_theta_L1  avg_theta_L2";
static_assert(sizeof kEvapHeader - 1 == 136 && sizeof kEvapLayers - 1 == 27);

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
    if (var->input->gw_simulation == 1) {
        if (!run_opener(var, openfiles_slot::aquifer_boundary)) return false;
        if (var->input->gw_well_level &&
            !open_row(var->input->gw_well_level_fp, var->input->gw_well_level_file, "w",
                      "well level output"))
            return false;
        if (!run_opener(var, openfiles_slot::aquifer_maps)) return false;
    }
    return true;
}

// Rows 16 to 20: the soil inputs of the layered-soil, Richards and redistribution methods.
bool open_soil_group(main_var_struct* var) {
    if (var->input->soil_type_map_file[0] == '\0') {
        std::string name;
        GetSoilFileNameFromMappingTable(var->input->mapping_table_file,
                                        var->options->richards_c_option, name);
        if (name.size() >= sizeof var->input->soil_type_map_file) {
            raise_error(ERR_STOP, input_msg::kSoilMapNameTooLong, var->input->mapping_table_file,
                        sizeof var->input->soil_type_map_file - 1, name.c_str());
            return false;
        }
        std::memcpy(var->input->soil_type_map_file, name.c_str(), name.size() + 1);
    }
    // The soil opens its type map by this name, which loses its quotes where it is held, as
    // every name the opening opens does, and then its layer table.
    daRemoveQuote(var->input->soil_type_map_file);
    if (!run_opener(var, openfiles_slot::soil_tables)) return false;
    if (!run_opener(var, openfiles_slot::aquifer_bottom)) return false;
    if (var->input->inf_richards || var->input->sm_accounting) {
        std::strcpy(var->input->evap_out_file, "evap_out");
        if (!open_row(var->input->evap_out_fp, var->input->evap_out_file, "w",
                      "evaporation output"))
            return false;
        std::fputs(kEvapHeader, var->input->evap_out_fp);
        if (var->input->sm_accounting) std::fputs(kEvapLayers, var->input->evap_out_fp);
        std::fputs("\n", var->input->evap_out_fp);
    }
    return true;
}

// Rows 21 to 35: permafrost output, Green-Ampt maps, weather and evapotranspiration inputs,
// the rain-gage file.
bool open_soil_and_weather(main_var_struct* var) {
    const dunveloptions& o = *var->options;
    if (!run_opener(var, openfiles_slot::permafrost_output)) return false;
    const master_table_flags& t = var->input->mtable_flags;
    if (var->input->green_ampt == 1 || var->input->inf_redist == 1) {
        if (var->input->moisture == 1 && !open_row(var->input->moisture_fp, o.moisture_file, "r",
                                                   "soil moisture", t.ga_soil_moisture != 0))
            return false;
    }
    // The soil's Green-Ampt and redistribution maps (with either method).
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
    if (var->options->in_hyd_location == 1 &&
        !open_row(var->input->in_hyd_location_fp, var->options->in_hyd_location_file, "r",
                  "hydrograph location"))
        return false;
    if (!run_opener(var, openfiles_slot::hyd_location_output)) return false;
    if (var->options->in_gwflux_location == 1 &&
        !open_row(var->input->in_gwflux_location_fp, var->options->in_gwflux_location_file, "r",
                  "groundwater flux location"))
        return false;
    if (!run_opener(var, openfiles_slot::gwflux_location_output)) return false;
    if (var->options->in_celldepdis_location == 1 &&
        !open_row(var->input->in_celldepdis_location_fp, var->options->in_celldepdis_location_file,
                  "r", "dep dis cell location"))
        return false;
    if (!run_opener(var, openfiles_slot::cell_and_basin_output)) return false;
    if (var->options->superlink_junc_location == 1 &&
        !open_row(var->input->superlink_junc_location_fp,
                  var->options->superlink_junc_location_file, "r", "superjunction location"))
        return false;
    if (!run_opener(var, openfiles_slot::junction_output)) return false;
    if (var->options->superlink_node_location == 1 &&
        !open_row(var->input->superlink_node_location_fp,
                  var->options->superlink_node_location_file, "r", "superlink node location"))
        return false;
    if (!run_opener(var, openfiles_slot::node_and_location_output)) return false;
    if (var->options->in_theta_location == 1 &&
        !open_row(var->input->in_theta_location_fp, var->options->in_theta_location_file, "r",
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
