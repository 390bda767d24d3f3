#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forcing/forcing_state.h"
#include "forcing/radar.h"
#include "soil/soil_state.h"
#include "rain_fixture.h"
#include "run/run_record.h"

using namespace rain_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// A model grid of 2 rows x 3 columns of 100 m with its north-west corner at (0, 300), set up
// for radar with the header of `grid`.
struct radar_case {
    korve_test::TempDir dir;
    std::unique_ptr<run_record> var = make_state(2, 3, 100.0, {}, 0.0, 300.0);

    std::string write(const std::string& name, const std::string& text) {
        korve_test::write_file(dir.file(name), text);
        return dir.file(name);
    }
    // Maps the model cells with the header of `file`; returns the printed text.
    std::string map(const std::string& file) {
        SetupKORVEDataForRadar(&var->forcing->radar, var.get());
        CaptureStdout();
        SetupRadarMapping(file.c_str(), &var->forcing->radar, var->mask);
        return GetCapturedStdout();
    }
};

} // namespace

// Every model cell, the last row and column included, takes the radar cell under its centre;
// cells north of the radar grid take its first row.
TEST(Radar, MapsCellsToRadarCells) {
    struct map_case {
        double model_north;
        std::vector<int> expect; // radar cell of model cells 1..6
    };
    const std::vector<map_case> cases = {
        {300.0, {0, 1, 2, 3, 4, 5}},
        {400.0, {0, 1, 2, 0, 1, 2}}, // the top row lies north of the radar grid
    };
    for (const auto& c : cases) {
        radar_case r;
        r.var->north = c.model_north;
        const std::string grid = r.write("g.asc", grid_text(3, 3, 0, 0, 100, -9999, {}));
        EXPECT_EQ(r.map(grid), "");
        EXPECT_EQ(errptr.stop, 0);
        for (int cell = 1; cell <= 6; ++cell)
            EXPECT_EQ(r.var->forcing->radar.korve_to_precip[cell], c.expect[cell - 1]) << cell;
    }
}

// A cell south or east of the radar grid stops the run with code 102.
TEST(Radar, CellOutsideRadarGridStopsWithCode102) {
    struct out_case {
        std::string grid;
        std::string says;
    };
    const std::vector<out_case> cases = {
        {grid_text(3, 1, 0, 200, 100, -9999, {}), "Error!! p_I=1, p_J=0\n"},
        {grid_text(2, 3, 0, 0, 100, -9999, {}), "Error!! p_I=0, p_J=2\n"},
    };
    for (const auto& c : cases) {
        radar_case r;
        EXPECT_EQ(r.map(r.write("g.asc", c.grid)), c.says);
        EXPECT_EQ(errptr.code, ERR_RADAR_MAPPING);
        EXPECT_EQ(errptr.stop, 1);
    }
}

// A header that cannot be read stops the mapping: no stale map stays in use.
TEST(Radar, UnreadableHeaderStopsTheMapping) {
    radar_case r;
    const std::string bad = r.write("bad.asc", "ncols 3\nnrows x\n");
    const std::string out = r.map(bad);
    EXPECT_NE(out.find("Error: unable to read radar header in file " + bad + "\n"),
              std::string::npos);
    EXPECT_EQ(errptr.code, ERR_STOP);
    EXPECT_EQ(r.var->forcing->radar.ncols, 0); // nothing of the bad header was taken
}

// A radar grid beyond the limits of any grid of the run is refused as its header is read,
// before its value table is sized; a count that is no whole int is named with its line.
TEST(Radar, GridBeyondTheSizeLimitsIsRefused) {
    struct size_case {
        std::string ncols, nrows, line; // line: the Error line naming the count, if any
    };
    const std::vector<size_case> sizes = {
        {"20000", "20000", ""},  // 400 million cells: an int, but more than a grid may hold
        {"1000001", "1", ""},    // columns beyond the limit
        {"1", "1000001", ""},    // rows beyond the limit
        {"2147483647", "2", ""}, // the largest int
        {"3", "99999999999", "line 2: the radar row count 99999999999 is outside"},
        {"3O", "2", "line 1: the radar column count \"3O\" is not a number"},
    };
    for (const size_case& s : sizes) {
        radar_case r;
        const std::string big =
            r.write("big.asc", "ncols " + s.ncols + "\nnrows " + s.nrows +
                                   "\nxllcorner 0\nyllcorner 0\ncellsize 100\nNODATA_value -1\n");
        const std::string out = r.map(big);
        EXPECT_NE(out.find("Error: unable to read radar header in file " + big + "\n"),
                  std::string::npos)
            << s.ncols << " x " << s.nrows;
        EXPECT_NE(out.find(s.line), std::string::npos) << out;
        EXPECT_EQ(errptr.code, ERR_STOP);
        EXPECT_EQ(r.var->forcing->radar.ncols, 0);
        EXPECT_EQ(r.var->forcing->radar.precip_data, nullptr);
    }
}

// Values in inches per hour become mm/h, RADAR_MM keeps them; no-data and negative values
// are 0; above 100 mm/h is reported; the peak is printed.
TEST(Radar, ReadsGridValuesInMillimetresPerHour) {
    struct value_case {
        double value;
        int radar_mm;
        double stored;
        bool suspicious;
    };
    const std::vector<value_case> cases = {
        {2.0, 0, 50.8, false},   {2.0, 1, 2.0, false},  {5.0, 0, 127.0, true},
        {150.0, 1, 150.0, true}, {-3.0, 0, 0.0, false}, {-9998.995, 0, 0.0, false},
        {7.005, 1, 0.0, false}, // within 0.01 of the no-data value 7
    };
    for (const auto& c : cases) {
        radar_case r;
        const double nodata = c.value > 7 && c.value < 7.01 ? 7.0 : -9999.0;
        const std::string grid = r.write(
            "g.asc", grid_text(3, 3, 0, 0, 100, nodata, {0.5, 0, 0, 0, c.value, 0, 0, 0, 0}));
        ASSERT_EQ(r.map(grid), "");
        CaptureStdout();
        ASSERT_EQ(ReadRadarPrecip(grid.c_str(), &r.var->forcing->radar, c.radar_mm), 0);
        const std::string out = GetCapturedStdout();
        EXPECT_NEAR(r.var->forcing->radar.precip_data[4], c.stored, 1e-12) << c.value;
        const double first = c.radar_mm ? 0.5 : 12.7;
        const double peak = c.stored > first ? c.stored : first;
        char expect[300] = "";
        if (c.suspicious)
            std::snprintf(expect, sizeof expect,
                          "Warning: suspiciously high value of precipitation: (%lf) in cell "
                          "(1,1) from radar rainfall.\n",
                          c.stored);
        char peak_line[100];
        std::snprintf(peak_line, sizeof peak_line, "Peak rainfall rate read: %lf mm/hr\n", peak);
        EXPECT_EQ(out, std::string(expect) + peak_line) << c.value;
    }
}

// A grid that cannot be opened, has another size or cannot be read to its end fails with a
// line naming the file.
TEST(Radar, GridFailuresNameTheFile) {
    radar_case r;
    const std::string first = r.write("first.asc", grid_text(3, 3, 0, 0, 100, -9999, {}));
    ASSERT_EQ(r.map(first), "");
    struct fail_case {
        std::string file;
        std::string says;
    };
    const std::vector<fail_case> cases = {
        {r.dir.file("missing.asc"), "Error: unable to open radar precip file "},
        {r.write("wide.asc", grid_text(4, 3, 0, 0, 100, -9999, {})),
         "is a grid of 4 columns and 3 rows; the event's radar grid has 3 columns and 3 rows"},
        {r.write("short.asc", grid_text(3, 3, 0, 0, 100, -9999, {}).substr(0, 110)),
         "Error in reading radar precip file "},
        // A value as a whole word, finite: the run stops naming the line and the word.
        {r.write("inf.asc",
                 grid_text(3, 3, 0, 0, 100, -9999, {})
                     .replace(grid_text(3, 3, 0, 0, 100, -9999, {}).find("\n0.0") + 1, 8, "1e999")),
         "line 7: the radar value \"1e999\" is not a finite number"},
        {r.write("word.asc",
                 grid_text(3, 3, 0, 0, 100, -9999, {})
                     .replace(grid_text(3, 3, 0, 0, 100, -9999, {}).find("\n0.0") + 1, 8, "2O")),
         "line 7: the radar value \"2O\" is not a number"},
    };
    for (const auto& c : cases) {
        CaptureStdout();
        EXPECT_EQ(ReadRadarPrecip(c.file.c_str(), &r.var->forcing->radar, 0), -1) << c.file;
        const std::string out = GetCapturedStdout();
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
        EXPECT_NE(out.find(c.file), std::string::npos) << out;
    }
    errptr = err_struct();
}

// The grid goes onto the cells through the map; the applied peak is printed.
TEST(Radar, PutsGridOntoCells) {
    radar_case r;
    const std::string grid =
        r.write("g.asc", grid_text(3, 3, 0, 0, 100, -9999, {1, 2, 3, 4, 5, 6, 70, 80, 90}));
    ASSERT_EQ(r.map(grid), "");
    CaptureStdout();
    ASSERT_EQ(ReadRadarPrecip(grid.c_str(), &r.var->forcing->radar, 1), 0);
    EXPECT_TRUE(PutRadarPrecipToGrid(&r.var->forcing->radar));
    const std::string out = GetCapturedStdout();
    for (int cell = 1; cell <= 6; ++cell)
        EXPECT_EQ(r.var->forcing->ri[cell], double(cell)) << cell;
    EXPECT_NE(out.find("Peak rainfall applied to watershed: 6.000000 mm/hr\n"), std::string::npos);

    r.var->forcing->radar.korve_to_precip[3] = 9;
    CaptureStdout();
    EXPECT_FALSE(PutRadarPrecipToGrid(&r.var->forcing->radar));
    EXPECT_EQ(GetCapturedStdout(), "Error: cellnum=9, totcells=9\n");
}

TEST(Radar, CellCentresAndRadarCells) {
    double x = 0.0;
    double y = 0.0;
    XYfromIJ(1000.0, 500.0, 2, 3, &x, &y, 10.0);
    EXPECT_EQ(x, 525.0);
    EXPECT_EQ(y, 985.0);
    int row = -1;
    int col = -1;
    IJfromXY(1000.0, 500.0, 525.0, 985.0, &row, &col, 20.0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 1);
    IJfromXY(1000.0, 500.0, 480.0, 1100.0, &row, &col, 20.0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
}
