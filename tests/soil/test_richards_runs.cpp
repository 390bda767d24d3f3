// Richards soils in event runs through the driver: a 3 x 3 plane of 30 m cells, tilted to the
// south at 1 %, on a layered Brooks-Corey soil (30/30/40 cm, Ks 2, 1 and 0.5 cm/h, porosity
// 0.45, residual 0.05, pore-size index 0.3, bubbling head 20 cm, nodes 2, 3 and 5 cm apart).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "test_util.h"
#include "whole_run.h"

namespace {

constexpr double kArea = 9 * 30.0 * 30.0; // m2
constexpr double kBottomKs = 0.5;         // cm/h, the deepest layer's

const std::string kHeader = "north: 90\nsouth: 0\neast: 90\nwest: 0\nrows: 3\ncols: 3\n";

// A map of the plane, north row first.
std::string rows(const std::string& north, const std::string& middle, const std::string& south) {
    return kHeader + north + "\n" + middle + "\n" + south + "\n";
}

// Writes the plane, its soil at initial moisture `theta` and the project, `minutes` long from
// `start` (hour), with the extra cards `cards`.
void write_plane(const korve_test::TempDir& dir, double theta, int minutes, int start,
                 const std::string& cards) {
    korve_test::write_file(dir.file("p.msk"), rows("1 1 1", "1 1 1", "1 1 1"));
    korve_test::write_file(dir.file("soil.map"), rows("1 1 1", "1 1 1", "1 1 1"));
    korve_test::write_file(dir.file("p.ele"),
                           rows("100.6 100.6 100.6", "100.3 100.3 100.3", "100 100 100"));
    // Per layer: Ks, porosity, residual, initial, wilting and field-capacity moisture,
    // thickness, pore-size index, bubbling head, node spacing.
    std::string table = "1\n0\n1\n";
    const std::string t = " 0.45 0.05 " + std::to_string(theta) + " 0.1 0.25 ";
    table += "2" + t + "30 0.3 20 2\n";
    table += "1" + t + "30 0.3 20 3\n";
    table += "0.5" + t + "40 0.3 20 5\n";
    korve_test::write_file(dir.file("rich.txt"), table);
    korve_test::write_file(
        dir.file("p.prj"),
        "KORVEPROJECT\nWATERSHED_MASK p.msk\nELEVATION p.ele\nROWS 3\nCOLS 3\nGRIDSIZE 30\n"
        "OUTROW 3\nOUTCOL 2\nOUTSLOPE 0.01\nSTART_DATE 2020 6 1\nSTART_TIME " +
            std::to_string(start) + " 0\nTOT_TIME " + std::to_string(minutes) +
            "\nTIMESTEP 10\nHYD_FREQ 5\nMANNING_N 0.1\nOVERTYPE ADE\nSUMMARY p.sum\n"
            "OUTLET_HYDRO p.otl\nINF_RICHARDS\nRICHARDS_C_OPTION brooks\nSOIL_TYPE_MAP soil.map\n"
            "SOIL_LAYER_INPUT_FILE rich.txt\n" +
            cards);
}

// Runs the project and returns its summary.
std::string run(const korve_test::TempDir& dir) {
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "p.prj", nullptr, &status);
    EXPECT_EQ(status, 0) << screen.substr(screen.size() > 3000 ? screen.size() - 3000 : 0);
    return korve_test::read_file(dir.file("p.sum"));
}

double downward(const std::string& sum) {
    return whole_run::value_after(sum, "Total downward flux from unsaturated zone=");
}

// A wet soil (0.43 of 0.45) under 25 mm/h for an hour, over 12 hours: the surface saturates
// and ponds, the columns fill, and then drain. Their freely draining bottoms pass no more than
// the deepest layer's conductivity over the run (a release booked 28 % beyond it, water the
// saturated nodes could not hold), and the water the columns hold is what passed their faces.
TEST(RichardsRuns, WetColumnsDrainNoFasterThanTheirBottoms) {
    korve_test::TempDir dir{"korve_rich_wet"};
    write_plane(dir, 0.43, 720, 12, "PRECIP_UNIF\nRAIN_INTENSITY 25\nRAIN_DURATION 60\n");
    const std::string sum = run(dir);
    const double bound = kBottomKs / 100.0 * 12.0 * kArea;
    EXPECT_GT(downward(sum), 0.5 * bound) << sum;
    EXPECT_LE(downward(sum), bound) << sum;
    EXPECT_GT(whole_run::value_after(sum, "Total amount of infiltration="), 190.0) << sum;
    EXPECT_LT(std::fabs(whole_run::value_after(sum, "Overall mass balance error =")), 1e-4) << sum;
    EXPECT_LT(std::fabs(whole_run::value_after(sum, "Richard equation mass balance error")), 1e-4)
        << sum;
    EXPECT_EQ(sum.find("greater than 1 percent"), std::string::npos) << sum;
}

// The second half of a split run, started from an overland hot start that ponds the southern
// cells and a soil hot start that puts their node 1 at porosity over a drier column. Node 1's
// head follows its moisture, so nothing but the face flux passes the bottom: the downward flux
// is the one the soil hot start alone gives (a release passed 0.5 cm of each ponded
// cell's water through the bottom in the first step).
TEST(RichardsRuns, SoilHotStartAtPorosityBooksNoBottomFlux) {
    const std::string dry = "EVENT \"dry\"\nNRGAG 1\nNRPDS 2\nCOORD 45 45\n"
                            "GAGES 2020 6 1 14 0 0.0\nGAGES 2020 6 1 14 10 0.0\n";
    std::vector<double> flux;
    for (const bool pond : {false, true}) {
        SCOPED_TRACE(pond);
        korve_test::TempDir dir{"korve_rich_hot"};
        write_plane(dir, 0.20, 120, 14,
                    std::string("PRECIP_FILE rain.gag\nREAD_SM_HOTSTART sm.map\n") +
                        (pond ? "READ_OV_HOTSTART ov.map\n" : ""));
        korve_test::write_file(dir.file("rain.gag"), dry);
        korve_test::write_file(dir.file("sm.map"),
                               rows("0.3 0.3 0.3", "0.4 0.4 0.4", "0.45 0.45 0.45"));
        korve_test::write_file(dir.file("ov.map"),
                               rows("0 0 0", "0.002 0.002 0.002", "0.02 0.02 0.02"));
        const std::string sum = run(dir);
        flux.push_back(downward(sum));
        EXPECT_LT(std::fabs(whole_run::value_after(sum, "Overall mass balance error =")), 1e-4)
            << sum;
        if (pond) {
            EXPECT_GT(whole_run::value_after(sum, "Total amount of infiltration="), 1.0) << sum;
        }
    }
    EXPECT_GT(flux[0], 0.0);
    EXPECT_LE(flux[1], flux[0] * (1.0 + 1e-6));
}

} // namespace
