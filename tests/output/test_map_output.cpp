// Map output step: output times, grid file names, the vectors formed before writing, the
// dataset forms and the stop on a grid file that cannot be opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "output_fixtures.h"
#include "forcing/forcing_state.h"
#include "framework/alloc.h"
#include "channel/channel_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/map_output.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "run/driver.h"
#include "run/run_record.h"

using namespace output_test;
using korve_test::read_file;

namespace {

bool exists(const std::string& p) {
    return std::filesystem::exists(p);
}

// Values of the body of an ESRI grid file (after its six header lines), row by row.
std::vector<double> grid_values(const std::string& path) {
    std::vector<double> out;
    const std::vector<std::string> lines = lines_of(read_file(path));
    // Index 6 skips the six header lines, so a file of six lines or fewer gives an empty vector.
    for (size_t i = 6; i < lines.size(); ++i) {
        const char* p = lines[i].c_str();
        char* end = nullptr;
        // strtod leaves end equal to p when nothing more parses, which ends the line; each parsed
        // number moves p past itself, so "0.1 0.5 -9999.9999" yields three values.
        for (double v = std::strtod(p, &end); end != p; v = std::strtod(p, &end)) {
            out.push_back(v);
            p = end;
        }
    }
    return out;
}

// Values of the last step record of an ASCII map dataset of `cells` active cells on a grid
// of `positions` positions.
std::vector<double> last_dataset_step(const std::string& path, int positions) {
    // Takes the last `positions` lines as the final step's values, one per grid position; the file
    // must hold at least that many lines.
    const std::vector<std::string> lines = lines_of(read_file(path));
    std::vector<double> out;
    // atof reads a line that is not a number as 0.
    for (size_t i = lines.size() - positions; i < lines.size(); ++i)
        out.push_back(std::atof(lines[i].c_str()));
    return out;
}

// Each test starts from a 2 x 3 grid whose four active cells carry depths 0.1 to 0.4 in cell
// order, with a map at every step in the grid-file form.
class MapOutput : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        var = new run_record;
        set_grid(var, {"110", "011"}); // four cells on six positions
        fill_vec(var->ov->h, {0.1, 0.2, 0.3, 0.4});
        fill_vec(var->output->h_dep, {0, 0, 0, 0});
        fill_vec(var->elev, {10, 11, 12, 13});
        var->map_interval = 1;
        var->input->map_type = 1;
    }
    void TearDown() override {
        // The record is deleted before the base teardown; tests that rebuild it delete the old one
        // first, so only one record is live at a time.
        delete var;
        OutputTest::TearDown();
    }
    // The char-array overload copies with snprintf, which cuts the folder to fit and always ends
    // it with a terminator. The string overload lets the same call serve fields of either type,
    // including through member pointers.
    void set_folder(char (&field)[2056], const std::string& folder) {
        std::snprintf(field, sizeof field, "%s", folder.c_str());
    }
    void set_folder(std::string& field, const std::string& folder) { field = folder; }
    // Runs the step at `step` and gives what it printed.
    std::string run_at(int step) {
        var->step = step;
        // Only the printed text is returned; the files the step writes are checked separately.
        return captured([&] { mainloop_maps_row(var); });
    }
    run_record* var = nullptr;
};

// With an interval of ten over steps 0 to 25, the step writes only at 1, 11 and 21. Those three
// output times number the files 0001 to 0003, so no 0004 exists.
TEST_F(MapOutput, MapsAtStepsOneElevenTwentyOneForAnIntervalOfTen) {
    var->map_interval = 10;
    var->output_opts->depth = 1;
    set_folder(var->output_opts->depth_file, dir.path());
    std::vector<int> written;
    for (int step = 0; step <= 25; ++step)
        if (!run_at(step).empty()) written.push_back(step);
    EXPECT_EQ(written, (std::vector<int>{1, 11, 21}));
    EXPECT_EQ(var->output->map_file_count, 3);
    EXPECT_TRUE(exists(path("depth.0003.asc")));
    EXPECT_FALSE(exists(path("depth.0004.asc")));
}

TEST_F(MapOutput, GridFileNamesWithAndWithoutTrailingSlash) {
    // flag returns a reference to the switch that turns the map on, folder points at the option
    // field holding its folder, and expected is the file name the step should use for map number
    // 3.
    struct name_case {
        int& (*flag)(main_var_struct*);
        std::string output_options::*folder;
        bool slash;
        const char* expected;
    };
    const std::vector<name_case> cases = {
        {[](main_var_struct* v) -> int& { return v->output_opts->depth; }, &output_options::depth_file,
         false, "depth.0003.asc"},
        {[](main_var_struct* v) -> int& { return v->output_opts->depth; }, &output_options::depth_file,
         true, "depth.0003.asc"},
        {[](main_var_struct* v) -> int& { return v->output_opts->surf_moist; },
         &output_options::surf_moist_file, false, "smoist.0003.asc"},
        {[](main_var_struct* v) -> int& { return v->output_opts->surf_moist; },
         &output_options::surf_moist_file, true, "surf.0003.asc"},
        {[](main_var_struct* v) -> int& { return v->output->rate_of_infil; },
         &output_options::rate_of_infil_file, false, "infrate.0003.asc"},
        {[](main_var_struct* v) -> int& { return v->output->rate_of_infil; },
         &output_options::rate_of_infil_file, true, "infrate.0003.asc"},
        {[](main_var_struct* v) -> int& { return v->output_opts->dis_rain; },
         &output_options::dis_rain_file, true, "rain.0003.asc"},
        {[](main_var_struct* v) -> int& { return v->output_opts->inf_depth; },
         &output_options::inf_depth_file, true, "infdep.0003.asc"},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A folder per case keeps a file from an earlier case from satisfying the exists check.
        const std::string folder = dir.file("case" + std::to_string(++n));
        std::filesystem::create_directory(folder);
        // A fresh record per case leaves every map switch off except this case's.
        delete var;
        var = new run_record;
        set_grid(var, {"110", "011"});
        fill_vec(var->ov->h, {0, 0, 0, 0});
        fill_vec(var->output->h_dep, {0, 0, 0, 0});
        fill_vec(var->soil->theta_all, {0.3, 0.3, 0.3, 0.3});
        fill_vec(var->soil->fav, {1, 1, 1, 1});
        fill_vec(var->forcing->ri, {2, 2, 2, 2});
        fill_vec(var->soil->infdep_all, {3, 3, 3, 3});
        var->input->map_type = 1;
        var->map_interval = 1;
        // The count stands at 2, so this output time is map 3 and every expected name ends in
        // .0003.asc.
        var->output->map_file_count = 2;
        c.flag(var) = 1;
        // The member pointer picks the field, and overload resolution picks the set_folder for its
        // type.
        set_folder((*var->output_opts).*c.folder, folder + (c.slash ? "/" : ""));
        const std::string printed = run_at(1);
        // Whether or not the folder was given with a trailing slash, the expected path has exactly
        // one slash before the name.
        const std::string expected = folder + "/" + c.expected;
        // The whole printed text must be this one line, so no other map was opened.
        EXPECT_EQ(printed, "opening file " + expected + "\n") << c.expected;
        EXPECT_TRUE(exists(expected)) << expected;
    }
}

TEST_F(MapOutput, MapNumberAdvancesWithoutAnyMapCard) {
    // In the grid-file form each output time raises the count by one, so two steps give 2.
    run_at(1);
    run_at(2);
    EXPECT_EQ(var->output->map_file_count, 2);
    var->input->map_type = 0;
    var->input->qrz_maps = 1;
    run_at(3);
    EXPECT_EQ(var->output->map_file_count, 2); // only the grid-file form counts
}

TEST_F(MapOutput, DepthAndDischargeVectors) {
    var->output_opts->depth = var->output_opts->discharge = 1;
    set_folder(var->output_opts->depth_file, dir.path());
    set_folder(var->output_opts->discharge_file, dir.path());
    // Cell 2 lies in channel lake 1, whose surface stands at 11.5 m.
    var->chan->lakes_present = 1;
    var->chan->num_lakes = 1;
    fill_ivec(var->chan->lake_mask, {0, 1, 0, 0});
    fill_vec(var->chan->lake_elev, {11.5});
    fill_vec(var->ov->qx, {3, 0, -0.6, 0});
    fill_vec(var->ov->qy, {4, 0, 0.8, 0});
    fill_vec(var->output->qmap, {0, 0, 0, 0});
    run_at(1);
    // Cell 2's depth becomes the lake surface less its ground, 11.5 - 11 = 0.5, in place of its h
    // of 0.2. Discharge is the magnitude of (qx, qy): 5 for cell 1 and sqrt(0.36 + 0.64) = 1 for
    // cell 3.
    const std::vector<double> depth = grid_values(path("depth.0001.asc"));
    const std::vector<double> discharge = grid_values(path("discharge.0001.asc"));
    // Six positions: inactive ones carry the no-data value.
    ASSERT_EQ(depth.size(), 6u);
    // Positions 0, 1, 4 and 5 hold cells 1 to 4; position 2 is the first inactive one.
    EXPECT_DOUBLE_EQ(depth[0], 0.1);
    EXPECT_DOUBLE_EQ(depth[1], 0.5);
    EXPECT_DOUBLE_EQ(depth[2], -9999.9999);
    EXPECT_DOUBLE_EQ(depth[4], 0.3);
    ASSERT_EQ(discharge.size(), 6u);
    EXPECT_DOUBLE_EQ(discharge[0], 5.0);
    EXPECT_DOUBLE_EQ(discharge[4], 1.0);
}

TEST_F(MapOutput, IncrementalRechargeInBothForms) {
    // The same cumulative recharge 2, 5, 5 goes through both forms. Each map must show the rise
    // since the last one, 2, 3 and 0, while recharge_noted keeps the latest cumulative value.
    for (int form = 0; form < 2; ++form) {
        delete var;
        var = new run_record;
        set_grid(var, {"1"});
        var->map_interval = 1;
        var->output_opts->gw_recharge_inc = 1;
        fill_vec(var->soil->gwrechage, {0});
        const std::string folder = dir.file("form" + std::to_string(form));
        std::filesystem::create_directory(folder);
        set_folder(var->output_opts->gw_recharge_inc_file, folder);
        if (form == 0) {
            var->input->map_type = 1;
        } else {
            var->input->qrz_maps = 1;
            // The dataset form writes to a stream the test opens itself.
            ASSERT_TRUE(var->output->gw_recharge_inc_map_fp.open(folder + "/inc.dat", "w"));
        }
        std::vector<double> maps;
        const double cumulative[] = {2, 5, 5};
        for (int t = 0; t < 3; ++t) {
            // Index 1 is the single cell, since cells are numbered from 1.
            var->soil->gwrechage[1] = cumulative[t];
            run_at(1 + t);
            if (form == 0) {
                maps.push_back(
                    grid_values(folder + "/gwrechargeinc.000" + std::to_string(t + 1) + ".asc")[0]);
            } else {
                // The stream stays open, so it is flushed before the file is read back.
                std::fflush(var->output->gw_recharge_inc_map_fp);
                maps.push_back(last_dataset_step(folder + "/inc.dat", 1)[0]);
            }
            EXPECT_DOUBLE_EQ(var->output->recharge_noted[1], cumulative[t]);
        }
        EXPECT_EQ(maps, (std::vector<double>{2, 3, 0})) << "form " << form;
    }
}

TEST_F(MapOutput, UnwritableFolderStopsWithTheRowMessage) {
    struct fail_case {
        bool snow; // the first map is the snow water equivalent, which prints no message
        std::string message;
    };
    // Neither level of this folder exists, so opening a map in it fails.
    const std::string bad = dir.file("missing/deeper");
    const std::vector<fail_case> cases = {
        {false, "Can't open depth map for writing: " + bad + "/depth.0001.asc\n"},
        {true, ""},
    };
    for (const auto& c : cases) {
        // The error record is reset so a stop left by the previous case cannot satisfy this one.
        errptr = err_struct();
        delete var;
        var = new run_record;
        set_grid(var, {"110", "011"});
        fill_vec(var->ov->h, {0, 0, 0, 0});
        fill_vec(var->output->h_dep, {0, 0, 0, 0});
        fill_vec(var->snow->snowdepth, {0, 0, 0, 0});
        var->input->map_type = 1;
        var->map_interval = 1;
        if (c.snow) {
            var->snow_opts->snow_swe_file_given = 1;
            set_folder(var->snow_opts->snow_swe_file, bad);
        } else {
            var->output_opts->depth = 1;
            set_folder(var->output_opts->depth_file, bad);
        }
        // A later map of the same output time is not written.
        var->output_opts->dis_rain = 1;
        fill_vec(var->forcing->ri, {0, 0, 0, 0});
        set_folder(var->output_opts->dis_rain_file, dir.path());
        const std::string printed = run_at(1);
        const std::string stem = c.snow ? "/swe.0001.asc" : "/depth.0001.asc";
        // rfind from position 0 checks that the printed text begins with the opening line for the
        // failed file.
        EXPECT_EQ(printed.rfind("opening file " + bad + stem + "\n", 0), 0u) << printed;
        if (c.message.empty())
            EXPECT_EQ(printed.find("Can't open"), std::string::npos) << printed;
        else
            EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        // The rain map set for the same time is neither announced nor created, and the stop flag
        // is set to 1.
        EXPECT_EQ(printed.find("rain."), std::string::npos);
        EXPECT_FALSE(exists(path("rain.0001.asc")));
        EXPECT_EQ(errptr.stop, 1);
    }
}

TEST_F(MapOutput, DatasetFormsWriteSnowOnlyInLongTermRuns) {
    var->input->map_type = 0;
    var->input->qrz_maps = 1;
    var->snow_opts->snow_swe_file_given = 1;
    var->snow_opts->snow_sd_file_given = 1;
    fill_vec(var->snow->snowdepth, {1, 2, 3, 4});
    fill_vec(var->snow->snowdepth_m, {5, 6, 7, 8});
    var->output_opts->depth = 1;
    ASSERT_TRUE(var->output->depth_map_fp.open(path("depth.dat"), "w"));
    ASSERT_TRUE(var->output->snow_swe_map_fp.open(path("swe.dat"), "w"));
    // The snow-depth dataset is never opened: the step must leave it alone.
    var->elapsed_min = 30.0;
    run_at(1);
    // Only the second step, with long_term set, writes the snow dataset, so swe.dat holds one
    // record while depth.dat holds two.
    var->long_term = 1;
    run_at(2);
    var->output->depth_map_fp.close();
    var->output->snow_swe_map_fp.close();
    // Two records of 1 + 6 + 6 lines each give 26 lines.
    EXPECT_EQ(lines_of(read_file(path("depth.dat"))).size(), 2u * (1 + 6 + 6));
    const std::vector<std::string> swe = lines_of(read_file(path("swe.dat")));
    ASSERT_EQ(swe.size(), 1u + 6 + 6);
    EXPECT_EQ(swe[0], "TS 1 30.000000");
    // Each record is a TS line with the elapsed minutes followed by two blocks of six lines, one
    // per position. The second block holds snowdepth, not snowdepth_m, with 0 at the inactive
    // position 2.
    EXPECT_EQ(swe[7], "1.000000");
    EXPECT_EQ(swe[8], "2.000000");
    EXPECT_EQ(swe[9], "0.000000");
}

TEST_F(MapOutput, MapTypeThreeWritesNoStandardMap) {
    var->input->map_type = 0;
    var->input->qrz_maps = 0;
    var->output_opts->depth = 1;
    ASSERT_TRUE(var->output->depth_map_fp.open(path("depth.dat"), "w"));
    // With neither form chosen the step prints nothing and leaves the open dataset empty.
    EXPECT_EQ(run_at(1), "");
    var->output->depth_map_fp.close();
    EXPECT_EQ(read_file(path("depth.dat")), "");
}

TEST_F(MapOutput, SedimentMapsFromTheOverlandSedimentRecord) {
    var->input->map_type = 0;
    var->input->qrz_maps = 1;
    // Cells of 10 m give an area of 100 m2, which the net-volume map divides by.
    var->gridsize = 10.0;
    var->input->sed_flags.soil_erosion = 1;
    var->input->sed_flags.num_sed_classes = 2;
    var->input->sed_flags.max_sed_flux = 1;
    var->input->sed_flags.net_sed_volume = 1;
    var->input->sed_flags.vol_sed_susp = 1;
    var->quality->ov_sed = std::make_unique<ov_sed_var_struct>();
    ov_sed_var_struct* s = var->quality->ov_sed.get();
    s->ov_qsmax.alloc(4, 2, "ov_qsmax");
    s->ov_qsvol.alloc(4, 2, "ov_qsvol");
    s->vol_sed.alloc(4, 2, SED_STORE_OUTLET, "vol_sed");
    s->ov_qsmax_total.alloc(4, "ov_qsmax_total");
    s->ov_net_sed.alloc(4, "ov_net_sed");
    s->ov_conc.alloc(4, "ov_conc");
    for (int c = 1; c <= 4; ++c) {
        // The flux map and ov_qsmax_total take the sum of classes 1 and 2 scaled by 1e6. Cell 1
        // gives (1e-6 + 2e-6) x 1e6 = 3, cell 4 gives 12, and ov_qsmax_total[2] becomes 6.
        s->ov_qsmax[c][1] = 1e-6 * c;
        s->ov_qsmax[c][2] = 2e-6 * c;
        s->ov_qsvol[c][0] = 0.1 * c;
        // the suspended-sediment map sums the classes' suspended volumes
        s->vol_sed[c][1][SED_STORE_SUSPENDED] = 0.2 * c;
        s->vol_sed[c][2][SED_STORE_SUSPENDED] = 0.3 * c;
        // The deposited volume of 7.0 must not reach the suspended map, so cell 3 gives 0.6 + 0.9
        // = 1.5.
        s->vol_sed[c][1][SED_STORE_DEPOSITED] = 7.0;
    }
    ASSERT_TRUE(var->output->max_sed_flux_fp.open(path("flux.dat"), "w"));
    ASSERT_TRUE(var->output->net_sed_volume_fp.open(path("net.dat"), "w"));
    ASSERT_TRUE(var->output->vol_sed_susp_fp.open(path("susp.dat"), "w"));
    run_at(1);
    var->output->max_sed_flux_fp.close();
    var->output->net_sed_volume_fp.close();
    var->output->vol_sed_susp_fp.close();
    // Positions of the four cells on the 2 x 3 grid: 1, 2, 5, 6.
    const std::vector<double> flux = last_dataset_step(path("flux.dat"), 6);
    const std::vector<double> net = last_dataset_step(path("net.dat"), 6);
    const std::vector<double> susp = last_dataset_step(path("susp.dat"), 6);
    // Indices 0, 1, 4 and 5 of each vector are cells 1 to 4, so flux[5] is cell 4 and susp[4] is
    // cell 3.
    EXPECT_DOUBLE_EQ(flux[0], 3.0);
    EXPECT_DOUBLE_EQ(flux[5], 12.0);
    EXPECT_DOUBLE_EQ(net[1], 2.0); // 1000 x 0.2 m3 over 100 m2
    EXPECT_DOUBLE_EQ(susp[4], 1.5);
    EXPECT_DOUBLE_EQ(s->ov_qsmax_total[2], 6.0);
}

} // namespace
