#include "run/driver.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "calibration/analyzers.h"
#include "calibration/calibration_cards.h"
#include "calibration/calibration_options.h"
#include "calibration/calibration_state.h"
#include "calibration/replace.h"
#include "channel/chan_clock.h"
#include "channel/chan_point_input.h"
#include "channel/chan_setup.h"
#include "channel/channel_cards.h"
#include "channel/channel_files.h"
#include "channel/channel_step.h"
#include "forcing/elevation_bands.h"
#include "forcing/et_step.h"
#include "forcing/forcing_cards.h"
#include "forcing/forcing_files.h"
#include "forcing/forcing_view.h"
#include "forcing/forcing_state.h"
#include "forcing/hmet_step.h"
#include "forcing/rain_distribution.h"
#include "forcing/rain_events.h"
#include "forcing/rain_surface.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/cards.h"
#include "input/checks.h"
#include "input/connectivity.h"
#include "input/input_state.h"
#include "input/mapping_table.h"
#include "input/openfiles.h"
#include "input/readprj.h"
#include "input/setup_books.h"
#include "input/timeseries.h"
#include "output/close_files.h"
#include "output/constituent_output.h"
#include "output/finish_output.h"
#include "output/grid_dataset.h"
#include "output/hydrograph_output.h"
#include "output/linknode_dataset.h"
#include "output/map_output.h"
#include "output/nutrient_outlet.h"
#include "output/open_outputs.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/output_cards.h"
#include "output/progress.h"
#include "output/q8.h"
#include "output/summary_start.h"
#include "output/xwin_step.h"
#include "output/xy_output.h"
#include "overland/bmp.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/initial_state.h"
#include "overland/overland_cards.h"
#include "overland/overland_files.h"
#include "overland/overland_lakes.h"
#include "overland/routing.h"
#include "overland/surface.h"
#include "overland/wetlands.h"
#include "quality/chan_con_sources.h"
#include "quality/chan_con_transport.h"
#include "quality/chan_sed_contam.h"
#include "quality/con_setup.h"
#include "quality/erosion.h"
#include "quality/nutrient_checks.h"
#include "quality/nutrient_totals.h"
#include "quality/ov_con_sources.h"
#include "quality/ov_con_transport.h"
#include "quality/quality_cards.h"
#include "quality/quality_options.h"
#include "quality/quality_files.h"
#include "quality/sed_contam.h"
#include "quality/soil_con.h"
#include "quality/transport_modules.h"
#include "run/event_end.h"
#include "run/event_start.h"
#include "run/project_vars.h"
#include "run/run_clock.h"
#include "run/run_context.h"
#include "run/run_messages.h"
#include "run/scheduler.h"
#include "run/startup_order.h"
#include "run/time_step_setup.h"
#include "run/tpx.h"
#include "run/tpx_cards.h"
#include "run/unbuilt.h"
#include "snow/permafrost_diag.h"
#include "snow/permafrost_heat.h"
#include "snow/melt_to_ov.h"
#include "snow/snow_cards.h"
#include "snow/snow_options.h"
#include "snow/snowmelt.h"
#include "soil/conceptual_gw.h"
#include "soil/sacramento.h"
#include "soil/infil_init.h"
#include "soil/infiltrate.h"
#include "soil/soil_moisture.h"
#include "soil/soil_cards.h"
#include "soil/soil_files.h"
#include "subsurface/drain_step.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_cards.h"
#include "subsurface/subsurface_files.h"
#include "subsurface/superlink_step.h"
#include "run/run_record.h"

namespace {

main_step_probe step_probe = nullptr;

// An output row: output reads the run and writes its files, and moves no other folder's state.
template <void (*Write)(const main_var_struct*)> void reads(main_var_struct* var) {
    Write(var);
}

// ---- start-up rows that need more than the run state ------------------------------------

void read_project(main_var_struct* var) {
    main_readprj(var->project_file, var);
    main_hand_output_requests(var);
    main_start_rain_switch(var);
}
// A calibration caller's run stays a calibration run whatever the project says.
void keep_calibration_run(main_var_struct* var) {
    if (var->calib->calib_results != nullptr) var->optimize = 1;
}
void check_options(main_var_struct* var) {
    (void)main_consistency_checks(var);
}
void check_output_cards(main_var_struct* var) {
    (void)main_check_output_cards(var);
}
void check_file_clashes(main_var_struct* var) {
    (void)main_check_file_clashes(var);
}
void start_summary(main_var_struct* var) {
    main_sumfile_start(var->project_file);
}
void place_time_series(main_var_struct* var) {
    main_timeseries_init(var, main_run_start_time(var));
    Init_XY_Output(var);
}
// The headers date the run's start, which a rain file or the weather file gives.
void write_link_node_headers(main_var_struct* var) {
    main_write_openlinknodedatasets(var, main_run_start_date(var));
}
void check_process_steps(main_var_struct* var) {
    (void)main_check_process_steps(var);
}
// The run's event counter starts before the rain and weather inputs are set up.
void start_rain_and_weather(main_var_struct* var) {
    var->event_num = 0;
    main_precip_hmet_init(var);
}

// The nutrient totals the map datasets are bound to start from the first values.
void open_map_datasets(main_var_struct* var) {
    if (var->quality_opts->nutrients != 0 && var->quality_opts->nutr != nullptr)
        ntr_totals_start(var);
    main_mapwrite_startfiles(var);
}

struct startup_row {
    const char* name;
    void (*run)(main_var_struct* var);
    bool tested; // the error record is tested after the row
};

// The start-up chain: a row that is not tested has its failure caught by the next tested one.
constexpr startup_row kStartupChain[] = {
    {"main_startup", main_startup, false},
    {"main_readprj", read_project, true},
    {"main_q8_start", reads<main_q8_start>, true},
    {"calibration run kept", keep_calibration_run, false},
    {"main_check_unbuilt_features", main_check_unbuilt_features, true},
    {"main_consistency_checks", check_options, true},
    {"main_nutrient_checks", main_nutrient_checks, true},
    {"main_check_file_clashes", check_file_clashes, true},
    {"main_check_output_cards", check_output_cards, true},
    {"main_openfiles", main_openfiles, true},
    {"main_sumfile_start", start_summary, false},
    {"main_sumfile_replacement", main_sumfile_replacement, false},
    {"main_prjvarinit", main_prjvarinit, true},
    {"main_alloc_and_read", main_alloc_and_read, true},
    {"main_mapwrite_startfiles", open_map_datasets, true},
    {"main_write_open_constituentdatasets", reads<main_write_open_constituentdatasets>, true},
    {"main_BuildCheckConnectivity", main_BuildCheckConnectivity, true},
    {"main_check_lowspots", main_check_lowspots, true},
    {"main_calc_slopes", main_calc_slopes, true},
    {"main_calc_slopes_2_Sides", main_calc_slopes_2_Sides, true},
    {"main_setup_hmet_elevation_adjustments", main_setup_hmet_elevation_adjustments, true},
    {"main_precip_hmet_init", start_rain_and_weather, true},
    {"main_write_openlinknodedatasets", write_link_node_headers, true},
    {"main_infil_init", main_infil_init, true},
    {"main_timeseries_init", place_time_series, true},
    {"main_channel_init", main_channel_init, true},
    {"main_calib_init", main_calib_init, false},
    {"main_tpx_init", main_tpx_init, true},
    {"main_init_Graphics", reads<main_init_Graphics>, true},
    {"compute_OV_VOLSTART", compute_OV_VOLSTART, false},
    {"init_ov_constituent_mb", init_ov_constituent_mb, false},
    {"main_init_TMT", main_init_TMT, false},
    {"main_time_step_setup", main_time_step_setup, true},
    {"main_check_process_steps", check_process_steps, true},
};

struct loop_step {
    const char* name;
    void (*run)(main_var_struct* var);
};

// The channel step, which a snow calibration leaves out; after a step it took, the channel
// clock moves on, and its dry-period rule weighs the channels' water against the event's rain.
void mainloop_channel_row(main_var_struct* var) {
    if (var->snow_opts->snow_calibrate == 1) return;
    if (mainloop_channel_routing(var)) chan_clock_after_step(var, forcing_view(var)->rain_vol);
}

// A step that reports what happened in its pass: the run acts on the report (run/scheduler)
// before the next step, as part of the step's row.
template <step_report (*Step)(main_var_struct*)> void reported(main_var_struct* var) {
    const step_report report = Step(var);
    if (report.what != 0) sched_after_step(var, report);
}

// One pass of the time loop; the error record is tested after every step. The rain step and
// the end-of-event balance run inside the run's own rows, which put the analyzers, an owed
// balance and the calibration results around them (run/event_start, run/event_end). A
// `reported` step's report is acted on before the next step (run/scheduler).
constexpr loop_step kTimeLoop[] = {
    {"mainloop_Do_Time_Step", mainloop_Do_Time_Step},
    {"mainloop_do_win_graphics", reads<mainloop_do_win_graphics>},
    {"mainloop_read_rainfall", reported<mainloop_rain_row>},
    {"mainloop_event_init", mainloop_event_init},
    {"mainloop_distribute_rainfall", reported<mainloop_distribute_rainfall>},
    {"mainloop_rain_to_overland", mainloop_rain_to_overland},
    {"mainloop_ov_contam_pointsource", reported<mainloop_ov_contam_pointsource>},
    {"mainloop_infiltrate", reported<mainloop_infiltrate>},
    {"mainloop_Read_HMET", reported<mainloop_Read_HMET>},
    {"mainloop_ET", mainloop_ET},
    {"mainloop_GIPL", mainloop_GIPL},
    {"mainloop_snowmelt", mainloop_snowmelt},
    {"mainloop_snow_melt_to_ov", reported<mainloop_snow_melt_to_ov>},
    {"mainloop_soil_moisture", mainloop_soil_moisture},
    {"mainloop_sac_sma", mainloop_sac_sma},
    {"mainloop_conceptual_groundwater", mainloop_conceptual_groundwater},
    {"mainloop_soil_contaminant", mainloop_soil_contaminant},
    {"mainloop_ov_boundary", mainloop_ov_boundary},
    {"mainloop_ov_BMP", mainloop_ov_BMP},
    {"mainloop_overland_routing", reported<mainloop_overland_routing>},
    {"mainloop_drains", reported<mainloop_drains>},
    {"mainloop_superlink_routing", reported<mainloop_superlink_routing>},
    {"mainloop_ov_sediment_contam", mainloop_ov_sediment_contam},
    {"mainloop_ov_source_term", mainloop_ov_source_term},
    {"mainloop_overland_transport", mainloop_overland_transport},
    {"mainloop_groundwater", reported<mainloop_groundwater>},
    {"mainloop_overland_lakes", mainloop_overland_lakes},
    {"mainloop_channel_routing", mainloop_channel_row},
    {"mainloop_channel_point_inputs", mainloop_channel_point_inputs},
    {"mainloop_trap_hyd_peak", mainloop_peak_row},
    {"mainloop_chan_sediment_contam", mainloop_chan_sediment_contam},
    {"mainloop_chan_source_term", mainloop_chan_source_term},
    {"mainloop_chan_transport", mainloop_chan_transport},
    {"mainloop_screen_output", reads<mainloop_screen_output>},
    {"mainloop_check_end_of_event", mainloop_check_end_of_event},
    {"mainloop_event_over", mainloop_event_over},
    {"mainloop_EoEv_Mass_Balance", mainloop_balance_row},
    {"mainloop_hydrograph_output", mainloop_hydrograph_row},
    {"mainloop_do_xwin_graphics", reads<mainloop_do_xwin_graphics>},
    {"mainloop_write_maps", mainloop_maps_row},
};

constexpr int kChainLength = static_cast<int>(sizeof kStartupChain / sizeof kStartupChain[0]);
constexpr int kLoopLength = static_cast<int>(sizeof kTimeLoop / sizeof kTimeLoop[0]);

// The driver's test after a step: reports a pending code; false when the run must stop.
bool run_goes_on() {
    if (errptr.code > 0) main_err(&errptr);
    return errptr.stop == 0;
}

void probe(main_var_struct* var, const char* name) {
    if (step_probe != nullptr) step_probe(var, name);
}

// False when a tested row stopped the run; `project_read` says whether the project file was
// read (its folder is then where the run's files go).
bool run_startup_chain(main_var_struct* var, bool* project_read) {
    *project_read = false;
    for (const startup_row& row : kStartupChain) {
        row.run(var);
        probe(var, row.name);
        if (row.tested && !run_goes_on()) return false;
        if (row.run == read_project) *project_read = true;
    }
    return true;
}

// Passes until `running` is cleared or a code is left pending; false after a stop.
bool run_time_loop(main_var_struct* var) {
    do {
        for (const loop_step& step : kTimeLoop) {
            step.run(var);
            probe(var, step.name);
            if (!run_goes_on()) return false;
        }
        do_analyzers(var, 1);
    } while (var->running != 0 && errptr.code == 0);
    return true;
}

bool is_toolbox_flag(const char* flag) {
    if (flag == nullptr) return false;
    for (const char* f : {"-slm", "-ms", "-tr", "-mlsl"})
        if (std::strcmp(flag, f) == 0) return true;
    return false;
}

double seconds_since(double start) {
    return (get_time() - start) / CLOCKS_PER_SEC;
}

} // namespace

void mainloop_hydrograph_row(main_var_struct* var) {
    mainloop_hydrograph_output(var, held_streams_of(var));
    if (var->output->series_written) gipl_diag_output(var);
    if (var->output->gwflux_line_ended) gw_restart_exchange_volumes(var);
}

void mainloop_maps_row(main_var_struct* var) {
    if (map_output_due(var)) {
        sed_form_maps(var);
        if (var->quality_opts->nutrients != 0 && var->quality_opts->nutr != nullptr)
            ntr_totals_compute(var);
    }
    mainloop_write_maps(var);
}

void main_hand_output_requests(main_var_struct* var) {
    if (errptr.stop != 0) return; // a reading that stopped the run derives nothing
    const output_options& o = *var->output_opts;
    // The flood maps need the maxima that overland and the channel keep while they route.
    ov_keep_flood_maximum(var, o.flood_grid);
    chan_keep_flood_maximum(var, o.flood_stream);
    // The location lists are opened and read by input, whose readers the channel set-up and the
    // reading order share.
    input_location_cards lists;
    lists.in_hyd_location = o.in_hyd_location;
    lists.in_hyd_location_file = o.in_hyd_location_file;
    lists.in_celldepdis_location = o.in_celldepdis_location;
    lists.in_celldepdis_location_file = o.in_celldepdis_location_file;
    lists.in_theta_location = o.in_theta_location;
    lists.in_theta_location_file = o.in_theta_location_file;
    input_location_lists_taken(var, lists);
}

void mainloop_peak_row(main_var_struct* var) {
    mainloop_trap_hyd_peak(var);
    if (var->optimize != 0 && var->output_opts->in_hyd_location != 0 && var->optimize_sed == 0)
        chan_note_location_peaks(var);
}

void main_startup(main_var_struct* var) {
    install_process_cards();
    // Inputs named in the project are found next to it and outputs are written there, from
    // whatever folder the run was started; a PROJECT_FOLDER card read next may say otherwise.
    SetProjectFolderFromPath(var->project_file);
}
void main_endmpi(main_var_struct*) {}

void main_start_rain_switch(main_var_struct* var) {
    if (var->forcing->precip_unif) {
        var->raining = 1;
        var->now = var->start_time;
    } else if (var->forcing->precip_file_given) {
        var->raining = 0;
    }
}

void main_crash_report(main_var_struct* var, int cell, double elapsed_min) {
    crash_rept(var->input->summary_fp, var->grid_rows, var->grid_cols, var->mask, var->elev, cell,
               elapsed_min);
}

double get_time() {
    return static_cast<double>(std::clock());
}

double do_timer(double* values, int index, double start) {
    const double now = get_time();
    values[index] += (now - start) / 1000000.0;
    return now;
}

void print_timers(const double* values, int count, const char* title) {
    std::printf("%s:\n", title);
    for (int i = 0; i < count; ++i) {
        std::printf("%2d: %8.6lf\t", i, values[i]);
        if ((i + 1) % 3 == 0) std::printf("\n");
    }
    if (count % 3 != 0) std::printf("\n");
}

int main_startup_chain_length() {
    return kChainLength;
}
const char* main_startup_chain_name(int row) {
    return row >= 0 && row < kChainLength ? kStartupChain[row].name : "";
}
bool main_startup_chain_tested(int row) {
    return row >= 0 && row < kChainLength && kStartupChain[row].tested;
}
int main_time_loop_length() {
    return kLoopLength;
}
const char* main_time_loop_name(int step) {
    return step >= 0 && step < kLoopLength ? kTimeLoop[step].name : "";
}
void main_set_step_probe(main_step_probe probe_fn) {
    step_probe = probe_fn;
}

std::vector<run_input_file> main_list_inputs(const char* project_file, const char* flag_string) {
    const run_threads threads;
    auto* var = new run_record;
    errptr = err_struct();
    var->toolbox_mode = is_toolbox_flag(flag_string) ? 1 : 0;
    std::snprintf(var->project_file, sizeof var->project_file, "%s",
                  project_file != nullptr ? project_file : "");
    std::vector<run_input_file> inputs;
    // The rows up to the file check read the project and open nothing.
    for (const startup_row& row : kStartupChain) {
        if (row.run == check_file_clashes) {
            inputs = run_input_files(var);
            break;
        }
        row.run(var);
        if (row.tested && (errptr.code > 0 || errptr.stop != 0)) break;
    }
    reset_gsTimeSeriesRead();
    main_close_all_files(var);
    errptr.out = nullptr;
    delete var;
    // The model run that follows reports what stopped this reading.
    errptr = err_struct();
    return inputs;
}

int main_korve(const char* project_file, run_results* results, const char* flag_string) {
    const double start = get_time();
    const run_threads threads;
    auto* var = new run_record;
    errptr.code = ERR_NONE;
    errptr.stop = 0;
    errptr.fatal = 0;
    errptr.planned_end = 0;
    errptr.out = nullptr;

    var->toolbox_mode = is_toolbox_flag(flag_string) ? 1 : 0;
    const int toolbox_mode = var->toolbox_mode;
    if (results != nullptr) {
        var->optimize = 1;
        var->calib->calib_results.reset(results);
    }
    // The command line refuses longer names; a caller's longer text is cut, never overrun.
    std::snprintf(var->project_file, sizeof var->project_file, "%s",
                  project_file != nullptr ? project_file : "");

    bool project_read = false;
    bool completed = run_startup_chain(var, &project_read);
    if (completed && var->calibration_opts->analyzers) {
        add_analyzers(var, var->calibration_opts->analyzers_file.c_str());
        completed = run_goes_on();
    }
    if (completed) {
        do_analyzers(var, 8);
        const double init_time = seconds_since(start);
        if (DoingReplace()) report_total_replaced(var->input->summary_fp, var->toolbox_mode);
        const bool screen = !var->super_quiet && var->toolbox_mode != 1;
        if (screen) std::printf(run_msg::kInitTime, init_time);
        if (errptr.code == 0) {
            if (screen) std::printf(run_msg::kRunning);
            if (var->input->summary_fp)
                std::fputs(run_msg::kRunningSummary, var->input->summary_fp);
            completed = run_time_loop(var);
        }
    }
    if (completed) {
        if (errptr.code == 0) {
            main_run_end(var);
            main_finish_output(var, held_streams_of(var).calibration);
            probe(var, "main_finish_output");
            if (run_goes_on()) do_analyzers(var, 16);
        } else {
            do_analyzers(var, 32);
        }
    }

    reset_gsTimeSeriesRead();
    main_close_all_files(var);
    main_endmpi(var);
    main_endgraphics(var);

    errptr.out = nullptr;
    if (results != nullptr)
        (void)var->calib->calib_results.release(); // the caller's, not the run's
    delete var;

    const double run_time = seconds_since(start);
    // A run stopped before its project was read writes nothing: its folder is not known.
    if (project_read) {
        gFILE timing;
        if (timing.open("out_time.out", "a"))
            std::fprintf(timing, "total time (s): %8.2lf\n", run_time);
    }
    if (toolbox_mode != 1) {
        if (mpidata.GetNPes() > 1)
            std::printf(run_msg::kRunTimeOfProcess, mpidata.GetMyId(), run_time);
        else
            std::printf(run_msg::kRunTime, run_time);
    }
    std::fflush(stdout);
    // A run stopped by an error fails, whatever code is left in the record; a stop the
    // project asked for does not.
    if (errptr.code != 0) return errptr.code;
    return errptr.stop != 0 && errptr.planned_end == 0 ? ERR_STOP : 0;
}
