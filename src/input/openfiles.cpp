#include "input/openfiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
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
        if (!open_row(var->input->gw_boundfile_fp, var->input->gw_boundfile, "r",
                      "groundwater boundary"))
            return false;
        if (var->input->gw_well_level &&
            (!open_row(var->input->out_well_location_fp, var->input->out_well_location_file, "r",
                       "well location") ||
             !open_row(var->input->gw_well_level_fp, var->input->gw_well_level_file, "w",
                       "well level output")))
            return false;
        if (var->input->gw_hycond_map == 1 &&
            !open_row(var->input->gw_hycond_map_fp, var->input->gw_hycond_map_file, "r",
                      "groundwater hycond"))
            return false;
        if (var->input->gw_porosity_map == 1 &&
            !open_row(var->input->gw_porosity_map_fp, var->input->gw_porosity_map_file, "r",
                      "groundwater porosity"))
            return false;
        if (var->input->inf_richards == 0) {
            if (var->options->water_table == 1 &&
                !open_row(var->input->water_table_fp, var->input->water_table_file, "r",
                          "water table"))
                return false;
            if (!open_row(var->input->aquifer_bottom_fp, var->input->aquifer_bottom_file, "r",
                          "aquifer bottom"))
                return false;
        }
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
    const master_table_flags& t = var->input->mtable_flags;
    // The soil tables are required unless the mapping table holds the method's own table.
    const bool required =
        (var->input->inf_richards == 1 && !t.richards_havercamp && !t.richards_brooks) ||
        (var->input->inf_layered_soil == 1 && !t.multi_layer_ga);
    if (!open_row(var->input->soil_type_map_fp, var->input->soil_type_map_file, "r", "soil type",
                  !required) ||
        !open_row(var->input->soil_layer_input_file_fp, var->options->soil_layer_input_file, "r",
                  "multi-layer soil table", !required))
        return false;
    if (var->input->gw_simulation && !var->input->aquifer_bottom_fp &&
        !open_row(var->input->aquifer_bottom_fp, var->input->aquifer_bottom_file, "r",
                  "aquifer bottom"))
        return false;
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
        const bool ga = t.ga_infiltration != 0;
        if ((var->input->moisture == 1 && !open_row(var->input->moisture_fp, o.moisture_file, "r",
                                                    "soil moisture", t.ga_soil_moisture != 0)) ||
            (var->input->conductivity == 1 &&
             !open_row(var->input->conductivity_fp, o.conductivity_file, "r", "Ks", ga)) ||
            (var->input->capillary == 1 &&
             !open_row(var->input->capillary_fp, o.capillary_file, "r", "Hc", ga)) ||
            (var->input->porosity == 1 &&
             !open_row(var->input->porosity_fp, o.porosity_file, "r", "soil porosity", ga)) ||
            (var->input->inf_redist == 1 && var->input->pore_index == 1 &&
             !open_row(var->input->pore_index_fp, o.pore_index_file, "r", "pore dist. index",
                       ga)) ||
            (var->input->inf_redist == 1 && var->input->residual_sat == 1 &&
             !open_row(var->input->residual_sat_fp, o.residual_sat_file, "r", "residual saturation",
                       ga)))
            return false;
    }
    if (var->long_term) {
        const bool et = t.evapotranspiration != 0;
        const bool pm = var->input->et_calc_penman != 0;
        if (!open_row(var->input->hmet_fp, var->input->hmet_file, "r", "hydromet data") ||
            (var->input->hmet_orog_gages &&
             !open_row(var->input->hmet_orog_gages_fp, var->input->hmet_orog_gages_file, "r",
                       "orog met data")) ||
            (var->input->albedo &&
             !open_row(var->input->albedo_fp, o.albedo_file, "r", "albedo", et)) ||
            (pm && var->input->vheight &&
             !open_row(var->input->vheight_fp, o.vheight_file, "r", "veg. height", et)) ||
            (pm && var->input->tcoeff &&
             !open_row(var->input->tcoeff_fp, o.tcoeff_file, "r", "trans. coeff", et)) ||
            (pm && var->input->canopy &&
             !open_row(var->input->canopy_fp, o.canopy_file, "r", "canopy resist.", et)) ||
            (pm && var->input->wilting_point &&
             !open_row(var->input->wilting_point_fp, o.wilting_point_file, "r", "wilting point",
                       et)))
            return false;
    }
    if (var->input->precip_file_given &&
        !open_row(var->input->precip_file_fp, var->precip->precip_file, "r", "raingage data"))
        return false;
    return true;
}

// Rows 36 to 50: channel network, interception, overland lakes, retention, roughness and the
// hot starts.
bool open_surface_and_channels(main_var_struct* var) {
    dunveloptions& o = *var->options;
    const master_table_flags& t = var->input->mtable_flags;
    if ((var->input->chan_explic || var->input->chan_mesh) && var->input->gst_active &&
        !open_row(var->input->stream_cell_fp, var->input->stream_cell_file, "r",
                  "grid-stream connectivity"))
        return false;
    if (!run_opener(var, openfiles_slot::interception_maps)) return false;
    if (o.overland_lake_map == 1 &&
        (!open_row(var->input->overland_lake_map_fp, o.overland_lake_map_file, "r",
                   "overland lake map") ||
         !open_row(var->input->overland_lake_file_fp, o.overland_lake_file, "r",
                   "overland lake data")))
        return false;
    if (o.reten_depth == 1 && !open_row(var->input->reten_depth_fp, o.reten_depth_file, "r",
                                        "retention depth", t.retention != 0))
        return false;
    if (var->input->roughness == 1 && !open_row(var->input->roughness_fp, o.roughness_file, "r",
                                                "Manning roughness", t.roughness != 0))
        return false;
    if (var->input->chan_explic == 1 &&
        !open_row(var->input->channel_input_fp, o.channel_input, "r", "channel input"))
        return false;
    if (!run_opener(var, openfiles_slot::chan_hotstart_output)) return false;
    if (o.ov_init_depth &&
        !open_row(var->input->ov_init_depth_fp, o.ov_init_depth_file, "r", "overland hotstart"))
        return false;
    if (!run_opener(var, openfiles_slot::swe_hotstart)) return false;
    if (o.read_sm_hotstart && !open_row(var->input->read_sm_hotstart_fp, o.read_sm_hotstart_file,
                                        "r", "soil moisture hotstart"))
        return false;
    if (var->input->read_chan_hotstart) {
        if (!open_row(var->input->read_chan_hotstart_depth_fp,
                      var->input->read_chan_hotstart_depth_file, "r", "channel depth"))
            return false;
        // Nothing reads the discharges: the file is opened when it is there.
        open_row(var->input->read_chan_hotstart_discharge_fp,
                 var->input->read_chan_hotstart_discharge_file, "r", "channel discharge", true);
    }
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
    dunveloptions& o = *var->options;
    if (!run_opener(var, openfiles_slot::channel_output)) return false;
    if (o.nutrients && !run_opener(var, openfiles_slot::nutrient_outlets)) return false;
    if (!run_opener(var, openfiles_slot::sewer_output)) return false;
    if (o.contam_map == 1 && !open_row(var->input->contam_map_fp, o.contam_map_file, "r", "contam"))
        return false;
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
    if (var->options->water_table && !var->input->water_table_fp &&
        !open_row(var->input->water_table_fp, var->input->water_table_file, "r", "water table"))
        return;
    if (!open_soil_and_weather(var) || !open_surface_and_channels(var) || !open_locations(var))
        return;
    open_network_outputs(var);
}
