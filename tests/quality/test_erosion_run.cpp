// A whole run with overland erosion through the driver: a plane under rain with the two
// sediment tables, no channel, hydrograph interval equal to the overland step. The outlet
// sediment file's rates times the step add up to the sediment that left through the outlet,
// and the three sediment maps are written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>
#include <algorithm>

#include "acceptance/synthetic.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "run/driver.h"
#include "sed_fixture.h"
#include "test_util.h"
#include "output/map_dataset_reader.h"

namespace {

// The sediment that has left through the outlet, as the run state held it after each pass.
double outlet_store = 0.0;
int outlet_cell = 0;
// Each cell's suspended volume summed over the classes at every map time.
std::vector<std::vector<double>> suspended_at_maps;

void take_outlet(main_var_struct* var, const char* step) {
    if (std::string(step) != "mainloop_write_maps" || !var->quality->ov_sed) return;
    outlet_cell = var->outlet_cell;
    outlet_store = var->quality->ov_sed->vol_sed[outlet_cell][0][SED_STORE_OUTLET];
    const int interval = var->map_interval < 1 ? 1 : var->map_interval;
    if ((var->step - 1) % interval != 0) return;
    std::vector<double> cells;
    for (int c = 1; c <= var->num_cells; ++c) {
        double sum = 0.0;
        for (int k = 1; k <= var->input->sed_flags.num_sed_classes; ++k)
            sum += var->quality->ov_sed->vol_sed[c][k][SED_STORE_SUSPENDED];
        cells.push_back(sum);
    }
    suspended_at_maps.push_back(cells);
}

using sed_test::row;
using sed_test::sed_row;

// MAP_TYPE 1 and 2 write the three maps as dataset files, closed by their end record, MAP_TYPE
// 0 as grid files in the folders that the cards name, one per map time. The suspended-sediment
// map holds each cell's suspended volume summed over the classes at the map time.
TEST(ErosionRun, OutletSedimentAddsUpToTheOutletStore) {
    for (int map_type : {2, 1, 0}) {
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
            "VOL_SED_SUSP susp\nMAX_SED_FLUX flux\nNET_SED_VOLUME net\nMAP_FREQ 10\nMAP_TYPE " +
            std::to_string(map_type) + "\n";
        for (const char* name : {"susp", "flux", "net"})
            if (map_type == 0) std::filesystem::create_directory(dir.file(name));
        korve_test::write_file(dir.file("project.prj"), prj);

        errptr = err_struct();
        ResetNamingSettings();
        std::string folder = dir.path() + "/";
        SetProjectFolder(folder);
        main_set_step_probe(take_outlet);
        outlet_store = 0.0;
        suspended_at_maps.clear();
        testing::internal::CaptureStdout();
        const int status = main_korve(dir.file("project.prj").c_str(), nullptr, nullptr);
        const std::string screen = testing::internal::GetCapturedStdout();
        main_set_step_probe(nullptr);
        ResetNamingSettings();
        ASSERT_EQ(status, 0) << screen;
        // Each map file is opened once: no error on the way.
        EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;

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
        ASSERT_EQ(suspended_at_maps.size(), 3u); // minutes 0, 10 and 20
        for (const char* name : {"susp", "flux", "net"}) {
            const std::string file = dir.file(name);
            ASSERT_TRUE(std::filesystem::exists(file)) << name;
            if (map_type == 1) {
                EXPECT_EQ(map_dataset::ascii_steps(file), 3) << name;
                EXPECT_TRUE(map_dataset::ascii_closed(file)) << name;
            } else if (map_type == 2) {
                bool ok = false;
                const auto steps = map_dataset::read_binary(file, p.rows * p.cols, &ok);
                EXPECT_TRUE(ok) << name;
                EXPECT_EQ(steps.size(), 3u) << name;
                if (std::string(name) == "susp" && steps.size() == 3u) {
                    for (size_t m = 0; m < 3; ++m)
                        EXPECT_EQ(steps[m].values, suspended_at_maps[m]) << m;
                }
            } else {
                for (int m = 1; m <= 3; ++m) {
                    char grid[80];
                    std::snprintf(grid, sizeof grid, "%s/%s.%04d.asc", name,
                                  std::string(name) == "susp"   ? "vol_sed_susp"
                                  : std::string(name) == "flux" ? "max_sed_flux"
                                                                : "net_sed_volume",
                                  m);
                    EXPECT_TRUE(std::filesystem::exists(dir.file(grid))) << grid;
                }
            }
        }
        double most = 0.0;
        for (const auto& cells : suspended_at_maps)
            for (double v : cells)
                most = std::max(most, v);
        EXPECT_GT(most, 0.0);
        EXPECT_NE(screen.find("Reading sediments table from mapping table file"),
                  std::string::npos);
        errptr = err_struct();
    }
}

} // namespace
