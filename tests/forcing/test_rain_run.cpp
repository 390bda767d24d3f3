// Rain through the per-run driver: a storm of whole overland steps delivers exactly its rain,
// whether a rain file (rates or gage depths) or the uniform-rain cards give it, and the three
// give the same outlet hydrograph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "whole_run.h"

namespace {

double rain_ = 0.0;

void take_rain(main_var_struct* var, const char* step) {
    if (std::string(step) == "main_finish_output") rain_ = var->forcing->tot_precip_vol;
}

struct storm_run {
    double rain = 0.0;
    std::string hydrograph;
};

// A strip of ten 50 m cells sloping east under 60 mm/h from 13:30 to 13:40, given by `cards`
// and, when not empty, the rain file `gag`.
storm_run run_storm(const std::string& cards, const std::string& gag) {
    korve_test::TempDir dir("korve_rainrun");
    const std::string head = "north: 50\nsouth: 0\neast: 500\nwest: 0\nrows: 1\ncols: 10\n";
    korve_test::write_file(dir.file("s.msk"), head + "1 1 1 1 1 1 1 1 1 1\n");
    korve_test::write_file(dir.file("s.ele"),
                           head + "10.9 10.8 10.7 10.6 10.5 10.4 10.3 10.2 10.1 10.0\n");
    if (!gag.empty()) korve_test::write_file(dir.file("s.gag"), gag);
    korve_test::write_file(dir.file("s.prj"),
                           "KORVEPROJECT\nWATERSHED_MASK s.msk\nELEVATION s.ele\nROWS 1\nCOLS 10\n"
                           "GRIDSIZE 50\nTOT_TIME 60\nTIMESTEP 10\nHYD_FREQ 5\nOUTROW 1\n"
                           "OUTCOL 10\nOUTSLOPE 0.01\nSTART_DATE 2001 7 4\nSTART_TIME 13 30\n"
                           "MANNING_N 0.035\nSUMMARY s.sum\nOUTLET_HYDRO s.otl\n" +
                               cards);
    rain_ = 0.0;
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "s.prj", take_rain, &status);
    EXPECT_EQ(status, 0) << screen;
    return {rain_, korve_test::read_file(dir.file("s.otl"))};
}

TEST(RainRun, AStormOfWholeStepsDeliversAllItsRain) {
    const std::string event = "EVENT \"one\"\nNRGAG 1\nNRPDS 3\nCOORD 25 25\n";
    const storm_run uniform = run_storm("PRECIP_UNIF\nRAIN_INTENSITY 60\nRAIN_DURATION 10\n", "");
    const std::vector<std::pair<const char*, std::string>> files = {
        {"rates", event + "RATES 2001 7 4 13 30 60\nRATES 2001 7 4 13 40 0\n"
                          "RATES 2001 7 4 13 50 0\n"},
        {"gage depths", event + "GAGES 2001 7 4 13 30 0\nGAGES 2001 7 4 13 40 10\n"
                                "GAGES 2001 7 4 13 50 0\n"},
    };
    // 60 mm/h for 10 minutes on 25,000 m2 (one 10 s step less is 245.8 m3).
    EXPECT_NEAR(uniform.rain, 250.0, 1e-9);
    for (const auto& [name, gag] : files) {
        SCOPED_TRACE(name);
        const storm_run r = run_storm("PRECIP_FILE s.gag\n", gag);
        EXPECT_NEAR(r.rain, 250.0, 1e-9);
        ASSERT_FALSE(r.hydrograph.empty());
        EXPECT_EQ(r.hydrograph, uniform.hydrograph);
    }
}

} // namespace
