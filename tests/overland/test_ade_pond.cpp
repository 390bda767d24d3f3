// Deep standing water through the whole driver: the ADE scheme leaves a pond's surface level,
// and the maximum-depth map records the pool's level, not overshoots of its cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "whole_run.h"

namespace {

// A closed catchment of 12 x 21 cells of 10 m: two banks falling 5 % toward a trench one cell
// wide that runs down the middle column from edge to edge, its bed 5 m below the banks' foot
// and rough by up to 0.3 m. Rain of 80 mm/h for an hour fills it about 1.8 m deep.
constexpr int kRows = 12, kCols = 21, kMid = 11;
constexpr double kRainEnd = 60.0; // min

double ground(int r, int c) {
    if (c == kMid) return 95.0 + 0.03 * ((r * 7) % 11);
    return 100.0 + 0.5 * std::abs(c - kMid);
}

std::string grass_map(bool mask) {
    std::ostringstream o;
    o << "north: " << kRows * 10 << "\nsouth: 0\neast: " << kCols * 10
      << "\nwest: 0\nrows: " << kRows << "\ncols: " << kCols << "\n";
    char buf[32];
    for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) {
            std::snprintf(buf, sizeof buf, mask ? "1" : "%.4f", ground(r, c));
            o << buf << (c == kCols ? "\n" : " ");
        }
    return o.str();
}

std::string project(double dt) {
    std::ostringstream o;
    o << "KORVEPROJECT\nWATERSHED_MASK p.msk\nELEVATION p.ele\nROWS " << kRows << "\nCOLS " << kCols
      << "\nGRIDSIZE 10\nTOT_TIME 180\nTIMESTEP " << dt
      << "\nHYD_FREQ 5\nOUTROW 1\nOUTCOL 1\nOUTSLOPE 0.01\nSTART_DATE 2001 7 4\n"
         "START_TIME 0 0\nPRECIP_UNIF\nRAIN_INTENSITY 80\nRAIN_DURATION "
      << kRainEnd
      << "\nMANNING_N 0.055\nOVERTYPE ADE\nMAP_TYPE 0\nFLOOD_GRID flood.asc\n"
         "SUMMARY p.sum\nOUTLET_HYDRO p.otl\n";
    return o.str();
}

// What the probe saw of the trench after every overland step.
struct pool_watch {
    double top = -1.0;       // highest mean water level of the trench (m)
    double worst_pair = 0.0; // largest level difference of neighbouring trench cells after rain
    int checked = 0;         // overland steps checked after the rain
};
pool_watch watch;

int trench_cell(int r) {
    return (r - 1) * kCols + kMid; // every cell active, numbered row by row
}

void watch_pool(main_var_struct* var, const char* step) {
    whole_run::take_figures(var, step);
    if (std::string(step) != "mainloop_overland_routing") return;
    const double* h = var->ov->h;
    double sum = 0.0, worst = 0.0;
    for (int r = 1; r <= kRows; ++r) {
        const double z = ground(r, kMid) + h[trench_cell(r)];
        sum += z;
        if (r > 1)
            worst = std::max(worst, std::fabs(z - ground(r - 1, kMid) - h[trench_cell(r - 1)]));
    }
    watch.top = std::max(watch.top, sum / kRows);
    if (var->elapsed_min >= kRainEnd) {
        watch.worst_pair = std::max(watch.worst_pair, worst);
        ++watch.checked;
    }
}

// The values of an ESRI ASCII grid, row by row.
std::vector<double> ascii_grid(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    for (int k = 0; k < 12; ++k) // six header lines of a key and a value
        in >> word;
    std::vector<double> v;
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

} // namespace

// In deep, nearly level water a face's Manning discharge goes with the square root of a tiny
// slope and would move far more than levels its two cells in a sub-step; the surface then
// saw-tooths and the maximum-depth map keeps the overshoots (here by up to a metre). Held to
// levelling, the trench lies flat after the rain at short and long steps, its maximum depths
// stand at the pool's highest level, and the water ledger still closes.
TEST(OverlandAdePond, DeepTrenchLiesFlatAndItsMaximumIsThePoolLevel) {
    for (double dt : {1.0, 10.0}) {
        SCOPED_TRACE("TIMESTEP " + std::to_string(dt));
        korve_test::TempDir dir{"korve_pond"};
        korve_test::write_file(dir.file("p.msk"), grass_map(true));
        korve_test::write_file(dir.file("p.ele"), grass_map(false));
        korve_test::write_file(dir.file("p.prj"), project(dt));
        watch = pool_watch{};
        whole_run::figures_ = whole_run::event_figures{};
        int status = -1;
        const std::string screen = whole_run::run_with_probe(dir, "p.prj", watch_pool, &status);
        ASSERT_EQ(status, 0) << screen;

        // The pool is 1-3 m deep, and lies flat from the end of the rain on.
        const double bed = 95.0 + 0.15; // the bed's mean
        EXPECT_GT(watch.top - bed, 1.0);
        EXPECT_LT(watch.top - bed, 3.0);
        EXPECT_GT(watch.checked, 0);
        EXPECT_LT(watch.worst_pair, 0.01);

        const std::vector<double> flood = ascii_grid(korve_test::read_file(dir.file("flood.asc")));
        ASSERT_EQ(flood.size(), static_cast<size_t>(kRows * kCols));
        for (int r = 1; r <= kRows; ++r) {
            const double level = ground(r, kMid) + flood[static_cast<size_t>(trench_cell(r) - 1)];
            EXPECT_NEAR(level, watch.top, 0.01) << "row " << r;
        }

        // Water is neither made nor lost: rain = outflow + storage.
        const whole_run::event_figures& f = whole_run::figures_;
        ASSERT_GT(f.rain, 0.0);
        EXPECT_NEAR(f.discharge + f.surface, f.rain, 1e-9 * f.rain);
    }
}
