// The nutrient start-up: the aquatic-environment file with its errors, the overland holder and
// its species bound to the constituent rows, the overland and soil-pool initial values.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "channel/channel_state.h"
#include "framework/errors.h"
#include "grid_fixture.h"
#include "input/input_state.h"
#include "input/nutrient_options.h"
#include "input/options.h"
#include "input/run_state_fixture.h"
#include "overland/overland_state.h"
#include "quality/aquatic_env.h"
#include "quality/con_setup.h"
#include "quality/nutrient_init.h"
#include "quality/nutrient_startup.h"
#include "quality/nutrients.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "soil/soil_state.h"
#include "run/run_record.h"

namespace {

// Header of a one-row, three-column grid that spans 30 by 10, so each cell is 10 m square with an
// area of 100 m². The mass checks below rely on this: mass is concentration times depth times 100.
const char* const kMapHead = "north: 10\nsouth: 0\neast: 30\nwest: 0\nrows: 1\ncols: 3\n";

// n value lines of a record, each of seven numbers v.
std::string value_lines(double v, int n = 10) {
    // Builds the lines one at a time with no separator at the end. The default of ten lines gives
    // seventy numbers, more than the fifty-two slots the DEFAULT case reads back.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += std::to_string(v) + " " + std::to_string(v) + " " + std::to_string(v) + " " +
             std::to_string(v) + " " + std::to_string(v) + " " + std::to_string(v) + " " +
             std::to_string(v) + "\n";
    return s;
}

// Gives every test three 10 m cells, nutrients on with a fresh option holder, a water temperature
// and a channel pH. It also writes an aquatic-environment file in which id 1 carries values and id
// 2 is DEFAULT.
class NutrientStartup : public RunStateTest {
  protected:
    void SetUp() override {
        // The base set-up must run first, because it creates `var`, which every later line writes
        // through.
        RunStateTest::SetUp();
        grid_test::build_cells(*var, 1, 3, 10.0);
        var->quality_opts->nutrients = 1;
        var->quality_opts->nutr = std::make_unique<nutr_options>();
        var->quality_opts->water_temp = 20.0;
        var->quality_opts->chan_ph = 7.2;
        // The index map sends cells 1 and 3 to id 1 and cell 2 to id 2.
        write("ov.asc", std::string(kMapHead) + "1 2 1\n");
        aq("AQUATIC_ENV_KVL10\nOV_MAP \"" + path("ov.asc") + "\"\nNUM_IDS 2\nID values\n1\n" +
           value_lines(1.0) + "2\nDEFAULT\n");
    }
    void aq(const std::string& text) {
        // Every call rewrites the same aq.txt, so the last text written is the one the start-up
        // reads.
        var->quality_opts->nutr->aqenv.file = write("aq.txt", text);
    }
    nutr_ov_input& ov_in() { return var->quality_opts->nutr->ov_input; }
    // Valid only after the start-up, or a fixture, has made the holder. Before that the pointer is
    // null, as the last test shows.
    nutr_main& nutr() { return *var->quality->nutr; }
    // Runs the overland start-up with output captured.
    std::string start() {
        // Output is captured around the call so that tests can search the printed messages.
        capture();
        ntr_startup(var.get());
        return captured();
    }
};

// Calls the overland aquatic-environment reader directly on a fresh record for each case. Each
// case is checked against the error flag, the printed text and, where given, the record's
// contents.
TEST_F(NutrientStartup, AquaticEnvironmentFiles) {
    struct aq_case {
        const char* what;
        // An empty text puts an empty file name in the record instead of writing a file.
        std::string text;    // empty: no file
        const char* message; // printed; null: no error
        std::function<void(const nutr_aqenv&)> check;
    };
    const std::string ov = "OV_MAP \"" + path("ov.asc") + "\"\n";
    const aq_case cases[] = {
        {"header followed by other words",
         "AQUATIC_ENV_KVL10 version notes\n" + ov + "NUM_IDS 1\nhead\n1\n1 2 3\n" +
             value_lines(0, 9),
         nullptr,
         [](const nutr_aqenv& a) {
             // The first value line gives three numbers, and the test expects them at slots 0, 2
             // and 4. The nine lines of zeros that follow are read at slots 6 through 12.
             const double* v = a.records.data()[1]->value;
             EXPECT_EQ(v[0], 1.0);
             EXPECT_EQ(v[2], 2.0);
             EXPECT_EQ(v[4], 3.0);
             for (int s = 6; s <= 12; s += 2)
                 EXPECT_EQ(v[s], 0.0);
         }},
        {"differs within the header", "AQUATIC_ENV_KVL1O\n" + ov,
         "The header should be : AQUATIC_ENV_KVL10", nullptr},
        {"no file", "", "Error: unable to open the aquatic environment file .\n", nullptr},
        {"id above NUM_IDS", "AQUATIC_ENV_KVL10\n" + ov + "NUM_IDS 2\nhead\n3\nDEFAULT\n",
         "Error: An index [3] in the aquatic environment table is greater than the\nnumber of "
         "IDs specified [2]\n",
         nullptr},
        {"id 0", "AQUATIC_ENV_KVL10\n" + ov + "NUM_IDS 2\nhead\n0\nDEFAULT\n",
         "record id 0 on line 5 of file", nullptr},
        {"a value that is a word", "AQUATIC_ENV_KVL10\n" + ov + "NUM_IDS 1\nhead\n1\n1 x 3\n",
         "line 6: the value \"x\" is not a number", nullptr},
        {"a count with a fraction", "AQUATIC_ENV_KVL10\n" + ov + "NUM_IDS 1.5\nhead\n1\n",
         "line 3: the NUM_IDS count \"1.5\" is not a whole number", nullptr},
        {"an id in exponent form", "AQUATIC_ENV_KVL10\n" + ov + "NUM_IDS 1\nhead\n1e3\n",
         "line 5: the ID \"1e3\" is in exponent form", nullptr},
        {"no OV_MAP line", "AQUATIC_ENV_KVL10\nNUM_IDS 1\nhead\n1\nDEFAULT\n",
         "Error: Unable to open the overland Aquatic Environment map.\n", nullptr},
        {"DEFAULT ends a record; maps after NUM_IDS",
         "AQUATIC_ENV_KVL10\nNUM_IDS 2\nhead\n\n1\nDEFAULT\n2\n" + value_lines(7.0) + ov +
             "ST_MAP st.map\n",
         nullptr,
         [](const nutr_aqenv& a) {
             // A DEFAULT line ends id 1's record with no values, so its pointer stays null. A
             // blank line after the heading is accepted, and map cards may follow the records.
             EXPECT_EQ(a.records.data()[1], nullptr);
             ASSERT_NE(a.records.data()[2], nullptr);
             for (int s = 0; s < 52; ++s)
                 EXPECT_EQ(a.records.data()[2]->value[s], 7.0) << s;
             EXPECT_STREQ(a.st_map_file, "st.map");
             EXPECT_EQ(a.ov_ids.data()[2], 2);
         }},
    };
    for (const aq_case& c : cases) {
        // Names the case in any failure message from the loop body.
        SCOPED_TRACE(c.what);
        // Clears the error state so that a stop from an earlier case does not carry into this one.
        errptr = err_struct();
        nutr_aqenv a;
        // The char buffer is filled with snprintf, which cuts any path longer than the buffer.
        if (c.text.empty())
            a.file[0] = '\0';
        else
            std::snprintf(a.file, sizeof a.file, "%s", write("aq.txt", c.text).c_str());
        capture();
        ntraq_ReadAqEnv_ov(&a, var.get());
        const std::string out = captured();
        // The stop flag must be set exactly when the case expects a message, so cases without a
        // message must read without error.
        EXPECT_EQ(errptr.stop, c.message ? 1 : 0) << out;
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
        }
        if (c.check) c.check(a);
    }
    // Leaves the global error state clear for the tests that follow.
    errptr = err_struct();
}

TEST_F(NutrientStartup, NoAquaticEnvironmentCardStopsWithAnEmptyName) {
    // With the file name cleared, the message is printed with nothing between "file " and the
    // closing period.
    var->quality_opts->nutr->aqenv.file.clear();
    const std::string out = start();
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(out.find("Error: unable to open the aquatic environment file .\n"), std::string::npos)
        << out;
}

TEST_F(NutrientStartup, UniformAmmoniumGivesConcentrationAndMass) {
    var->ov->h[1] = 0.2;
    var->ov->h[2] = 0.0; // dry
    var->ov->h[3] = 0.05;
    ov_in().kind[KVL_NH4] = 3;
    ov_in().value[KVL_NH4] = 0.25;
    const std::string out = start();
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_NE(out.find("Allocating memory for overland KVL...Done\n"), std::string::npos);
    EXPECT_NE(
        out.find("Assigning spatially uniform parameters for the Ammonium (NH4+) constituent\n"),
        std::string::npos);
    const KORVE_KVL_AQUATIC_SPECIES& s = nutr().ov.species[KVL_NH4];
    const double h[] = {0, 0.2, 0.0, 0.05};
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(s.conc.data()[c], 0.25);
        EXPECT_DOUBLE_EQ(s.mass.data()[c], 0.25 * h[c] * 100.0);
    }
    // With no tracer and no soil transport there are just the nine species, so the nutrients start
    // at constituent 1.
    EXPECT_EQ(var->quality->num_constituents, 9);
    EXPECT_EQ(var->quality->first_nutrient_index, 1);
    // The hydrogen-ion concentration is 10 raised to minus the channel pH, about 6.3e-8 for pH
    // 7.2.
    EXPECT_NEAR(nutr().ov.h_ion, std::pow(10.0, -7.2), 1e-20);
}

// Kind 2 reads from the mapping table. With the mapping table switched on but the species' table
// flag absent, the start-up must stop and name the species.
TEST_F(NutrientStartup, TableKindNeedsItsTable) {
    struct table_case {
        int slot;
        const char* name;
    };
    for (const table_case& c :
         {table_case{KVL_NH4, "Ammonium (NH4+)"}, table_case{KVL_ALG, "Algae"}}) {
        errptr = err_struct();
        // A fresh record and a rerun of the set-up keep one case's stop and holder from leaking
        // into the next.
        var = std::make_unique<run_record>();
        SetUp();
        // The phosphorus table does not serve algae.
        var->options->mapping_table = 1;
        var->input->mtable_flags.kvl_phosphorus = 0;
        ov_in().kind[c.slot] = 2;
        const std::string out = start();
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_NE(out.find("no mapping table exists (Grid): " + std::string(c.name) + "\n"),
                  std::string::npos)
            << out;
    }
}

TEST_F(NutrientStartup, MapThatDoesNotOpenStopsTheReader) {
    // A missing map for nitrite stops the start-up. Nitrate's uniform value, set after it, is
    // never assigned, which shows the reader quits at the first failure.
    ov_in().kind[KVL_NO2] = 1;
    ov_in().file[KVL_NO2] = path("missing.asc");
    ov_in().kind[KVL_NO3] = 3;
    ov_in().value[KVL_NO3] = 1.0;
    const std::string out = start();
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(out.find("Error: Unable to open the nutrient file " + path("missing.asc")),
              std::string::npos);
    EXPECT_NE(out.find("for the grid Nitrite (NO2-) constituent. \nGiven filename: "),
              std::string::npos);
    EXPECT_EQ(nutr().ov.species[KVL_NO3].conc.data()[1], 0.0); // later slots keep 0
}

TEST_F(NutrientStartup, MapGivesConcentrations) {
    // The map gives cell 2 the value 7.5; with a depth of 1 m its mass is 7.5 × 1 × 100 = 750.
    write("do.asc", std::string(kMapHead) + "8 7.5 9\n");
    ov_in().kind[KVL_DO] = 1;
    ov_in().file[KVL_DO] = path("do.asc");
    var->ov->h[2] = 1.0;
    start();
    ASSERT_EQ(errptr.stop, 0);
    EXPECT_EQ(nutr().ov.species[KVL_DO].conc.data()[2], 7.5);
    EXPECT_DOUBLE_EQ(nutr().ov.species[KVL_DO].mass.data()[2], 750.0);
}

// With soil transport on, thirteen constituents exist: the nine species and four soil-only pools.
// The species' arrays are the quality rows themselves, so a write through either side shows on the
// other. This holds for concentration, mass, maxconc against the surface concentration, and the
// pools against soil mass.
TEST_F(NutrientStartup, SpeciesRowsAreTheHoldersArrays) {
    var->quality_opts->soil_con_trans = 1;
    var->quality->con_soil_layers = 1;
    start();
    ASSERT_EQ(errptr.stop, 0);
    quality_state& q = *var->quality;
    ASSERT_EQ(q.num_constituents, 13);
    const int f = q.first_nutrient_index;
    nutr_main& n = nutr();
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        const double v = 1.0 + k;
        var->quality->ov_conc[f + k][2] = v;
        EXPECT_EQ(n.ov.species[k].conc.data()[2], v);
        n.ov.species[k].mass.data()[3] = 2 * v;
        EXPECT_EQ(q.ov_mass[f + k][3], 2 * v);
        q.soil_surface_conc[f + k][1] = 3 * v;
        EXPECT_EQ(n.ov.species[k].maxconc.data()[1], 3 * v);
    }
    for (int k = 0; k < kNumKvlPools; ++k) {
        q.soil_mass[f + k][2][1] = 4.0 + k;
        EXPECT_EQ(n.soil.pool(k)[2][1], 4.0 + k);
        n.soil.pool(k)[3][1] = 5.0 + k;
        EXPECT_EQ(q.soil_mass[f + k][3][1], 5.0 + k);
    }
    // Rows added later leave the bound storage where it is.
    double* before = n.ov.species[KVL_NH4].conc.data();
    // Growing the row set must not move rows that are already bound, or the species would point at
    // freed storage.
    var->quality->ov_conc.add_arrays(2, 0.0, var->num_cells);
    EXPECT_EQ(var->quality->ov_conc[f + KVL_NH4], before);
}

// A row of a mapping table: the id in the first 86 columns, then the values.
std::string row(const std::string& id, const std::string& values) {
    // Pads the id to 86 columns, or cuts it to that width if longer, so the values start at column
    // 87.
    std::string s = id;
    s.resize(86, ' ');
    return s + values + "\n";
}

// In this map cells 1 and 2 are land class 1 and cell 3 is class 2. KVL_OTH's PRECIP_CONC fills
// the rain concentrations of algae, CBOD and DO, and its rows give the per-class concentrations.
TEST_F(NutrientStartup, TablesGiveRainConcentrationsAndSoilPools) {
    write("a.asc", std::string(kMapHead) + "1 1 2\n");
    const std::string file =
        write("table.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP \"" + path("a.asc") +
                               "\" \"Soils\"\nKVL_OTH \"Soils\"\nNUM_IDS 2\n"
                               "PRECIP_CONC 0.5 0.25 0.125\nheader\n" +
                               row("1", "1 2 3") + row("2", "4 5 6") +
                               "KVL_SOIL_N \"Soils\"\nNUM_IDS 2\nheader\n" +
                               row("1", "0.002 0 0 0 0") + row("2", "0 0 0 0.004 0"));
    // The mapping-table path goes into a fixed char buffer, written with snprintf.
    std::snprintf(var->input->mapping_table_file, 2056, "%s", file.c_str());
    var->options->mapping_table = 1;
    var->input->mtable_flags.kvl_other = 1;
    var->input->mtable_flags.kvl_soil_nitrogen = 1;
    var->quality_opts->soils_kvl_n = 2;
    var->quality_opts->soil_con_trans = 1;
    var->quality->con_soil_layers = 2;
    ov_in().kind[KVL_ALG] = 2;
    var->ov->h[3] = 1.0;
    const std::string out = start();
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_NE(out.find("Assigning parameters for the Algae constituent from the mapping table.\n"),
              std::string::npos);
    quality_state& q = *var->quality;
    const int f = q.first_nutrient_index;
    EXPECT_EQ(q.precip_conc[f + KVL_ALG], 0.5);
    EXPECT_EQ(q.precip_conc[f + KVL_CBOD], 0.25);
    EXPECT_EQ(q.precip_conc[f + KVL_DO], 0.125);
    // No nitrogen table is given, so ammonium's rain concentration stays 0.
    EXPECT_EQ(q.precip_conc[f + KVL_NH4], 0.0); // no nitrogen table
    const nutr_ov& ov = nutr().ov;
    EXPECT_EQ(ov.species[KVL_ALG].conc.data()[3], 4.0);
    // Cell 3 is class 2 with algae 4 and a depth of 1 m, so its mass is 4 × 1 × 100 = 400.
    EXPECT_DOUBLE_EQ(ov.species[KVL_ALG].mass.data()[3], 400.0);
    EXPECT_EQ(ov.species[KVL_CBOD].conc.data()[3], 5.0); // read, but no card: no mass
    EXPECT_EQ(ov.species[KVL_CBOD].mass.data()[3], 0.0);

    capture();
    // The soil start-up runs after the overland start-up and reads the KVL_SOIL_N rows into the
    // pools.
    ntr_soil_startup(var.get());
    captured();
    ASSERT_EQ(errptr.stop, 0);
    nutr_soil& soil = nutr().soil;
    // Class 1's first nitrogen value, 0.002, lands in ammonium pool 2 at layer 1 of cell 1 and is
    // scaled by 1000.
    EXPECT_DOUBLE_EQ(soil.pool(2)[1][1], 2.0);      // ammonium pool, x 1000
    EXPECT_EQ(soil.pool(2)[1][2], 0.0);             // deeper layers stay 0
    EXPECT_DOUBLE_EQ(soil.pool(5)[3][1], 4.0);      // organic fresh nitrogen, 4th column
    // The soil column row keeps the unscaled table value, while the pool holds it times 1000.
    EXPECT_EQ(q.soil_column_mass[f + 2][1], 0.002); // the column keeps the table's value
    // The overland holder is linked to the soil holder it hands infiltrated mass to.
    EXPECT_EQ(nutr().ov.soil, &soil);
}

// Two links of three nodes, a stream and a lake, with the stream holder sized over them.
class NutrientStreams : public NutrientStartup {
  protected:
    void SetUp() override {
        NutrientStartup::SetUp();
        channel_state& ch = *var->chan;
        ch.links = 2;
        ch.maxnodes = 3;
        // With a node dimension of 4, a node's index is j + 4 × link: link 1's nodes sit at 5 to 7
        // and link 2's at 9 to 11.
        ch.node_dim = 4;
        ch.link_dim = 3;
        for (fixed_array_1d<int>* a : {&ch.nx, &ch.ltype})
            a->alloc(2, "link vector");
        ch.nx[1] = ch.nx[2] = 3;
        ch.ltype[1] = 4;  // stream
        ch.ltype[2] = 32; // lake
        ch.area.alloc(3, 2, "area");
        ch.chan_dx.alloc(2, "chan_dx");
        ch.chan_dx[1] = ch.chan_dx[2] = 10.0;
        for (int j = 1; j <= 3; ++j)
            ch.area[j][1] = ch.area[j][2] = 2.0;
        // The holder is made here because these tests never run the overland start-up.
        var->quality->nutr = std::make_unique<nutr_main>();
        capture();
        nutr().st.Malloc(2, 3, ch.area.get(), ch.chan_dx.get(), 20.0, ch.ltype.get(), nullptr,
                         nullptr, nullptr);
        captured();
    }
    nutr_st_input& st_in() { return var->quality_opts->nutr->st_input; }
    std::string read() {
        capture();
        ntr_ReadSTNtrInit(&nutr(), var.get());
        return captured();
    }
};

// Only the stream link gets the value, so the lake link stays 0. A node with flow area 2 m² and
// length 10 m holds 8 × 2 × 10 = 160, and node 2's zero area leaves it with neither mass nor
// concentration.
TEST_F(NutrientStreams, UniformValuesOnStreamLinksOnly) {
    st_in().kind[KVL_DO] = 3;
    st_in().value[KVL_DO] = 8.0;
    var->chan->area[2][1] = 0.0; // a dry node: no mass, so no concentration either
    const std::string out = read();
    EXPECT_NE(out.find("Assigning spatially uniform parameters for the stream constituent "
                       "Dissolved Oxygen (O2)\n"),
              std::string::npos);
    const KORVE_KVL_AQUATIC_SPECIES& s = nutr().st.species[KVL_DO];
    for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(s.conc.data()[j + 4], j == 2 ? 0.0 : 8.0);
        EXPECT_DOUBLE_EQ(s.mass.data()[j + 4], j == 2 ? 0.0 : 8.0 * 2.0 * 10.0);
        EXPECT_EQ(s.conc.data()[j + 8], 0.0); // the lake link
    }
}

// A channel hot start gives a node its depth before its flow area: the node keeps the value,
// and the channel start gives it the mass of its water; a node dry by both keeps nothing.
TEST_F(NutrientStreams, HotStartedNodeKeepsItsConcentration) {
    st_in().kind[KVL_NO3] = 3;
    st_in().value[KVL_NO3] = 2.7;
    channel_state& ch = *var->chan;
    ch.chan_depth.alloc(3, 2, "chan_depth");
    // Nodes 1 and 2 have no flow area, but node 1 has a depth, so the value is kept by depth
    // rather than by area.
    ch.area[1][1] = ch.area[2][1] = 0.0;
    ch.chan_depth[1][1] = 0.4; // hot-started, its flow area not made yet
    read();
    const KORVE_KVL_AQUATIC_SPECIES& s = nutr().st.species[KVL_NO3];
    EXPECT_EQ(s.conc.data()[1 + 4], 2.7);
    EXPECT_EQ(s.conc.data()[2 + 4], 0.0);
    EXPECT_EQ(s.conc.data()[3 + 4], 2.7);
    // Node 3 is wet by area, so it holds 2.7 × 2 × 10 = 54.
    EXPECT_DOUBLE_EQ(s.mass.data()[3 + 4], 2.7 * 2.0 * 10.0);
}

// An unreadable stream map is reported but, unlike the overland reader, does not stop the stream
// reader. Nitrate's uniform value is still assigned after it.
TEST_F(NutrientStreams, UnreadableMapReportedOthersStillRead) {
    st_in().kind[KVL_NO2] = 1;
    st_in().file[KVL_NO2] = path("none.map");
    st_in().kind[KVL_NO3] = 3;
    st_in().value[KVL_NO3] = 1.5;
    const std::string out = read();
    EXPECT_NE(out.find("for the stream Nitrite (NO2-) constituent. \nGiven filename: "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Error: Unable to open the nutrient file " + path("none.map")),
              std::string::npos);
    EXPECT_EQ(nutr().st.species[KVL_NO3].conc.data()[1 + 4], 1.5);
}

// A stream species of kind 2 needs the stream mapping table; without it, the reader stops and
// names the species.
TEST_F(NutrientStreams, TableKindNeedsTheStreamTable) {
    st_in().kind[KVL_ALG] = 2;
    const std::string out = read();
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_NE(out.find("no mapping table exists (Stream): Algae\n"), std::string::npos) << out;
}

TEST_F(NutrientStreams, InvalidMapStopsTheRun) {
    // The file has no STREAM_MAP header, so it is rejected before any of its lines are used.
    write("bad.map", "NOT_A_STREAM_MAP\n2\n1 1\n2 2\n");
    st_in().kind[KVL_NH4] = 1;
    st_in().file[KVL_NH4] = path("bad.map");
    st_in().kind[KVL_DO] = 3;
    const std::string out = read();
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(errptr.code, ERR_STOP);
    EXPECT_NE(out.find("Error: the stream initial condition map " + path("bad.map") +
                       " is not a valid STREAM_MAP file (no STREAM_MAP header).\n"),
              std::string::npos)
        << out;
    // DO's uniform assignment comes after ammonium, so the absence of its message shows the reader
    // stopped at the invalid map.
    EXPECT_EQ(out.find("Dissolved Oxygen"), std::string::npos); // the reading ended there
}

TEST_F(NutrientStartup, WithoutNutrientsNothingIsMade) {
    // With nutrients switched off and no start-up run, the holder stays unmade.
    var->quality_opts->nutrients = 0;
    EXPECT_EQ(var->quality->nutr, nullptr);
}

} // namespace
