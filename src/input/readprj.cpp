#include "input/readprj.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/calendar.h"
#include "framework/clock.h"
#include "framework/errors.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/cards.h"
#include "input/input_messages.h"
#include "input/input_state.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "input/project_file.h"
#include "input/st_mapping_table.h"

namespace {

// Copies a NUL-terminated name whole; the target is never narrower than the source.
template <std::size_t N, std::size_t M> void copy_name(char (&dst)[N], const char (&src)[M]) {
    static_assert(N >= M, "a name field narrower than its option field could cut a name");
    std::size_t n = strnlen(src, M - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// Stage 4: the copies made even when the map type is refused afterwards.
void copy_early(main_var_struct* var) {
    dunveloptions& o = *var->options;
    dunveljobcontrolrecord& j = *var->job;
    if (j.end_year != 0) {
        var->end_time_given = 1;
        var->end_time_julian =
            greg_2_jul(j.end_year, j.end_month, j.end_day, j.end_hour, j.end_minute, 0.0);
    }
    // The Q8 inflow file is started by the next start-up row (main_q8_start).
    if (o.q8.q8_input || o.q8.q8_fluxes) var->input->q8_opts = &o.q8;
    o.xy_input.warn_streams_unapplied();
    if (o.flood_grid) {
        var->input->flood_grid = 1;
        copy_name(var->input->flood_grid_file, o.flood_grid_file);
    }
    if (o.flood_stream) {
        var->input->flood_stream = 1;
        copy_name(var->input->flood_stream_file, o.flood_stream_file);
    }
    if (o.flush_buffer_given) {
        var->input->flush_buffer_given = 1;
        var->input->flush_buffer = o.flush_buffer;
    }
}

// Group A: which tables the mapping tables hold; later groups read these flags.
void copy_mapping_tables(main_var_struct* var) {
    dunveloptions& o = *var->options;
    if (o.mapping_table) {
        copy_name(var->input->mapping_table_file, o.mapping_table_file);
        SetupMTableFlags(var->input->mapping_table_file, &var->input->mtable_flags,
                         var->input->talf_input, var->input->talf_input_id,
                         var->input->talf_input_file, var->toolbox_mode);
    }
    if (o.st_mapping_table) {
        copy_name(var->input->st_mapping_table_file, o.st_mapping_table_file);
        StSetupMTableFlags(var->input->st_mapping_table_file, &var->input->st_mtable_flags,
                           var->toolbox_mode);
    }
}

// Group B: overland flow, structures and outputs.
void copy_overland(main_var_struct* var) {
    dunveloptions& o = *var->options;
    var->input->ov_con_trans = o.ov_con_trans;
    if (var->input->ov_con_trans == 1) {
        var->input->ov_contaminants = 1;
        var->input->con_trans = 1;
    }
    var->input->kinetics_timestep_factor = o.kinetics_timestep_factor;
    // A uniform Manning n outweighs the table's Roughness section.
    var->input->roughness =
        o.manning_n_given ? o.roughness : (o.roughness || var->input->mtable_flags.roughness);
    var->input->snow_roughness = o.snow_roughness_given;
    if (o.snow_darcy_given) var->input->snow_darcy = o.snow_darcy;
    var->input->overtype = o.overtype;
    // Wetlands are simulated exactly when the mapping table describes them.
    var->input->wetlands = var->input->mtable_flags.wetlands;
}

// Group D: long-term settings; event runs keep the constructor values.
void copy_long_term(main_var_struct* var) {
    dunveloptions& o = *var->options;
    var->input->hmet_surfaways = o.hmet_surfaways;
    var->input->hmet_samson = o.hmet_samson;
    var->input->hmet_qta = o.hmet_qta;
    var->input->hmet_ascii = o.hmet_ascii;
    var->input->et_calc_penman = o.et_calc_penman;
    var->input->et_calc_deardorff = o.et_calc_deardorff;
    var->input->event_min_q = o.event_min_q;
    var->input->seasonal_rs = o.seasonal_rs;
    if (var->input->seasonal_rs == 1 && o.seasonal_rs_spring > 0) {
        var->input->seasonal_rs_spring = o.seasonal_rs_spring;
        var->input->seasonal_rs_fall = o.seasonal_rs_fall;
        var->input->seasonal_rs_summer_start = o.seasonal_rs_summer_start;
        var->input->seasonal_rs_summer_end = o.seasonal_rs_summer_end;
    }
    var->input->route_lat_snow = o.route_lat_snow;
    var->input->orogvar_hmet = o.orogvar_hmet;
    var->input->hmet_elev_gage = o.hmet_elev_gage_given;
    var->input->hmet_lapse_rate = o.hmet_lapse_rate_given;
    var->input->hmet_orog_gages = o.hmet_orog_gages;
}

// Group E: calendar, evapotranspiration parameters, event-end threshold, soil depths,
// calibration and sediment switches.
void copy_general(main_var_struct* var) {
    dunveloptions& o = *var->options;
    const int et_table = var->input->mtable_flags.evapotranspiration;
    var->input->albedo = o.albedo || et_table;
    var->input->vheight = o.vheight || et_table;
    var->input->tcoeff = o.tcoeff || et_table;
    var->input->canopy = o.canopy || et_table;
    var->input->wilting_point = o.wilting_point || et_table;
    if (var->input->event_min_q < 1e-5) var->input->event_min_q = 0.05;
    // Depths arrive in metres and are held in centimetres.
    var->input->soil_moist_depth = o.soil_moist_depth * 100.0;
    var->input->top_layer_depth = o.top_layer_depth * 100.0;
    var->input->mixing_layer_depth = o.mixing_layer_depth * 100.0;
    var->optimize = o.optimize;
    if (var->optimize) copy_name(var->input->optimize_file, o.optimize_file);
    var->input->sed_flags.soil_erosion = o.soil_erosion_given;
    var->input->sed_flags.adjust_channel_bed = o.adjust_channel_bed;
}

// Group F: channel routing method, outputs and the settings of explicit routing.
void copy_channels(main_var_struct* var) {
    dunveloptions& o = *var->options;
    var->input->chan_mesh = 0;
    var->input->chan_implicit = 0;
    var->input->chan_explic = 0;
    var->input->chan_drain = 0;
    var->input->chan_backwater = 0;
    var->input->chan_apfa = 0;
    var->input->chan_trap_slots = 0;
    var->input->chan_table_slots = 0;
    var->input->chan_lookup_table = 0;
    switch (var->job->chan_method) {
    case 2: // CHAN_DRAIN
        var->input->chan_implicit = 1;
        var->input->chan_drain = 1;
        break;
    case 3: // CHAN_EXPLIC, DIFFUSIVE_WAVE
        var->input->chan_explic = 1;
        break;
    case 4: // CHAN_MESH
        var->input->chan_mesh = 1;
        break;
    case 5: // CHAN_BACKWATER
        var->input->chan_implicit = 1;
        break;
    default: // none, CHAN_PREISS
        break;
    }
    if (var->input->chan_explic != 1) return;
    var->input->overbank_flow = o.overbank_flow;
    var->input->gst_active = 1;
    var->input->write_chan_hotstart = (o.explic_backwater || o.write_chan_hotstart) ? 1 : 0;
    var->input->read_chan_hotstart = (o.explic_hotstart || o.read_chan_hotstart) ? 1 : 0;
    var->input->stream_loss = o.stream_loss;
    var->input->chan_decay_coef_per_day = o.chan_decay_coef;
    var->input->chan_disp_coef = o.chan_disp_coef;
    var->input->init_chan_conc = o.init_chan_conc;
    var->input->out_con_location = o.out_con_location;
    var->input->out_mass_location = o.out_mass_location;
    var->input->chan_con_trans = o.chan_con_trans;
    if (var->input->chan_con_trans == 1) var->input->con_trans = 1;
}

// Group G: infiltration method flags, exclusive by construction.
void copy_infiltration_method(main_var_struct* var) {
    var->input->green_ampt = 0;
    var->input->inf_redist = 0;
    var->input->inf_richards = 0;
    var->input->inf_layered_soil = 0;
    switch (var->job->infil_method) {
    case 1:
        var->input->green_ampt = 1;
        break;
    case 2:
        var->input->inf_redist = 1;
        var->input->sm_accounting = 1;
        break;
    case 3:
        var->input->inf_layered_soil = 1;
        var->input->sm_accounting = 1;
        break;
    case 4:
        var->input->inf_richards = 1;
        break;
    default:
        break;
    }
    // With a mapping table the initial moisture may come from the table.
    var->input->moisture = var->options->mapping_table ? 1 : var->options->moisture;
    var->input->moisture_uniform = 0;
}

// Group H: Richards solver and groundwater.
void copy_groundwater(main_var_struct* var) {
    dunveloptions& o = *var->options;
    if (!o.water_table) return;
    var->input->gw_assign_theta = o.gw_assign_theta;
    copy_name(var->input->water_table_file, o.water_table_file);
    var->input->gw_simulation = o.gw_simulation;
    if (!var->input->gw_simulation) return;
    // Stream-aquifer exchange always goes with simulated groundwater.
    var->input->stream_loss = 1;
    var->input->gw_lsor_dir = o.gw_lsor_dir;
    var->input->gw_timestep = o.gw_timestep;
    var->input->gw_lsor_con = o.gw_lsor_con;
    var->input->single_unsat_sat = o.single_unsat_sat;
    var->input->gw_leakage_rate = o.gw_leakage_rate;
    var->input->gw_relax_coeff = o.gw_relax_coeff;
    var->input->aquifer_delta_z = o.aquifer_delta_z;
    var->input->gw_porosity_map = o.gw_porosity_map;
    copy_name(var->input->gw_porosity_map_file, o.gw_porosity_map_file);
    var->input->gw_unif_porosity_given = o.gw_unif_porosity_given;
    var->input->gw_unif_porosity = o.gw_unif_porosity;
    var->input->gw_hycond_map = o.gw_hycond_map;
    copy_name(var->input->gw_hycond_map_file, o.gw_hycond_map_file);
    var->input->gw_unif_hycond_given = o.gw_unif_hycond_given;
    var->input->gw_unif_hycond = o.gw_unif_hycond;
    copy_name(var->input->gw_fluxboundtable_file, o.gw_fluxboundtable_file);
    copy_name(var->input->gw_boundfile, o.gw_boundfile);
    copy_name(var->input->gw_output_file, o.gw_output_file);
    copy_name(var->input->gw_well_level_file, o.gw_well_level_file);
    copy_name(var->input->out_well_location_file, o.out_well_location_file);
    copy_name(var->input->aquifer_bottom_file, o.aquifer_bottom_file);
    var->input->gw_well_level = o.gw_well_level;
    var->input->gw_output = o.gw_output;
}

// Groups I, J and K: conceptual soil models, infiltration parameter maps, area reduction.
void copy_soil_models(main_var_struct* var) {
    dunveloptions& o = *var->options;
    if (o.sacramento) {
        var->input->topo_index = o.topo_index;
        copy_name(var->input->sacramento_file, o.sacramento_file);
    }
    if (o.conceptual_gw == 1) {
        var->input->topo_index_cgs = o.topo_index_cgs;
        copy_name(var->input->conceptual_gw_file, o.conceptual_gw_file);
    }
    // The table's G&A Infiltration section gives all five maps where they can be used.
    const int table =
        (var->input->green_ampt == 0 && var->input->inf_redist == 0 && var->long_term == 0)
            ? 0
            : var->input->mtable_flags.ga_infiltration;
    var->input->conductivity = o.conductivity || table;
    var->input->capillary = o.capillary || table;
    var->input->porosity = o.porosity || table;
    var->input->pore_index = o.pore_index || table;
    var->input->residual_sat = o.residual_sat || table;
}

// Group L: precipitation mode and, for uniform rain, the start of the run.
void copy_precipitation(main_var_struct* var) {
    const dunvelprecip& p = *var->precip;
    var->input->precip_unif = 0;
    var->input->rain_thiessen = 0;
    var->input->rain_inv_distance = 0;
    var->input->precip_radar = 0;
    var->input->precip_gages = 0;
    var->input->precip_rates = 0;
    var->input->precip_file_given = 0;
    if (p.mode == 0) {
        var->input->precip_unif = 1;
        var->input->rain_intensity = p.rain_intensity;
        var->input->rain_duration = static_cast<double>(p.rain_duration);
        set_calendar_from_start_cards(var);
        var->input->event_year = var->year;
        var->input->event_month = var->month;
        var->input->event_day = var->day;
        var->input->event_hour = var->hour;
        var->input->event_minute = var->minute;
        var->raining = 1;
        var->now = greg_2_jul(var->year, var->month, var->day, var->hour, var->minute, 0.0);
        var->start_time = var->now;
        var->event_start_time = var->now;
        var->input->event_start_julian[1] = var->now;
    } else if (p.mode == 1) {
        var->input->precip_file_given = 1;
        var->raining = 0;
        if (p.distribution == 1)
            var->input->rain_thiessen = 1;
        else if (p.distribution == 0)
            var->input->rain_inv_distance = 1;
    }
}

// Group M: land-management coupling; every exchange path lies under "exchange/".
void copy_coupling(main_var_struct* var) {
    dunveloptions& o = *var->options;
    const std::string folder = "exchange/";
    var->input->bruk_share_file = folder + o.bruk_file;
    var->input->moist_to_bruk_file = folder + o.moist_to_bruk_file;
    var->input->ksat_to_bruk_file = folder + o.ksat_to_bruk_file;
    var->input->rough_to_bruk_file = folder + o.rough_to_bruk_file;
    var->input->poros_to_bruk_file = folder + o.poros_to_bruk_file;
    var->input->moist_from_bruk_file = folder + o.moist_from_bruk_file;
    var->input->ksat_from_bruk_file = folder + o.ksat_from_bruk_file;
    var->input->rough_from_bruk_file = folder + o.rough_from_bruk_file;
}

// Group N: output map format.
void copy_map_format(main_var_struct* var) {
    var->input->qrz_maps = 0;
    var->input->qrz_binary_maps = 0;
    var->input->map_type = 0;
    switch (var->job->map_type) {
    case 0:
        var->input->map_type = 1;
        break;
    case 1:
        var->input->qrz_maps = 1;
        break;
    case 2:
        var->input->qrz_maps = 1;
        var->input->qrz_binary_maps = 1;
        break;
    default:
        break;
    }
}

// Group P: file names, given or not.
void copy_file_names(main_var_struct* var) {
    dunveloptions& o = *var->options;
    const std::string in_base = o.chan_hotstart_in_file;
    var->input->read_chan_hotstart_depth_file = in_base + ".dht";
    var->input->read_chan_hotstart_discharge_file = in_base + ".qht";
    const std::string out_base = o.chan_hotstart_out_file;
    var->input->write_chan_hotstart_discharge_file = out_base + ".qht";
    var->input->write_chan_hotstart_depth_file = out_base + ".dht";
    copy_name(var->input->soil_type_map_file, o.soil_type_map_file);
}

} // namespace

void main_copy_options(main_var_struct* var) {
    if (var->job->read_failed) {
        raise_error(ERR_PROJECT_NOT_FOUND);
        return;
    }
    copy_early(var);
    if (var->job->map_type == 4) {
        raise_error(ERR_TALF_NOT_BUILT);
        return;
    }
    copy_mapping_tables(var);
    copy_overland(var);
    var->long_term = var->options->long_term;
    if (var->long_term) copy_long_term(var);
    // Each process folder derives its own switches from its option group.
    for (int g = 0; g < dq_group_count; ++g) {
        const dq_card_section* section = dq_section(static_cast<dq_group_id>(g));
        if (section != nullptr && section->derive != nullptr) section->derive(var);
    }
    copy_general(var);
    copy_channels(var);
    copy_infiltration_method(var);
    copy_groundwater(var);
    copy_soil_models(var);
    copy_precipitation(var);
    copy_coupling(var);
    copy_map_format(var);
    copy_file_names(var);

    var->input->uniform_moisture = 0.15;
    var->input->retention = var->options->retention_given ? var->options->retention : 0.0;
    var->input->baseflow = 0.0;
    var->super_quiet = var->options->super_quiet;
    if (var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode != 1)
        std::printf(input_msg::kFinishedProject);
}

void set_calendar_from_start_cards(main_var_struct* var) {
    const dunveljobcontrolrecord& j = *var->job;
    var->year = j.start_year;
    var->month = j.start_month;
    var->day = j.start_day;
    var->hour = j.start_hour;
    var->minute = j.start_minute;
    var->second = 0;
    var->start_hhmm = var->hour * 100 + var->minute;
    var->start_yyyymmdd = var->year * 10000 + var->month * 100 + var->day;
}

dq_records project_records(main_var_struct* var) {
    dq_records rec{*var->options, *var->job, *var->precip};
    rec.group[dq_group_snow] = var->snow_opts.get();
    rec.group[dq_group_forcing] = var->forcing_opts.get();
    rec.group[dq_group_soil] = var->soil_opts.get();
    rec.group[dq_group_overland] = var->overland_opts.get();
    rec.group[dq_group_channel] = var->channel_opts.get();
    rec.group[dq_group_subsurface] = var->subsurface_opts.get();
    rec.group[dq_group_quality] = var->quality_opts.get();
    rec.group[dq_group_output] = var->output_opts.get();
    rec.group[dq_group_calibration] = var->calibration_opts.get();
    return rec;
}

void main_readprj(char* project_file, main_var_struct* var) {
    if (var->optimize == 0 && my_process_id() == 0 && var->super_quiet != 1 &&
        var->toolbox_mode != 1)
        std::printf(input_msg::kReadingProject, project_file);
    dq_records rec = project_records(var);
    dqReadDUNVELProject(project_file, rec, var->toolbox_mode);
    main_copy_options(var);
}

void input_set_aquifer_delta_z(main_var_struct* var, double dz) {
    var->input->aquifer_delta_z = dz;
}

void input_carry_nutrients_as_constituents(main_var_struct* var) {
    var->input->ov_con_trans = 1;
    var->input->con_trans = 1;
}

void input_set_richards_node_count(main_var_struct* var, int count) {
    var->input->richards_node_count = count;
}
