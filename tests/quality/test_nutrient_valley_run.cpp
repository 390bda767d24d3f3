// The nutrient model's whole run through the driver: the valley network on Green-Ampt soil
// with the nine species and a tracer in the rain, the thirteen soil pools from the mapping
// table, soil-column transport and channel transport. Every species' and every pool's balance
// closes in the event report and at the end of the run, each species' rain mass is its rain
// concentration times the rain and what it infiltrates reaches its own soil pool, the pools
// that no species feeds keep what they started with, the reactions book nothing, and the maps,
// link-node datasets and outlet files are written with records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "output/output_state.h"
#include "quality/nutrients.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "sed_fixture.h"
#include "soil_run_fixture.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

constexpr int kAll = kNumKvlSpecies + 4; // the nine species and the four soil-only pools
const char* const kSpecies[kNumKvlSpecies] = {"NO2", "NO3", "NH4",  "ON", "OP",
                                              "DP",  "ALG", "CBOD", "DO"};
// Rain concentrations (g/m3) of the species, in the PRECIP_CONC lines below.
constexpr double kRain[kNumKvlSpecies] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
constexpr double kTracerRain = 5.0; // the tracer's, in the contaminant table below
// The soil pool each species hands its infiltrated mass to (-1: none): nitrate to nitrate,
// ammonium to ammonium, organic N to organic active N, organic P to organic active P,
// dissolved P to mineral solution P.
constexpr int kPoolOf[kNumKvlSpecies] = {-1, 3, 2, 4, 10, 8, -1, -1, -1};
// Layer-1 amounts of the thirteen pools in the tables (x 1000 in the pools).
constexpr double kPool[kNumKvlPools] = {0.001, 0.002, 0.003, 0.004, 0.005, 0.006, 0.007,
                                        0.008, 0.009, 0.010, 0.011, 0.012, 0.013};

// Balance errors (percent) of one family, by constituent offset from the first nutrient.
using errors = std::array<double, kAll>;

struct seen {
    int events = 0, first = 0, constituents = 0;
    errors ev_soil{}, ev_ov{}, ev_chan{}; // worst over the event reports
    errors run_soil{}, run_ov{}, run_chan{}, run_global{};
    errors rain{}, init{}, infil{}, soil_in{}, chan_out{}; // run totals (kg)
    errors pool_start{}, pool_end{};                       // soil column of each pool (g)
    std::array<double, 7> tracer{}; // the rain tracer's seven errors, as the families below
    double rain_vol = 0.0, reactions = 0.0;
    // the outlet node's largest relative departure from the rain's concentration, of every
    // species and the tracer, over the transport steps with water there
    std::array<double, kNumKvlSpecies + 1> outlet{};
    int outlet_steps = 0;
    bool finished = false;
};
seen got;

double pool_sum(const quality_state& q, int c, int cells) {
    double s = 0.0;
    for (int j = 1; j <= cells; ++j)
        for (int k = 1; k <= q.con_soil_layers; ++k)
            s += q.soil_mass.data()[c][j][k];
    return s;
}

// Keeps the largest size seen; a NaN sticks.
void worst_of(double& e, double v) {
    if (std::isnan(v) || std::isnan(e))
        e = std::nan("");
    else
        e = std::max(e, std::fabs(v));
}

void worst(errors& e, int i, double v) {
    worst_of(e[i], v);
}

void probe(main_var_struct* var, const char* step) {
    quality_state& q = *var->quality;
    if (!q.nutr) return;
    const int f = q.first_nutrient_index;
    const int n = std::min(kAll, q.num_constituents - f + 1); // no soil-only slots without soil
    const bool soil = var->quality_opts->soil_con_trans != 0;
    const std::string name(step);
    if (name == "mainloop_chan_transport") {
        const channel_state& ch = *var->chan;
        const int l = ch.links, x = ch.nx[l] + l * ch.node_dim;
        if (ch.area[ch.nx[l]][l] * ch.chan_dx[l] < 1e-3) return;
        ++got.outlet_steps;
        for (int k = 0; k <= kNumKvlSpecies; ++k) {
            const double rain = k == kNumKvlSpecies ? kTracerRain : kRain[k];
            const int c = k == kNumKvlSpecies ? 1 : f + k;
            worst_of(got.outlet[k], ch.chan_conc.data()[c][x] / rain - 1.0);
        }
    } else if (name == "main_time_step_setup") {
        got.first = f;
        got.constituents = q.num_constituents;
        for (int i = 0; soil && i < n; ++i)
            got.pool_start[i] = pool_sum(q, f + i, var->num_cells);
    } else if (name == "mainloop_EoEv_Mass_Balance" && var->forcing->events_done > got.events) {
        got.events = var->forcing->events_done;
        if (soil) worst_of(got.tracer[0], var->output->SOIL_MASS_ERROR[1]);
        worst_of(got.tracer[1], var->output->OV_MASS_ERROR[1]);
        worst_of(got.tracer[2], var->output->CHAN_MASS_BALANCE[1]);
        for (int i = 0; i < n; ++i) {
            if (soil) worst(got.ev_soil, i, var->output->SOIL_MASS_ERROR[f + i]);
            worst(got.ev_ov, i, var->output->OV_MASS_ERROR[f + i]);
            worst(got.ev_chan, i, var->output->CHAN_MASS_BALANCE[f + i]);
        }
    } else if (name == "main_finish_output") {
        got.finished = true;
        got.rain_vol = var->forcing->rain_vol;
        if (soil) got.tracer[3] = var->output->SOIL_MASS_ERROR[1];
        got.tracer[4] = var->output->OV_MASS_ERROR[1];
        got.tracer[5] = var->output->CHAN_MASS_BALANCE[1];
        got.tracer[6] = var->output->GLOBAL_MASS_CON_ERROR[1];
        for (int i = 0; i < n; ++i) {
            const int c = f + i;
            if (soil) {
                got.run_soil[i] = var->output->SOIL_MASS_ERROR[c];
                got.soil_in[i] = q.SOIL_INFIL_MASS[c];
                got.pool_end[i] = pool_sum(q, c, var->num_cells);
            }
            got.run_ov[i] = var->output->OV_MASS_ERROR[c];
            got.run_chan[i] = var->output->CHAN_MASS_BALANCE[c];
            got.run_global[i] = var->output->GLOBAL_MASS_CON_ERROR[c];
            got.rain[i] = q.GLOBAL_PRECIP_MASS[c];
            got.init[i] = q.GLOBAL_MASS_INIT[c];
            got.infil[i] = q.OV_INFIL_MASS[c];
            got.chan_out[i] = q.CHAN_MASS_OUT[c];
            got.reactions = std::max(
                {got.reactions, std::fabs(q.OV_KVL_MASS_IN[c]), std::fabs(q.OV_KVL_MASS_OUT[c]),
                 std::fabs(q.CHAN_KVL_MASS_IN[c]), std::fabs(q.CHAN_KVL_MASS_OUT[c])});
        }
    }
}

// A nutrient table of the mapping table for land use 1: its PRECIP_CONC values (none when
// empty) and its row.
std::string table(const char* code, const std::string& rain, const std::string& values) {
    return std::string(code) + " \"Land use\"\nNUM_IDS 1\n" +
           (rain.empty() ? "" : "PRECIP_CONC " + rain + "\n") + "header\n" +
           sed_test::row("1", values);
}

// Writes the valley run into `dir`: with `soil`, on Green-Ampt soil with the soil pools and
// soil transport; runs it with the probe and returns the screen output.
std::string run_valley(const korve_test::TempDir& dir, bool soil, int* status) {
    std::string prj = soil_run::valley_project(dir, soil);
    korve_test::write_file(dir.file("aq.env"), "AQUATIC_ENV_KVL10\nOV_MAP landuse.asc\n"
                                               "NUM_IDS 1\nID record\n1\nDEFAULT\n");
    korve_test::write_file(
        dir.file("table.cmt"),
        "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\n" +
            table("KVL_N", "0.1 0.2 0.3 0.4", "0.01 0.02 0.03 0.04") +
            table("KVL_P", "0.5 0.6", "0.05 0.06") +
            table("KVL_OTH", "0.7 0.8 0.9", "0.07 0.08 0.09") +
            table("KVL_SOIL_C", "", "0.001 0.002") +
            table("KVL_SOIL_N", "", "0.003 0.004 0.005 0.006 0.007") +
            table("KVL_SOIL_P", "", "0.008 0.009 0.010 0.011 0.012 0.013") +
            "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\n"
            "PRECIP_CONC 5\nPARTITION 0\nNUM_IDS 1\nheader\n" +
            sed_test::row("1", "0.1 0 0 0 0 0 0 0"));
    prj += "MAPPING_TABLE table.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\nCHAN_DISP_COEF 0.5\n"
           "NUTRIENTS\nAQ_ENV aq.env\n";
    if (soil) prj += "SOIL_CON_TRANS\nSOILS_KVL_C\nSOILS_KVL_N\nSOILS_KVL_P\n";
    prj += "MAP_FREQ 50\nMAP_TYPE 1\n"
           "TOTAL_OV_N tovn\nTOTAL_OV_P tovp\nTOTAL_CHAN_N tcn\nTOTAL_CHAN_KN tckn\n"
           "TOTAL_CHAN_P tcp\n";
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        const std::string s = kSpecies[k];
        // Ammonium uniform, the others from the tables; the valley starts dry, so the cells
        // and the stream nodes start without mass, and so without concentration.
        prj += "OV_INIT_" + s + (k == KVL_NH4 ? " 0.25\n" : "\n");
        prj += "ST_INIT_" + s + " " + std::to_string(0.05 * (k + 1)) + "\n";
        prj += "OUT_OV_" + s + " ov_" + s + "\nOUT_ST_" + s + " st_" + s + "\nOUT_HYD_" + s +
               " out_" + s + "\n";
    }
    korve_test::write_file(dir.file("valley.prj"), prj);
    got = seen();
    return whole_run::run_with_probe(dir, "valley.prj", probe, status);
}

} // namespace

TEST(NutrientValleyRun, EverySpeciesAndPoolClosesThroughTheDriver) {
    korve_test::TempDir dir{"korve_ntrvalley"};
    int status = -1;
    const std::string screen = run_valley(dir, true, &status);
    ASSERT_EQ(status, 0) << screen;
    for (const char* line :
         {"Allocating memory for overland KVL...Done\n",
          "Allocating memory for KVL Streams...Done\n", "Allocating memory for KVL Soils...Done\n"})
        EXPECT_NE(screen.find(line), std::string::npos) << line << screen;
    ASSERT_TRUE(got.finished);
    EXPECT_EQ(got.first, 2); // after the tracer
    EXPECT_EQ(got.constituents, got.first + kAll - 1);
    EXPECT_GE(got.events, 1);
    EXPECT_GT(got.rain_vol, 0.0);
    EXPECT_EQ(got.reactions, 0.0);

    // Every family's error, of every species and soil-only pool, in the event report and at
    // the end of the run.
    struct family {
        const char* name;
        const errors& e;
        int count; // the soil-only pools have no overland or channel balance
    };
    const family families[] = {{"event soil", got.ev_soil, kAll},
                               {"event overland", got.ev_ov, kNumKvlSpecies},
                               {"event channel", got.ev_chan, kNumKvlSpecies},
                               {"run soil", got.run_soil, kAll},
                               {"run overland", got.run_ov, kNumKvlSpecies},
                               {"run channel", got.run_chan, kNumKvlSpecies},
                               {"run global", got.run_global, kAll}};
    for (const family& fam : families)
        for (int i = 0; i < fam.count; ++i)
            EXPECT_LT(std::fabs(fam.e[i]), 1e-6) << fam.name << " of constituent offset " << i;

    // The rain tracer beside them, which sorbs to nothing, in the same families.
    for (size_t i = 0; i < got.tracer.size(); ++i)
        EXPECT_LT(std::fabs(got.tracer[i]), 1e-6) << families[i].name << " of the tracer";

    // The water leaving the valley is rain that ran over the cells and down the channels, at
    // the rain's concentration of every species and of the tracer whenever the outlet node
    // holds water.
    EXPECT_GT(got.outlet_steps, 100);
    for (int k = 0; k <= kNumKvlSpecies; ++k)
        EXPECT_LT(got.outlet[k], 1e-6) << (k < kNumKvlSpecies ? kSpecies[k] : "tracer");
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        SCOPED_TRACE(kSpecies[k]);
        // The species came with the rain at its own concentration (g/m3 x m3 / 1000 = kg),
        EXPECT_NEAR(got.rain[k], kRain[k] * got.rain_vol / 1000.0, 1e-9 * got.rain[k]);
        // soaked into the soil with the water (into the species' own pool, if it has one)
        // and left at the outlet node.
        EXPECT_GT(got.infil[k], 0.0);
        if (kPoolOf[k] >= 0) {
            EXPECT_NEAR(got.soil_in[kPoolOf[k]], got.infil[k], 1e-9 * got.infil[k]);
        }
        EXPECT_GT(got.chan_out[k], 0.0);
    }
    // The pools start at their table values x 1000 over the 240 cells; the pools a species
    // feeds gained what it infiltrated, the others (the soil-only slots among them) keep what
    // they had.
    for (int i = 0; i < kAll; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got.pool_start[i], kPool[i] * 1000.0 * 240, 1e-9 * got.pool_start[i]);
        // The valley starts dry: the books' initial mass is the pool's.
        EXPECT_NEAR(got.init[i], got.pool_start[i] / 1000.0, 1e-12 * got.init[i]);
        const bool fed = std::find(std::begin(kPoolOf), std::end(kPoolOf), i) != std::end(kPoolOf);
        if (fed) {
            EXPECT_GT(got.pool_end[i], got.pool_start[i]);
        } else {
            EXPECT_DOUBLE_EQ(got.pool_end[i], got.pool_start[i]);
            EXPECT_EQ(got.soil_in[i], 0.0);
        }
    }

    // Files: the species' maps, link-node datasets and outlet series, and the five totals.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& n : names)
        listing += n + " ";
    const auto lines = [&](const std::string& f) {
        const std::string text = korve_test::read_file(dir.file(f));
        return std::count(text.begin(), text.end(), '\n');
    };
    const auto records = [&](const std::string& f, const std::string& mark) {
        const std::string text = korve_test::read_file(dir.file(f));
        int n = 0;
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
            ++n;
        return n;
    };
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        const std::string s = kSpecies[k];
        SCOPED_TRACE(s + "\n" + listing);
        // maps and link-node records at 0, 50 and 100 minutes
        for (const std::string& f : {"ov_" + s + ".mass", "ov_" + s + ".conc"})
            EXPECT_EQ(records(f, "\nTS "), 3) << f;
        for (const std::string& f : {"st_" + s + ".mass", "st_" + s + ".conc"})
            EXPECT_EQ(records(f, "\nTS "), 3) << f;
        // outlet series: a line every 5 minutes, the start included
        for (const std::string& f : {"out_" + s + ".mass", "out_" + s + ".conc"})
            EXPECT_EQ(lines(f), 31) << f;
        // At the hour the outlet water is rain, at the species' rain concentration.
        const std::string conc = korve_test::read_file(dir.file("out_" + s + ".conc"));
        const size_t at = conc.find("60.00000000");
        ASSERT_NE(at, std::string::npos) << conc;
        EXPECT_NEAR(std::strtod(conc.c_str() + at + 11, nullptr), kRain[k], 0.5e-4);
    }
    for (const char* f : {"tovn", "tovp"})
        EXPECT_EQ(records(f, "\nTS "), 3) << f << "\n" << listing;
    for (const char* f : {"tcn", "tckn", "tcp"})
        EXPECT_EQ(records(f, "\nTS "), 3) << f << "\n" << listing;
    errptr = err_struct();
}

// The same valley without infiltration: every balance of the event report and of the end of
// the run but the soil's (there is no soil) closes for every species and the tracer.
TEST(NutrientValleyRun, WithoutSoilEveryBalanceCloses) {
    korve_test::TempDir dir{"korve_ntrvalley"};
    int status = -1;
    const std::string screen = run_valley(dir, false, &status);
    ASSERT_EQ(status, 0) << screen;
    ASSERT_TRUE(got.finished);
    EXPECT_EQ(got.constituents, got.first + kNumKvlSpecies - 1); // no soil-only slots
    EXPECT_EQ(got.reactions, 0.0);
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        SCOPED_TRACE(kSpecies[k]);
        EXPECT_LT(std::fabs(got.ev_ov[k]), 1e-6);
        EXPECT_LT(std::fabs(got.ev_chan[k]), 1e-6);
        EXPECT_LT(std::fabs(got.run_chan[k]), 1e-6);
        EXPECT_LT(std::fabs(got.run_ov[k]), 1e-6);
        EXPECT_LT(std::fabs(got.run_global[k]), 1e-6);
        EXPECT_NEAR(got.rain[k], kRain[k] * got.rain_vol / 1000.0, 1e-9 * got.rain[k]);
        EXPECT_EQ(got.infil[k], 0.0);
        EXPECT_GT(got.chan_out[k], 0.0);
    }
    for (int i : {1, 2, 4, 5, 6}) // the tracer's event overland and channel, run overland,
        EXPECT_LT(std::fabs(got.tracer[i]), 1e-6) << i; // channel and whole watershed
    EXPECT_GT(got.outlet_steps, 100);
    for (int k = 0; k <= kNumKvlSpecies; ++k)
        EXPECT_LT(got.outlet[k], 1e-6) << (k < kNumKvlSpecies ? kSpecies[k] : "tracer");
    errptr = err_struct();
}
