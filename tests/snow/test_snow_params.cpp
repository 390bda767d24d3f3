// The snow model's start-up: the temperature-index parameters from their defaults, cards and
// the elevation-band file, the retention store, and the melt models that cannot run together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "snow/snow_canopy.h"
#include "snow/snow_messages.h"
#include "snow/snow_options.h"
#include "snow_fixture.h"
#include "run/run_record.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr const char* kHeader =
    "Number_Bands: %d\nLower_Elevation Upper_Elevation MF_Min MF_Max SCF FR_USE TIPM NMF FUA "
    "PLWHC\n";

// A long-term state of cells at `elevs` with the band file `text` named (when not empty).
std::unique_ptr<run_record> with_bands(const korve_test::TempDir& dir,
                                            const std::vector<double>& elevs,
                                            const std::string& text, const std::string& card = "") {
    const int n = static_cast<int>(elevs.size());
    auto var = rain_test::make_state(1, n, snow_test::kDx);
    var->long_term = 1;
    var->elev.alloc(n, "elev");
    for (int i = 1; i <= n; ++i)
        var->elev[i] = elevs[i - 1];
    alloc_snow_arrays(var.get());
    snow_test::choose_model(var.get(), card);
    if (!text.empty()) {
        const std::string path = dir.file("bands.txt");
        korve_test::write_file(path, text);
        var->snow->sw.nwsrfs_elev_snow = 1;
        var->snow->sw.nwsrfs_elev_snow_file = path;
    }
    return var;
}

std::string header(int bands) {
    char buf[256];
    std::snprintf(buf, sizeof buf, kHeader, bands);
    return buf;
}

} // namespace

// Without cards every cell takes the defaults; a card sets its parameter in every cell.
TEST(SnowParams, DefaultsAndUniformCards) {
    korve_test::TempDir dir;
    struct c {
        fixed_array_1d<double> snow_state::*array;
        double fallback;
        int snow_switches::*given;
        double snow_options::*value;
    };
    const std::vector<c> cases = {
        {&snow_state::MF_Max, 1.2, &snow_switches::nwsrfs_mf_max, &snow_options::nwsrfs_mf_max},
        {&snow_state::MF_Min, 0.0, &snow_switches::nwsrfs_mf_min, &snow_options::nwsrfs_mf_min},
        {&snow_state::fr_use, 0.0, &snow_switches::nwsrfs_fr_use, &snow_options::nwsrfs_fr_use},
        {&snow_state::SCF, 1.0, &snow_switches::nwsrfs_scf, &snow_options::nwsrfs_scf},
        {&snow_state::TIPM, 0.2, &snow_switches::nwsrfs_tipm, &snow_options::nwsrfs_tipm},
        {&snow_state::NMF, 0.2, &snow_switches::nwsrfs_nmf, &snow_options::nwsrfs_nmf},
        {&snow_state::fua, 0.18, &snow_switches::nwsrfs_fua, &snow_options::nwsrfs_fua},
        {&snow_state::PLWHC, 0.05, &snow_switches::nwsrfs_plwhc, &snow_options::nwsrfs_plwhc},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(k);
        auto plain = with_bands(dir, {100.0, 200.0}, "", "NWSRFS_SNOW");
        Read_NWSRFS_Model(plain.get());
        EXPECT_EQ((plain->snow.get()->*cases[k].array)[2], cases[k].fallback);
        auto carded = with_bands(dir, {100.0, 200.0}, "", "NWSRFS_SNOW");
        carded->snow->sw.*cases[k].given = 1;
        (*carded->snow_opts).*cases[k].value = 7.5;
        Read_NWSRFS_Model(carded.get());
        EXPECT_EQ((carded->snow.get()->*cases[k].array)[1], 7.5);
        EXPECT_EQ((carded->snow.get()->*cases[k].array)[2], 7.5);
    }
}

// One row from 0 to 100000000 covers every cell strictly inside; a cell on a band's bound keeps
// its values; a uniform card wins over the bands; a later row wins over an earlier one.
TEST(SnowParams, BandFileOverCells) {
    korve_test::TempDir dir;
    const std::string text = header(3) + "0 100000000 0.1 2.1 1.1 0.3 0.4 0.5 0.6 0.07\n"
                                         "500 1000 0.2 2.2 1.2 0.3 0.4 0.5 0.6 0.08\n"
                                         "600 700 0.3 2.3 1.3 0.3 0.4 0.5 0.6 0.09\n";
    auto var = with_bands(dir, {0.0, 300.0, 650.0, 1000.0, 800.0}, text, "NWSRFS_SNOW");
    var->snow->sw.nwsrfs_mf_max = 1;
    var->snow_opts->nwsrfs_mf_max = 9.0;
    CaptureStdout();
    Read_NWSRFS_Model(var.get());
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(errptr.stop, 0);
    const snow_state& s = *var->snow;
    // Cell 1 lies on the first row's lower bound: defaults.
    EXPECT_EQ(s.MF_Min[1], 0.0);
    EXPECT_EQ(s.PLWHC[1], 0.05);
    EXPECT_EQ(s.MF_Min[2], 0.1);
    EXPECT_EQ(s.MF_Min[3], 0.3);
    EXPECT_EQ(s.SCF[3], 1.3);
    EXPECT_EQ(s.PLWHC[3], 0.09);
    // On the second row's upper bound: only the first row.
    EXPECT_EQ(s.MF_Min[4], 0.1);
    EXPECT_EQ(s.MF_Min[5], 0.2);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(s.MF_Max[i], 9.0);
    EXPECT_EQ(s.fr_use[2], 0.3);
    EXPECT_EQ(s.TIPM[2], 0.4);
    EXPECT_EQ(s.NMF[2], 0.5);
    EXPECT_EQ(s.fua[2], 0.6);
}

// A misspelt keyword leaves the count unread, so every header word is compared one place
// late: twelve error lines, the reminder and the stop. A missing file stops with its line.
TEST(SnowParams, BrokenBandFileStops) {
    korve_test::TempDir dir;
    auto var = with_bands(dir, {100.0},
                          "Number_Band: 1\nLower_Elevation Upper_Elevation MF_Min MF_Max SCF "
                          "FR_USE TIPM NMF FUA PLWHC\n0 1000 0 1 1 0 0 0 0 0\n",
                          "NWSRFS_SNOW");
    const std::string name = var->snow->sw.nwsrfs_elev_snow_file;
    CaptureStdout();
    Read_NWSRFS_Model(var.get());
    const std::string out = GetCapturedStdout();
    std::string want;
    for (int k = 0; k < 11; ++k)
        want += "Error reading elevation based NWSRFS snow input parameter file: " + name + "\n";
    want += "Error reading elevation based NWSRFS snow input parameter file: " + name + "\n\n";
    want += snow_msg::kBandFileFormat;
    EXPECT_EQ(out.substr(0, want.size()), want);
    EXPECT_NE(errptr.stop, 0);
    EXPECT_EQ(errptr.code, 4000);

    auto gone = with_bands(dir, {100.0}, "x", "NWSRFS_SNOW");
    gone->snow->sw.nwsrfs_elev_snow_file = dir.file("nothing.txt");
    CaptureStdout();
    Read_NWSRFS_Model(gone.get());
    const std::string out2 = GetCapturedStdout();
    EXPECT_NE(out2.find("Cannot open elevation based NWSRFS snow input parameter file: " +
                        dir.file("nothing.txt") + "\n"),
              std::string::npos)
        << out2;
    EXPECT_NE(errptr.stop, 0);
}

// A band count or row value that is no number the rows can use stops the run with the line
// naming the file and line; the cells keep nothing of such a file's rows.
TEST(SnowParams, BandFileNumbersAreReadWhole) {
    korve_test::TempDir dir;
    struct bad_case {
        std::string text, message;
    };
    const std::string row = "0 1000 0.1 2.1 1.1 0.3 0.4 0.5 0.6 0.07\n";
    const std::vector<bad_case> cases = {
        {header(1) + "0 1000 0.1 2.1 1.1 O.3 0.4 0.5 0.6 0.07\n",
         "line 3: the FR_USE of band 1 \"O.3\" is not a number"},
        {header(2147483647) + row, "line 3: the Lower_Elevation of band 2 is missing"},
        {header(-1) + row, "line 1: the band count -1 is outside 0..2147483647"},
        {"Number_Bands: x2\nLower_Elevation Upper_Elevation MF_Min MF_Max SCF FR_USE TIPM NMF "
         "FUA PLWHC\n" + row,
         "line 1: the band count \"x2\" is not a number"},
        {header(2) + row + "500 900 0.1 2.1\n", "line 4: the SCF of band 2 is missing"},
        {header(1) + "0 inf 0.1 2.1 1.1 0.3 0.4 0.5 0.6 0.07\n",
         "line 3: the Upper_Elevation of band 1 \"inf\" is not a finite number"},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.message);
        errptr = err_struct();
        auto var = with_bands(dir, {100.0}, c.text, "NWSRFS_SNOW");
        const std::string name = var->snow->sw.nwsrfs_elev_snow_file;
        CaptureStdout();
        Read_NWSRFS_Model(var.get());
        const std::string out = GetCapturedStdout();
        EXPECT_EQ(out.rfind("Error: file " + name + ", " + c.message, 0), 0u) << out;
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(errptr.code, 4000);
    }
    errptr = err_struct();
}

// With EB_SNOW the band file is not opened and only the catch factor is set up; an event run
// sets up nothing but the retention store.
TEST(SnowParams, EnergyBalanceAndEventRuns) {
    korve_test::TempDir dir;
    auto eb = with_bands(dir, {100.0, 200.0}, "x", "EB_SNOW");
    eb->snow->sw.nwsrfs_elev_snow_file = dir.file("nothing.txt");
    eb->snow->sw.nwsrfs_scf = 1;
    eb->snow_opts->nwsrfs_scf = 1.3;
    CaptureStdout();
    Read_NWSRFS_Model(eb.get());
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(eb->snow->SCF[2], 1.3);
    EXPECT_EQ(eb->snow->MF_Max.get(), nullptr);
    EXPECT_EQ(eb->snow->PLWHC.get(), nullptr);

    auto event = rain_test::make_state(1, 3, snow_test::kDx);
    event->snow_opts->snow_pxtemp = 2.0; // the card's value without the card's flag in the run
    Read_NWSRFS_Model(event.get());
    Setup_NWSRFS_Ret(event.get());
    EXPECT_EQ(event->snow->pxtemp, 0.0);
    EXPECT_EQ(event->snow->snow_base_temp, 0.0);
    EXPECT_EQ(event->snow->MF_Max.get(), nullptr);
    EXPECT_EQ(event->snow->SCF.get(), nullptr);
    ASSERT_NE(event->snow->S2.get(), nullptr);
    EXPECT_EQ(event->snow->S2[3], 0.0);
}

// Energy balance with a temperature-index model, or temperature index with the hybrid, stop
// at start-up naming the clash.
TEST(SnowParams, ContradictoryMeltModelsStop) {
    struct c {
        std::vector<std::string> cards;
        std::string message;
    };
    const std::vector<c> cases = {
        {{"EB_SNOW", "NWSRFS_SNOW"}, "Error: EB_SNOW cannot be used together with NWSRFS_SNOW"},
        {{"EB_SNOW", "NWSRFS_SNOW_W_RAD"},
         "Error: EB_SNOW cannot be used together with NWSRFS_SNOW_W_RAD"},
        {{"EB_SNOW", "HY_SNOW"}, "Error: EB_SNOW cannot be used together with HY_SNOW"},
        {{"NWSRFS_SNOW", "HY_SNOW"}, snow_msg::kTempIndexAndHybrid},
        {{"NWSRFS_SNOW_W_RAD", "HY_SNOW"}, snow_msg::kTempIndexAndHybrid},
    };
    korve_test::TempDir dir;
    for (const c& k : cases) {
        SCOPED_TRACE(k.cards[0] + " " + k.cards[1]);
        auto var = with_bands(dir, {100.0}, "");
        snow_switches& in = var->snow->sw;
        for (const std::string& card : k.cards) {
            in.eb_snow |= card == "EB_SNOW";
            in.nwsrfs_snow |= card == "NWSRFS_SNOW";
            in.nwsrfs_snow_w_rad |= card == "NWSRFS_SNOW_W_RAD";
            in.hy_snow |= card == "HY_SNOW";
        }
        CaptureStdout();
        Read_NWSRFS_Model(var.get());
        const std::string out = GetCapturedStdout();
        EXPECT_EQ(out.rfind(k.message, 0), 0u) << out;
        EXPECT_EQ(errptr.code, 4000);
    }
}

// Canopy snow switched on without the canopy table to read stops the run.
TEST(SnowParams, CanopyWithoutItsTableStops) {
    auto var = snow_test::make_snow_state(2, "EB_SNOW");
    CaptureStdout();
    Read_Snow_Canopy(var.get());
    EXPECT_EQ(GetCapturedStdout(), snow_msg::kCanopyTableMissing);
    EXPECT_EQ(errptr.code, 4000);
    rain_test::clear_errors();
}
