// Whole runs through the driver with the sediment classes carried as constituents
// (SOIL_EROSION 12): a plane under rain with Green-Ampt infiltration and no channel. Every
// class closes its balance (soil eroded = suspended + deposited + out of the outlet) to round-
// off with nothing created, the outlet sediment file's rates add up to what left, and the
// constituent summaries name the classes while the overland sediment summary stays out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "acceptance/synthetic.h"
#include "chan_sed_run_fixture.h"
#include "channel/vee_project.h"
#include "channel/channel_state.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "sed_fixture.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

using sed_test::row;
using sed_test::sed_row;

// Per class, as the run state held it after the last pass (m3).
struct class_ledger {
    double eroded = 0.0, suspended = 0.0, deposited = 0.0, out = 0.0, created = 0.0;
};
std::vector<class_ledger> ledgers;
double outlet_out = 0.0; // m3 out of the outlet when the last outlet line was written

void take_ledgers(main_var_struct* var, const char* step) {
    const ov_sed_var_struct* sp = var->quality->ov_sed.get();
    if (sp == nullptr || sp->first_constituent < 1) return;
    quality_state& q = *var->quality;
    const int classes = var->input->sed_flags.num_sed_classes;
    const std::string name = step;
    if (name == "mainloop_hydrograph_output") {
        outlet_out = 0.0;
        for (int k = 1; k <= classes; ++k)
            outlet_out += sp->vol_sed[var->outlet_cell][k][SED_STORE_OUTLET];
    }
    if (name != "mainloop_write_maps") return;
    ledgers.assign(static_cast<size_t>(classes) + 1, class_ledger{});
    for (int k = 1; k <= classes; ++k) {
        const int c = sp->first_constituent + k - 1;
        const double d = q.sed_density[k];
        class_ledger& l = ledgers[static_cast<size_t>(k)];
        for (int i = 1; i <= var->num_cells; ++i) {
            l.eroded -= sp->vol_sed[i][k][SED_STORE_SOIL];
            l.suspended += q.ov_mass[c][i] / d;
            l.deposited += sp->vol_sed[i][k][SED_STORE_DEPOSITED];
        }
        l.out = q.OV_MASS_OUT[c] * 1000.0 / d;
        l.created = q.OV_NEG_MASS[c] * 1000.0 / d;
    }
}

TEST(SedConRun, PlaneClassesCloseTheirBalanceAndReachTheOutletFile) {
    korve_test::TempDir dir{"korve_sed_con"};
    synthetic::plane p;
    p.rows = 6;
    p.cols = 3;
    p.slope = 0.05;
    p.rain = 80.0;
    p.rain_minutes = 20.0;
    p.minutes = 40.0;
    p.dt = 30.0;
    p.hyd_freq = 0.5; // one line per overland step
    p.green_ampt = true;
    synthetic::write(p, dir.path());
    korve_test::write_file(dir.file("landuse.asc"), synthetic::uniform_map(p, "1"));
    korve_test::write_file(dir.file("table.cmt"),
                           "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc Land use\n"
                           "SEDIMENTS\nNUM_SED 2\nheader\n" +
                               sed_row("2.65 0.3 0 sand.out") + sed_row("2.65 0.02 0 fine.out") +
                               "SOIL_EROSION_PROPS Land use\nNUM_IDS 1\nNUM_SED 2\nheader\n" +
                               row("1", "60 2e-4 1 0 1 0.5 0.5"));
    std::string prj = korve_test::read_file(dir.file("project.prj"));
    prj += "MAPPING_TABLE table.cmt\nSOIL_EROSION 12\nSAND_SIZE 0.1\nOUTLET_SED_FLUX sed.out\n"
           "NET_SED_VOLUME net\nMAP_FREQ 10\nMAP_TYPE 2\n";
    korve_test::write_file(dir.file("project.prj"), prj);

    ledgers.clear();
    outlet_out = 0.0;
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "project.prj", take_ledgers, &status);
    ASSERT_EQ(status, 0) << screen;
    ASSERT_EQ(ledgers.size(), 3u) << screen;
    for (size_t k = 1; k < ledgers.size(); ++k) {
        SCOPED_TRACE(k);
        const class_ledger& l = ledgers[k];
        ASSERT_GT(l.eroded, 0.0);
        EXPECT_GT(l.deposited, 0.0);
        // the sand settles on the cell it came from; the fines reach the outlet
        if (k == 2) {
            EXPECT_GT(l.out, 0.0);
        }
        // (a dry cell whose whole load settles may be left a rounding below nothing)
        EXPECT_LT(l.created, 1e-12 * l.eroded);
        EXPECT_LT(std::fabs(l.eroded - (l.suspended + l.deposited + l.out)), 1e-9 * l.eroded)
            << l.eroded << " " << l.suspended << " " << l.deposited << " " << l.out;
    }

    const std::string text = korve_test::read_file(dir.file("sed.out"));
    double sum = 0.0, t = 0.0, rate = 0.0;
    int used = 0, lines = 0;
    for (const char* s = text.c_str(); std::sscanf(s, "%lf %lf%n", &t, &rate, &used) == 2;
         s += used) {
        sum += rate * p.dt;
        ++lines;
    }
    EXPECT_EQ(lines, 81); // from time 0 on
    // "%16.8lf %16.10lf\n": 16 + 1 + 16 characters before the line end
    EXPECT_EQ(text.find('\n'), 33u) << text.substr(0, 40);
    ASSERT_GT(outlet_out, 0.0);
    EXPECT_NEAR(sum, outlet_out, lines * 0.5e-10 * p.dt);

    const std::string sum_file = korve_test::read_file(dir.file("project.sum"));
    EXPECT_NE(sum_file.find("Overland Constituent Transport Summary for sediment class 1 \n"),
              std::string::npos);
    EXPECT_NE(sum_file.find("Overland Constituent Transport Summary for sediment class 2 \n"),
              std::string::npos);
    EXPECT_EQ(sum_file.find("Overland Sediment Summary"), std::string::npos);
}

// The attached constituents follow the erosion step, which this scheme does not run.
TEST(SedConRun, SedimentContamIsRefused) {
    korve_test::TempDir dir{"korve_sed_con"};
    synthetic::plane p;
    p.rows = 3;
    p.minutes = 5.0;
    p.green_ampt = true;
    synthetic::write(p, dir.path());
    korve_test::write_file(dir.file("landuse.asc"), synthetic::uniform_map(p, "1"));
    korve_test::write_file(dir.file("table.cmt"), sed_test::attached_tracer_table());
    std::string prj = korve_test::read_file(dir.file("project.prj"));
    prj += "MAPPING_TABLE table.cmt\nSOIL_EROSION 12\nOUTLET_SED_FLUX sed.out\nOV_CON_TRANS\n"
           "SOIL_CON_TRANS\nSEDIMENT_CONTAM\n";
    korve_test::write_file(dir.file("project.prj"), prj);
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "project.prj", nullptr, &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(screen.find("Error: SEDIMENT_CONTAM needs the overland erosion step, which "
                          "SOIL_EROSION 12 does not run (from 10 on the sediment classes travel "
                          "as constituents)\n"),
              std::string::npos)
        << screen;
}

// Per class, the volume (m3) the outlet cell had passed out of the watershed after the last
// pass, under either scheme.
std::vector<double> outlet_classes;

void take_outlet_and_ledgers(main_var_struct* var, const char* step) {
    const ov_sed_var_struct* sp = var->quality->ov_sed.get();
    if (sp == nullptr || sp->vol_sed == nullptr) return;
    const int classes = var->input->sed_flags.num_sed_classes;
    outlet_classes.assign(static_cast<size_t>(classes) + 1, 0.0);
    for (int k = 1; k <= classes; ++k)
        outlet_classes[static_cast<size_t>(k)] = sp->vol_sed[var->outlet_cell][k][SED_STORE_OUTLET];
    take_ledgers(var, step);
}

// A 10 x 2 plane of 20 m cells falling 5 % under 80 mm/h for 40 minutes, no infiltration, with
// a sand, a silt and a clay class. What the second scheme carries off the plane follows the
// time that passes, not the number of steps it is cut into: the loss stays within 10 % from a
// step of 7.5 s to one of 30 s, and within a factor of 3 of the first scheme's. Every class
// leaves the plane, the sand too, and every class closes its ledger.
TEST(SedConRun, PlaneLossFollowsTimeNotStep) {
    struct run_case {
        int scheme;
        double dt;
    };
    const std::vector<run_case> cases = {{12, 7.5}, {12, 15.0}, {12, 30.0}, {2, 15.0}};
    std::vector<double> loss;
    for (const run_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "SOIL_EROSION " << c.scheme << " TIMESTEP " << c.dt);
        korve_test::TempDir dir{"korve_sed_step"};
        synthetic::plane p;
        p.rows = 10;
        p.cols = 2;
        p.cell = 20.0;
        p.slope = 0.05;
        p.rain = 80.0;
        p.rain_minutes = 40.0;
        p.minutes = 61.0;
        p.dt = c.dt;
        synthetic::write(p, dir.path());
        korve_test::write_file(dir.file("landuse.asc"), synthetic::uniform_map(p, "1"));
        korve_test::write_file(
            dir.file("table.cmt"),
            "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc Land use\nSEDIMENTS\nNUM_SED 3\n"
            "header\n" +
                sed_row("2.65 0.3 0") + sed_row("2.65 0.02 0") + sed_row("2.65 0.002 0") +
                "SOIL_EROSION_PROPS Land use\nNUM_IDS 1\nNUM_SED 3\nheader\n" +
                row("1", "60 0.002 1 0 0.05 0.4 0.4 0.2"));
        std::string prj = korve_test::read_file(dir.file("project.prj"));
        prj += "MAPPING_TABLE table.cmt\nSOIL_EROSION " + std::to_string(c.scheme) +
               "\nSAND_SIZE 0.1\nOUTLET_SED_FLUX sed.out\n";
        korve_test::write_file(dir.file("project.prj"), prj);

        ledgers.clear();
        outlet_classes.clear();
        int status = -1;
        const std::string screen =
            whole_run::run_with_probe(dir, "project.prj", take_outlet_and_ledgers, &status);
        ASSERT_EQ(status, 0) << screen;
        ASSERT_EQ(outlet_classes.size(), 4u);
        double total = 0.0;
        for (size_t k = 1; k < outlet_classes.size(); ++k) {
            EXPECT_GT(outlet_classes[k], 0.0) << "class " << k;
            total += outlet_classes[k];
        }
        loss.push_back(total);
        if (c.scheme == 2) continue;
        ASSERT_EQ(ledgers.size(), 4u);
        for (size_t k = 1; k < ledgers.size(); ++k) {
            SCOPED_TRACE(k);
            const class_ledger& l = ledgers[k];
            ASSERT_GT(l.eroded, 0.0);
            EXPECT_NEAR(l.out, outlet_classes[k], 1e-9 * l.eroded);
            EXPECT_LT(l.created, 1e-12 * l.eroded);
            EXPECT_LT(std::fabs(l.eroded - (l.suspended + l.deposited + l.out)), 1e-9 * l.eroded)
                << l.eroded << " " << l.suspended << " " << l.deposited << " " << l.out;
        }
    }
    ASSERT_EQ(loss.size(), 4u);
    const double lo = *std::min_element(loss.begin(), loss.begin() + 3);
    const double hi = *std::max_element(loss.begin(), loss.begin() + 3);
    EXPECT_LT(hi, 1.1 * lo) << loss[0] << " " << loss[1] << " " << loss[2];
    EXPECT_LT(loss[1], 3.0 * loss[3]) << loss[1] << " against " << loss[3];
    EXPECT_GT(loss[1], loss[3] / 3.0) << loss[1] << " against " << loss[3];
}

// A valley of 5 x 8 cells of 20 m whose one channel link (8 nodes of 20 m, bottom 2 m) has an
// erodible bed 0.3 m deep of porosity 0.4: both schemes start with its sand,
// 0.6 x 0.3 x 2 x 20 x 8 m3, and the second, which moves no bed, ends with it too (besides
// the sand in the nodes' water) while its channel ledgers close.
TEST(SedConRun, ValleyBedsHoldTheirSandUnderEitherScheme) {
    for (const int scheme : {2, 12}) {
        SCOPED_TRACE(scheme);
        vee::shape s;
        s.rows = 8;
        s.half = 2;
        s.chan_width = 2.0;
        s.rain_min = 30;
        s.tot_min = 60;
        s.channel = vee::channel_file(s);
        s.channel.replace(s.channel.find("TRAPEZOID\n"), 10, "TRAPEZOID_ERODE\n");
        s.channel.insert(s.channel.find("BOTTOM_WIDTH"), "MAX_EROSION 0.3\n");
        s.cards = {"MAPPING_TABLE table.cmt", "SOIL_EROSION " + std::to_string(scheme),
                   "SAND_SIZE 0.5", "SED_POROSITY 0.4", "OUTLET_SED_FLUX sed.out"};
        s.files = {{"table.cmt", chan_sed_run::sediment_table()},
                   {"landuse.asc", vee::grass_map(s, false)}};
        const vee::run r(s);
        ASSERT_EQ(r.status, 0) << r.screen;
        const std::string sum = r.file("vee.sum");
        const auto last_after = [&](const std::string& label) {
            const size_t at = sum.rfind(label);
            EXPECT_NE(at, std::string::npos) << label;
            return at == std::string::npos ? std::nan("")
                                           : std::strtod(sum.c_str() + at + label.size(), nullptr);
        };
        EXPECT_NEAR(last_after("Initial volume of sand in channels:"), 57.6, 5e-9);
        if (scheme == 12) {
            // the beds as they were, and the sand that the water of the nodes still carries
            const double carried = last_after("Total sand to chan from overland:") -
                                   last_after("Total sand outlet discharge:");
            EXPECT_NEAR(last_after("Final sand in channels:"), 57.6 + carried, 2e-8);
            EXPECT_GE(carried, 0.0);
        }
        for (const char* label :
             {"Mass conservation error for wash load:", "Mass conservation error for sand load:",
              "Overall channel sediment mass cons. error:"})
            EXPECT_LT(std::fabs(last_after(label)), 1e-6) << label;
        for (size_t at = sum.find("Contam mass balance error"); at != std::string::npos;
             at = sum.find("Contam mass balance error", at + 1))
            EXPECT_LT(std::fabs(std::strtod(sum.c_str() + at + 25, nullptr)), 1e-4);
    }
}

} // namespace
