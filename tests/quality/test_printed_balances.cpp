// Every water-quality configuration run whole through the driver (dissolved overland, soil
// column with sediment-attached constituents, channel constituents, attached constituents in
// the channels, nutrients with their soil pools, a channel lake, groundwater seeping out over a
// water table with and without soil transport): every constituent balance
// error the event report and the end-of-run summary print follows from the lines printed in
// its block, every one of these conserving runs prints 0, and nothing is booked as created.
// The concentrations are large, so that the printed kilograms carry enough digits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/errors.h"
#include "framework/run_state.h"
#include "quality/nutrients.h"
#include "quality/quality_state.h"
#include "printed_balances.h"
#include "sed_fixture.h"
#include "soil_run_fixture.h"
#include "test_util.h"
#include "valley_lake_fixture.h"
#include "whole_run.h"

namespace {

// Mass booked as created (negative masses cut off by a transport or by the soil copy-back)
// and the inputs, kg, of the constituent that has the most created.
struct created_seen {
    double created = 0.0, inputs = 0.0;
    bool finished = false;
};
created_seen seen_;

void probe(main_var_struct* var, const char* step) {
    if (std::string(step) != "main_finish_output") return;
    quality_state& q = *var->quality;
    seen_.finished = true;
    for (int c = 1; c <= q.num_constituents; ++c) {
        double created = 0.0;
        if (c <= q.OV_NEG_MASS.get_num_cells()) created += q.OV_NEG_MASS[c];
        if (c <= q.OV_SED_NEG_MASS.get_num_cells()) created += q.OV_SED_NEG_MASS[c];
        double in = q.GLOBAL_MASS_INIT[c] + q.GLOBAL_PRECIP_MASS[c] + q.GLOBAL_POINT_SOURCE[c];
        if (created / std::max(in, 1e-300) > seen_.created / std::max(seen_.inputs, 1e-300)) {
            seen_.created = created;
            seen_.inputs = in;
        }
        if (seen_.inputs == 0.0) seen_.inputs = in;
    }
}

// One contaminant in the rain at `rain` g/m3 with the table row `values` (dispersion, decay,
// uptake, mass load, groundwater, initial, soil partition, surface-soil concentration).
std::string tracer_table(const std::string& rain, const std::string& values) {
    return "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\nCONTAMINANT_TRANSPORT\n"
           "NUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\nPRECIP_CONC " +
           rain + "\nPARTITION 0\nNUM_IDS 1\nheader\n" + sed_test::row("1", values);
}

// The soil and sediment tracer of the sediment fixture, in the rain and the soil 1000 times
// stronger.
std::string strong_attached_table() {
    std::string t = sed_test::attached_tracer_table();
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"PRECIP_CONC 5\n", "PRECIP_CONC 5000\n"},
          {"0.1 2 20 10 0 0 2 0", "0.1 2 20 10000 0 0 2 0"}}) {
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) t.replace(at, from.size(), to);
    }
    return t;
}

// Writes the valley example (on Green-Ampt soil with `soil`) with `table` and `cards` and runs
// it; the screen.
std::string valley(const korve_test::TempDir& dir, bool soil, const std::string& table,
                   const std::string& cards, int* status, bool lake = false) {
    std::string prj = soil_run::valley_project(dir, soil);
    if (lake) {
        const std::string cif = korve_test::read_file(dir.file("valley.cif"));
        const std::string gst = korve_test::read_file(dir.file("valley.gst"));
        korve_test::write_file(dir.file("valley.cif"), valley_lake::lake_network(cif));
        korve_test::write_file(dir.file("valley.gst"), valley_lake::lake_stream_cells(gst));
    }
    korve_test::write_file(dir.file("table.cmt"), table);
    korve_test::write_file(dir.file("valley.prj"), prj + "MAPPING_TABLE table.cmt\n" + cards);
    return whole_run::run_with_probe(dir, "valley.prj", probe, status);
}

// The nutrient valley: the nine species in the rain and the thirteen soil pools, 1000 times
// the nutrient whole-run test's amounts, with a tracer.
std::string nutrient_valley(const korve_test::TempDir& dir, int* status) {
    korve_test::write_file(dir.file("aq.env"), "AQUATIC_ENV_KVL10\nOV_MAP landuse.asc\n"
                                               "NUM_IDS 1\nID record\n1\nDEFAULT\n");
    auto table = [](const char* code, const std::string& rain, const std::string& values) {
        return std::string(code) + " \"Land use\"\nNUM_IDS 1\n" +
               (rain.empty() ? "" : "PRECIP_CONC " + rain + "\n") + "header\n" +
               sed_test::row("1", values);
    };
    const std::string t =
        "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\n" +
        table("KVL_N", "100 200 300 400", "10 20 30 40") + table("KVL_P", "500 600", "50 60") +
        table("KVL_OTH", "700 800 900", "70 80 90") + table("KVL_SOIL_C", "", "1 2") +
        table("KVL_SOIL_N", "", "3 4 5 6 7") + table("KVL_SOIL_P", "", "8 9 10 11 12 13") +
        "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\n"
        "PRECIP_CONC 5000\nPARTITION 0\nNUM_IDS 1\nheader\n" +
        sed_test::row("1", "0.1 0 0 0 0 0 0 0");
    return valley(dir, true, t,
                  "OV_CON_TRANS\nCHAN_CON_TRANS\nCHAN_DISP_COEF 0.5\nNUTRIENTS\nAQ_ENV aq.env\n"
                  "SOIL_CON_TRANS\nSOILS_KVL_C\nSOILS_KVL_N\nSOILS_KVL_P\n",
                  status);
}

// The eroding plane on redistribution soil over a static water table: 10 cm above the ground
// under its top row, so that groundwater carrying `gw` g/m3 of the tracer seeps out there and
// runs down the plane, and half a metre below it elsewhere.
std::string seeping_plane(const korve_test::TempDir& dir, const std::string& table,
                          const std::string& cards, int* status) {
    synthetic::plane p = soil_run::eroding_plane();
    p.green_ampt = true;
    synthetic::write(p, dir.path());
    std::string wt = synthetic::grass_header(p);
    for (int r = 1; r <= p.rows; ++r)
        for (int c = 1; c <= p.cols; ++c) {
            const double ground = 100.0 + p.slope * p.cell * (p.rows - r);
            wt += std::to_string(ground + (r == 1 ? 0.1 : -0.5)) + (c == p.cols ? "\n" : " ");
        }
    korve_test::write_file(dir.file("wt.asc"), wt);
    korve_test::write_file(dir.file("lam.asc"), synthetic::uniform_map(p, "0.3"));
    korve_test::write_file(dir.file("thr.asc"), synthetic::uniform_map(p, "0.05"));
    korve_test::write_file(dir.file("landuse.asc"), synthetic::uniform_map(p, "1"));
    korve_test::write_file(dir.file("table.cmt"), table);
    std::string prj = korve_test::read_file(dir.file("project.prj"));
    const size_t at = prj.find("GREEN_AMPT\n");
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) prj.replace(at, 11, "INF_REDIST\n");
    korve_test::write_file(dir.file("project.prj"),
                           prj +
                               "PORE_INDEX lam.asc\nRESIDUAL_SAT thr.asc\nWATER_TABLE wt.asc\n"
                               "MAPPING_TABLE table.cmt\n" +
                               cards);
    return whole_run::run_with_probe(dir, "project.prj", probe, status);
}

struct project {
    const char* name;
    // writes and runs the project in the folder; the screen and the exit status
    std::function<std::string(const korve_test::TempDir&, int*)> run;
    const char* summary;         // the summary file's name
    int blocks;                  // balance errors printed, at least
    const char* moved = nullptr; // a line of the run's end that must show mass moved (kg)
};

const std::vector<project>& projects() {
    static const std::vector<project> p = {
        {"dissolved overland with decay and uptake on a plane",
         [](const korve_test::TempDir& d, int* s) {
             return soil_run::run_plane(d, soil_run::eroding_plane(),
                                        tracer_table("5000", "0.1 2 20 10 0 0 0 50"),
                                        "OV_CON_TRANS\n", probe, s);
         },
         "project.sum", 3},
        {"soil column with sediment-attached constituents on a plane",
         [](const korve_test::TempDir& d, int* s) {
             return soil_run::run_plane(
                 d, soil_run::eroding_plane(), strong_attached_table(),
                 "SOIL_EROSION 2\nSAND_SIZE 0.1\nOUTLET_SED_FLUX sed.out\nOV_CON_TRANS\n"
                 "SOIL_CON_TRANS\nSEDIMENT_CONTAM\nMIXING_LAYER_DEPTH 0.05\n",
                 probe, s);
         },
         "project.sum", 5},
        {"channel constituents in the valley",
         [](const korve_test::TempDir& d, int* s) {
             return valley(d, false, tracer_table("5000", "0.1 0 0 0 0 0 0 0"),
                           "OV_CON_TRANS\nCHAN_CON_TRANS\nCHAN_DISP_COEF 0.5\n", s);
         },
         "valley.sum", 5},
        {"attached constituents in the valley's channels",
         [](const korve_test::TempDir& d, int* s) {
             return valley(d, true, strong_attached_table(),
                           "SOIL_EROSION 2\nSAND_SIZE 0.1\nOUTLET_SED_FLUX "
                           "sed.out\nOV_CON_TRANS\nCHAN_CON_TRANS\n"
                           "SOIL_CON_TRANS\nSEDIMENT_CONTAM\nMIXING_LAYER_DEPTH 0.05\n",
                           s);
         },
         "valley.sum", 7},
        {"nutrients with their soil pools in the valley",
         [](const korve_test::TempDir& d, int* s) { return nutrient_valley(d, s); }, "valley.sum",
         7 * 10},
        {"a channel lake in the valley's main channel",
         [](const korve_test::TempDir& d, int* s) {
             return valley(d, false, tracer_table("5000", "0.1 0 0 0 0 0 0 0"),
                           "OV_CON_TRANS\nCHAN_CON_TRANS\nCHAN_DISP_COEF 0.5\n", s, true);
         },
         "valley.sum", 7},
        {"groundwater seeping out on a plane over a water table",
         [](const korve_test::TempDir& d, int* s) {
             return seeping_plane(d, tracer_table("5000", "0.1 0 0 0 20000 0 0 0"),
                                  "OV_CON_TRANS\n", s);
         },
         "project.sum", 3, "Exfiltration mass gain        "},
        {"groundwater seeping out through the soil columns over a water table",
         [](const korve_test::TempDir& d, int* s) {
             return seeping_plane(d, tracer_table("5000", "0.1 0 0 0 20000 0 0 0"),
                                  "OV_CON_TRANS\nSOIL_CON_TRANS\n", s);
         },
         "project.sum", 5, "Mass seepage up from GW       "},
    };
    return p;
}

} // namespace

TEST(PrintedBalances, EveryErrorFollowsFromItsLinesAndIsZero) {
    for (const project& p : projects()) {
        SCOPED_TRACE(p.name);
        korve_test::TempDir dir{"korve_printed"};
        seen_ = created_seen();
        int status = -1;
        const std::string screen = p.run(dir, &status);
        ASSERT_EQ(status, 0) << screen;
        ASSERT_TRUE(seen_.finished);
        const std::string summary = korve_test::read_file(dir.file(p.summary));
        const printed_balances::result r = printed_balances::check(summary, true);
        EXPECT_GE(r.checked, p.blocks) << summary;
        if (p.moved != nullptr) {
            EXPECT_GT(whole_run::value_after(summary, p.moved), 1.0) << summary;
        }
        std::string faults;
        for (const std::string& f : r.faults)
            faults += f + "\n";
        EXPECT_TRUE(r.faults.empty()) << faults;
        // Nothing was created: no transport gave more than a cell or a layer held.
        EXPECT_GT(seen_.inputs, 0.0);
        EXPECT_LE(seen_.created, 1e-9 * seen_.inputs) << seen_.created;
        errptr = err_struct();
    }
}
