// Calibration on sediment outputs (OPTIMIZE_SED) through the program: a small V-catchment
// whose channel can erode, under a short storm. A run in this process with a known rain-splash
// erodibility gives the event's largest wash-load discharge and its wash load at the outlet;
// its results record holds exactly those at location 0. SCE-UA, started at twice the
// erodibility, finds it again from them within 5 %, with the storm in a rain file and as the
// project's uniform rain.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "calibration/replace.h"
#include "calibration/run_results.h"
#include "channel/channel_state.h"
#include "channel/vee_project.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "quality/sed_fixture.h"
#include "run/driver.h"
#include "test_util.h"
#include "../run/driver_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTrueSplash = 60.0;

// A V of 8 rows and 3 cells a side, its one link erodible, with a sand and a fine class whose
// rain-splash erodibility is the replaced [ERO]; 12 mm of rain in 20 minutes, from a one-gage
// file (48, then 24 mm/h) or uniform.
struct sed_folder {
    korve_test::TempDir dir{"korve_sedcal"};
    explicit sed_folder(bool rain_file) {
        vee::shape s;
        s.rows = 8;
        s.half = 3;
        s.tot_min = 40;
        s.rain_mm_h = 36.0;
        s.rain_min = 20;
        s.cards = {"QUIET",         "MAPPING_TABLE table.cmt", "SOIL_EROSION 2",
                   "SAND_SIZE 0.5", "SED_POROSITY 0.4",        "OUTLET_SED_FLUX sed.out",
                   "OPTIMIZE_SED"};
        std::string cif = vee::channel_file(s);
        cif.replace(cif.find("TRAPEZOID\n"), 10, "TRAPEZOID_ERODE\n");
        cif.insert(cif.find("BOTTOM_WIDTH"), "MAX_EROSION 0.3\n");
        korve_test::write_file(dir.file("vee.msk"), vee::grass_map(s, false));
        korve_test::write_file(dir.file("vee.ele"), vee::grass_map(s, true));
        korve_test::write_file(dir.file("landuse.asc"), vee::grass_map(s, false));
        korve_test::write_file(dir.file("vee.cif"), cif);
        korve_test::write_file(dir.file("vee.gst"), vee::stream_file(s));
        std::string prj = vee::project_file(s);
        if (rain_file) {
            for (const char* card : {"PRECIP_UNIF\n", "RAIN_INTENSITY ", "RAIN_DURATION "}) {
                const size_t at = prj.find(card);
                prj.erase(at, prj.find('\n', at) + 1 - at);
            }
            prj += "PRECIP_FILE vee.gag\n";
        }
        korve_test::write_file(dir.file("vee.prj"), prj);
        korve_test::write_file(dir.file("vee.gag"),
                               "EVENT \"Storm\"\nNRGAG 1\nNRPDS 3\nCOORD 70 80\n"
                               "GAGES 2020 6 1 0 0 0.0\nGAGES 2020 6 1 0 10 8.0\n"
                               "GAGES 2020 6 1 0 20 4.0\n");
        korve_test::write_file(
            dir.file("table.cmt"),
            "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc Land use\nSEDIMENTS\nNUM_SED 2\n"
            "header\n" +
                sed_test::sed_row("2.65 0.8 0 sand.out") +
                sed_test::sed_row("2.65 0.02 0 fine.out") +
                "SOIL_EROSION_PROPS Land use\nNUM_IDS 1\nNUM_SED 2\nheader\n" +
                sed_test::row("1", "[ERO] 2e-4 1 0 1 0.5 0.5"));
        korve_test::write_file(dir.file("params.in"), "1\n[ERO] \"%10.5lf\"\n");
    }
    int program(const std::string& args, std::string* screen) const {
        int status = -1;
        driver_test::program_output("cd " + dir.path() + " && " + KORVE_BINARY + " " + args +
                                        " > screen.txt 2>&1",
                                    &status);
        *screen = korve_test::read_file(dir.file("screen.txt"));
        return status;
    }
};

// The results record of a run in this process with erodibility `splash`, and what the run
// state held of the event's wash load when its balance was written.
struct wash_seen {
    double max_rate = -1.0, out = -1.0;
};
wash_seen seen_wash;

void take_wash(main_var_struct* var, const char* step) {
    if (std::string(step) != "mainloop_EoEv_Mass_Balance") return;
    seen_wash.max_rate = var->quality->event_max_wash_rate;
    seen_wash.out = var->quality->event_wash_out;
}

std::pair<double, double> run_with_splash(const sed_folder& f, double splash) {
    rpResetReplaceState();
    ResetNamingSettings();
    errptr = err_struct();
    EXPECT_EQ(rpSetupParameterList(f.dir.file("params.in")), 0);
    const double values[] = {0.0, splash};
    rpCalibReplace_sce(values, 1);
    run_results results;
    seen_wash = wash_seen();
    main_set_step_probe(take_wash);
    testing::internal::CaptureStdout();
    main_korve(f.dir.file("vee.prj").c_str(), &results, "temp");
    const std::string screen = testing::internal::GetCapturedStdout();
    main_set_step_probe(nullptr);
    rpResetReplaceState();
    ResetNamingSettings();
    EXPECT_EQ(results.num_events, 1) << screen.substr(0, 3000);
    EXPECT_EQ(results.num_locations, 1);
    if (results.peaks == nullptr) return {0.0, 0.0};
    return {results.peaks[1], results.volumes[1]};
}

} // namespace

TEST(SedimentCalibration, TwinExperimentFindsTheErodibility) {
    for (const bool rain_file : {true, false}) {
        SCOPED_TRACE(rain_file ? "rain file" : "uniform rain");
        sed_folder f(rain_file);
        const auto [rate, wash] = run_with_splash(f, kTrueSplash);
        EXPECT_EQ(rate, seen_wash.max_rate);
        EXPECT_EQ(wash, seen_wash.out);
        ASSERT_GT(rate, 0.0);
        ASSERT_GT(wash, 0.0);
        // The wash load answers to the erodibility, so that the search has something to find.
        const auto [rate2, wash2] = run_with_splash(f, 2.0 * kTrueSplash);
        EXPECT_GT(wash2, 1.2 * wash);

        char obs[200];
        std::snprintf(obs, sizeof obs, "1\n%.10g 1 %.10g 1\n", rate, wash);
        korve_test::write_file(f.dir.file("obs.txt"), obs);
        korve_test::write_file(f.dir.file("sce.in"),
                               "vee.prj\nparams.in\nobs.txt\n120 3 0.01 2 5 0 1\n0 0 0 0 0 0\n" +
                                   std::to_string(2.0 * kTrueSplash) + " 10 200\n");
        std::string screen;
        ASSERT_EQ(f.program("-c sce.in", &screen), 0) << screen.substr(0, 3000);
        int runs = 0;
        double splash = 0.0;
        ASSERT_EQ(std::sscanf(korve_test::read_file(f.dir.file("0000_sce_best.out")).c_str(),
                              "The best results of the SCE calibration %d runs:\n%le", &runs,
                              &splash),
                  2)
            << screen.substr(0, 3000);
        EXPECT_NEAR(splash, kTrueSplash, 0.05 * kTrueSplash);
        errptr = err_struct();
    }
}
