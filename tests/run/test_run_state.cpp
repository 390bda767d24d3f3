#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "calibration/analyzers.h"
#include "calibration/replace.h"
#include "input/elevseries.h"
#include "input/timeseries.h"
#include "calibration/run_results.h"
#include "channel/channel_state.h"
#include "channel/structures.h"
#include "framework/alloc.h"
#include "framework/run_state.h"
#include "output/q8.h"
#include "overland/bmp.h"
#include "overland/dikes.h"
#include "overland/overland_lakes.h"
#include "overland/overland_state.h"
#include "overland/wetlands.h"
#include "input/nutrient_options.h"
#include "quality/nutrients.h"
#include "run/driver.h"
#include "subsurface/drains.h"
#include "test_util.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// Under the sanitizer build, fails the current test when anything allocated so far in
// this process is unreachable. Each test runs in its own process under ctest.
void expect_no_leaks() {
#if defined(__SANITIZE_ADDRESS__)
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
    auto* v = new main_var_struct;
    const std::vector<default_case> cases = {
        {"overtype", double(v->overtype), 2},
        {"ov_alternate", double(v->ov->ov_alternate), 1},
        {"ov_transport_alternate", double(v->ov_transport_alternate), 1},
        {"gw_alternate", double(v->gw_alternate), 1},
        {"soil_moist_depth", v->soil_moist_depth, 40.0},
        {"top_layer_depth", v->top_layer_depth, 40.0},
        {"mixing_layer_depth", v->mixing_layer_depth, 40.0},
        {"snow_darcy", v->snow_darcy, -1.0},
        {"kinetics_timestep_factor", v->kinetics_timestep_factor, 1.0},
        {"overbank_max_dv", v->chan->overbank_max_dv, 0.01},
        {"rain_period", double(v->rain_period), 1},
        {"snap_param_defaults[0]", v->snap_param_defaults[0], 0.0},
        {"snap_param_defaults[1]", v->snap_param_defaults[1], 0.0},
        {"snap_param_defaults[2]", v->snap_param_defaults[2], 0.0},
        {"snap_param_defaults[3]", v->snap_param_defaults[3], 3.0},
        {"snap_param_defaults[4]", v->snap_param_defaults[4], 0.67},
        {"snap_param_defaults[5]", v->snap_param_defaults[5], 10.0},
        {"snap_param_defaults[6]", v->snap_param_defaults[6], 3.0},
        {"snap_param_defaults[7]", v->snap_param_defaults[7], 0.0},
        {"snap_timestep", double(v->snap_timestep), 3600},
        {"snap_param_9", v->snap_param_9, 1.0},
        {"snap_param_10", v->snap_param_10, 0.077},
        {"snow_melt_param_a", v->snow_melt_param_a, 80.0},
        {"snow_melt_param_b", v->snow_melt_param_b, 27.0},
        {"snow_to_ov_dt", v->snow_to_ov_dt, 1.0},
        {"cfgi_index", v->cfgi_index, 83.0},
        {"cfgi_k", v->cfgi_k, 0.5},
        {"snow_albedo_adjust", double(v->snow_albedo_adjust), 1},
        {"m_river", v->options->m_river, 1.0},
        {"gw_relax_coeff", v->gw_relax_coeff, 1.0},
        {"satsource_output", double(v->satsource_output), 1},
        {"num_hmet_gages", double(v->num_hmet_gages), 1},
        {"hmet_band_height", v->hmet_band_height, 100.0},
        {"lake_first_step", double(v->chan->lake_first_step), 1},
        {"sed_flags.num_flux_dirs", double(v->sed_flags.num_flux_dirs), 4},
        {"qrz_project", double(v->qrz_project), 1},
        {"cfs_per_cms", v->cfs_per_cms, 35.314667},
        {"xwin_width", double(v->xwin_width), 1000},
        {"xwin_height", double(v->xwin_height), 660},
        {"xwin_ordinates", double(v->xwin_ordinates), 600},
        {"x_freq", double(v->x_freq), -1},
        {"flush_buffer", double(v->flush_buffer), 5000},
        {"terrain_shading", double(v->terrain_shading), 1},
        // a few of the fields that must start empty
        {"event_hour", double(v->event_hour), 0},
        {"step", double(v->step), 0},
        {"now", v->now, 0.0},
        {"radar.ri", double(v->radar.ri != nullptr), 0},
        {"calib_results", double(v->calib_results != nullptr), 0},
        {"nutr", double(v->nutr != nullptr), 0},
        {"sed_flags.soil_erosion", double(v->sed_flags.soil_erosion), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.field;

    EXPECT_STREQ(v->chan_con_output_file, "con_output");
    EXPECT_STREQ(v->options->summary_file, "");
    EXPECT_EQ(sizeof v->gw_boundfile, 2056u);
    EXPECT_EQ(sizeof v->options->bound_ts, 152u);
    for (double t : v->event_start_julian)
        ASSERT_EQ(t, 0.0);
    // The big tables read as zero anywhere, also at their far end.
    for (std::size_t i : {std::size_t(0), std::size_t(1), std::size_t(99999)}) {
        EXPECT_EQ(v->event_dates[i].year, 0);
        EXPECT_EQ(v->event_dates[i].second, 0);
        EXPECT_EQ(v->soil_layers[i].values[0], 0.0);
        EXPECT_EQ(v->soil_layers[i].values[70], 0.0);
    }
    EXPECT_EQ(v->event_dates.size(), 100000u);
    EXPECT_EQ(v->soil_layers.size(), 100000u);
    EXPECT_EQ(v->options->xy_out.input_type, -1);
    EXPECT_EQ(v->options->kvl_nutrient_properties, nullptr);
    EXPECT_EQ(v->q8_opts, nullptr);
    delete v;
}

// Many runs in one process: every record starts from the same defaults, and creating
// and destroying them leaks nothing.
TEST(RunState, RepeatedRunsStartAlikeAndLeakNothing) {
    for (int run = 0; run < 100; run++) {
        auto* v = new main_var_struct;
        ASSERT_EQ(v->overtype, 2) << run;
        ASSERT_EQ(v->rain_period, 1) << run;
        ASSERT_EQ(v->soil_moist_depth, 40.0) << run;
        ASSERT_EQ(v->event_start_julian[1], 0.0) << run;
        ASSERT_EQ(v->event_dates[7].day, 0) << run;
        // What one run changes must not reach the next.
        v->overtype = 3;
        v->rain_period = 9;
        v->event_start_julian[1] = 2451545.0;
        v->event_dates[7].day = 12;
        v->soil_layers[5].values[4] = 1.5;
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
    raise_stop();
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
    auto* v = new main_var_struct;
    v->num_cells = 3;

    // plain vectors, matrices and 3-D arrays
    v->ov->h.alloc(3, "h");
    l_alloc(&v->rightcon, 3, "rightcon");
    v->chan->qlat.alloc(2, 3, "qlat");
    i2_alloc(&v->mask, 2, 3, "mask");
    d3_alloc(2, 2, 2, &v->Melt_Waves, "Melt_Waves");
    v->chan->lake_search.alloc(2, 2, 2, "lake_search");
    // character matrices
    c2_alloc(2, 150, &v->radar_filenames, "radar_filenames");
    c2_alloc(2, 300, &v->contamdescriptions, "contamdescriptions");
    // the shading row table
    v->hourly_shade = new bool*[v->num_cells + 1]();
    for (int c = 1; c <= v->num_cells; c++)
        v->hourly_shade[c] = new bool[24]();
    // growable arrays
    v->OV_MASS_INIT.add_cells(2);
    v->constituent_type.add_cells(2);
    v->ov_conc.add_arrays(2, 3);
    v->cell_x.add_cells(3);
    v->soil_mass.add_arrays(2, 0.0, 3, 4);
    // owned sub-records
    v->drain_vars = new drain_var_struct;
    v->ov_sed = new ov_sed_var_struct;
    v->ov->BMP = std::make_unique<BMP_struct>();
    v->nutr = new nutr_main;
    v->q8_data = new q8_data_struct;
    v->calib_results = new run_results;
    d_alloc(&v->calib_results->peaks, 4, "peaks");
    d_alloc(&v->calib_results->qp_loc, 2, "qp_loc");
    v->analyzer_list = new analyzer;
    v->analyzer_list->next = new analyzer;
    v->options->kvl_nutrient_properties = new KVLNutrientProperties;
    v->q8_opts = &v->options->q8; // borrowed: must not be freed
    v->daily_output.line_buffer = new char[16];
    // record arrays
    v->ov->oland_lakes = std::make_unique<lk[]>(3);
    v->ov->lowspots = std::make_unique<ls[]>(2);
    v->ov->wetland_props = std::make_unique<wland[]>(2);
    v->chan->struct_links.reset(new strel[2]);
    v->chan->hydr_elements.reset(new hydr_element[2]);
    // radar arrays the container made itself, and the borrowed rain rate
    l_alloc(&v->radar.korve_to_precip, 3, "korve_to_precip");
    d_alloc(&v->radar.precip_data, 5, "precip_data");
    d_alloc(&v->ri, 3, "ri");
    v->radar.ri = v->ri;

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
        l_alloc(&radar.korve_to_precip, 4, "korve_to_precip");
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
    auto* v = new main_var_struct;
    v->calib_results = &results;
    v->optimize = 1;
    v->calib_results = nullptr; // the driver takes its record back before destruction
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

    delete new main_var_struct;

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
