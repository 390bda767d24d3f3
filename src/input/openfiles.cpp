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

// As open_row for an output whose failure has a code of its own and its own two texts.
template <class Name>
bool open_row_code(gFILE& f, Name& name, const char* mode, int code, const std::string& err_name,
                   const std::string& err_file) {
    if (f.open(name, mode)) return true;
    return fail(code, err_name, err_file);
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
    if (!open_row(var->input->outlet_hydro_fp, var->options->outlet_hydro_file, "w",
                  "output hydrograph"))
        return false;
    if (var->options->overland_depths) {
        if (!open_row(var->input->overland_depth_location_fp,
                      var->options->overland_depth_location_file, "r",
                      "overland depth locations") ||
            !open_row(var->input->overland_depths_fp, var->options->overland_depths_file, "w",
                      "overland depth output"))
            return false;
    }
    if (var->options->overland_wse) {
        if (!open_row(var->input->overland_wse_location_fp,
                      var->options->overland_wse_location_file, "r", "overland wse locations") ||
            !open_row(var->input->overland_wse_fp, var->options->overland_wse_file, "w",
                      "overland wse output"))
            return false;
    }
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
    if (var->input->write_chan_hotstart &&
        (!open_row(var->input->write_chan_hotstart_depth_fp,
                   var->input->write_chan_hotstart_depth_file, "w", "channel depth") ||
         !open_row(var->input->write_chan_hotstart_discharge_fp,
                   var->input->write_chan_hotstart_discharge_file, "w", "channel discharge")))
        return false;
    if (!run_opener(var, openfiles_slot::overland_hotstart)) return false;
    if (!run_opener(var, openfiles_slot::swe_hotstart)) return false;
    if (!run_opener(var, openfiles_slot::sm_hotstart)) return false;
    if (!run_opener(var, openfiles_slot::channel_hotstart)) return false;
    return true;
}

// Rows 51 to 69: location lists and the series written at them.
bool open_locations(main_var_struct* var) {
    if (var->options->in_hyd_location == 1 &&
        (!open_row(var->input->in_hyd_location_fp, var->options->in_hyd_location_file, "r",
                   "hydrograph location") ||
         !open_row_code(var->input->out_hyd_location_fp, var->options->out_hyd_location_file, "w",
                        ERR_HYD_LOCATION_OUT, var->options->out_hyd_location_file,
                        var->options->in_hyd_location_file)))
        return false;
    if (var->options->in_gwflux_location == 1 &&
        (!open_row(var->input->in_gwflux_location_fp, var->options->in_gwflux_location_file, "r",
                   "groundwater flux location") ||
         !open_row_code(var->input->out_gwflux_location_fp, var->options->out_gwflux_location_file,
                        "w", ERR_HYD_LOCATION_OUT, var->options->out_gwflux_location_file,
                        var->options->in_gwflux_location_file)))
        return false;
    if (var->options->in_celldepdis_location == 1 &&
        (!open_row(var->input->in_celldepdis_location_fp, var->options->in_celldepdis_location_file,
                   "r", "dep dis cell location") ||
         !open_row_code(var->input->out_celldepdis_location_fp,
                        var->options->out_celldepdis_location_file, "w", ERR_HYD_LOCATION_OUT,
                        var->options->out_celldepdis_location_file,
                        var->options->in_celldepdis_location_file)))
        return false;
    if ((var->options->runoff_mmph == 1 &&
         !open_row(var->input->runoff_mmph_fp, var->options->runoff_mmph_file, "w",
                   "optional runoff hydrograph in mm per hour")) ||
        (var->options->rainfall_mmph == 1 &&
         !open_row(var->input->rainfall_mmph_fp, var->options->rainfall_mmph_file, "w",
                   "optional basin-average rainfall in mm per hour")) ||
        (var->options->sig_outlet_hydro == 1 &&
         !open_row(var->input->sig_outlet_hydro_fp, var->options->sig_outlet_hydro_file, "w",
                   "optional 6 digit hydrograph")))
        return false;
    if ((var->options->superlink_junc_location == 1 &&
         !open_row(var->input->superlink_junc_location_fp,
                   var->options->superlink_junc_location_file, "r", "superjunction location")) ||
        (var->options->superlink_junc_flow == 1 &&
         !open_row_code(var->input->superlink_junc_flow_fp, var->options->superlink_junc_flow_file,
                        "w", ERR_HYD_LOCATION_OUT, var->options->superlink_junc_flow_file,
                        var->options->superlink_junc_location_file)) ||
        (var->options->superlink_node_location == 1 &&
         !open_row(var->input->superlink_node_location_fp,
                   var->options->superlink_node_location_file, "r", "superlink node location")) ||
        (var->options->superlink_node_flow == 1 &&
         !open_row_code(var->input->superlink_node_flow_fp, var->options->superlink_node_flow_file,
                        "w", ERR_HYD_LOCATION_OUT, var->options->superlink_node_flow_file,
                        var->options->superlink_node_location_file)))
        return false;
    if ((var->options->lake_output == 1 &&
         !open_row(var->input->lake_output_fp, var->options->lake_output_file, "w",
                   "lake output")) ||
        (var->options->out_dep_location == 1 &&
         !open_row_code(var->input->out_dep_location_fp, var->options->out_dep_location_file, "w",
                        ERR_DEP_LOCATION_OUT, var->options->out_dep_location_file,
                        var->options->in_hyd_location_file)) ||
        (var->input->out_con_location == 1 &&
         !open_row_code(var->input->out_con_location_fp, var->options->out_con_location_file, "w",
                        ERR_CON_LOCATION_OUT, var->options->out_con_location_file,
                        var->options->in_hyd_location_file)) ||
        (var->input->out_mass_location == 1 &&
         !open_row_code(var->input->out_mass_location_fp, var->options->out_mass_location_file, "w",
                        ERR_CON_LOCATION_OUT, var->options->out_mass_location_file,
                        var->options->in_hyd_location_file)))
        return false;
    if (var->options->in_theta_location == 1) {
        if (!open_row(var->input->in_theta_location_fp, var->options->in_theta_location_file, "r",
                      "in_theta location"))
            return false;
        if (!var->input->out_theta_location_fp.open(var->options->out_theta_location_file, "w"))
            return fail(ERR_THETA_LOCATION_OUT, var->options->in_theta_location_file,
                        std::string(var->options->out_theta_location_file) + " (out_theta_location_file)");
    }
    return true;
}

// Rows 70 to 80: link-node outputs, nutrient outlet files, storm-sewer outputs and the
// contaminant map.
bool open_network_outputs(main_var_struct* var) {
    dunveloptions& o = *var->options;
    if ((o.chan_depth &&
         !open_row(var->input->chan_depth_fp, o.chan_depth_file, "w", "output channel depth")) ||
        (o.chan_discharge && !open_row(var->input->chan_discharge_fp, o.chan_discharge_file, "w",
                                       "output channel discharge")) ||
        (o.chan_stage &&
         !open_row(var->input->chan_stage_fp, o.chan_stage_file, "w", "output channel stage")) ||
        (o.chan_velocity && !open_row(var->input->chan_velocity_fp, o.chan_velocity_file, "w",
                                      "output channel velocity")) ||
        (var->input->flood_stream &&
         !open_row(var->input->flood_stream_fp, var->input->flood_stream_file, "w",
                   "output flood stream stage")) ||
        (o.chan_sed_flux && !open_row(var->input->chan_sed_flux_fp, o.chan_sed_flux_file, "w",
                                      "output stream_sed_flux")))
        return false;
    if (o.nutrients && !run_opener(var, openfiles_slot::nutrient_outlets)) return false;
    if (o.storm_sewer && ((o.pipe_head && !open_row(var->input->pipe_head_fp, o.pipe_head_file, "w",
                                                    "superlink head")) ||
                          (o.pipe_tile && !open_row(var->input->pipe_tile_fp, o.pipe_tile_file, "w",
                                                    "superlink tile")) ||
                          (o.pipe_flow && !open_row(var->input->pipe_flow_fp, o.pipe_flow_file, "w",
                                                    "superlink flow"))))
        return false;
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
