#include "input/openfiles.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_messages.h"
#include "output/nutrient_outlet.h"
#include "soil/soil_map_name.h"

namespace {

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
    errptr.code = code;
    errptr.stop = 1;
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
bool open_basics(main_var_struct* v) {
    if (!open_row(v->watershed_mask_fp, v->watershed_mask_file, "r", "watershed mask"))
        return false;
    if (!open_row(v->elevation_fp, v->elevation_file, "r", "elevation data")) return false;
    if (!open_row(v->summary_fp, v->summary_file, "w", "output summary")) return false;
    errptr.out = &v->summary_fp;
    if (!open_row(v->outlet_hydro_fp, v->outlet_hydro_file, "w", "output hydrograph")) return false;
    if (v->overland_depths) {
        if (!open_row(v->overland_depth_location_fp, v->overland_depth_location_file, "r",
                      "overland depth locations") ||
            !open_row(v->overland_depths_fp, v->overland_depths_file, "w", "overland depth output"))
            return false;
    }
    if (v->overland_wse) {
        if (!open_row(v->overland_wse_location_fp, v->overland_wse_location_file, "r",
                      "overland wse locations") ||
            !open_row(v->overland_wse_fp, v->overland_wse_file, "w", "overland wse output"))
            return false;
    }
    if (v->gw_simulation == 1) {
        if (!open_row(v->gw_boundfile_fp, v->gw_boundfile, "r", "groundwater boundary"))
            return false;
        if (v->gw_well_level &&
            (!open_row(v->out_well_location_fp, v->out_well_location_file, "r", "well location") ||
             !open_row(v->gw_well_level_fp, v->gw_well_level_file, "w", "well level output")))
            return false;
        if (v->gw_hycond_map == 1 &&
            !open_row(v->gw_hycond_map_fp, v->gw_hycond_map_file, "r", "groundwater hycond"))
            return false;
        if (v->gw_porosity_map == 1 &&
            !open_row(v->gw_porosity_map_fp, v->gw_porosity_map_file, "r", "groundwater porosity"))
            return false;
        if (v->inf_richards == 0) {
            if (v->water_table == 1 &&
                !open_row(v->water_table_fp, v->water_table_file, "r", "water table"))
                return false;
            if (!open_row(v->aquifer_bottom_fp, v->aquifer_bottom_file, "r", "aquifer bottom"))
                return false;
        }
    }
    return true;
}

// Rows 16 to 20: the soil inputs of the layered-soil, Richards and redistribution methods.
bool open_soil_group(main_var_struct* v) {
    if (v->soil_type_map_file[0] == '\0') {
        std::string name;
        GetSoilFileNameFromMappingTable(v->mapping_table_file, v->richards_c_option, name);
        if (name.size() >= sizeof v->soil_type_map_file) {
            std::printf(input_msg::kSoilMapNameTooLong, v->mapping_table_file,
                        sizeof v->soil_type_map_file - 1, name.c_str());
            raise_stop();
            return false;
        }
        std::memcpy(v->soil_type_map_file, name.c_str(), name.size() + 1);
    }
    const master_table_flags& t = v->mtable_flags;
    // The soil tables are required unless the mapping table holds the method's own table.
    const bool required = (v->inf_richards == 1 && !t.richards_havercamp && !t.richards_brooks) ||
                          (v->inf_layered_soil == 1 && !t.multi_layer_ga);
    if (!open_row(v->soil_type_map_fp, v->soil_type_map_file, "r", "soil type", !required) ||
        !open_row(v->soil_layer_input_file_fp, v->soil_layer_input_file, "r",
                  "multi-layer soil table", !required))
        return false;
    if (v->water_table && !v->water_table_fp &&
        !open_row(v->water_table_fp, v->water_table_file, "r", "water table"))
        return false;
    if (v->gw_simulation && !v->aquifer_bottom_fp &&
        !open_row(v->aquifer_bottom_fp, v->aquifer_bottom_file, "r", "aquifer bottom"))
        return false;
    if (v->inf_richards || v->sm_accounting) {
        std::strcpy(v->evap_out_file, "evap_out");
        if (!open_row(v->evap_out_fp, v->evap_out_file, "w", "evaporation output")) return false;
        std::fputs(kEvapHeader, v->evap_out_fp);
        if (v->sm_accounting) std::fputs(kEvapLayers, v->evap_out_fp);
        std::fputs("\n", v->evap_out_fp);
    }
    return true;
}

// Rows 21 to 35: permafrost output, Green-Ampt maps, weather and evapotranspiration inputs,
// the rain-gage file.
bool open_soil_and_weather(main_var_struct* v) {
    const dunveloptions& o = v->options;
    if ((o.permafrost_gipl == 1 || o.multi_layer_infil_gipl == 1) &&
        !open_row(v->out_gipl_temp_fp, v->out_gipl_temp_file, "w", "permafrost_temperature_output"))
        return false;
    const master_table_flags& t = v->mtable_flags;
    if (v->green_ampt == 1 || v->inf_redist == 1) {
        const bool ga = t.ga_infiltration != 0;
        if ((v->moisture == 1 && !open_row(v->moisture_fp, v->moisture_file, "r", "soil moisture",
                                           t.ga_soil_moisture != 0)) ||
            (v->conductivity == 1 &&
             !open_row(v->conductivity_fp, v->conductivity_file, "r", "Ks", ga)) ||
            (v->capillary == 1 && !open_row(v->capillary_fp, v->capillary_file, "r", "Hc", ga)) ||
            (v->porosity == 1 &&
             !open_row(v->porosity_fp, v->porosity_file, "r", "soil porosity", ga)) ||
            (v->inf_redist == 1 && v->pore_index == 1 &&
             !open_row(v->pore_index_fp, v->pore_index_file, "r", "pore dist. index", ga)) ||
            (v->inf_redist == 1 && v->residual_sat == 1 &&
             !open_row(v->residual_sat_fp, v->residual_sat_file, "r", "residual saturation", ga)))
            return false;
    }
    if (v->long_term) {
        const bool et = t.evapotranspiration != 0;
        const bool pm = v->et_calc_penman != 0;
        if (!open_row(v->hmet_fp, v->hmet_file, "r", "hydromet data") ||
            (v->hmet_orog_gages &&
             !open_row(v->hmet_orog_gages_fp, v->hmet_orog_gages_file, "r", "orog met data")) ||
            (v->albedo && !open_row(v->albedo_fp, v->albedo_file, "r", "albedo", et)) ||
            (pm && v->vheight &&
             !open_row(v->vheight_fp, v->vheight_file, "r", "veg. height", et)) ||
            (pm && v->tcoeff && !open_row(v->tcoeff_fp, v->tcoeff_file, "r", "trans. coeff", et)) ||
            (pm && v->canopy &&
             !open_row(v->canopy_fp, v->canopy_file, "r", "canopy resist.", et)) ||
            (pm && v->wilting_point &&
             !open_row(v->wilting_point_fp, v->wilting_point_file, "r", "wilting point", et)))
            return false;
    }
    if (v->precip_file_given && !open_row(v->precip_file_fp, v->precip_file, "r", "raingage data"))
        return false;
    return true;
}

// Rows 36 to 50: channel network, interception, overland lakes, retention, roughness and the
// hot starts.
bool open_surface_and_channels(main_var_struct* v) {
    dunveloptions& o = v->options;
    const master_table_flags& t = v->mtable_flags;
    if ((v->chan_explic || v->chan_mesh) && v->gst_active &&
        !open_row(v->stream_cell_fp, v->stream_cell_file, "r", "grid-stream connectivity"))
        return false;
    if (v->interception && (!open_row(v->storage_capacity_fp, v->storage_capacity_file, "r",
                                      "interception storage", t.interception != 0) ||
                            !open_row(v->interception_coeff_fp, v->interception_coeff_file, "r",
                                      "interception coeff.", t.interception != 0)))
        return false;
    if (v->overland_lake_map == 1 &&
        (!open_row(v->overland_lake_map_fp, v->overland_lake_map_file, "r", "overland lake map") ||
         !open_row(v->overland_lake_file_fp, v->overland_lake_file, "r", "overland lake data")))
        return false;
    if (v->reten_depth == 1 &&
        !open_row(v->reten_depth_fp, v->reten_depth_file, "r", "retention depth", t.retention != 0))
        return false;
    if (v->roughness == 1 &&
        !open_row(v->roughness_fp, v->roughness_file, "r", "Manning roughness", t.roughness != 0))
        return false;
    if (v->chan_explic == 1 &&
        !open_row(v->channel_input_fp, v->channel_input_file, "r", "channel input"))
        return false;
    if (v->write_chan_hotstart &&
        (!open_row(v->write_chan_hotstart_depth_fp, v->write_chan_hotstart_depth_file, "w",
                   "channel depth") ||
         !open_row(v->write_chan_hotstart_discharge_fp, v->write_chan_hotstart_discharge_file, "w",
                   "channel discharge")))
        return false;
    if (o.ov_init_depth &&
        !open_row(v->ov_init_depth_fp, o.ov_init_depth_file, "r", "overland hotstart"))
        return false;
    if (o.init_swe_depth == 1 &&
        !open_row(v->init_swe_depth_fp, o.init_swe_depth_file, "r", "SWE input hotstart"))
        return false;
    if (o.read_sm_hotstart &&
        !open_row(v->read_sm_hotstart_fp, o.read_sm_hotstart_file, "r", "soil moisture hotstart"))
        return false;
    if (v->read_chan_hotstart) {
        if (!open_row(v->read_chan_hotstart_depth_fp, v->read_chan_hotstart_depth_file, "r",
                      "channel depth"))
            return false;
        // Nothing reads the discharges: the file is opened when it is there.
        open_row(v->read_chan_hotstart_discharge_fp, v->read_chan_hotstart_discharge_file, "r",
                 "channel discharge", true);
    }
    return true;
}

// Rows 51 to 69: location lists and the series written at them.
bool open_locations(main_var_struct* v) {
    if (v->in_hyd_location == 1 &&
        (!open_row(v->in_hyd_location_fp, v->in_hyd_location_file, "r", "hydrograph location") ||
         !open_row_code(v->out_hyd_location_fp, v->out_hyd_location_file, "w", ERR_HYD_LOCATION_OUT,
                        v->out_hyd_location_file, v->in_hyd_location_file)))
        return false;
    if (v->in_gwflux_location == 1 &&
        (!open_row(v->in_gwflux_location_fp, v->in_gwflux_location_file, "r",
                   "groundwater flux location") ||
         !open_row_code(v->out_gwflux_location_fp, v->out_gwflux_location_file, "w",
                        ERR_HYD_LOCATION_OUT, v->out_gwflux_location_file,
                        v->in_gwflux_location_file)))
        return false;
    if (v->in_celldepdis_location == 1 &&
        (!open_row(v->in_celldepdis_location_fp, v->in_celldepdis_location_file, "r",
                   "dep dis cell location") ||
         !open_row_code(v->out_celldepdis_location_fp, v->out_celldepdis_location_file, "w",
                        ERR_HYD_LOCATION_OUT, v->out_celldepdis_location_file,
                        v->in_celldepdis_location_file)))
        return false;
    if ((v->runoff_mmph == 1 && !open_row(v->runoff_mmph_fp, v->runoff_mmph_file, "w",
                                          "optional runoff hydrograph in mm per hour")) ||
        (v->rainfall_mmph == 1 && !open_row(v->rainfall_mmph_fp, v->rainfall_mmph_file, "w",
                                            "optional basin-average rainfall in mm per hour")) ||
        (v->sig_outlet_hydro == 1 && !open_row(v->sig_outlet_hydro_fp, v->sig_outlet_hydro_file,
                                               "w", "optional 6 digit hydrograph")))
        return false;
    if ((v->superlink_junc_location == 1 &&
         !open_row(v->superlink_junc_location_fp, v->superlink_junc_location_file, "r",
                   "superjunction location")) ||
        (v->superlink_junc_flow == 1 &&
         !open_row_code(v->superlink_junc_flow_fp, v->superlink_junc_flow_file, "w",
                        ERR_HYD_LOCATION_OUT, v->superlink_junc_flow_file,
                        v->superlink_junc_location_file)) ||
        (v->superlink_node_location == 1 &&
         !open_row(v->superlink_node_location_fp, v->superlink_node_location_file, "r",
                   "superlink node location")) ||
        (v->superlink_node_flow == 1 &&
         !open_row_code(v->superlink_node_flow_fp, v->superlink_node_flow_file, "w",
                        ERR_HYD_LOCATION_OUT, v->superlink_node_flow_file,
                        v->superlink_node_location_file)))
        return false;
    if ((v->lake_output == 1 &&
         !open_row(v->lake_output_fp, v->lake_output_file, "w", "lake output")) ||
        (v->out_dep_location == 1 &&
         !open_row_code(v->out_dep_location_fp, v->out_dep_location_file, "w", ERR_DEP_LOCATION_OUT,
                        v->out_dep_location_file, v->in_hyd_location_file)) ||
        (v->out_con_location == 1 &&
         !open_row_code(v->out_con_location_fp, v->out_con_location_file, "w", ERR_CON_LOCATION_OUT,
                        v->out_con_location_file, v->in_hyd_location_file)) ||
        (v->out_mass_location == 1 &&
         !open_row_code(v->out_mass_location_fp, v->out_mass_location_file, "w",
                        ERR_CON_LOCATION_OUT, v->out_mass_location_file, v->in_hyd_location_file)))
        return false;
    if (v->in_theta_location == 1) {
        if (!open_row(v->in_theta_location_fp, v->in_theta_location_file, "r", "in_theta location"))
            return false;
        if (!v->out_theta_location_fp.open(v->out_theta_location_file, "w"))
            return fail(ERR_THETA_LOCATION_OUT, v->in_theta_location_file,
                        std::string(v->out_theta_location_file) + " (out_theta_location_file)");
    }
    return true;
}

// Rows 70 to 80: link-node outputs, nutrient outlet files, storm-sewer outputs and the
// contaminant map.
bool open_network_outputs(main_var_struct* v) {
    dunveloptions& o = v->options;
    if ((v->chan_depth_output &&
         !open_row(v->chan_depth_fp, o.chan_depth_file, "w", "output channel depth")) ||
        (v->chan_discharge_output &&
         !open_row(v->chan_discharge_fp, o.chan_discharge_file, "w", "output channel discharge")) ||
        (v->chan_stage_output &&
         !open_row(v->chan_stage_fp, o.chan_stage_file, "w", "output channel stage")) ||
        (v->chan_velocity_output &&
         !open_row(v->chan_velocity_fp, o.chan_velocity_file, "w", "output channel velocity")) ||
        (v->flood_stream &&
         !open_row(v->flood_stream_fp, v->flood_stream_file, "w", "output flood stream stage")) ||
        (v->chan_sed_flux_output &&
         !open_row(v->chan_sed_flux_fp, o.chan_sed_flux_file, "w", "output stream_sed_flux")))
        return false;
    if (v->nutrients) {
        ntr_OpenNutrientHydOut(v);
        if (errptr.stop) return false;
    }
    if (v->storm_sewer &&
        ((o.pipe_head && !open_row(v->pipe_head_fp, o.pipe_head_file, "w", "superlink head")) ||
         (o.pipe_tile && !open_row(v->pipe_tile_fp, o.pipe_tile_file, "w", "superlink tile")) ||
         (o.pipe_flow && !open_row(v->pipe_flow_fp, o.pipe_flow_file, "w", "superlink flow"))))
        return false;
    if (v->contam_map == 1 && !open_row(v->contam_map_fp, v->contam_map_file, "r", "contam"))
        return false;
    return true;
}

} // namespace

void main_openfiles(main_var_struct* v) {
    if (!open_basics(v)) return;
    if ((v->inf_layered_soil == 1 || v->inf_richards == 1 || v->inf_redist == 1) &&
        !open_soil_group(v))
        return;
    if (!open_soil_and_weather(v) || !open_surface_and_channels(v) || !open_locations(v)) return;
    open_network_outputs(v);
}
