// The calibration example (examples/manning_calibration): observations made by a run with a
// known Manning n, found again by SCE, Monte Carlo and Levenberg-Marquardt as its README says.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "example_copy.h"

using namespace example_test;

namespace {

constexpr double kTrueManning = 0.035;

const std::vector<std::string> kFiles = {"truth.prj", "calib.prj",    "small.msk", "small.ele",
                                         "storm.gag", "params.in",    "observed.txt",
                                         "sce.in",    "mc.in",        "calib.pst", "calib.ins"};

// Outlet hydrograph lines "minutes discharge": discharge by whole minute.
std::map<int, double> hydrograph(const std::string& text) {
    std::map<int, double> q;
    std::istringstream in(text);
    double minutes = 0.0, flow = 0.0;
    while (in >> minutes >> flow)
        q[static_cast<int>(std::lround(minutes))] = flow;
    return q;
}

} // namespace

TEST(CalibrationExample, ObservationsComeFromTheRunWithTheKnownValue) {
    example_copy ex("manning_calibration", kFiles);
    std::string screen;
    ASSERT_EQ(ex.from_root("truth.prj", &screen), 0) << screen;
    EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;
    const std::string otl = ex.read("truth.otl");
    const std::string sum = ex.read("truth.sum");
    ex.remove("truth.otl");
    ASSERT_EQ(ex.in_folder("truth.prj", &screen), 0) << screen;
    EXPECT_EQ(ex.read("truth.otl"), otl) << "the same run from the root and from its folder";

    // observed.txt: one event at one location, the summary's peak and volume.
    int events = 0;
    double peak = 0.0, peak_weight = 0.0, volume = 0.0, volume_weight = 0.0;
    ASSERT_EQ(std::sscanf(ex.read("observed.txt").c_str(), "%d %lf %lf %lf %lf", &events, &peak,
                          &peak_weight, &volume, &volume_weight),
              5);
    EXPECT_EQ(events, 1);
    EXPECT_DOUBLE_EQ(peak, number_after(sum, "Event peak discharge (cubic meters per second):"));
    EXPECT_DOUBLE_EQ(volume, number_after(sum, "volume of discharge:"));

    // calib.pst: the outlet discharge of minute NN as observation qNN, to 0.0001 m3/s.
    const std::map<int, double> q = hydrograph(otl);
    const std::string pst = ex.read("calib.pst");
    int observations = 0;
    for (size_t at = pst.find("\nq"); at != std::string::npos; at = pst.find("\nq", at + 1)) {
        int minute = 0;
        double value = 0.0;
        ASSERT_EQ(std::sscanf(pst.c_str() + at, "\nq%d %lf", &minute, &value), 2);
        ASSERT_EQ(q.count(minute), 1u) << minute;
        EXPECT_NEAR(value, q.at(minute), 0.00005 + 1e-12) << "q" << minute;
        ++observations;
    }
    EXPECT_EQ(observations, 12);
}

// The three modes in the example's folder, one after another as the README gives them.
TEST(CalibrationExample, TheThreeModesFindTheValueAgain) {
    example_copy ex("manning_calibration", kFiles);
    std::string screen;
    ASSERT_EQ(ex.in_folder("-c sce.in", &screen), 0) << screen.substr(0, 3000);
    int runs = 0;
    double sce = 0.0;
    ASSERT_EQ(std::sscanf(ex.read("0000_sce_best.out").c_str(),
                          "The best results of the SCE calibration %d runs:\n%le", &runs, &sce),
              2);
    EXPECT_NEAR(sce, kTrueManning, 0.02 * kTrueManning);

    // Monte Carlo: the draw of least cost is the draw nearest to the true value.
    ASSERT_EQ(ex.in_folder("-m20 mc.in", &screen), 0) << screen.substr(0, 3000);
    std::istringstream log(ex.read("0000_log_file_p0.log"));
    std::string line;
    std::getline(log, line);
    double cost = 0.0, value = 0.0, best_cost = 1e300, best = 0.0, nearest = 0.0;
    int draws = 0;
    while (log >> cost >> value) {
        ++draws;
        if (cost < best_cost) best_cost = cost, best = value;
        if (draws == 1 || std::fabs(value - kTrueManning) < std::fabs(nearest - kTrueManning))
            nearest = value;
    }
    EXPECT_EQ(draws, 20);
    EXPECT_EQ(best, nearest);
    char best_line[80];
    std::snprintf(best_line, sizeof best_line, "%e", best);
    EXPECT_NE(ex.read("0000_best.out").find(best_line), std::string::npos);

    ASSERT_EQ(ex.in_folder("-slm calib.pst", &screen), 0) << screen.substr(0, 3000);
    EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;
    double slm = 0.0;
    ASSERT_EQ(std::sscanf(ex.read("calib.par").c_str(), "%lf", &slm), 1);
    EXPECT_NEAR(slm, kTrueManning, 0.02 * kTrueManning);
    EXPECT_NE(ex.read("calib.rec").find("OPTIMISATION RESULTS"), std::string::npos);
}
