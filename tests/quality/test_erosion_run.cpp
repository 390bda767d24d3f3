// A whole run with overland erosion through the driver: a plane under rain with the two
// sediment tables, no channel, hydrograph interval equal to the overland step. The outlet
// sediment file's rates times the step add up to the sediment that left through the outlet,
// and the three sediment maps are written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "acceptance/synthetic.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "run/driver.h"
#include "sed_fixture.h"
#include "test_util.h"

namespace {

// The sediment that has left through the outlet, as the run state held it after each pass.
double outlet_store = 0.0;
int outlet_cell = 0;

void take_outlet(main_var_struct* var, const char* step) {
    if (std::string(step) != "mainloop_write_maps" || !var->quality->ov_sed) return;
    outlet_cell = var->outlet_cell;
    outlet_store = var->quality->ov_sed->vol_sed[outlet_cell][0][SED_STORE_OUTLET];
}

using sed_test::row;
using sed_test::sed_row;

// MAP_TYPE 1 writes the three maps as dataset files, MAP_TYPE 0 as grid files in the folders
// that the cards name.
TEST(ErosionRun, OutletSedimentAddsUpToTheOutletStore) {
    for (int map_type : {1, 0}) {
        SCOPED_TRACE(map_type);
        korve_test::TempDir dir{"korve_erosion"};
        synthetic::plane p;
        p.rows = 6;
        p.cols = 3;
        p.slope = 0.05;
        p.rain = 80.0;
        p.rain_minutes = 20.0;
        p.minutes = 30.0;
        p.dt = 30.0;
        p.hyd_freq = 0.5; // one line per overland step
        synthetic::write(p, dir.path());
        korve_test::write_file(dir.file("landuse.asc"), synthetic::uniform_map(p, "1"));
        korve_test::write_file(dir.file("table.cmt"),
                               "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc Land use\n"
                               "SEDIMENTS\nNUM_SED 2\nheader\n" +
                                   sed_row("2.65 0.3 0 sand.out") +
                                   sed_row("2.65 0.02 0 fine.out") +
                                   "SOIL_EROSION_PROPS Land use\nNUM_IDS 1\nNUM_SED 2\nheader\n" +
                                   row("1", "60 2e-4 1 0 1 0.5 0.5"));
        std::string prj = korve_test::read_file(dir.file("project.prj"));
        prj +=
            "MAPPING_TABLE table.cmt\nSOIL_EROSION 2\nSAND_SIZE 0.1\nOUTLET_SED_FLUX sed.out\n"
            "VOL_SED_SUSP susp.dat\nMAX_SED_FLUX flux\nNET_SED_VOLUME net\nMAP_FREQ 10\nMAP_TYPE " +
            std::to_string(map_type) + "\n";
        for (const char* name : {"flux", "net"})
            if (map_type == 0) std::filesystem::create_directory(dir.file(name));
        korve_test::write_file(dir.file("project.prj"), prj);

        errptr = err_struct();
        ResetNamingSettings();
        std::string folder = dir.path() + "/";
        SetProjectFolder(folder);
        main_set_step_probe(take_outlet);
        outlet_store = 0.0;
        testing::internal::CaptureStdout();
        const int status = main_korve(dir.file("project.prj").c_str(), nullptr, nullptr);
        const std::string screen = testing::internal::GetCapturedStdout();
        main_set_step_probe(nullptr);
        ResetNamingSettings();
        ASSERT_EQ(status, 0) << screen;

        const std::string text = korve_test::read_file(dir.file("sed.out"));
        double sum = 0.0, t = 0.0, rate = 0.0;
        int used = 0, lines = 0;
        for (const char* s = text.c_str(); std::sscanf(s, "%lf %lf%n", &t, &rate, &used) == 2;
             s += used) {
            sum += rate * p.dt;
            ++lines;
        }
        EXPECT_EQ(lines, 61); // from time 0 on
        // "%16.8lf %16.10lf\n": 16 + 1 + 16 characters before the line end
        EXPECT_EQ(text.find('\n'), 33u) << text.substr(0, 40);
        ASSERT_GT(outlet_store, 0.0) << screen;
        // The file keeps ten decimals of each rate.
        EXPECT_NEAR(sum, outlet_store, lines * 0.5e-10 * p.dt);
        ASSERT_TRUE(std::filesystem::exists(dir.file("susp.dat")));
        if (map_type == 1) {
            EXPECT_GT(std::filesystem::file_size(dir.file("susp.dat")), 0u);
        }
        for (const char* name : {"flux", "net"}) {
            const auto file = std::filesystem::path(dir.file(name));
            ASSERT_TRUE(std::filesystem::exists(file)) << name;
            if (map_type == 1)
                EXPECT_GT(std::filesystem::file_size(file), 0u) << name;
            else
                EXPECT_FALSE(std::filesystem::is_empty(file)) << name;
        }
        EXPECT_NE(screen.find("Reading sediments table from mapping table file"),
                  std::string::npos);
        errptr = err_struct();
    }
}

} // namespace
