#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "calibration/analyzers.h"
#include "calibration/calibration_state.h"
#include "calibration/replace.h"
#include "calibration/run_results.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/structures.h"
#include "forcing/forcing_state.h"
#include "framework/alloc.h"
#include "framework/run_state.h"
#include "input/elevseries.h"
#include "input/input_state.h"
#include "input/nutrient_options.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/q8.h"
#include "overland/bmp.h"
#include "overland/dikes.h"
#include "overland/overland_lakes.h"
#include "overland/overland_state.h"
#include "overland/wetlands.h"
#include "quality/nutrients.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "run/driver.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/drains.h"
#include "subsurface/subsurface_state.h"
#include "test_util.h"
#include "run/run_record.h"

#include "sanitized.h"
#if KORVE_TEST_SANITIZED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Under the sanitizer build, fails the current test when anything allocated so far in
// this process is unreachable. Each test runs in its own process under ctest.
void expect_no_leaks() {
#if KORVE_TEST_SANITIZED
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "memory leaked";
#endif
}

struct default_case {
    const char* field;
    double actual;
    double expected;
};

} // namespace

// Construction gives every non-zero default; everything else starts empty.
TEST(RunState, ConstructionDefaults) {
    auto* v = new run_record;
    const std::vector<default_case> cases = {
        {"overtype", double(v->ov->sw.overtype), 2},
        {"ov_alternate", double(v->ov->ov_alternate), 1},
        {"ov_transport_alternate", double(v->soil->ov_transport_alternate), 1},
        {"gw_alternate", double(v->subsurface->gw_alternate), 1},
        {"soil_moist_depth", v->soil->soil_moist_depth, 40.0},
        {"top_layer_depth", v->soil->top_layer_depth, 40.0},
        {"mixing_layer_depth", v->soil->mixing_layer_depth, 40.0},
        {"snow_darcy", v->ov->sw.snow_darcy, -1.0},
        {"kinetics_timestep_factor", v->quality->kinetics_timestep_factor, 1.0},
        {"overbank_max_dv", v->chan->overbank_max_dv, 0.01},
        {"rain_period", double(v->forcing->rain_period), 1},
        {"snap_param_defaults[0]", v->snow->snap_param_defaults[0], 0.0},
        {"snap_param_defaults[1]", v->snow->snap_param_defaults[1], 0.0},
        {"snap_param_defaults[2]", v->snow->snap_param_defaults[2], 0.0},
        {"snap_param_defaults[3]", v->snow->snap_param_defaults[3], 3.0},
        {"snap_param_defaults[4]", v->snow->snap_param_defaults[4], 0.67},
        {"snap_param_defaults[5]", v->snow->snap_param_defaults[5], 10.0},
        {"snap_param_defaults[6]", v->snow->snap_param_defaults[6], 3.0},
        {"snap_param_defaults[7]", v->snow->snap_param_defaults[7], 0.0},
        {"snap_timestep", double(v->snow->snap_timestep), 3600},
        {"snap_param_9", v->snow->snap_param_9, 1.0},
        {"snap_param_10", v->snow->snap_param_10, 0.077},
        {"snow_melt_param_a", v->snow->snow_melt_param_a, 80.0},
        {"snow_melt_param_b", v->snow->snow_melt_param_b, 27.0},
        {"snow_to_ov_dt", v->snow->snow_to_ov_clock.dt, 1.0},
        {"cfgi_index", v->snow->sw.cfgi_index, 83.0},
        {"cfgi_k", v->snow->sw.cfgi_k, 0.5},
        {"snow_albedo_adjust", double(v->subsurface->snow_albedo_adjust), 1},
        {"m_river", v->channel_opts->m_river, 1.0},
        {"gw_relax_coeff", v->subsurface->gw_relax_coeff, 1.0},
        {"satsource_output", double(v->subsurface->satsource_output), 1},
        {"num_hmet_gages", double(v->forcing->num_hmet_gages), 1},
        {"hmet_band_height", v->subsurface->hmet_band_height, 100.0},
        {"lake_first_step", double(v->chan->lake_first_step), 1},
        {"sed_flags.num_flux_dirs", double(v->input->sed_flags.num_flux_dirs), 4},
        {"qrz_project", double(v->output->qrz_project), 1},
        {"cfs_per_cms", v->output->cfs_per_cms, 35.314667},
        {"xwin_width", double(v->output->xwin_width), 1000},
        {"xwin_height", double(v->output->xwin_height), 660},
        {"xwin_ordinates", double(v->output->xwin_ordinates), 600},
        {"x_freq", double(v->output->x_freq), -1},
        {"flush_buffer", double(v->input->flush_buffer), 5000},
        {"terrain_shading", double(v->subsurface->terrain_shading), 1},
        // a few of the fields that must start empty
        {"event_hour", double(v->input->event_hour), 0},
        {"step", double(v->step), 0},
        {"now", v->now, 0.0},
        {"radar.ri", double(v->forcing->radar.ri != nullptr), 0},
        {"calib_results", double(v->calib->calib_results != nullptr), 0},
        {"nutr", double(v->quality->nutr != nullptr), 0},
        {"sed_flags.soil_erosion", double(v->input->sed_flags.soil_erosion), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.field;

    EXPECT_STREQ(v->quality->chan_con_output_file, "con_output");
    EXPECT_EQ(v->options->summary_file, "");
    EXPECT_EQ(sizeof v->input->talf_input_file, 2056u);
    EXPECT_EQ(v->channel_opts->bound_ts, ""); // its 151-character limit is the card's
    for (double t : v->input->event_start_julian)
        ASSERT_EQ(t, 0.0);
    // The big tables read as zero anywhere, also at their far end.
    for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(99999)}) {
        EXPECT_EQ(v->forcing->event_dates[i].year, 0);
        EXPECT_EQ(v->forcing->event_dates[i].second, 0);
        EXPECT_EQ(v->soil->soil_layers[i].values[0], 0.0);
        EXPECT_EQ(v->soil->soil_layers[i].values[70], 0.0);
    }
    EXPECT_EQ(v->forcing->event_dates.size(), 100000u);
    EXPECT_EQ(v->soil->soil_layers.size(), 100000u);
    EXPECT_EQ(v->options->xy_out.input_type, -1);
    EXPECT_EQ(v->quality_opts->kvl_nutrient_properties, nullptr);
    EXPECT_EQ(v->output_opts->q8.q8_input_file, "");
    delete v;
}

// Many runs in one process: every record starts from the same defaults, and creating
// and destroying them leaks nothing.
TEST(RunState, RepeatedRunsStartAlikeAndLeakNothing) {
    for (int run = 0; run < 100; run++) {
        auto* v = new run_record;
        ASSERT_EQ(v->ov->sw.overtype, 2) << run;
        ASSERT_EQ(v->forcing->rain_period, 1) << run;
        ASSERT_EQ(v->soil->soil_moist_depth, 40.0) << run;
        ASSERT_EQ(v->input->event_start_julian[1], 0.0) << run;
        ASSERT_EQ(v->forcing->event_dates[7].day, 0) << run;
        // What one run changes must not reach the next.
        v->ov->sw.overtype = 3;
        v->forcing->rain_period = 9;
        v->input->event_start_julian[1] = 2451545.0;
        v->forcing->event_dates[7].day = 12;
        v->soil->soil_layers[5].values[4] = 1.5;
        delete v;
    }
    expect_no_leaks();
}

namespace {

// Where the channel run below stops, and what the channel held there.
struct chan_stop {
    const char* step = "";
    int on_call = 0;
    int calls = 0;
    int links = 0;       // links of the network when the run stopped
    bool routed = false; // the routing state and the routing scheme's work arrays existed
};
chan_stop stop_;

void stop_channel_run(main_var_struct* var, const char* step) {
    if (std::string(step) != stop_.step || ++stop_.calls != stop_.on_call) return;
    stop_.links = var->chan->links;
    stop_.routed = var->chan->qp != nullptr && var->chan->route_work != nullptr;
    raise_error(ERR_STOP);
}

} // namespace

// A run stopped while the channel holds its network (right after the channel set-up) or its
// routing state (among the channel steps) frees the channel's state with the record.
TEST(RunState, ChannelStateFreedWhenRunStopsEarly) {
    struct stop_case {
        const char* step;
        int on_call;
        bool routed;
    };
    const std::vector<stop_case> cases = {{"main_calib_init", 1, false},
                                          {"mainloop_channel_routing", 3, true}};
    const std::string src = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.step);
        korve_test::TempDir dir{"korve_chan_stop"};
        for (const char* f : {"valley.prj", "valley.msk", "valley.ele", "valley.cif", "valley.gst"})
            std::filesystem::copy_file(src + f, dir.file(f));
        stop_ = chan_stop{c.step, c.on_call};
        errptr = err_struct();
        ResetNamingSettings();
        std::string folder = dir.path() + "/";
        SetProjectFolder(folder);
        main_set_step_probe(stop_channel_run);
        testing::internal::CaptureStdout();
        main_korve(dir.file("valley.prj").c_str(), nullptr, nullptr);
        const std::string screen = testing::internal::GetCapturedStdout();
        main_set_step_probe(nullptr);
        ResetNamingSettings();
        EXPECT_EQ(errptr.stop, 1) << screen;
        EXPECT_EQ(stop_.links, 3);
        EXPECT_EQ(stop_.routed, c.routed);
        errptr = err_struct();
        expect_no_leaks();
    }
}

// A record in which one array of every kind was allocated releases all of them.
TEST(RunState, ReleasesOneArrayOfEveryKind) {
    auto* v = new run_record;
    v->num_cells = 3;

    // plain vectors, matrices and 3-D arrays
    v->ov->h.alloc(3, "h");
    v->rightcon.alloc(3, "rightcon");
    v->chan->qlat.alloc(2, 3, "qlat");
    v->mask.alloc(2, 3, "mask");
    v->snow->Melt_Waves.alloc(2, 2, 2, "Melt_Waves");
    v->chan->lake_search.alloc(2, 2, 2, "lake_search");
    // character matrices
    v->forcing->radar_filenames.alloc(2, 150, "radar_filenames");
    v->quality->contamdescriptions.alloc(2, 300, "contamdescriptions");
    // the shading row table
    v->forcing->hourly_shade.alloc(v->num_cells, 23, "hourly_shade");
    // growable arrays
    v->quality->OV_MASS_INIT.add_cells(2);
    v->quality->constituent_type.add_cells(2);
    v->quality->ov_conc.add_arrays(2, 3);
    v->cell_x.add_cells(3);
    v->quality->soil_mass.add_arrays(2, 0.0, 3, 4);
    // owned sub-records
    v->subsurface->drain_vars = std::make_unique<drain_var_struct>();
    v->quality->ov_sed = std::make_unique<ov_sed_var_struct>();
    v->ov->BMP = std::make_unique<BMP_struct>();
    v->quality->nutr = std::make_unique<nutr_main>();
    v->output->q8_data = std::make_unique<q8_data_struct>();
    v->calib->calib_results = std::make_unique<run_results>();
    d_alloc(v->calib->calib_results->peaks.slot(), 4, "peaks");
    d_alloc(v->calib->calib_results->qp_loc.slot(), 2, "qp_loc");
    v->calib->analyzer_list = std::make_unique<stanalyzer_2dst>();
    v->calib->analyzer_list->next = std::make_unique<stanalyzer_2dst>();
    v->quality_opts->kvl_nutrient_properties = std::make_unique<KVLNutrientProperties>();
    v->output->daily_output.line_buffer = new char[16];
    // record arrays
    v->ov->oland_lakes = std::make_unique<lk[]>(3);
    v->ov->lowspots = std::make_unique<ls[]>(2);
    v->ov->wetland_props = std::make_unique<wland[]>(2);
    v->chan->struct_links.reset(new strel[2]);
    v->chan->hydr_elements.reset(new hydr_element[2]);
    // radar arrays the container made itself, and the borrowed rain rate
    v->forcing->radar.korve_to_precip.alloc(3, "korve_to_precip");
    v->forcing->radar.precip_data.alloc(5, "precip_data");
    v->forcing->ri.alloc(3, "ri");
    v->forcing->radar.ri = v->forcing->ri;

    delete v;
    expect_no_leaks();
}

// The radar container leaves the borrowed rain-rate array alone: it is still usable after
// the container is gone and is released once, by its owner.
TEST(RunState, RadarLeavesBorrowedRainRateAlone) {
    double* ri = nullptr;
    d_alloc(&ri, 4, "ri");
    {
        radar_container radar;
        radar.ri = ri;
        radar.korve_to_precip.alloc(4, "korve_to_precip");
    }
    ri[4] = 2.5; // a use after free here would stop the sanitizer build
    EXPECT_EQ(ri[4], 2.5);
    d_free(&ri);
    EXPECT_EQ(ri, nullptr);
    expect_no_leaks();
}

// A results record handed in by the caller survives the run state once the driver has
// taken it back.
TEST(RunState, CallerOwnedResultsSurvive) {
    run_results results;
    results.num_events = 2;
    auto* v = new run_record;
    v->calib->calib_results.reset(&results);
    v->optimize = 1;
    (void)v->calib->calib_results.release(); // the driver takes its record back before destruction
    delete v;
    EXPECT_EQ(results.num_events, 2);
}

// The process-wide lists of a run end with its record, so the next run of a batch or
// calibration starts without them.
TEST(RunState, DestructionEmptiesProcessWideLists) {
    tsCreateEmptyTimeSeries()->name = "inflow";
    testing::internal::CaptureStdout(); // the index table reports each entry
    tsAddTableIndex(1, "inflow");
    testing::internal::GetCapturedStdout();
    elCreateEmptyElevSeries()->name = "rating";
    ASSERT_NE(ts_listhead, nullptr);
    ASSERT_NE(ts_table_listhead, nullptr);
    ASSERT_NE(elv_listhead, nullptr);
    ASSERT_EQ(rpAddReplaceSet("[ROUGH] %.3f"), 0);
    rpSetupValuesInList("0.125");
    std::string line = "MANNING_N [ROUGH]";
    rpReplaceValues(line);
    ASSERT_EQ(line, "MANNING_N 0.125");

    delete new run_record;

    EXPECT_EQ(ts_listhead, nullptr);
    EXPECT_EQ(ts_table_listhead, nullptr);
    EXPECT_EQ(elv_listhead, nullptr);
    line = "MANNING_N [ROUGH]";
    testing::internal::CaptureStdout(); // the unmatched key is reported
    rpReplaceValues(line);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(line, "MANNING_N [ROUGH]");
    rpResetReplaceState();
}
