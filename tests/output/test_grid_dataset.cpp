// Gridded map datasets: the map form of a run, the ASCII and binary dataset files, the
// standard datasets opened at start-up, and the dataset object in every form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>

#include "framework/gfile.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/grid_dataset.h"
#include "output/grid_writers.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "output_fixtures.h"
#include "subsurface/subsurface_state.h"
#include "run/run_record.h"

using namespace output_test;
using korve_test::read_file;

namespace {

// Copies sizeof(T) bytes starting at the byte offset into a T with memcpy, so offsets that are not
// aligned are fine. If the read would run past the end of the file text, it returns a
// zero-initialised T instead, so a short file fails the comparison rather than reading out of
// bounds.
template <typename T> T at(const std::string& bytes, size_t offset) {
    T var{};
    if (offset + sizeof var <= bytes.size()) std::memcpy(&var, bytes.data() + offset, sizeof var);
    return var;
}

bool exists(const std::string& p) {
    return std::filesystem::exists(p);
}

// Each case gets a new run_record on a 2 by 3 mask whose rows are "110" and "011", which gives
// four active cells. Cells are numbered from 1 in row order: cells 1 and 2 sit in row 1, and cells
// 3 and 4 sit in row 2, columns 2 and 3.
class GridDataset : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        var = new run_record;
        set_grid(var, {"110", "011"});
    }
    void TearDown() override {
        delete var;
        OutputTest::TearDown();
    }
    // Deletes the run state (closing its files) and starts a fresh one on the same grid.
    void restart() {
        delete var;
        var = new run_record;
        set_grid(var, {"110", "011"});
    }
    run_record* var = nullptr;
    // Index 0 is never read, and index k holds cell k. On the grid, row 1 reads 1.5, 2 and a
    // masked cell; row 2 reads a masked cell, 3 and 4.
    const double values[5] = {0, 1.5, 2, 3, 4};
};

TEST_F(GridDataset, FileTypeFollowsTheMapSwitches) {
    struct type_case {
        int map_type, binary, talf, expected;
    };
    // Cases as (map_type, binary, talf). MAP_TYPE 1 gives grid files whatever the other two
    // switches say. Otherwise the binary switch beats TALF input, and with neither switch set the
    // form is ASCII.
    const std::vector<type_case> cases = {
        {1, 0, 0, DATASET_GRID_FILES}, {1, 1, 1, DATASET_GRID_FILES}, {0, 1, 0, DATASET_BINARY},
        {0, 1, 1, DATASET_BINARY},     {0, 0, 1, DATASET_TALF},       {0, 0, 0, DATASET_ASCII},
    };
    for (const auto& c : cases) {
        var->input->map_type = c.map_type;
        var->input->qrz_binary_maps = c.binary;
        var->input->talf_input = c.talf;
        // The three switches print one after another, so a failing case is labelled, for example
        // "011".
        EXPECT_EQ(get_filetype(var), c.expected) << c.map_type << c.binary << c.talf;
    }
}

TEST_F(GridDataset, AsciiDatasetRecords) {
    gFILE f;
    Mapwrite_OpenQRZGrid(path("d.dat"), f, 1010, "depth", var);
    write_QRZ_map(f, 15.5, 2, 3, var->mask, values, 0);
    write_QRZ_end(f, 0);
    f.close();
    // Layout of the record. The header gives OBJID and ND/NC of 6, which is 2 rows times 3
    // columns. Then comes "TS 1" with the time, one status line per grid cell (1 active, 0 masked)
    // and one value per cell in row order, with 0.000000 for masked cells. write_QRZ_end adds
    // ENDDS.
    EXPECT_EQ(read_file(path("d.dat")),
              "DATASET\nOBJTYPE grid2d\nBEGSCL\nOBJID 1010\nND 6\nNC 6\nNAME depth\n"
              "TS 1 15.500000\n1\n1\n0\n0\n1\n1\n"
              "1.500000\n2.000000\n0.000000\n0.000000\n3.000000\n4.000000\n"
              "ENDDS\n");
    EXPECT_EQ(errptr.code, ERR_NONE);
}

TEST_F(GridDataset, BinaryDatasetRecords) {
    struct name_case {
        std::string name;
        std::string field; // the 40-byte name field
    };
    // The name field is always 40 bytes: a short name is padded with NUL bytes, and a 45-character
    // name is cut to its first 40.
    const std::vector<name_case> cases = {
        {"rain", std::string("rain") + std::string(36, '\0')},
        {std::string(45, 'x'), std::string(40, 'x')},
    };
    for (const auto& c : cases) {
        gFILE f;
        Mapwrite_OpenBinaryGrid(path("b.dat"), f, 1012, c.name, var);
        write_QRZ_map(f, 30.0, 2, 3, var->mask, values, 1);
        write_QRZ_end(f, 1);
        f.close();
        const std::string b = read_file(path("b.dat"));
        // A 100-byte header, one 74-byte step and a 4-byte end word. The step is 4 + 2 + 8 bytes,
        // then 6 int16 status words (12) and 6 doubles (48).
        ASSERT_EQ(b.size(), 100u + 74u + 4u) << c.name;
        // Fifteen int32 words fill offsets 0 to 56, and the name field takes bytes 60 to 99. The
        // OBJID argument lands in word 9, at offset 36.
        const int32_t head[] = {3000, 100, 4, 110, 8, 120, 2, 130, 160, 1012, 170, 6, 180, 6, 190};
        for (size_t k = 0; k < std::size(head); ++k)
            EXPECT_EQ(at<int32_t>(b, 4 * k), head[k]) << "header word " << k;
        EXPECT_EQ(b.substr(60, 40), c.field);
        // Step layout: an int32 at 100, an int16 at 104, the time as a double at 106, six int16
        // statuses from 114 to 125 and six doubles from 126 to 173. The end word follows at 174.
        EXPECT_EQ(at<int32_t>(b, 100), 200);
        EXPECT_EQ(at<int16_t>(b, 104), 1);
        EXPECT_EQ(at<double>(b, 106), 30.0);
        const int16_t status[] = {1, 1, 0, 0, 1, 1};
        const double cell[] = {1.5, 2, 0, 0, 3, 4};
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(at<int16_t>(b, 114 + 2 * k), status[k]);
            EXPECT_EQ(at<double>(b, 126 + 8 * k), cell[k]);
        }
        EXPECT_EQ(at<int32_t>(b, 174), 210);
    }
}

// The folder "none" does not exist, so both opens fail. The error record keeps one code and the
// stop flag, but only the name of the later failure.
TEST_F(GridDataset, OpenFailureRecordsTheLastName) {
    gFILE a, b;
    const std::string bad1 = path("none/a.dat"), bad2 = path("none/b.dat");
    // captured runs the calls and collects what they print, so the error messages stay out of the
    // output of the run.
    captured([&] {
        Mapwrite_OpenQRZGrid(bad1, a, 1010, "depth", var);
        Mapwrite_OpenBinaryGrid(bad2, b, 1011, "discharge", var);
    });
    EXPECT_EQ(errptr.code, ERR_OUTPUT_OPEN);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(errptr.file, bad2);
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    // Writing to a dataset that did not open is a no-op, never a write through a null stream.
    write_QRZ_map(a, 1.0, 2, 3, var->mask, values, 0);
    write_QRZ_end(b, 1);
}

// Sets every map card on with a file of the temporary folder named after the card.
void all_cards_on(main_var_struct* var, const std::string& dir) {
    var->output_opts->depth = var->output_opts->discharge = var->output_opts->dis_rain =
        var->output_opts->inf_depth = var->output->rate_of_infil = 1;
    var->output_opts->surf_moist = var->subsurface->gw_output = var->output_opts->flood_grid =
        var->output_opts->gw_recharge_cum = var->output_opts->gw_recharge_inc = 1;
    var->input->sed_flags.soil_erosion = 1;
    var->input->sed_flags.max_sed_flux = var->input->sed_flags.net_sed_volume =
        var->input->sed_flags.vol_sed_susp = 1;
    var->quality->ov_con_trans = var->quality_opts->ov_con_map = 1;
    var->quality->num_constituents = 1; // the concentration map shows constituent 1
    var->snow_opts->snow_swe_file_given = 1;
    var->output_opts->depth_file = dir + "/DEPTH";
    var->output_opts->discharge_file = dir + "/DISCHARGE";
    var->output_opts->dis_rain_file = dir + "/DIS_RAIN";
    var->output_opts->inf_depth_file = dir + "/INF_DEPTH";
    var->output_opts->rate_of_infil_file = dir + "/RATE_OF_INFIL";
    var->output_opts->surf_moist_file = dir + "/SURF_MOIST";
    var->subsurface->gw_output_file = dir + "/GW_OUTPUT";
    var->quality_opts->max_sed_flux = dir + "/MAX_SED_FLUX";
    var->quality_opts->net_sed_volume = dir + "/NET_SED_VOLUME";
    var->quality_opts->vol_sed_susp = dir + "/VOL_SED_SUSP";
    var->quality_opts->ov_con_map_file = dir + "/OV_CON_MAP";
    var->output_opts->flood_grid_file = dir + "/FLOOD_GRID";
    var->output_opts->gw_recharge_cum_file = dir + "/GW_RECHARGE_CUM";
    var->output_opts->gw_recharge_inc_file = dir + "/GW_RECHARGE_INC";
    var->snow_opts->snow_swe_file = dir + "/SNOW_SWE_FILE";
}

struct standard_case {
    const char* card;
    int objid;
    const char* name;
};
// One row per card: the file named after the card in the temporary folder, the OBJID its header
// must carry (1010 to 1024 in table order) and its dataset name.
const std::vector<standard_case> kStandard = {
    {"DEPTH", 1010, "depth"},
    {"DISCHARGE", 1011, "discharge"},
    {"DIS_RAIN", 1012, "rain"},
    {"INF_DEPTH", 1013, "infiltrated_depth"},
    {"RATE_OF_INFIL", 1014, "infiltration_rate"},
    {"SURF_MOIST", 1015, "surface_moisture"},
    {"GW_OUTPUT", 1016, "groundwater_head"},
    {"MAX_SED_FLUX", 1017, "sediment_flux"},
    {"NET_SED_VOLUME", 1018, "sediment_volume"},
    {"VOL_SED_SUSP", 1019, "suspended_sediment_conc"},
    {"OV_CON_MAP", 1020, "contaminant_conc"},
    {"FLOOD_GRID", 1021, "flood_grid"},
    {"GW_RECHARGE_CUM", 1022, "gw_recharge_cum"},
    {"GW_RECHARGE_INC", 1023, "gw_recharge_inc"},
    {"SNOW_SWE_FILE", 1024, "snow_water_equivalent"},
};

TEST_F(GridDataset, StartupOpensTheStandardDatasets) {
    var->input->qrz_maps = 1;
    all_cards_on(var, dir.path());
    main_mapwrite_startfiles(var);
    EXPECT_EQ(errptr.code, ERR_NONE);
    // The files are read after restart, once they are closed. No step was written, so each ASCII
    // file is its header alone, with no TS and no ENDDS.
    restart();
    for (const auto& c : kStandard)
        EXPECT_EQ(read_file(path(c.card)), "DATASET\nOBJTYPE grid2d\nBEGSCL\nOBJID " +
                                               std::to_string(c.objid) + "\nND 6\nNC 6\nNAME " +
                                               c.name + "\n")
            << c.card;

    // Binary datasets (MAP_TYPE 2) get the binary header with the same OBJIDs.
    var->input->qrz_maps = var->input->qrz_binary_maps = 1;
    // restart gave a new run_record, so every card and file name must be set again before the
    // second start-up.
    all_cards_on(var, dir.path());
    main_mapwrite_startfiles(var);
    restart();
    for (const auto& c : kStandard) {
        const std::string b = read_file(path(c.card));
        // Exactly the 100-byte header: no step and no end word yet.
        ASSERT_EQ(b.size(), 100u) << c.card;
        EXPECT_EQ(at<int32_t>(b, 36), c.objid) << c.card;
    }
}

// With MAP_TYPE 1, start-up must create none of the fifteen dataset files, even with every card
// on.
TEST_F(GridDataset, StartupOpensNothingInTheGridFileForm) {
    var->input->map_type = 1;
    all_cards_on(var, dir.path());
    main_mapwrite_startfiles(var);
    restart();
    for (const auto& c : kStandard)
        EXPECT_FALSE(exists(path(c.card))) << c.card;
}

TEST_F(GridDataset, StartupConditions) {
    // Sediment maps need soil erosion; the contaminant map needs overland transport.
    all_cards_on(var, dir.path());
    var->input->sed_flags.soil_erosion = 0;
    var->quality->ov_con_trans = 0;
    main_mapwrite_startfiles(var);
    restart();
    for (const char* card : {"MAX_SED_FLUX", "NET_SED_VOLUME", "VOL_SED_SUSP", "OV_CON_MAP"})
        EXPECT_FALSE(exists(path(card))) << card;
    // DEPTH still opens: turning off erosion and overland transport skips only the four maps that
    // depend on them.
    EXPECT_TRUE(exists(path("DEPTH")));
}

TEST_F(GridDataset, StartupOrderDecidesTheReportedFailure) {
    // INF_DEPTH is opened after GW_RECHARGE_CUM, so its name is the one reported.
    all_cards_on(var, dir.path());
    // Both folders are missing, so two opens fail during the same start-up.
    var->output_opts->gw_recharge_cum_file = path("none/cum");
    var->output_opts->inf_depth_file = path("none/inf");
    captured([&] { main_mapwrite_startfiles(var); });
    EXPECT_EQ(errptr.code, ERR_OUTPUT_OPEN);
    // Only one name fits in the error record, so it is the one from the later open.
    EXPECT_EQ(errptr.file, path("none/inf"));
    // Start-up went on with the rest.
    restart();
    // SNOW_SWE_FILE is the last row of the table; its file exists, so the opens after the failures
    // still ran.
    EXPECT_TRUE(exists(path("SNOW_SWE_FILE")));
}

TEST_F(GridDataset, SnowTemperatureDataset) {
    var->snow_opts->snow_temp = 1;
    var->input->qrz_maps = var->input->qrz_binary_maps = 1;
    var->snow_opts->snow_temp_file = path("snowt");
    var->snow->ATI_2.alloc(var->num_cells, "ATI_2");
    // Cell c holds -c. Cell 4 is the last grid position (row 2, column 3), which is why -4.0 is
    // read at the sixth value, offset 126 + 8 * 5.
    for (int c = 1; c <= 4; ++c)
        var->snow->ATI_2[c] = -c;
    main_mapwrite_startfiles(var);
    // One step at time 60, then the end word. Together with the header this gives the 178 bytes
    // checked below.
    var->output->snow_temp_dataset.write_ts(60.0);
    var->output->snow_temp_dataset.end_file();
    restart();
    const std::string b = read_file(path("snowt"));
    ASSERT_EQ(b.size(), 100u + 74u + 4u);
    EXPECT_EQ(at<int32_t>(b, 36), 1060);
    EXPECT_EQ(b.substr(60, 16), "Snow_Temperature");
    EXPECT_EQ(at<double>(b, 106), 60.0);
    EXPECT_EQ(at<double>(b, 126 + 8 * 5), -4.0);
    EXPECT_EQ(at<int32_t>(b, 174), 210);
}

// In the grid-file form init_file opens no dataset file. Each write_ts prints "opening file" and
// writes a new file named folder/name + part1 + a four-digit step + part2. A folder with or
// without a trailing "/" gives the same path.
TEST_F(GridDataset, ObjectWritesNumberedGridFiles) {
    var->input->map_type = 1;
    const std::vector<std::string> folders = {dir.path(), dir.path() + "/"};
    for (const std::string& folder : folders) {
        output_2dg_dataset d;
        d.init_data(const_cast<double*>(values), var->mask, var->north, var->east, var->south,
                    var->west, 2, 3, 10.0);
        d.init_file(DATASET_GRID_FILES, folder, ".conc", ".asc", 5000, "conc_01", var, "CARD");
        EXPECT_FALSE(d.file);
        const std::string out = captured([&] {
            d.write_ts(1.0);
            d.write_ts(2.0);
        });
        const std::string first = dir.path() + "/conc_01.conc.0001.asc";
        const std::string second = dir.path() + "/conc_01.conc.0002.asc";
        EXPECT_EQ(out, "opening file " + first + "\nopening file " + second + "\n");
        gFILE g;
        // The reference map is written straight by write_grass_map from the same grid. Each
        // numbered file must match it byte for byte. init_data takes the edges as north, east,
        // south, west, while the writer takes north, south, east, west.
        ASSERT_TRUE(g.open(path("expected.asc"), "w"));
        write_grass_map(g, var->mask, var->north, var->south, var->east, var->west, 2, 3, values,
                        10.0);
        g.close();
        EXPECT_EQ(read_file(first), read_file(path("expected.asc")));
        EXPECT_EQ(read_file(second), read_file(path("expected.asc")));
        d.end_file(); // no dataset file in this form: nothing to close off
        // Removing the files keeps the second folder form from passing on files left by the first.
        std::filesystem::remove(first);
        std::filesystem::remove(second);
    }
    // An empty folder means the working directory, without a separator.
    output_2dg_dataset d;
    d.folder = "";
    d.name = "mass_02";
    d.part1 = ".mass";
    d.part2 = ".asc";
    // A new object names its first file 0001; with an empty folder the name has no leading "/".
    EXPECT_EQ(d.grid_file_name(), "mass_02.mass.0001.asc");
}

TEST_F(GridDataset, ObjectGridFileFailureStopsTheRun) {
    var->input->map_type = 1;
    output_2dg_dataset d;
    d.init_data(const_cast<double*>(values), var->mask, var->north, var->east, var->south,
                var->west, 2, 3, 10.0);
    // A folder missing at the start stops the run there, naming the card; one gone later stops
    // it at the map.
    std::string out = captured([&] {
        // The folder is checked in init_file, so the run stops before any map is written, and the
        // message names the card.
        d.init_file(DATASET_GRID_FILES, path("none"), "", ".asc", 1060, "snow", var, "CARD");
    });
    EXPECT_EQ(out, "Error: the folder " + path("none") +
                       " that card CARD names for its maps does not exist.\n");
    EXPECT_EQ(errptr.stop, 1);
    // Resets the error record so the next checks see only what follows.
    errptr = err_struct();
    std::filesystem::create_directory(path("gone"));
    d.init_file(DATASET_GRID_FILES, path("gone"), "", ".asc", 1060, "snow", var, "CARD");
    EXPECT_EQ(errptr.stop, 0);
    // The folder is removed after a successful init_file, so only the first write_ts can fail.
    std::filesystem::remove(path("gone"));
    const std::string name = path("gone") + "/snow.0001.asc";
    out = captured([&] { d.write_ts(1.0); });
    EXPECT_TRUE(out.starts_with("opening file " + name + "\n")) << out;
    EXPECT_TRUE(out.ends_with("Can't open map for writing: " + name + "\n\n")) << out;
    EXPECT_EQ(errptr.stop, 1);
    // The step counter still moves to 1 although that step's file could not be opened.
    EXPECT_EQ(d.step_counter, 1);
}

TEST_F(GridDataset, ObjectDatasetForms) {
    for (int type : {DATASET_ASCII, DATASET_BINARY}) {
        errptr = err_struct();
        // The binary switch is set to match the form under check.
        var->input->qrz_binary_maps = type == DATASET_BINARY;
        output_2dg_dataset d;
        d.init_data(const_cast<double*>(values), var->mask, var->north, var->east, var->south,
                    var->west, 2, 3, 10.0);
        d.init_file(type, path("conc"), ".conc", ".asc", 5000, "conc_01", var, "CARD");
        ASSERT_TRUE(d.file) << type;
        d.write_ts(5.0);
        d.write_ts(10.0);
        d.end_file();
        d.close();
        // In the dataset forms the file is the folder path plus part1 ("conc" + ".conc"), and
        // part2 is not added.
        const std::string text = read_file(path("conc.conc"));
        if (type == DATASET_ASCII) {
            const std::string step = "1\n1\n0\n0\n1\n1\n1.500000\n2.000000\n0.000000\n"
                                     "0.000000\n3.000000\n4.000000\n";
            EXPECT_EQ(text, "DATASET\nOBJTYPE grid2d\nBEGSCL\nOBJID 5000\nND 6\nNC 6\n"
                            "NAME conc_01\nTS 1 5.000000\n" +
                                step + "TS 1 10.000000\n" + step + "ENDDS\n");
        } else {
            ASSERT_EQ(text.size(), 100u + 2 * 74u + 4u);
            // The second step starts at 174, and its time sits 6 bytes in, after the int32 and the
            // int16.
            EXPECT_EQ(at<double>(text, 100 + 74 + 6), 10.0);
            EXPECT_EQ(at<int32_t>(text, 100 + 2 * 74), 210);
        }
    }
}

TEST_F(GridDataset, ObjectSummingModes) {
    double** first = nullptr;
    double** second = nullptr;
    // Arrays indexed [cell][class], with cells 1 to 4 and classes 1 and 2.
    d2_alloc(4, 2, &first, "first");
    d2_alloc(4, 2, &second, "second");
    for (int c = 1; c <= 4; ++c) {
        first[c][1] = c;
        first[c][2] = 10 * c;
        second[c][1] = 1;
        second[c][2] = 2;
    }
    output_2dg_dataset sum, diff;
    sum.init_sed_2d_data(first, var->mask, var->north, var->east, var->south, var->west, 2, 3, 10.0,
                         2, 4);
    diff.init_sed_2d_diff_data(first, second, var->mask, var->north, var->east, var->south,
                               var->west, 2, 3, 10.0, 2, 4);
    sum.init_file(DATASET_ASCII, path("sum"), "", "", 1, "s", var, "CARD");
    diff.init_file(DATASET_ASCII, path("diff"), "", "", 2, "d", var, "CARD");
    sum.write_ts(0.0);
    diff.write_ts(0.0);
    for (int c = 1; c <= 4; ++c) {
        // write_ts refills values from the arrays before writing. The sum adds the two classes of
        // each cell: cell 2 gives 2 + 20 = 22. The difference subtracts the second array's sum, 1
        // + 2 = 3, so cell 2 gives 22 - 3 = 19.
        EXPECT_EQ(sum.values[c], 11.0 * c);
        EXPECT_EQ(diff.values[c], 11.0 * c - 3.0);
    }
    d2_free(&first);
    d2_free(&second);
}

} // namespace
