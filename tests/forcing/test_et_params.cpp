/*
 * Tests for reading evapotranspiration parameter maps. A long-term Penman-Monteith run reads the
 * albedo map into both `alb` and `albedo_w_snow`, and prints each reading message to the screen
 * and to the summary file. When the soil has no `Wp` array, the wilting-point map stays unread. An
 * event run with Green-Ampt leaves the albedo map unread and takes only the initial moisture.
 */
#include <cstring>
#include <string>

#include "forcing/et_params.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "soil/infil_params.h"
#include "soil/soil_fixture.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"

namespace {

using soil_test::grass_map;

// Adds nothing to SoilTest; `make_run`, `write`, `out`, `dir` and `var` come from that fixture.
class EtParams : public soil_test::SoilTest {};

TEST_F(EtParams, LongTermPenmanMapsAndTheirMessages) {
    make_run({"11"}, [](main_var_struct& var) {
        var.long_term = var.forcing->et_calc_penman = 1;
        // The chained assignment sets all three switches to 1, so the albedo, vegetation-height
        // and wilting-point reads are all requested.
        var.forcing->albedo = var.forcing->vheight = var.forcing->wilting_point = 1;
    });
    var->forcing->alb.alloc(2, "test");
    var->forcing->veg.alloc(2, "test");
    var->forcing->albedo_w_snow.alloc(2, "test");
    var->forcing_opts->albedo_file = write("alb.asc", grass_map({"0.2 0.3"}));
    ASSERT_TRUE(var->forcing->albedo_fp.open(var->forcing_opts->albedo_file, "r"));
    var->forcing_opts->wilting_point_file = write("wp.asc", grass_map({"0.1 0.1"}));
    ASSERT_TRUE(var->forcing->wilting_point_fp.open(var->forcing_opts->wilting_point_file, "r"));
    ASSERT_TRUE(var->input->summary_fp.open(dir.file("summary.txt"), "w"));
    // Messages also go to the summary file, which is checked below; the pointer is reset before
    // the file closes so later writes don't reach a closed file.
    errptr.out = &var->input->summary_fp;
    // Both are cleared before the reads whose printed messages the test compares.
    var->super_quiet = 0;
    var->toolbox_mode = 0;
    // The wilting-point map is the soil's, which the infiltration reader passes right after.
    const std::string screen = out([&] {
        Read_ET(var.get());
        et_read_wilting_point(var.get(), var->soil->Wp);
    });
    errptr.out = nullptr;
    var->input->summary_fp.close();
    EXPECT_EQ(errptr.stop, 0);
    // The map row "0.2 0.3" gives cell 1 the value 0.2 and cell 2 the value 0.3.
    EXPECT_DOUBLE_EQ(var->forcing->alb[2], 0.3);
    EXPECT_DOUBLE_EQ(var->forcing->albedo_w_snow[1], 0.2);
    // The vegetation height stays the mapping table's.
    EXPECT_EQ(screen, "reading albedo map from file: " + var->forcing_opts->albedo_file +
                          "\nreading vegetation-height table and map from the master table file\n");
    EXPECT_EQ(korve_test::read_file(dir.file("summary.txt")),
              "reading albedo map from file: " + var->forcing_opts->albedo_file +
                  "\nreading vegetation-height table and map from the master table file\n");
    // This run has no wilting-point array: the map is left unread.
    EXPECT_EQ(var->soil->Wp, nullptr);
    // The wilting-point file is still open because nothing read from it.
    EXPECT_TRUE(static_cast<bool>(var->forcing->wilting_point_fp));
}

TEST_F(EtParams, EventRunsReadOnlyTheInitialMoisture) {
    make_run({"11"}, [](main_var_struct& var) {
        var.input->green_ampt = 1;
        var.forcing->albedo = var.soil->moisture = 1;
    });
    var->forcing->alb.alloc(2, "alb");
    var->forcing_opts->albedo_file = write("alb.asc", grass_map({"0.2 0.3"}));
    ASSERT_TRUE(var->forcing->albedo_fp.open(var->forcing_opts->albedo_file, "r"));
    var->soil_opts->moisture_file = write("thi.asc", grass_map({"0.25 0.3"}));
    ASSERT_TRUE(var->soil->moisture_fp.open(var->soil_opts->moisture_file, "r"));
    // The evapotranspiration reader, then the soil's own reader of its initial moisture, as the
    // infiltration reader calls them.
    Read_ET(var.get());
    // Read_ET runs first, then the moisture reader, the same order the infiltration reader uses.
    Read_Initial_Moisture(var.get());
    // Although the albedo map holds 0.2, this non-long-term run doesn't read it, so cell 1 stays
    // at 0.
    EXPECT_DOUBLE_EQ(var->forcing->alb[1], 0.0);
    EXPECT_DOUBLE_EQ(var->soil->thi[1], 0.25);
    EXPECT_DOUBLE_EQ(var->soil->thi[2], 0.3);
}

} // namespace
