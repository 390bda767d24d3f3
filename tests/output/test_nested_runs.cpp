// Whole runs through the driver with the reservoir-model files and the XY output: the formats
// as a run writes them, the segment flux of a strip under steady rain against rain x area, a
// batch of two runs of which the first stops at start-up, and the round trip of the XY files
// from an outer run into an inset run that reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "input/xy_input.h"
#include "overland/overland_state.h"
#include "subsurface/subsurface_state.h"
#include "run/driver.h"
#include "test_util.h"

namespace {

// Runs `project` of `dir` through the driver with that folder as the project folder and
// `probe` watching the steps; gives what the run printed.
std::string run_project(const korve_test::TempDir& dir, const std::string& project,
                        main_step_probe probe = nullptr, int* status = nullptr) {
    errptr = err_struct();
    ResetNamingSettings();
    std::string folder = dir.path() + "/";
    SetProjectFolder(folder);
    main_set_step_probe(probe);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = main_korve(dir.file(project).c_str(), nullptr, nullptr);
    std::fflush(stdout);
    testing::internal::GetCapturedStderr();
    std::string screen = testing::internal::GetCapturedStdout();
    main_set_step_probe(nullptr);
    ResetNamingSettings();
    tsDestroyTheList();
    if (status != nullptr) *status = code;
    errptr = err_struct();
    return screen;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

// ---- A one-cell-wide strip of 20 cells of 100 m sloping south, rain on it all the run --------

std::string strip_project(const std::string& extra) {
    return "KORVEPROJECT\n"
           "WATERSHED_MASK strip.msk\nELEVATION strip.ele\nROWS 20\nCOLS 1\nGRIDSIZE 100\n"
           "TOT_TIME 240\nTIMESTEP 10\nHYD_FREQ 30\nOUTROW 20\nOUTCOL 1\nOUTSLOPE 0.01\n"
           "START_DATE 2001 7 4\nSTART_TIME 13 30\nPRECIP_UNIF\nRAIN_INTENSITY 100\n"
           "RAIN_DURATION 240\nMANNING_N 0.035\nSUMMARY strip.sum\nOUTLET_HYDRO strip.otl\n" +
           extra;
}

void write_strip(const korve_test::TempDir& dir, const std::string& extra) {
    std::string head = "north: 2000\nsouth: 0\neast: 100\nwest: 0\nrows: 20\ncols: 1\n";
    std::string msk = head, ele = head, seg = head;
    for (int r = 1; r <= 20; ++r) {
        msk += "1\n";
        ele += fmt("%.1f\n", 100.0 - r);
        seg += r > 10 ? "1\n" : "0\n";
    }
    korve_test::write_file(dir.file("strip.msk"), msk);
    korve_test::write_file(dir.file("strip.ele"), ele);
    korve_test::write_file(dir.file("strip.seg"), seg);
    korve_test::write_file(dir.file("strip.prj"), strip_project(extra));
}

const std::string kQ8Cards = "Q8_INPUT strip.q8\nQ8_FLUXES\nQ8_SEGMENT_MAP strip.seg\n"
                             "Q8_SEGMENT_FLUXES strip.flx\n";

// The lower half of the strip is a segment: once the flow is steady, the water that crosses
// into it equals the rain on the upper half (100 mm/h on 10 cells of 1 ha: 2.778 m3/s).
TEST(Q8Run, SegmentFluxOfASteadyStripIsTheRainOnItsUpperHalf) {
    korve_test::TempDir dir("korve_q8run");
    write_strip(dir, kQ8Cards);
    int status = -1;
    run_project(dir, "strip.prj", nullptr, &status);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> flux = lines_of(korve_test::read_file(dir.file("strip.flx")));
    ASSERT_EQ(flux.size(), 10u); // header and a row at the start and every 30 minutes of 240
    EXPECT_EQ(flux[0], "   jday   1         ");
    EXPECT_TRUE(flux[1].starts_with("1.000     ")) << flux[1];
    EXPECT_TRUE(flux[2].starts_with("1.021     ")) << flux[2];
    const double rain_on_upper_half = 0.1 / 3600.0 * 10 * 100.0 * 100.0;
    const double last = std::strtod(flux.back().c_str() + 10, nullptr);
    EXPECT_NEAR(last, rain_on_upper_half, 0.01 * rain_on_upper_half) << flux.back();

    // The inflow table: day 185 (4 July) from 13:30 every 30 minutes.
    const std::vector<std::string> inflow = lines_of(korve_test::read_file(dir.file("strip.q8")));
    ASSERT_EQ(inflow.size(), 12u);
    EXPECT_EQ(inflow[0], "  output from KORVE");
    EXPECT_EQ(inflow[1], "");
    EXPECT_EQ(inflow[2], "    JDAY     QIN");
    EXPECT_TRUE(inflow[3].starts_with("185.6    ")) << inflow[3];
    EXPECT_EQ(inflow[3].size(), 16u);
    EXPECT_TRUE(inflow.back().starts_with("185.7    5.")) << inflow.back();
}

// A batch: the first run stops at start-up after the inflow file was opened, the second writes
// its own complete file.
TEST(Q8Run, ARunStoppedAtStartUpLeavesTheNextItsInflowFile) {
    korve_test::TempDir dir("korve_q8run");
    write_strip(dir, kQ8Cards);
    std::string prj = korve_test::read_file(dir.file("strip.prj"));
    prj.replace(prj.find("TIMESTEP 10"), 11, "TIMESTEP 0");
    korve_test::write_file(dir.file("strip.prj"), prj);
    int status = 0;
    run_project(dir, "strip.prj", nullptr, &status);
    EXPECT_EQ(korve_test::read_file(dir.file("strip.q8")),
              "  output from KORVE\n\n    JDAY     QIN\n");
    write_strip(dir, kQ8Cards);
    run_project(dir, "strip.prj", nullptr, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines_of(korve_test::read_file(dir.file("strip.q8"))).size(), 12u);

    // An inflow file that cannot be opened stops the run at start-up, naming it.
    write_strip(dir, "Q8_INPUT /no/such/folder/strip.q8\n");
    const std::string refused = run_project(dir, "strip.prj", nullptr, &status);
    EXPECT_NE(refused.find("Error: unable to open the Q8 inflow file /no/such/folder/strip.q8.\n"),
              std::string::npos)
        << refused;
}

// ---- The valley example as the outer model of an inset under its middle -----------------

const std::string kValley = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";

// The inset: rows 9..12 and columns 6..10 of the valley's grid, same cells. The main channel
// (link 3, column 8) enters it at the top and leaves at the bottom.
void write_outer(const korve_test::TempDir& dir, const std::string& extra) {
    for (const char* f : {"valley.msk", "valley.ele", "valley.gst"})
        std::filesystem::copy_file(kValley + f, dir.file(f),
                                   std::filesystem::copy_options::overwrite_existing);
    // Link 3's given nodes with their coordinates: node k on the north edge of row 5 + k.
    std::string cif = korve_test::read_file(kValley + "valley.cif");
    const size_t link3 = cif.find("LINK 3\n");
    std::string tail = cif.substr(link3), out;
    std::istringstream in(tail);
    for (std::string l; std::getline(in, l);) {
        out += l + "\n";
        int k = 0;
        if (std::sscanf(l.c_str(), "NODE %d", &k) == 1 && l.starts_with("NODE "))
            out += fmt("X_Y 225.0 %.1f\n", 480.0 - (4 + k) * 30.0);
    }
    korve_test::write_file(dir.file("valley.cif"), cif.substr(0, link3) + out);
    korve_test::write_file(dir.file("inset.msk"),
                           "north: 240\nsouth: 120\neast: 300\nwest: 150\nrows: 4\ncols: 5\n"
                           "1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n");
    std::string prj = korve_test::read_file(kValley + "valley.prj");
    prj.replace(prj.find("TOT_TIME          150"), 21, "TOT_TIME          30");
    korve_test::write_file(dir.file("valley.prj"), prj + extra);
}

const std::string kXyCards = "XYBDYOUTPUT_MASK inset.msk\nXYBDYOUTPUT_OVDEP outer_ov.xy\n"
                             "XYBDYOUTPUT_STFLOW outer_st.xy\n";

// What the outer run held at each hydrograph output: the depths of the cells under the inset's
// boundary cells and the discharge at link 3, node 7.
std::vector<std::string> outer_ov_rows, outer_st_rows;
const int kInsetBoundary[14][2] = {{9, 6},  {9, 7},   {9, 8},  {9, 9},  {9, 10}, {10, 6}, {10, 10},
                                   {11, 6}, {11, 10}, {12, 6}, {12, 7}, {12, 8}, {12, 9}, {12, 10}};
void watch_outer(main_var_struct* var, const char* step) {
    if (std::string(step) != "mainloop_hydrograph_output") return;
    if (var->step % var->hyd_interval != 0) return;
    std::string ov;
    for (const auto& rc : kInsetBoundary)
        ov += fmt("  %8.3lf", var->ov->h[var->mask[rc[0]][rc[1]]]);
    outer_ov_rows.push_back(ov);
    outer_st_rows.push_back(fmt("   %12.4lf", var->chan->qp[7][3]));
}

TEST(XYRun, OuterRunWritesTheInsetFilesAndTheInsetReadsThem) {
    korve_test::TempDir dir("korve_xyrun");
    write_outer(dir, kXyCards);
    outer_ov_rows.clear();
    outer_st_rows.clear();
    int status = -1;
    const std::string screen = run_project(dir, "valley.prj", watch_outer, &status);
    ASSERT_EQ(status, 0) << screen;
    EXPECT_NE(screen.find("KORVE identified 1 stream link/nodes as crossing the inset mask "
                          "boundary.\n3,7\t\n"),
              std::string::npos);

    const std::vector<std::string> ov = lines_of(korve_test::read_file(dir.file("outer_ov.xy")));
    ASSERT_EQ(ov.size(), 3 + outer_ov_rows.size() + 1);
    ASSERT_EQ(outer_ov_rows.size(), 7u);
    EXPECT_EQ(ov[0], "XY_OV_DEPTH");
    EXPECT_EQ(ov[1], "14");
    std::string ids = "DATE       TIME \t";
    for (int id : {1, 2, 3, 4, 5, 6, 10, 11, 15, 16, 17, 18, 19, 20})
        ids += fmt("  %8.0f", id);
    EXPECT_EQ(ov[2], ids);
    const char* stamps[] = {"14 00", "14 05", "14 10", "14 15", "14 20", "14 25", "14 30"};
    for (size_t k = 0; k < outer_ov_rows.size(); ++k)
        EXPECT_EQ(ov[3 + k], "2010 05 20 " + std::string(stamps[k]) + "\t" + outer_ov_rows[k]);
    EXPECT_EQ(ov.back(), "END_TS");

    const std::vector<std::string> st = lines_of(korve_test::read_file(dir.file("outer_st.xy")));
    ASSERT_EQ(st.size(), 4 + outer_st_rows.size() + 1);
    EXPECT_EQ(st[0], "XY_STREAM_HYDROGRAPHS");
    EXPECT_EQ(st[1], "1");
    EXPECT_EQ(st[2], "X                 \t        225.000");
    EXPECT_EQ(st[3], "Y                 \t        135.000");
    for (size_t k = 0; k < outer_st_rows.size(); ++k)
        EXPECT_EQ(st[4 + k], "2010 05 20 " + std::string(stamps[k]) + "\t" + outer_st_rows[k]);
    EXPECT_EQ(st.back(), "END_TS");
    EXPECT_GT(std::strtod(st[9].c_str() + 17, nullptr), 0.01); // water in the channel by then

    // The inset run reads both files: its boundary cells take the depths written for them, and
    // its stream input point is the crossing with its discharges.
    korve_test::TempDir inset("korve_inset");
    std::string ele = "north: 240\nsouth: 120\neast: 300\nwest: 150\nrows: 4\ncols: 5\n";
    {
        const std::vector<std::string> full =
            lines_of(korve_test::read_file(kValley + "valley.ele"));
        for (int r = 9; r <= 12; ++r) {
            std::istringstream row(full[static_cast<size_t>(5 + r)]);
            std::vector<std::string> v;
            for (std::string w; row >> w;)
                v.push_back(w);
            for (int c = 6; c <= 10; ++c)
                ele += v[static_cast<size_t>(c - 1)] + (c < 10 ? " " : "\n");
        }
    }
    korve_test::write_file(inset.file("inset.ele"), ele);
    std::filesystem::copy_file(dir.file("inset.msk"), inset.file("inset.msk"));
    std::filesystem::copy_file(dir.file("outer_ov.xy"), inset.file("outer_ov.xy"));
    std::filesystem::copy_file(dir.file("outer_st.xy"), inset.file("outer_st.xy"));
    korve_test::write_file(
        inset.file("inset.prj"),
        "KORVEPROJECT\nWATERSHED_MASK inset.msk\nELEVATION inset.ele\nROWS 4\nCOLS 5\n"
        "GRIDSIZE 30\nTOT_TIME 30\nTIMESTEP 5\nHYD_FREQ 5\nOUTROW 4\nOUTCOL 3\nOUTSLOPE 0.01\n"
        "START_DATE 2010 5 20\nSTART_TIME 14 0\nPRECIP_UNIF\nRAIN_INTENSITY 25.0\n"
        "RAIN_DURATION 45\nMANNING_N 0.05\nOVERTYPE ADE\nSUMMARY inset.sum\n"
        "OUTLET_HYDRO inset.otl\nXYBDYINPUT_OVDEP outer_ov.xy\nXYBDYINPUT_STFLOW outer_st.xy\n");
    static std::vector<std::string> applied;
    static std::vector<std::string> stream_values;
    applied.clear();
    stream_values.clear();
    run_project(inset, "inset.prj", [](main_var_struct* var, const char* step) {
        xy_input& xy = var->options->xy_input;
        if (std::string(step) == "mainloop_ov_boundary" && var->step % 60 == 0) {
            // 14:05, 14:10, ...: the depths the boundary step set, as the file holds them
            std::string row;
            for (int p = 0; p < xy.num_ov; ++p)
                row += fmt("  %8.3lf", var->ov->h[xy.ovpts[p].cell]);
            applied.push_back(row);
        }
        if (std::string(step) == "mainloop_hydrograph_output" && stream_values.empty() &&
            xy.num_st == 1) {
            stream_values.push_back(fmt("%.1f ", xy.stpts[0].x) + fmt("%.1f", xy.stpts[0].y));
            for (double v : xy.stpts[0].series->values)
                stream_values.push_back(fmt("   %12.4lf", v));
        }
    });
    ASSERT_GE(applied.size(), 5u);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_EQ(applied[k], outer_ov_rows[k]) << k;
    ASSERT_EQ(stream_values.size(), 1 + outer_st_rows.size());
    EXPECT_EQ(stream_values[0], "225.0 135.0");
    for (size_t k = 0; k < outer_st_rows.size(); ++k)
        EXPECT_EQ(stream_values[k + 1], outer_st_rows[k]);
}

// A run that stops after the XY output was set up still ends its files.
TEST(XYRun, FilesEndWhenTheRunStopsAfterSetUp) {
    korve_test::TempDir dir("korve_xyrun");
    write_outer(dir, kXyCards + "HEAD_BOUND\nBOUND_TS no_such_series\n");
    run_project(dir, "valley.prj");
    const std::string ov = korve_test::read_file(dir.file("outer_ov.xy"));
    EXPECT_TRUE(ov.starts_with("XY_OV_DEPTH\n14\n")) << ov;
    EXPECT_TRUE(ov.ends_with(" 20\nEND_TS\n")) << ov;
    EXPECT_TRUE(korve_test::read_file(dir.file("outer_st.xy")).ends_with("135.000\nEND_TS\n"));
}

// The ground of the valley's cell in row r, column c (its elevation map).
double valley_ground(int r, int c) {
    static const std::vector<std::string> full =
        lines_of(korve_test::read_file(kValley + "valley.ele"));
    std::istringstream row(full[static_cast<size_t>(5 + r)]);
    double x = 0.0;
    for (int k = 1; k <= c; ++k)
        row >> x;
    return x;
}

// A map of rows r0..r1 and columns c0..c1 of the valley's grid whose cells hold
// f(ground, row, column).
std::string ground_map(const std::string& header, int r0, int r1, int c0, int c1,
                       const std::function<double(double, int, int)>& f) {
    std::string out = header;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
            out += fmt("%.3f", f(valley_ground(r, c), r, c)) + (c < c1 ? " " : "\n");
    return out;
}

// The outer water table: 1.5 m below the ground and 0.125 m lower per column eastward.
double outer_table(double ground, int, int c) {
    return ground - 1.5 - 0.125 * c;
}

// The groundwater leg: an outer run with a water table writes the heads under the inset's
// boundary cells, and an inset run with its own aquifer takes them as its boundary heads.
TEST(XYRun, OuterWaterTableDrivesTheInsetsBoundaryHeads) {
    korve_test::TempDir dir("korve_xyrun");
    write_outer(dir, "WATER_TABLE valley.wt\nXYBDYOUTPUT_MASK inset.msk\n"
                     "XYBDYOUTPUT_GWHEAD outer_gw.xy\n");
    korve_test::write_file(dir.file("valley.wt"),
                           ground_map("north: 480\nsouth: 0\neast: 450\nwest: 0\nrows: 16\n"
                                      "cols: 15\n",
                                      1, 16, 1, 15, outer_table));
    int status = -1;
    const std::string screen = run_project(dir, "valley.prj", nullptr, &status);
    ASSERT_EQ(status, 0) << screen;
    const std::vector<std::string> gw = lines_of(korve_test::read_file(dir.file("outer_gw.xy")));
    ASSERT_EQ(gw.size(), 3u + 7u + 1u);
    EXPECT_EQ(gw[0], "XY_GW_HEAD");
    EXPECT_EQ(gw[1], "14");
    std::string row;
    for (const auto& rc : kInsetBoundary)
        row += fmt("  %8.3lf", outer_table(valley_ground(rc[0], rc[1]), rc[0], rc[1]));
    EXPECT_EQ(gw[3], "2010 05 20 14 00\t" + row);
    EXPECT_EQ(gw.back(), "END_TS");

    // The inset: its own aquifer 3 m below its ground, the outer heads on its boundary cells.
    korve_test::TempDir inset("korve_inset");
    const std::string head = "north: 240\nsouth: 120\neast: 300\nwest: 150\nrows: 4\ncols: 5\n";
    const std::pair<const char*, std::string> files[] = {
        {"inset.ele", ground_map(head, 9, 12, 6, 10, [](double g, int, int) { return g; })},
        {"inset.wt", ground_map(head, 9, 12, 6, 10, [](double g, int, int) { return g - 3.0; })},
        {"inset.bot", ground_map(head, 9, 12, 6, 10, [](double g, int, int) { return g - 30.0; })},
        {"inset.bnd", head + "1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n"},
        {"inset.prj",
         "KORVEPROJECT\nWATERSHED_MASK inset.msk\nELEVATION inset.ele\nROWS 4\nCOLS 5\n"
         "GRIDSIZE 30\nTOT_TIME 30\nTIMESTEP 5\nHYD_FREQ 5\nOUTROW 4\nOUTCOL 3\nOUTSLOPE 0.01\n"
         "START_DATE 2010 5 20\nSTART_TIME 14 0\nPRECIP_UNIF\nRAIN_INTENSITY 25.0\n"
         "RAIN_DURATION 45\nMANNING_N 0.05\nOVERTYPE ADE\nSUMMARY inset.sum\n"
         "OUTLET_HYDRO inset.otl\nWATER_TABLE inset.wt\nGW_SIMULATION\nAQUIFER_BOTTOM inset.bot\n"
         "GW_BOUNDFILE inset.bnd\nGW_UNIF_HYCOND 36\nGW_UNIF_POROSITY 0.3\nGW_TIMESTEP 300\n"
         "XYBDYINPUT_GWHEAD outer_gw.xy\n"}};
    for (const auto& [name, text] : files)
        korve_test::write_file(inset.file(name), text);
    std::filesystem::copy_file(dir.file("inset.msk"), inset.file("inset.msk"));
    std::filesystem::copy_file(dir.file("outer_gw.xy"), inset.file("outer_gw.xy"));
    static std::vector<double> heads;
    heads.clear();
    int inset_status = -1;
    const std::string inset_screen = run_project(
        inset, "inset.prj",
        [](main_var_struct* var, const char* step) {
            if (std::string(step) == "mainloop_groundwater")
                heads.assign(var->subsurface->elevgw.get() + 1,
                             var->subsurface->elevgw.get() + var->num_cells + 1);
        },
        &inset_status);
    ASSERT_EQ(inset_status, 0) << inset_screen;
    ASSERT_EQ(heads.size(), 20u) << inset_screen;
    // Boundary cells hold what the outer file gives for them; the inner cells keep their own.
    for (int r = 9; r <= 12; ++r)
        for (int c = 6; c <= 10; ++c) {
            const int id = (r - 9) * 5 + (c - 6) + 1;
            const double ground = valley_ground(r, c);
            const bool edge = r == 9 || r == 12 || c == 6 || c == 10;
            const double want = edge ? outer_table(ground, r, c) : ground - 3.0;
            EXPECT_NEAR(heads[static_cast<size_t>(id - 1)], want, 1e-9) << r << "," << c;
        }
    // The water the boundary heads brought in or took out is in the overall balance.
    const std::string sum = korve_test::read_file(inset.file("inset.sum"));
    const size_t at_error = sum.find("Overall mass balance error =");
    ASSERT_NE(at_error, std::string::npos) << sum;
    EXPECT_LT(std::fabs(std::strtod(sum.c_str() + sum.find('=', at_error) + 1, nullptr)), 1e-6)
        << sum;
    EXPECT_NE(sum.find("Volume groundwater gained from XY boundaries"), std::string::npos);
}

} // namespace
