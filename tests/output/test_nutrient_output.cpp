// The nutrient outputs: the species' stream link-node datasets and the channel totals at map
// times, the outlet files with their failures and long names, the contaminant map OBJIDs beside
// the nutrient species, and the header line of the mass-at-locations file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "channel/channel_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/nutrient_options.h"
#include "input/options.h"
#include "input/run_state_fixture.h"
#include "output/constituent_output.h"
#include "output/linknode_dataset.h"
#include "output/nutrient_outlet.h"
#include "output/output_state.h"
#include "overland/overland_state.h"
#include "quality/con_setup.h"
#include "quality/nutrient_totals.h"
#include "quality/nutrients.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "test_util.h"

namespace {

// A 1 x 3 grid and one stream link of three nodes (node_dim 4), with the nutrient holders.
class NutrientOutput : public RunStateTest {
  protected:
    // Cells 1 to 3 sit in row 1 of the mask, and the mask is allocated one larger in each
    // dimension so that these 1-based indices fit. The channel has one stream link of 3 nodes with
    // node_dim 4, so a node's slot in the per-node arrays is node + link * node_dim: node 1 of
    // link 1 is slot 5.
    void SetUp() override {
        RunStateTest::SetUp();
        main_var_struct& v = *var;
        v.rows = v.grid_rows = 1;
        v.cols = v.grid_cols = 3;
        v.num_cells = 3;
        v.gridsize = 10.0;
        v.mask.alloc(2, 4, "mask");
        for (int c = 1; c <= 3; ++c)
            v.mask[1][c] = c;
        v.ov->h.alloc(3, "h");
        v.dt = 60.0;
        v.map_interval = 10;
        v.tot_time = 100;
        channel_state& ch = *v.chan;
        ch.links = 1;
        ch.maxnodes = 3;
        ch.node_dim = 4;
        ch.link_dim = 2;
        ch.node_link_dim = 8;
        for (fixed_array_1d<int>* a : {&ch.nx, &ch.nx1, &ch.og_nx1, &ch.ltype})
            a->alloc(1, "link vector");
        ch.nx[1] = ch.nx1[1] = ch.og_nx1[1] = 3;
        ch.ltype[1] = 4; // a stream
        ch.area.alloc(3, 1, "area");
        ch.chan_dx.alloc(1, "chan_dx");
        ch.chan_dx[1] = 10.0;
        for (int j = 1; j <= 3; ++j)
            ch.area[j][1] = 2.0;
        v.quality_opts->nutrients = 1;
        v.quality_opts->nutr = std::make_unique<nutr_options>();
        v.quality->nutr = std::make_unique<nutr_main>();
        // The text printed by the nutrient allocations between capture() and captured() is taken
        // here and dropped.
        capture();
        nutr().ov.Malloc(3, v.ov->h.get(), 10.0, 20.0, nullptr);
        nutr().ov.Init(1, nullptr, 10.0, &nutr(), 7.2);
        nutr().st.Malloc(1, 3, ch.area.get(), ch.chan_dx.get(), 20.0, ch.ltype.get(), nullptr,
                         nullptr, nullptr);
        nutr().st.Init(2, 4, ch.nx.get(), ch.ltype.get(), 1, 7.2, nullptr, &nutr());
        captured();
    }
    nutr_main& nutr() { return *var->quality->nutr; }
    nutr_options& cards() { return *var->quality_opts->nutr; }
    // Each species row holds two link-node datasets, mass and concentration. They are closed
    // before the files are read back, so what was written is on disk.
    void close_all() {
        output_state& out = *var->output;
        for (int k = 1; k <= out.nutr_ln_datasets.row_count; ++k)
            for (int e = 1; e <= 2; ++e)
                out.nutr_ln_datasets[k][e].close();
        out.total_chan_n_dataset.close();
    }
};

TEST_F(NutrientOutput, StreamSpeciesAndChannelTotalsAtMapTimes) {
    cards().st_output.file[KVL_NH4] = path("nh4");
    cards().st_output.flag[KVL_NH4] = 1;
    var->quality_opts->total_chan_n = 1;
    var->quality_opts->total_chan_n_file = path("tn");
    nutr_st& st = nutr().st;
    st.species[KVL_NH4].mass[1 + 4] = 2500.0; // node 1
    st.species[KVL_NH4].conc[1 + 4] = 3.0;
    st.species[KVL_NO3].mass[2 + 4] = 0.5; // node 2
    capture();
    // the totals as the run computes them: at start-up and at each map time
    ntr_totals_start(var.get());
    Mapwrite_OpenTheNutrientFiles(var->quality_opts->nutr.get(), var.get());
    for (int k = 0; k < 2; ++k) {
        ntr_totals_compute(var.get());
        ntr_WriteNutrients(var.get());
    }
    finish_nutrient_datasets(var.get());
    captured();
    close_all();
    const std::string mass = korve_test::read_file(path("nh4.mass"));
    const std::string conc = korve_test::read_file(path("nh4.conc"));
    EXPECT_EQ(mass.rfind("KORVE_LINKNODE_NH4_MASS\n", 0), 0u) << mass;
    EXPECT_EQ(conc.rfind("KORVE_LINKNODE_NH4_CONC\n", 0), 0u) << conc;
    EXPECT_NE(mass.find("TS    0\n3   1  2.50000   "), std::string::npos) << mass; // / 1000
    EXPECT_NE(conc.find("TS    1\n3   1  3.00000   "), std::string::npos) << conc;
    EXPECT_NE(mass.find("ENDDS\n"), std::string::npos);
    const std::string tn = korve_test::read_file(path("tn"));
    EXPECT_EQ(tn.rfind("KORVE_LINKNODE_TOTAL_NITROGEN\n", 0), 0u) << tn;
    // With map_interval 10 the header time step comes out as 10, and the header line must show
    // that same value.
    const ln_header_times t = ln_header_times_for(var.get(), var->map_interval);
    EXPECT_NE(tn.find("TIME_STEP     " + std::to_string(t.time_step) + "\n"), std::string::npos);
    EXPECT_EQ(t.time_step, 10);
    // node 2 holds 0.5 of nitrate and no ammonium: x 1000
    EXPECT_NE(tn.find("TS    0\n3   1  "), std::string::npos) << tn;
    EXPECT_NE(tn.find("   1  500.00000   "), std::string::npos) << tn;
    EXPECT_NE(tn.find("TS    1\n"), std::string::npos) << tn;
    // Only two rounds were written, so a third record must not exist.
    EXPECT_EQ(tn.find("TS    2\n"), std::string::npos) << tn;
}

// Every species is asked for an outlet file, but species 2's name points into a directory that
// does not exist. The species are opened in index order, and the first failure stops the run
// there.
TEST_F(NutrientOutput, OutletFileThatFailsStopsTheLaterSpecies) {
    nutr_oh_output& oh = cards().oh_output;
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        oh.flag[k] = 1;
        oh.file[k] = path("s" + std::to_string(k));
    }
    // The expected message below names this index as the Ammonium (NH4+) hydrograph file.
    oh.file[2] = path("missing/s2");
    capture();
    ntr_OpenNutrientHydOut(var.get());
    const std::string out = captured();
    EXPECT_EQ(errptr.code, ERR_OPEN_FILE);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(errptr.name, "nutrient concentration");
    // The error records the concentration name, so the ".conc" file of species 2 is the one that
    // failed.
    EXPECT_EQ(errptr.file, path("missing/s2") + ".conc");
    EXPECT_NE(out.find("Error opening nutrient concentration output file (hydrograph style )\nfor "
                       "the Ammonium (NH4+) hydrograph file. \nGiven filename: "),
              std::string::npos)
        << out;
    // The species before the failure were opened, so their mass files exist.
    for (int k = 0; k < 2; ++k)
        EXPECT_TRUE(std::filesystem::exists(path("s" + std::to_string(k)) + ".mass")) << k;
    // The species after the failure get neither a stream nor a file.
    for (int k = 3; k < kNumKvlSpecies; ++k) {
        EXPECT_FALSE(var->output->nutr_hyd_conc_fp[k]) << k;
        EXPECT_FALSE(std::filesystem::exists(path("s" + std::to_string(k)) + ".conc")) << k;
    }
}

// The file opening runs this opener in every run: without NUTRIENTS it opens nothing.
TEST_F(NutrientOutput, OutletFilesOnlyWithNutrients) {
    // With NUTRIENTS off, neither the channel total file nor the requested NO2 outlet file is
    // opened, even though both are asked for.
    var->quality_opts->nutrients = 0;
    var->quality_opts->total_chan_n = 1;
    var->quality_opts->total_chan_n_file = path("tn");
    cards().oh_output.flag[KVL_NO2] = 1;
    cards().oh_output.file[KVL_NO2] = path("no2");
    ntr_OpenNutrientHydOut(var.get());
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_FALSE(var->output->total_chan_n_fp);
    EXPECT_FALSE(std::filesystem::exists(path("tn")));
    EXPECT_FALSE(std::filesystem::exists(path("no2") + ".conc"));
    // Switching nutrients on with the same cards opens both files, which shows that the flag alone
    // made the difference.
    var->quality_opts->nutrients = 1;
    ntr_OpenNutrientHydOut(var.get());
    EXPECT_TRUE(var->output->total_chan_n_fp);
    EXPECT_TRUE(std::filesystem::exists(path("no2") + ".conc"));
    var->output->total_chan_n_fp.close();
}

// The name sits under two 200-character directories, and the assertion makes sure the name plus
// its five-character suffix is longer than 407 characters. Both outlet files must then open under
// that whole name.
TEST_F(NutrientOutput, LongOutletNamesOpenWhole) {
    const std::string deep = path(std::string(200, 'd') + "/" + std::string(200, 'e'));
    std::filesystem::create_directories(deep);
    const std::string name = deep + "/nitrite";
    ASSERT_GT(name.size() + 5, 407u);
    cards().oh_output.flag[KVL_NO2] = 1;
    cards().oh_output.file[KVL_NO2] = name;
    ntr_OpenNutrientHydOut(var.get());
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_TRUE(std::filesystem::exists(name + ".conc"));
    EXPECT_TRUE(std::filesystem::exists(name + ".mass"));
}

// Two contaminants are set up, then the nutrient constituents are added, which brings the count to
// 11. The second contaminant's OBJIDs lie 11 above the first's (5011 against 5000), so the ids
// take the nutrient species into account.
TEST_F(NutrientOutput, ContaminantMapsCountTheSpeciesInTheirIds) {
    quality_state& q = *var->quality;
    var->quality->ov_con_trans = 1;
    var->input->map_type = 0; // one dataset file per constituent, with its OBJID in the head
    var->quality->num_contaminants = 2;
    // Each name row is 300 characters, and snprintf keeps every copied path within its row.
    q.contamoutputfilenames.alloc(2, 300, "contamoutputfilenames");
    std::snprintf(q.contamoutputfilenames[1], 300, "%s", path("one").c_str());
    std::snprintf(q.contamoutputfilenames[2], 300, "%s", path("two").c_str());
    con_add_contaminant_rows(var.get(), 2);
    malloc_basic_constituents(var.get(), 2, CON_CONTAMINANT);
    var->quality->nutr.reset(new nutr_main());
    capture();
    nutr().ov.Malloc(3, var->ov->h.get(), 10.0, 20.0, nullptr);
    malloc_basic_constituents(var.get(), 0, CON_NUTRIENT);
    OpenOvContamOutput(var.get());
    captured();
    // The datasets are closed before their heads are read back.
    ASSERT_EQ(q.num_constituents, 11);
    for (int c = 1; c <= 2; ++c)
        for (int e = 1; e <= 2; ++e)
            var->output->ov_contam_datasets[c][e].close();
    const struct {
        const char* file;
        int objid;
    } cases[] = {{"one.conc", 5000}, {"one.mass", 5001}, {"two.conc", 5011}, {"two.mass", 5012}};
    for (const auto& c : cases)
        EXPECT_NE(
            korve_test::read_file(path(c.file)).find("OBJID " + std::to_string(c.objid) + "\n"),
            std::string::npos)
            << c.file;
}

// One constituent at two hydrograph locations gives one "Loc L Con 1  Diss  Sorbed" group per
// location after the flux heading, all on a single line.
TEST_F(NutrientOutput, MassLocationHeaderLine) {
    var->input->chan_explic = 1;
    var->quality_opts->out_mass_location = 1;
    var->quality_opts->sediment_contam = 1;
    var->input->num_hyd_locations = 2;
    var->quality->num_constituents = 1;
    ASSERT_TRUE(var->output->out_mass_location_fp.open(path("mass.loc"), "w"));
    Write_Headers(var.get());
    var->output->out_mass_location_fp.close();
    EXPECT_EQ(korve_test::read_file(path("mass.loc")),
              "Time  Flux (g/s)-Loc 1 Con 1  Diss  Sorbed Loc 2 Con 1  Diss  Sorbed \n");
}

} // namespace
