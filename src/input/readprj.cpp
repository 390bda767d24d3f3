#include "input/readprj.h"

#include <cstdio>

#include "framework/calendar.h"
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

// Copies a name whole: its card refused any name longer than the target holds.
template <std::size_t N> void copy_name(char (&dst)[N], const std::string& src) {
    static_assert(N > DQ_LONG_FILE_NAME_MAX, "a name field narrower than its card's limit");
    std::snprintf(dst, N, "%s", src.c_str());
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
    o.xy_input.warn_streams_unapplied();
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

// Group D: long-term settings; event runs keep the constructor values (the weather and
// evapotranspiration switches are forcing's).
void copy_long_term(main_var_struct* var) {
    dunveloptions& o = *var->options;
    var->input->event_min_q = o.event_min_q;
}

// Group E: the event-end threshold (calibration derives its own switches from its cards).
void copy_general(main_var_struct* var) {
    if (var->input->event_min_q < 1e-5) var->input->event_min_q = 0.05;
}

// Group F: the routing switches input reads itself (the channel derives its own switches from
// its cards).
void copy_channels(main_var_struct* var) {
    var->input->chan_implicit = 0;
    var->input->chan_explic = 0;
    switch (var->job->chan_method) {
    case 2: // CHAN_DRAIN
        var->input->chan_implicit = 1;
        break;
    case 3: // CHAN_EXPLIC, DIFFUSIVE_WAVE
        var->input->chan_explic = 1;
        break;
    case 5: // CHAN_BACKWATER
        var->input->chan_implicit = 1;
        break;
    default: // none, CHAN_PREISS, CHAN_MESH
        break;
    }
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
}

// Group L: no rain-file period kinds before the rain reader meets its first event (the rain
// cards are forcing's, which starts a uniform storm's calendar from its section's derive).
void clear_rain_file_kinds(main_var_struct* var) {
    var->input->precip_radar = 0;
    var->input->precip_gages = 0;
    var->input->precip_rates = 0;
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
    clear_rain_file_kinds(var);
    copy_map_format(var);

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
    dq_records rec{*var->options, *var->job};
    rec.group[dq_group_snow] = var->snow_opts.get();
    rec.group[dq_group_forcing] = var->forcing_opts.get();
    rec.group[dq_group_soil] = var->soil_opts.get();
    rec.group[dq_group_overland] = var->overland_opts.get();
    rec.group[dq_group_channel] = var->channel_opts.get();
    rec.group[dq_group_subsurface] = var->subsurface_opts.get();
    rec.group[dq_group_quality] = var->quality_opts.get();
    rec.group[dq_group_output] = var->output_opts.get();
    rec.group[dq_group_calibration] = var->calibration_opts.get();
    rec.group[dq_group_tpx] = var->tpx_opts.get();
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

void input_set_richards_node_count(main_var_struct* var, int count) {
    var->input->richards_node_count = count;
}
