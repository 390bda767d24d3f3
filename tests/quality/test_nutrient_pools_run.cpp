// The erosion valley of examples/valley_erosion with the nutrient model on, run whole through
// the driver: the nine species come with the rain, each at its own concentration, and soak into
// the soil. A species hands what infiltrates to its own soil pool (nitrate to nitrate, ammonium
// to ammonium, organic nitrogen to organic active nitrogen, organic phosphorus to organic
// active phosphorus, dissolved phosphorus to mineral solution phosphorus); the other species
// hand nothing to the soil and the other pools, the carbon pools among them, gain nothing. The
// event report shows it line by line, and every balance of the event report and of the end of
// the run still closes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "quality/nutrients.h"
#include "quality/quality_state.h"
#include "printed_balances.h"
#include "soil/soil_state.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

// Species in constituent order after the herbicide, with their rain concentrations (g/m3).
struct species_case {
    const char* name;
    double rain;
    const char* pool; // the soil pool that takes what it infiltrates, or nullptr
    int pool_offset;  // that pool's place among the thirteen
};
const species_case kSpecies[kNumKvlSpecies] = {
    {"Nitrite (NO2-)", 0.5, nullptr, -1},
    {"Nitrate (NO3-)", 2.0, "Nitrate (NO3-)", 3},
    {"Ammonium (NH4+)", 1.5, "Ammonium (NH4+)", 2},
    {"Organic Nitrogen (Organic N)", 1.0, "Organic Active Nitrogen", 4},
    {"Organic Phosphorous (Organic P)", 0.3, "Organic Active Phosphorus", 10},
    {"Dissolved Phosphorous (Dissolved P)", 0.4, "Mineral Solution Phosphorus", 8},
    {"Algae", 0.2, nullptr, -1},
    {"Carbonaceous Biochemical Oxygen Demand", 3.0, nullptr, -1},
    {"Dissolved Oxygen (O2)", 8.0, nullptr, -1},
};
// The pools that no species feeds.
const char* const kUnfed[] = {"Organic Active Carbon",     "Organic Stable Carbon",
                              "Organic Fresh Nitrogen",    "Organic Stable Nitrogen",
                              "Mineral Active Phosphorus", "Mineral Stable Phosphorus",
                              "Organic Fresh Phosphorus",  "Organic Stable Phosphorus"};

struct seen {
    bool finished = false;
    int first = 0;
    double infil_vol = 0.0;                                   // m3
    double ov_infil[kNumKvlSpecies]{};                        // kg, by species
    double soil_infil[kNumKvlPools]{};                        // kg, by pool
    double pool_start[kNumKvlPools]{}, pool_end[kNumKvlPools]{}; // g
    // the channels' water at the run's start (m3) and the mass it holds (kg), by constituent
    double chan_vol = 0.0;
    std::vector<double> chan_init;
};
seen got;

double pool_mass(const main_var_struct* var, int c) {
    const quality_state& q = *var->quality;
    double s = 0.0;
    for (int j = 1; j <= var->num_cells; ++j)
        for (int k = 1; k <= q.con_soil_layers; ++k)
            s += q.soil_mass.data()[c][j][k];
    return s;
}

void probe(main_var_struct* var, const char* step) {
    const quality_state& q = *var->quality;
    if (!q.nutr) return;
    const std::string name(step);
    const int f = q.first_nutrient_index;
    if (name == "main_time_step_setup") {
        got.first = f;
        got.chan_vol = var->chan->run_init_chan_vol;
        if (q.CHAN_MASS_INIT != nullptr)
            got.chan_init.assign(q.CHAN_MASS_INIT.get(),
                                 q.CHAN_MASS_INIT.get() + q.num_constituents + 1);
        for (int p = 0; p < kNumKvlPools; ++p)
            got.pool_start[p] = pool_mass(var, f + p);
    } else if (name == "main_finish_output") {
        got.finished = true;
        got.infil_vol = var->soil->tot_infil_vol;
        for (int k = 0; k < kNumKvlSpecies; ++k)
            got.ov_infil[k] = q.OV_INFIL_MASS.data()[f + k];
        for (int p = 0; p < kNumKvlPools; ++p) {
            got.soil_infil[p] = q.SOIL_INFIL_MASS.data()[f + p];
            got.pool_end[p] = pool_mass(var, f + p);
        }
    }
}

// The figure of the event report's line `label` in the block titled `title`.
double event_line(const std::string& text, const std::string& title, const std::string& label) {
    const size_t block = text.find(title + " \n");
    if (block == std::string::npos) return std::nan("");
    const size_t at = text.find("\n" + label + " .", block);
    if (at == std::string::npos) return std::nan("");
    size_t v = at + 1 + label.size();
    while (v < text.size() && (text[v] == ' ' || text[v] == '.'))
        ++v;
    return std::strtod(text.c_str() + v, nullptr);
}

// A nutrient table for land use 1 with its rain concentrations (none when empty) and its row.
std::string table(const char* code, const std::string& rain, const std::string& values) {
    std::string row = "1 Cropland";
    row.resize(86, ' ');
    return std::string(code) + " \"Land use\"\nNUM_IDS 1\n" +
           (rain.empty() ? "" : "PRECIP_CONC " + rain + "\n") + "ID header\n" + row + values +
           "\n";
}

// The erosion valley in `dir` with the nine species in the rain and every soil pool fed from
// the mapping table, plus the tables `more_tables`; its project has the cards `more_cards`
// after the nutrient cards.
void nutrient_valley(const korve_test::TempDir& dir, const std::string& more_tables = "",
                     const std::string& more_cards = "") {
    const std::string source = std::string(KORVE_TEST_DATA) + "/../../examples/valley_erosion/";
    for (const auto& e : std::filesystem::directory_iterator(source))
        std::filesystem::copy_file(e.path(), dir.file(e.path().filename().string()));
    korve_test::write_file(dir.file("aq.env"), "AQUATIC_ENV_KVL10\nOV_MAP landuse.asc\n"
                                               "NUM_IDS 1\nID record\n1\nDEFAULT\n");
    // Every pool starts with a thousandth of a gram per unit of its place, so that a pool that
    // gains anything shows it.
    korve_test::write_file(
        dir.file("valley.cmt"),
        korve_test::read_file(dir.file("valley.cmt")) +
            table("KVL_N", "0.5 2 1.5 1", "0 0 0 0") + table("KVL_P", "0.3 0.4", "0 0 0") +
            table("KVL_OTH", "0.2 3 8", "0 0 0") + table("KVL_SOIL_C", "", "0.001 0.002") +
            table("KVL_SOIL_N", "", "0.003 0.004 0.005 0.006 0.007") +
            table("KVL_SOIL_P", "", "0.008 0.009 0.010 0.011 0.012 0.013") + more_tables);
    korve_test::write_file(dir.file("erosion.prj"),
                           korve_test::read_file(dir.file("erosion.prj")) +
                               "NUTRIENTS\nAQ_ENV aq.env\nSOILS_KVL_C\nSOILS_KVL_N\nSOILS_KVL_P\n" +
                               more_cards);
}

} // namespace

TEST(NutrientPoolsRun, EachSpeciesInfiltratesIntoItsOwnPool) {
    korve_test::TempDir dir{"korve_ntrpools"};
    nutrient_valley(dir);
    got = seen();
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "erosion.prj", probe, &status);
    ASSERT_EQ(status, 0) << screen;
    ASSERT_TRUE(got.finished);
    EXPECT_EQ(got.first, 2); // after the herbicide
    const std::string sum = korve_test::read_file(dir.file("erosion.sum"));

    // The valley starts dry and every species comes with the rain, so what soaks in carries
    // the rain's concentration: 2 g/m3 of nitrate over about 2,490 m3 is about 4.98 kg.
    ASSERT_GT(got.infil_vol, 2000.0);
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        const species_case& s = kSpecies[k];
        SCOPED_TRACE(s.name);
        EXPECT_NEAR(got.ov_infil[k], s.rain * got.infil_vol / 1000.0, 1e-3 * got.ov_infil[k]);
        const double printed =
            event_line(sum, std::string("Overland Contaminant Transport Summary for ") + s.name,
                       "Infiltration");
        EXPECT_NEAR(printed, got.ov_infil[k], 0.005 + 1e-12);
        if (s.pool == nullptr) continue;
        // Its pool took all of it, booked once: the pool's gain in the books and in the soil.
        EXPECT_NEAR(got.soil_infil[s.pool_offset], got.ov_infil[k], 1e-9 * got.ov_infil[k]);
        EXPECT_NEAR((got.pool_end[s.pool_offset] - got.pool_start[s.pool_offset]) / 1000.0,
                    got.ov_infil[k], 1e-9 * got.ov_infil[k]);
        EXPECT_EQ(event_line(sum, std::string("Soil Contaminant Transport Summary for ") + s.pool,
                             "Mass added by infiltration"),
                  printed);
    }
    // The pools no species feeds gain nothing.
    for (int p = 0; p < kNumKvlPools; ++p) {
        bool fed = false;
        for (const species_case& s : kSpecies)
            fed = fed || s.pool_offset == p;
        if (fed) continue;
        SCOPED_TRACE(p);
        EXPECT_EQ(got.soil_infil[p], 0.0);
        EXPECT_EQ(got.pool_end[p], got.pool_start[p]);
        EXPECT_GT(got.pool_start[p], 0.0);
    }
    for (const char* pool : kUnfed)
        EXPECT_EQ(event_line(sum, std::string("Soil Contaminant Transport Summary for ") + pool,
                             "Mass added by infiltration"),
                  0.0)
            << pool;

    // Every balance the summary prints, event and run, closes on its own printed lines.
    const printed_balances::result r = printed_balances::check(sum, true);
    EXPECT_GT(r.checked, 4 * kNumKvlSpecies);
    for (const std::string& f : r.faults)
        ADD_FAILURE() << f;
    // A species without a pool: what soaked in left the watershed in the global summary.
    const size_t no2 = sum.find("Contaminant Transport Global Summary for Nitrite (NO2-)");
    ASSERT_NE(no2, std::string::npos);
    const double out = whole_run::value_after(sum.substr(no2), "Total mass out of system");
    EXPECT_GT(out, got.ov_infil[0]);
    errptr = err_struct();
}

// The same valley on soils with redistribution over an aquifer 3 cm below the ground in its
// four lowest rows (30 cm elsewhere), with the groundwater concentrations of the species: the
// water table reaches the surface there during the storm, and a cell that starts to
// exfiltrate has taken in rain with its species before. That mass stays in the soil pools:
// every balance, soil pools and watershed rows alike, closes to its printed digits.
TEST(NutrientPoolsRun, CellsThatStartToExfiltrateKeepWhatInfiltrated) {
    korve_test::TempDir dir{"korve_ntrexfil"};
    nutrient_valley(dir,
                    table("KVL_GW_N", "", "0.1 0.2 0.3 0.4") +
                        table("KVL_GW_P", "", "0.5 0.6 0.7 0") + table("KVL_GW_OTH", "", "0.8 0.9"),
                    "PORE_INDEX lam.map\nRESIDUAL_SAT thr.map\nWATER_TABLE wt.map\n"
                    "GW_SIMULATION\nGW_BOUNDFILE bound.map\nGW_TIMESTEP 5\n"
                    "AQUIFER_BOTTOM bot.map\nGW_UNIF_HYCOND 20\nGW_UNIF_POROSITY 0.01\n");
    std::string prj = korve_test::read_file(dir.file("erosion.prj"));
    const size_t ga = prj.find("GREEN_AMPT\n");
    ASSERT_NE(ga, std::string::npos);
    prj.replace(ga, 11, "INF_REDIST\n");
    korve_test::write_file(dir.file("erosion.prj"), prj);
    // Maps over the valley's grid from its ground: the header as it is, a value per cell.
    std::istringstream ele(korve_test::read_file(dir.file("valley.ele")));
    std::string header, line;
    for (int k = 0; k < 6 && std::getline(ele, line); ++k)
        header += line + "\n";
    std::string wt = header, bot = header, ones = header, lam = header, thr = header;
    for (int row = 1; std::getline(ele, line); ++row) {
        std::istringstream cells(line);
        double z = 0.0;
        for (int col = 0; cells >> z; ++col) {
            const std::string sep = col > 0 ? " " : "";
            wt += sep + std::to_string(z - (row >= 13 ? 0.03 : 0.3));
            bot += sep + std::to_string(z - 10.0);
            ones += sep + "1";
            lam += sep + "0.3";
            thr += sep + "0.05";
        }
        for (std::string* m : {&wt, &bot, &ones, &lam, &thr})
            *m += "\n";
    }
    korve_test::write_file(dir.file("wt.map"), wt);
    korve_test::write_file(dir.file("bot.map"), bot);
    korve_test::write_file(dir.file("bound.map"), ones);
    korve_test::write_file(dir.file("lam.map"), lam);
    korve_test::write_file(dir.file("thr.map"), thr);
    got = seen();
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "erosion.prj", probe, &status);
    ASSERT_EQ(status, 0) << screen;
    ASSERT_TRUE(got.finished);
    const std::string sum = korve_test::read_file(dir.file("erosion.sum"));
    EXPECT_GT(whole_run::value_after(sum, "Exfiltration back on overland ="), 0.1) << sum;
    const printed_balances::result r = printed_balances::check(sum, true);
    EXPECT_GT(r.checked, 4 * kNumKvlSpecies);
    for (const std::string& f : r.faults)
        ADD_FAILURE() << f;
    errptr = err_struct();
}

// A run started from a channel hot start holds water in its stream nodes from the start: the
// ST_INIT_* concentrations of the species apply to that water (every species started with
// none, its concentrations set to 0 before the hot-start depths became flow areas), and every
// balance closes with it.
TEST(NutrientPoolsRun, ChannelHotStartTakesTheInitialConcentrations) {
    korve_test::TempDir dir{"korve_ntrhot"};
    nutrient_valley(dir);
    const std::string prj = korve_test::read_file(dir.file("erosion.prj"));
    std::string first = prj;
    const size_t total = first.find("TOT_TIME          150\n");
    ASSERT_NE(total, std::string::npos);
    first.replace(total, 21, "TOT_TIME          30");
    korve_test::write_file(dir.file("first.prj"), first + "WRITE_CHAN_HOTSTART chot\n");
    int status = -1;
    std::string screen = whole_run::run_with_probe(dir, "first.prj", probe, &status);
    ASSERT_EQ(status, 0) << screen;
    const char* const cards[kNumKvlSpecies] = {"NO2", "NO3", "NH4",  "ON", "OP",
                                               "DP",  "ALG", "CBOD", "DO"};
    const double init[kNumKvlSpecies] = {0.3, 2.7, 0.5, 0.8, 0.2, 0.1, 0.05, 2.0, 8.0};
    std::string second = prj + "READ_CHAN_HOTSTART chot\n";
    for (int k = 0; k < kNumKvlSpecies; ++k)
        second += "ST_INIT_" + std::string(cards[k]) + " " + std::to_string(init[k]) + "\n";
    korve_test::write_file(dir.file("second.prj"), second);
    got = seen();
    screen = whole_run::run_with_probe(dir, "second.prj", probe, &status);
    ASSERT_EQ(status, 0) << screen;
    ASSERT_TRUE(got.finished);
    ASSERT_GT(got.chan_vol, 100.0);
    ASSERT_EQ(got.chan_init.size(), static_cast<size_t>(got.first + kNumKvlSpecies + 4));
    for (int k = 0; k < kNumKvlSpecies; ++k)
        EXPECT_NEAR(got.chan_init[got.first + k], init[k] * got.chan_vol / 1000.0,
                    1e-9 * init[k] * got.chan_vol / 1000.0)
            << cards[k];
    const std::string sum = korve_test::read_file(dir.file("erosion.sum"));
    const printed_balances::result r = printed_balances::check(sum, true);
    EXPECT_GT(r.checked, 4 * kNumKvlSpecies);
    for (const std::string& f : r.faults)
        ADD_FAILURE() << f;
    errptr = err_struct();
}
