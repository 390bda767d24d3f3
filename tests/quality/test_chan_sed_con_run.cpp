// Whole runs through the driver of the valley network with erosion, soil-column constituents
// and sediment-attached ones in the channels: one contaminant in the rain and the soil that
// sorbs to the sediment, under one storm (Green-Ampt) and under two storms of a long-term run
// (redistribution). The event reports and the end of the run print every constituent balance,
// and every one closes; after every channel transport step the channel ledger (dissolved and
// attached mass in the nodes with the pending re-partitioning changes and attached input, what
// left at the outlet) closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "quality/quality_state.h"
#include "sed_fixture.h"
#include "soil_run_fixture.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

double attached_out = 0.0, worst_chan = 0.0;
double created = 0.0,
       inputs = 0.0; // mass the overland steps booked as created, and the inputs (kg)
int chan_checks = 0;

void probe(main_var_struct* var, const char* step) {
    if (std::string(step) != "mainloop_chan_transport") return;
    quality_state& q = *var->quality;
    created = q.OV_NEG_MASS[1] + q.OV_SED_NEG_MASS[1];
    inputs = q.GLOBAL_MASS_INIT[1] + q.OV_PRECIP_MASS[1];
    channel_state& ch = *var->chan;
    if (q.chan_tot_node_mass == nullptr) return;
    double held = 0.0;
    for (int l = 1; l <= ch.links; ++l) {
        if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
        for (int n = 1; n <= ch.nx[l]; ++n) {
            const int x = n + l * ch.node_dim;
            held += q.chan_tot_node_mass[1][x] + q.chan_node_sed_source_mass[1][x] +
                    q.chan_qlat_sed_mass[1][x][0];
        }
    }
    const double in = (q.CHAN_MASS_INIT[1] + q.CHAN_LAT_MASS[1] + q.CHAN_QLAT_SED_MASS[1]) * 1000.0;
    const double out = (q.CHAN_MASS_OUT[1] + q.CHAN_OUTLET_SED_MASS[1]) * 1000.0 + held;
    if (in > 1e-6) worst_chan = std::max(worst_chan, std::fabs(in - out) / in);
    ++chan_checks;
    attached_out = q.CHAN_OUTLET_SED_MASS[1];
}

// The printed errors (percent) of the lines of the summary file that start with `labels`.
std::vector<double> balance_errors(const std::string& text, std::vector<const char*> labels) {
    std::vector<double> found;
    std::istringstream lines(text);
    std::string line;
    for (const char* label : labels) {
        lines.clear();
        lines.seekg(0);
        while (std::getline(lines, line)) {
            if (line.rfind(label, 0) != 0) continue;
            const size_t at = line.find_first_of("-0123456789", std::string(label).size() + 2);
            found.push_back(at == std::string::npos ? std::nan("")
                                                    : std::strtod(line.c_str() + at, nullptr));
        }
    }
    return found;
}

// The valley example with erosion, soil-column and sediment-attached constituents, the soil
// cards `soil` and the cards `extra`; with `two_events` a long-term run of two storms from a
// rain file replaces the uniform storm. Returns the summary file of the run through the driver.
std::string run_valley(korve_test::TempDir& dir,
                       const std::vector<std::pair<const char*, const char*>>& soil,
                       const std::string& extra, bool two_events, std::string& screen) {
    std::string prj = soil_run::valley_project(dir, false);
    if (two_events) {
        // the uniform storm gives way to a rain file of two storms of 25 mm/h for 45 minutes
        // with three hours of dry weather between them
        for (const char* card : {"PRECIP_UNIF\n", "RAIN_INTENSITY    25.0\n",
                                 "RAIN_DURATION     45\n", "TOT_TIME          150\n"}) {
            const size_t at = prj.find(card);
            EXPECT_NE(at, std::string::npos) << card;
            if (at != std::string::npos) prj.erase(at, std::string(card).size());
        }
        std::string weather;
        for (int day = 20; day <= 21; ++day)
            for (int hour = 0; hour < 24; ++hour)
                weather += "2010 5 " + std::to_string(day) + " " + std::to_string(hour) +
                           " 29.92 45 3 6 60 " +
                           (hour >= 7 && hour < 18 ? "400.0 400.0\n" : "0.0 0.0\n");
        korve_test::write_file(dir.file("weather.qta"), weather);
        korve_test::write_file(dir.file("rain.gag"),
                               "EVENT \"first\"\nNRGAG 1\nNRPDS 2\nCOORD 225 240\n"
                               "GAGES 2010 5 20 14 10 0.0\nGAGES 2010 5 20 14 55 18.75\n"
                               "EVENT \"second\"\nNRGAG 1\nNRPDS 2\nCOORD 225 240\n"
                               "GAGES 2010 5 20 18 0 0.0\nGAGES 2010 5 20 18 45 18.75\n");
        korve_test::write_file(dir.file("alb.asc"), soil_run::valley_grid("0.2"));
        prj += "TOT_TIME 480\nLONG_TERM\nPRECIP_FILE rain.gag\nHMET_QTA weather.qta\n"
               "LATITUDE 40\nLONGITUDE 105\nGMT -7\nET_CALC_DEARDORFF\nALBEDO alb.asc\n";
    }
    for (const auto& [card, value] : soil) {
        const std::string name = std::string("soil_") + card + ".asc";
        korve_test::write_file(dir.file(name), soil_run::valley_grid(value));
        prj += std::string(card) + " " + name + "\n";
    }
    korve_test::write_file(dir.file("table.cmt"), sed_test::attached_tracer_table());
    prj += "MAPPING_TABLE table.cmt\nSOIL_EROSION 2\nSAND_SIZE 0.1\nOUTLET_SED_FLUX sed.out\n"
           "OV_CON_TRANS\nCHAN_CON_TRANS\nSOIL_CON_TRANS\nSEDIMENT_CONTAM\n"
           "MIXING_LAYER_DEPTH 0.05\n" +
           extra;
    korve_test::write_file(dir.file("valley.prj"), prj);
    attached_out = worst_chan = created = inputs = 0.0;
    chan_checks = 0;
    int status = -1;
    screen = whole_run::run_with_probe(dir, "valley.prj", probe, &status);
    EXPECT_EQ(status, 0) << screen;
    return korve_test::read_file(dir.file("valley.sum"));
}

// Every printed constituent balance error of the event reports and the end of the run.
const std::vector<const char*> kErrorLines = {
    "Soil mass balance error", "Dissolved mass balance error %", "Contam mass balance error %",
    "Contam mass balance error       ", "Dissolved mass balance error       "};

} // namespace

TEST(ChanSedConRun, ValleyWithAttachedConstituentsClosesEveryBalance) {
    korve_test::TempDir dir{"korve_chansedcon"};
    std::string screen;
    const std::string summary = run_valley(
        dir,
        {{"CONDUCTIVITY", "0.5"}, {"CAPILLARY", "10"}, {"POROSITY", "0.45"}, {"MOISTURE", "0.2"}},
        "GREEN_AMPT\n", false, screen);
    // the event report's sections and the end of the run's families
    for (const char* heading :
         {"Soil Contaminant Transport Summary for Tracer", "Overland Contaminant Transport Summary",
          "Channel Contaminant Transport Summary for Tracer",
          "Contaminants Attached to Sediment Mass Balance", "Soil Constituent Transport Summary",
          "Overland Transport Summaries", "Channel Transport Summaries",
          "Global Transport Summaries"})
        EXPECT_NE(summary.find(heading), std::string::npos) << heading << screen;
    // the soil, overland and channel balances of the event, and the soil, overland, channel
    // and whole-watershed ones of the run
    const std::vector<double> errors = balance_errors(summary, kErrorLines);
    EXPECT_EQ(errors.size(), 7u) << summary;
    for (double e : errors)
        EXPECT_LT(std::fabs(e), 1e-6) << summary;
    EXPECT_GT(chan_checks, 1000);
    EXPECT_LT(worst_chan, 1e-9);
    EXPECT_GT(attached_out, 0.0);
    // nothing is booked as created: no transport gives more than a cell holds
    EXPECT_GT(inputs, 0.0);
    EXPECT_LT(created, 1e-9 * inputs) << created;
    errptr = err_struct();
}

// The same valley, its soil moisture accounted for, under two storms with a dry spell between
// them: both event reports and the end of the run close every constituent balance.
TEST(ChanSedConRun, TwoStormsCloseEveryBalanceOfBothEvents) {
    korve_test::TempDir dir{"korve_chansedcon2"};
    std::string screen;
    const std::string summary = run_valley(dir,
                                           {{"CONDUCTIVITY", "0.5"},
                                            {"CAPILLARY", "10"},
                                            {"POROSITY", "0.45"},
                                            {"MOISTURE", "0.2"},
                                            {"PORE_INDEX", "0.3"},
                                            {"RESIDUAL_SAT", "0.05"}},
                                           "INF_REDIST\n", true, screen);
    const std::string title = "KORVE LONG-TERM RUNOFF SIMULATION SUMMARY- EVENT ";
    EXPECT_NE(summary.find(title + "1\n"), std::string::npos) << screen;
    EXPECT_NE(summary.find(title + "2\n"), std::string::npos) << screen;
    EXPECT_NE(summary.find("Global Transport Summaries"), std::string::npos) << screen;
    // three balances of each event report, four of the end of the run
    const std::vector<double> errors = balance_errors(summary, kErrorLines);
    EXPECT_EQ(errors.size(), 10u) << summary;
    for (double e : errors)
        EXPECT_LT(std::fabs(e), 1e-6) << summary;
    EXPECT_LT(worst_chan, 1e-9);
    EXPECT_GT(attached_out, 0.0);
    // nothing is booked as created: no transport gives more than a cell holds
    EXPECT_GT(inputs, 0.0);
    EXPECT_LT(created, 1e-9 * inputs) << created;
    errptr = err_struct();
}
