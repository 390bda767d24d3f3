// BMP storage units: the four flow rules, one BMP's water balance (detention, infiltration
// before outflow, the soil layer's drainage, evaporation, zero area, the cell area), the BMP
// step with its totals and clock, and the reader of the BMPS table with its errors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bound_fixture.h"
#include "forcing/forcing_state.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "overland/bmp.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "soil/soil_state.h"

using bound_test::make_state;
using bound_test::printed;

namespace {

// The BMP of one cell, with its rules and properties.
struct bmp_def {
    // Fields are filled by position in the cases below, so their order must not change. For
    // example, {1, 20, 0, 0, 1, 100} is cell 1, area 20 m2, no detention, Ksat 0, inflow rule 1
    // with 100. cell is the 1-based cell number the BMP sits on.
    int cell = 1;
    double area = 20.0; // m2
    double det = 0.0;   // m
    double ksat = 0.0;  // cm/h
    // Rule numbers follow bmp_flow: 1 takes a percent of the available volume, 2 a fixed discharge
    // in m3/s, 3 a weir and 4 Manning flow. Each takes its variable from in_var or out_var; 0 or
    // any other number moves nothing.
    int in_rule = 0;
    double in_var = 0.0;
    int out_rule = 0;
    double out_var = 0.0;
    double soil_depth = 0.0; // m
    double vol = 0.0;        // initial storage, m3
    double soil_vol = 0.0;   // initial soil water, m3
};

// Gives the run state a BMP record holding the given BMPs.
void add_bmps(main_var_struct* var, const std::vector<bmp_def>& defs) {
    var->overland_opts->ov_bmp = 1;
    // A fresh record on each call, so the BMPs are numbered 1..k in the order of defs.
    var->ov->BMP = std::make_unique<BMP_struct>();
    BMP_struct& b = *var->ov->BMP;
    // type, GNUM and GNUM_num get num_cells entries and the per-BMP properties k entries; all are
    // read from index 1, as the loop below writes them.
    const int n = var->num_cells;
    const int k = static_cast<int>(defs.size());
    b.num_bmps = k;
    b.type.alloc(n, "t");
    b.GNUM.alloc(n, "g");
    b.GNUM_num.alloc(n, "gn");
    for (fixed_array_1d<double>* p : {&b.area, &b.vol, &b.Ksat, &b.det, &b.inflow_var,
                                      &b.outflow_var, &b.soil_depth, &b.soil_vol})
        p->alloc(k, "bmp");
    b.inflow_type.alloc(k, "i");
    b.outflow_type.alloc(k, "o");
    // BMP i takes defs[i - 1]; GNUM[i] gives its cell and GNUM_num[cell] maps back to i.
    for (int i = 1; i <= k; ++i) {
        const bmp_def& s = defs[static_cast<size_t>(i - 1)];
        b.GNUM[i] = s.cell;
        b.GNUM_num[s.cell] = i;
        b.area[i] = s.area;
        b.det[i] = s.det;
        b.Ksat[i] = s.ksat;
        b.inflow_type[i] = s.in_rule;
        b.inflow_var[i] = s.in_var;
        b.outflow_type[i] = s.out_rule;
        b.outflow_var[i] = s.out_var;
        b.soil_depth[i] = s.soil_depth;
        b.vol[i] = s.vol;
        b.soil_vol[i] = s.soil_vol;
    }
}

} // namespace

TEST(OverlandBmp, FlowRules) {
    struct Case {
        const char* name;
        int rule;
        double p, y, V;
        double expect;
    };
    // dt 10 s, slopes 0.03 and 0.04, n 0.05.
    const std::vector<Case> cases = {
        {"percent of the available volume", 1, 25.0, 0.0, 8.0, 2.0},
        {"fixed discharge", 2, 0.01, 0.0, 8.0, 0.1},
        {"critical-depth weir", 3, 2.0, 0.3, 8.0, 5.602856414365801},
        {"Manning flow", 4, 2.0, 0.2, 8.0, 6.1177959306538385},
        {"never more than the available volume", 2, 10.0, 0.0, 8.0, 8.0},
        {"nothing from an empty store", 2, 0.01, 0.0, 1e-16, 0.0},
        {"unknown rule", 5, 25.0, 0.3, 8.0, 0.0},
        {"no rule", 0, 25.0, 0.3, 8.0, 0.0},
        {"nothing moves backwards", 2, -0.01, 0.0, 8.0, 0.0},
    };
    // Each case calls bmp_flow(rule, p, y, V) over a 10 s step. Rule 1 with 25 takes 25 % of 8 m3
    // = 2 m3. Rule 2 with 0.01 m3/s gives 0.01 × 10 s = 0.1 m3. Rule 2 with 10 m3/s would give 100
    // m3 but stops at the 8 m3 available. A store of 1e-16 m3 counts as empty, and a negative
    // discharge gives 0, not a negative flow.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(bmp_flow(c.rule, c.p, c.y, c.V, 10.0, 0.03, 0.04, 0.05), c.expect, 1e-12);
    }
}

TEST(OverlandBmp, EvaporationRate) {
    auto var = make_state(1, 1);
    var->long_term = 1;
    var->forcing->hmet_temper = 20.0;
    var->forcing->hmet_rh = 50.0;
    var->forcing->hmet_vel = 2.0;
    EXPECT_NEAR(bmp_evaporation_rate(var.get()), 3.9622180532952886e-08, 1e-20);
    // A positive rate needs long_term set and air above 0 degrees. Each check below switches off
    // one condition (0 degrees, -5 degrees, long_term 0) and gets exactly 0.
    var->forcing->hmet_temper = 0.0;
    EXPECT_EQ(bmp_evaporation_rate(var.get()), 0.0);
    var->forcing->hmet_temper = -5.0;
    EXPECT_EQ(bmp_evaporation_rate(var.get()), 0.0);
    var->forcing->hmet_temper = 20.0;
    var->long_term = 0;
    EXPECT_EQ(bmp_evaporation_rate(var.get()), 0.0);
}

// One BMP over a step of 60 s on a cell of 10 m (100 m2), BMP area 20 m2, Ksat 1 cm/h
// (0.00333 m3 a step through the floor) unless the case says otherwise.
TEST(OverlandBmp, WaterBalanceOfOneBmp) {
    const double I = 1.0 / 360000.0 * 20.0 * 60.0;
    struct Case {
        const char* name;
        bmp_def def;
        double h0;
        // evap is the rate handed to BMP_structure. dx is the cell size, so the cell area is dx ×
        // dx, 100 m2 for dx 10.
        double evap;
        double dx;
        // expected
        bmp_balance r;
        double h, vol, soil_vol;
        int released;
    };
    const std::vector<Case> cases = {
        {"a dry cell sends nothing", {1, 20, 0, 0, 1, 100}, 0.0, 0, 10, {}, 0.0, 0.0, 0.0, 0},
        {"storage at or below the detention volume releases nothing",
         {1, 20, 0.5, 1, 1, 50, 1, 100},
         0.1,
         0,
         10,
         {5.0, 0.0, I, I},
         0.05,
         5.0 - I,
         0.0,
         0},
        {"storage above the detention volume is released",
         {1, 20, 0.5, 1, 0, 0, 2, 0.01, 0, 12.0},
         0.0,
         0,
         10,
         {0.0, 0.6, I, I},
         0.006,
         12.0 - I - 0.6,
         0.0,
         1},
        {"infiltration before outflow: a small storage empties into the floor",
         {1, 20, 0, 1, 0, 0, 1, 100, 0, 0.002},
         0.0,
         0,
         10,
         {0.0, 0.0, 0.002, 0.002},
         0.0,
         0.0,
         0.0,
         0},
        {"a soil layer drains by its relative saturation",
         {1, 20, 10, 1, 0, 0, 0, 0, 0.5, 5.0, 2.0},
         0.0,
         0,
         10,
         {0.0, 0.0, I, 2.059235537303751e-05},
         0.0,
         5.0 - I,
         2.0033127409779605,
         0},
        {"evaporation grows with the square root of the area in km2",
         {1, 100, 10, 0, 0, 0, 0, 0, 0, 10.0},
         0.0,
         1e-6,
         10,
         {0.0, 0.0, 0.0, 0.0, 6e-5},
         0.0,
         10.0 - 6e-5,
         0.0,
         0},
        {"evaporation takes at most the storage",
         {1, 100, 10, 0, 0, 0, 0, 0, 0, 1e-5},
         0.0,
         1e-6,
         10,
         {0.0, 0.0, 0.0, 0.0, 1e-5},
         0.0,
         0.0,
         0.0,
         0},
        {"a BMP of zero area drains nothing and releases at depth 0",
         {1, 0, 0.5, 1, 0, 0, 1, 10, 0.5, 5.0},
         0.0,
         1e-6,
         10,
         {0.0, 0.5, 0.0, 0.0},
         0.005,
         4.5,
         0.0,
         1},
        {"the cell area is dx x dx, also for a grid size that is not whole",
         {1, 20, 10, 0, 2, 1.0},
         0.1,
         0,
         30.5,
         {60.0, 0.0, 0.0, 0.0},
         0.1 - 60.0 / 930.25,
         60.0,
         0.0,
         0},
        {"the inflow rule never takes more than the cell holds",
         {1, 20, 10, 0, 1, 100.0},
         0.1,
         0,
         30.5,
         {93.025, 0.0, 0.0, 0.0},
         0.0,
         93.025,
         0.0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its own one-cell grid of size dx, so no store or flag carries over
        // between cases.
        auto var = make_state(1, 1, c.dx);
        add_bmps(var.get(), {c.def});
        var->ov->h[1] = c.h0;
        const bmp_balance r = BMP_structure(var.get(), 1, 60.0, c.evap);
        EXPECT_NEAR(r.v_in, c.r.v_in, 1e-12);
        EXPECT_NEAR(r.v_out, c.r.v_out, 1e-12);
        EXPECT_NEAR(r.infil, c.r.infil, 1e-15);
        EXPECT_NEAR(r.drain, c.r.drain, 1e-15);
        EXPECT_NEAR(r.evap, c.r.evap, 1e-15);
        // Cell-area case: dx 30.5 gives 930.25 m2, so h0 0.1 is 93.025 m3. Rule 2 at 1 m3/s takes
        // 60 m3 and leaves 0.1 - 60/930.25 m. Rule 1 at 100 % takes the whole 93.025 m3 and leaves
        // 0.
        EXPECT_NEAR(var->ov->h[1], c.h, 1e-12);
        // Zero-area case: there is no floor, so no infiltration and no evaporation, yet rule 1 at
        // 10 % of 5 m3 still releases 0.5 m3, that is 0.005 m on the cell.
        EXPECT_NEAR(var->ov->BMP->vol[1], c.vol, 1e-12);
        EXPECT_NEAR(var->ov->BMP->soil_vol[1], c.soil_vol, 1e-12);
        EXPECT_EQ(var->ov->BMP->released, c.released);
        // Whatever the case, the cell depth never goes below zero.
        EXPECT_GE(var->ov->h[1], 0.0);
    }
}

// The BMP step: acts on its own clock, adds every BMP's volumes to the event and run totals,
// hands the drainage to the cell's subsurface flux in cm, and clears `released` first.
TEST(OverlandBmp, StepTotalsAndClock) {
    // Two cells of 100 m2. BMP 1 on cell 1 has inflow rule 1 at 50 %, outflow rule 2 at 0.01 m3/s
    // and 4 m3 stored above its 2 m3 detention. BMP 2 on cell 2 has inflow rule 2 at 0.002 m3/s,
    // no outflow and a detention of 300 m3.
    auto var = make_state(1, 2);
    // bottomfav receives each cell's drainage, so it must exist before the pass.
    var->soil->bottomfav.alloc(var->num_cells, "bottomfav");
    add_bmps(var.get(), {{1, 20, 0.1, 1, 1, 50, 2, 0.01, 0, 4.0}, {2, 30, 10, 2, 2, 0.002, 0}});
    var->ov->h[1] = 0.1;
    var->ov->h[2] = 0.2;
    // Set beforehand so the last check shows that a pass releasing nothing sets it back to 0.
    var->ov->BMP->released = 1;
    var->ov->bmp_clock.dt_days = var->ov->clock.dt_days;
    // With next half a step ahead, the pass is not due and must leave everything as it was.
    var->ov->bmp_clock.next = var->now + 0.5 * var->ov->clock.dt_days;
    mainloop_ov_BMP(var.get());
    EXPECT_EQ(var->ov->BMP->vol[1], 4.0); // not due
    var->ov->bmp_clock.next = var->now;
    // The pass's step runs from the overland clock's last time to now, in seconds.
    const double dt = (var->now - var->ov->clock.last) * 86400.0;
    mainloop_ov_BMP(var.get());
    const BMP_struct& b = *var->ov->BMP;
    const double i1 = 1.0 / 360000.0 * 20.0 * dt, i2 = 2.0 / 360000.0 * 30.0 * dt;
    // Inflow: BMP 1 takes 50 % of 0.1 m × 100 m2 = 5 m3, and BMP 2 takes 0.002 m3/s for dt.
    // Outflow comes only from BMP 1, at 0.01 m3/s.
    const double in = 5.0 + 0.002 * dt, out = 0.01 * dt;
    EXPECT_NEAR(b.tot_vol_in, in, 1e-12);
    EXPECT_NEAR(b.event_vol_in, in, 1e-12);
    EXPECT_NEAR(b.tot_vol_out, out, 1e-12);
    EXPECT_NEAR(b.event_vol_out, out, 1e-12);
    // The step totals read 0 after the pass, while the event and run totals hold the volumes.
    EXPECT_EQ(b.step_vol_in, 0.0);
    EXPECT_EQ(b.step_vol_out, 0.0);
    EXPECT_NEAR(b.tot_infil_vol, i1 + i2, 1e-15);
    // With no soil layer each BMP drains what it infiltrates: Ksat 1 and 2 cm/h over 20 and 30 m2.
    EXPECT_NEAR(b.tot_drain_vol, i1 + i2, 1e-15);
    EXPECT_NEAR(b.event_drain_vol, i1 + i2, 1e-15);
    // Drainage reaches bottomfav as a depth in cm over the cell: volume / 100 m2 gives m, and ×
    // 100 gives cm.
    EXPECT_NEAR(var->soil->bottomfav[1], i1 / 100.0 * 100.0, 1e-15);
    EXPECT_NEAR(var->soil->bottomfav[2], i2 / 100.0 * 100.0, 1e-15);
    EXPECT_EQ(b.released, 1);
    EXPECT_EQ(var->ov->bmp_clock.last, var->now);
    // The clock moves on by one interval from now, so the next call is due dt_days later.
    EXPECT_DOUBLE_EQ(var->ov->bmp_clock.next, var->now + var->ov->bmp_clock.dt_days);
    // The event start clears the event totals and keeps the run totals.
    var->ov->BMP->clear_event_totals(var->quality->num_contaminants);
    EXPECT_EQ(b.event_vol_in, 0.0);
    EXPECT_EQ(b.event_vol_out, 0.0);
    EXPECT_EQ(b.event_drain_vol, 0.0);
    EXPECT_EQ(b.event_infil_vol, 0.0);
    EXPECT_NEAR(b.tot_vol_in, in, 1e-12);
    // Nothing released in the next step: the flag falls back.
    var->ov->BMP->outflow_type[1] = 0;
    var->ov->bmp_clock.next = var->now;
    mainloop_ov_BMP(var.get());
    EXPECT_EQ(b.released, 0);
}

// Rain on a BMP cell: the share that falls on the BMP's area goes into its storage.
TEST(OverlandBmp, RainOnTheBmpArea) {
    // A BMP of 25 m2 on cell 2 of a two-cell grid of 10 m cells. BMP_take_precip gets the BMP
    // record, a cell, a rain depth and the cell size.
    auto var = make_state(1, 2);
    add_bmps(var.get(), {{2, 25.0}});
    // Cell 1 has no BMP, so the full 0.01 m comes back.
    EXPECT_EQ(BMP_take_precip(var->ov->BMP.get(), 1, 0.01, 10.0), 0.01);
    // On cell 2, 0.01 m × 25 m2 = 0.25 m3 goes to the store, and the cell keeps 0.01 × 75/100 =
    // 0.0075 m.
    EXPECT_NEAR(BMP_take_precip(var->ov->BMP.get(), 2, 0.01, 10.0), 0.0075, 1e-15);
    EXPECT_NEAR(var->ov->BMP->vol[1], 0.25, 1e-15);
    EXPECT_NEAR(var->ov->BMP->tot_precip_vol, 0.25, 1e-15);
}

// ---- Reader ---------------------------------------------------------------------------

namespace {

// Writes a 2 × 2 index map and a mapping table that names it in an INDEX_MAP line, followed by the
// given BMPS block. With the default ids, cells 1 and 3 carry id 1 and cells 2 and 4 id 2.
struct bmp_project {
    bound_test::files f;
    std::string table;
    explicit bmp_project(const std::string& block, const std::string& ids = "1 2\n1 2\n") {
        f.write("bmp.idx", bound_test::map_text(2, 2, ids));
        table = f.write("table.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + f.path("bmp.idx") +
                                         " Bmps\nBMPS Bmps\n" + block);
    }
    // Points the run at the table and sets the three switches under which Read_BMPs reads the BMPS
    // table.
    void attach(main_var_struct* var) const {
        std::snprintf(var->input->mapping_table_file, sizeof var->input->mapping_table_file, "%s",
                      table.c_str());
        var->options->mapping_table = 1;
        var->input->mtable_flags.bmp = 1;
        var->overland_opts->ov_bmp = 1;
    }
};

// Row id 1 has type 0 and yields no BMP. Row id 2 (type 3.7, kept as 3) applies to both cells of
// id 2, which become BMPs 1 and 2.
const std::string kBmpBlock = "NUM_IDS 2\nNUM_CON 1\nID DESC TYPE IN OUT AREA DET KSAT ...\n" +
                              bound_test::table_row(1, "0 1 1 0 0 0 0 0 0 0 0.3") +
                              bound_test::table_row(2, "3.7 2 3 50 250 1.5 0.01 2 40 0.8 0.6");

} // namespace

TEST(OverlandBmpReader, ReadsTheBmpCellsAndTheirProperties) {
    bmp_project p(kBmpBlock);
    auto var = make_state(2, 2);
    p.attach(var.get());
    // One contaminant, with transport and soil erosion on, so the run asks for the trap-efficiency
    // columns checked below.
    var->quality->num_contaminants = 1;
    var->quality->ov_con_trans = 1;
    var->input->sed_flags.soil_erosion = 1;
    const std::string summary = p.f.path("summary.out");
    ASSERT_TRUE(var->input->summary_fp.open(summary.c_str(), "w"));
    // Routing error output to the summary file copies the reader's message there; it is reset
    // before the file closes.
    errptr.out = &var->input->summary_fp;
    const std::string out = printed([&] { Read_BMPs(var.get()); });
    errptr.out = nullptr;
    var->input->summary_fp.close();
    ASSERT_EQ(errptr.stop, 0) << out;
    // rfind at position 0 checks that the output starts with the message.
    EXPECT_EQ(out.rfind("Reading BMP properties table from mapping table file", 0), 0u) << out;
    EXPECT_EQ(korve_test::read_file(summary).rfind(
                  "Reading BMP properties table from mapping table file\n", 0),
              0u);
    const BMP_struct& b = *var->ov->BMP;
    ASSERT_EQ(b.num_bmps, 2);
    // BMPs follow cell order, and cell 1 (id 1) maps to no BMP.
    EXPECT_EQ(b.GNUM[1], 2);
    EXPECT_EQ(b.GNUM[2], 4);
    EXPECT_EQ(b.GNUM_num[4], 2);
    EXPECT_EQ(b.GNUM_num[1], 0);
    EXPECT_EQ(b.type[1], 3);
    EXPECT_EQ(b.inflow_type[1], 2);
    EXPECT_EQ(b.outflow_type[2], 3);
    EXPECT_EQ(b.area[1], 50.0);
    // DET read as 250 is stored as 0.25, and the soil depth read as 40 as 0.4; the other columns
    // keep their values.
    EXPECT_EQ(b.det[1], 0.25);
    EXPECT_EQ(b.Ksat[1], 1.5);
    EXPECT_EQ(b.inflow_var[1], 0.01);
    EXPECT_EQ(b.outflow_var[1], 2.0);
    EXPECT_EQ(b.soil_depth[1], 0.4);
    EXPECT_EQ(b.TSS_TE[2], 0.8);
    EXPECT_EQ(b.Con_TE[2][1], 0.6);
    // Each store starts empty.
    EXPECT_EQ(b.vol[1], 0.0);
    ASSERT_NE(b.Con_in, nullptr);
}

TEST(OverlandBmpReader, StartUpErrors) {
    struct Case {
        const char* name;
        std::string block;
        int mapping_table, flag, ncon;
        std::string expect; // %T stands for the table file
    };
    // Id 1 asks for 150 m2 on a 10 m cell of 100 m2, which triggers the area error of the last
    // case.
    const std::string rows = bound_test::table_row(1, "1 1 1 150 0 0 0 0 0 0") +
                             bound_test::table_row(2, "1 1 1 50 0 0 0 0 0 0");
    const std::vector<Case> cases = {
        {"no mapping table", "", 0, 0, 0,
         "Error: the OV_BMP card has been specified in the project file but no mapping table "
         "file with the BMPS table was given.\n\n"},
        {"no BMPS table", "", 1, 0, 0,
         "Error: unable to read the BMPS table from mapping table file %T\n\n"},
        {"empty table", "NUM_IDS 0\nNUM_CON 0\nheader\n", 1, 1, 0,
         "\nProblem reading mapping table file -- no entries found in table BMPS (NUM_IDS is "
         "0)\n"},
        {"constituent count", "NUM_IDS 2\nNUM_CON 1\nheader\n" + rows, 1, 1, 2,
         "Error: the BMPS table in mapping table file %T has NUM_CON 1, but the project has 2 "
         "contaminants.\n\n"},
        {"area larger than the cell", "NUM_IDS 2\nNUM_CON 0\nheader\n" + rows, 1, 1, 0,
         "Error: BMP 1 (cell 1) has an area of 150 m2; the area of a BMP must lie between 0 and "
         "the cell area, 100 m2.\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bmp_project p(c.block);
        auto var = make_state(2, 2);
        p.attach(var.get());
        // Each case turns off one switch or sets a count that contradicts the table, then expects
        // the exact message and a stop.
        var->options->mapping_table = c.mapping_table;
        var->input->mtable_flags.bmp = c.flag;
        var->quality->num_contaminants = c.ncon;
        var->toolbox_mode = 1;
        const std::string out = printed([&] { Read_BMPs(var.get()); });
        std::string expect = c.expect;
        // %T becomes the table's path, which differs per run.
        const size_t at = expect.find("%T");
        if (at != std::string::npos) expect.replace(at, 2, p.table);
        EXPECT_EQ(out, expect);
        EXPECT_EQ(errptr.stop, 1);
        // Clears the stop flag so the next case starts without one.
        bound_test::clear_errors();
    }
}
