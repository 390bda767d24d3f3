// QRZ hydrograph file: the header of counts, the outlet block and the location blocks read
// back from the series written during the run.
#include <gtest/gtest.h>

#include "output/qrz_hydrograph.h"
#include "output_fixtures.h"

using namespace output_test;
using korve_test::read_file;
using korve_test::write_file;

namespace {

// Each test writes outlet.txt into the fixture's folder, and a test with locations also writes
// their series, before run() hands both to WriteQrzHydrograph and returns the whole QRZ text.
class QrzHydrograph : public OutputTest {
  protected:
    // An outlet hydrograph of `lines` lines, line p holding p x step, in its event form.
    void write_outlet(int lines, double step) {
        std::string text;
        char line[64];
        for (int p = 1; p <= lines; ++p) {
            // The time column is 15 x p and the value column is p x step; only the value column
            // reaches the output, as 0.5, 1.0, 1.5 and so on.
            std::snprintf(line, sizeof line, "%8.2lf %16.8lf\n", 15.0 * p, p * step);
            text += line;
        }
        write_file(path("outlet.txt"), text);
    }
    // Runs the writer; `locations` names the location series (empty: none).
    std::string run(int count, const std::string& locations, int n, const int* hlink,
                    const int* hnode) {
        gFILE outlet, qrz, loc;
        EXPECT_TRUE(outlet.open(path("outlet.txt"), "r"));
        EXPECT_TRUE(qrz.open(path("qrz.txt"), "w"));
        // An empty name leaves loc unopened, and the writer then prints 0 locations and no
        // location pairs or blocks, even when n is above 0.
        if (!locations.empty()) {
            EXPECT_TRUE(loc.open(path(locations), "r"));
        }
        // The three numbers after the file name are printed as given, one per line, after the
        // location count, and count follows them.
        WriteQrzHydrograph(outlet, qrz, loc, "qrz.txt", 20030704, 905, 15, count, n, hlink, hnode);
        // The output is closed before it is read back, so the text read is complete.
        qrz.close();
        return read_file(path("qrz.txt"));
    }
};

TEST_F(QrzHydrograph, TwentyFiveOutletLinesWithoutLocations) {
    write_outlet(25, 0.5);
    // Ten values a line, each 11 characters wide; a full line ends in a newline, while the last
    // partial line ends in a space with no newline.
    EXPECT_EQ(run(25, "", 0, nullptr, nullptr),
              "KOREVA_QRZ_HYDROGRAPH_FILE\n0\n20030704\n905\n15\n25\n"
              "     0.5000      1.0000      1.5000      2.0000      2.5000      3.0000      3.5000"
              "      4.0000      4.5000      5.0000\n"
              "     5.5000      6.0000      6.5000      7.0000      7.5000      8.0000      8.5000"
              "      9.0000      9.5000     10.0000\n"
              "    10.5000     11.0000     11.5000     12.0000     12.5000 ");
}

TEST_F(QrzHydrograph, TenLinesAndTwoLocations) {
    write_outlet(10, 1.25);
    // The location series as the run writes it: time, then one discharge per location.
    std::string series;
    char line[128];
    for (int p = 1; p <= 10; ++p) {
        std::snprintf(line, sizeof line, "%14.8lf %16.8lf %16.8lf \n", 15.0 * p, 0.1 * p, 10.0 * p);
        series += line;
    }
    write_file(path("locations.txt"), series);
    // Index 0 of hlink and hnode is never printed: locations 1 and 2 give the header pairs 1 3 and
    // 2 5.
    const int hlink[] = {0, 1, 2};
    const int hnode[] = {0, 3, 5};
    // Location i's block takes column i + 1 of the series, after the time column; every block but
    // the last is followed by a blank line.
    EXPECT_EQ(run(10, "locations.txt", 2, hlink, hnode),
              "KOREVA_QRZ_HYDROGRAPH_FILE\n2\n20030704\n905\n15\n10\n1 3\n2 5\n"
              "     1.2500      2.5000      3.7500      5.0000      6.2500      7.5000      8.7500"
              "     10.0000     11.2500     12.5000\n\n"
              "     0.1000      0.2000      0.3000      0.4000      0.5000      0.6000      0.7000"
              "      0.8000      0.9000      1.0000\n\n"
              "    10.0000     20.0000     30.0000     40.0000     50.0000     60.0000     70.0000"
              "     80.0000     90.0000    100.0000\n");
}

TEST_F(QrzHydrograph, ShortFilesLeaveOutletGapsAndLocationZeros) {
    write_outlet(2, 1.0);
    write_file(path("locations.txt"), "   15.00000000       7.00000000 \n"
                                      "   30.00000000 \n");
    const int hlink[] = {0, 4};
    const int hnode[] = {0, 1};
    // With count 3, the two-line outlet file prints only two values, while the location block
    // prints 0 for the line that lacks its column and for the missing third line.
    EXPECT_EQ(run(3, "locations.txt", 1, hlink, hnode),
              "KOREVA_QRZ_HYDROGRAPH_FILE\n1\n20030704\n905\n15\n3\n4 1\n"
              "     1.0000      2.0000 \n"
              "     7.0000      0.0000      0.0000 ");
}

TEST_F(QrzHydrograph, LocationsWithoutTheirFileCountNone) {
    write_outlet(1, 2.0);
    const int hlink[] = {0, 1};
    const int hnode[] = {0, 1};
    EXPECT_EQ(run(1, "", 1, hlink, hnode),
              "KOREVA_QRZ_HYDROGRAPH_FILE\n0\n20030704\n905\n15\n1\n     2.0000 ");
}

} // namespace
