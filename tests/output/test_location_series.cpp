// Location and network series: line formats, the discharge unit, the groundwater-exchange
// accumulator, the cell depths taken at the output time, the soil-moisture forms, lakes,
// channel sediment and the permafrost profile.
#include <gtest/gtest.h>

#include "channel/channel_options.h"
#include "output_fixtures.h"
#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/hydrograph_output.h"
#include "output/location_series.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/overland_state.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/drains.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "run/driver.h"
#include "run/run_record.h"

using namespace output_test;

namespace {

class LocationSeries : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        var = new run_record;
        set_grid(var, {"110", "011"}); // cells 1, 2 in row 1; 3, 4 in row 2
        var->hyd_interval = 1;
        // the pass's clock, and the time of the lines the series below write by themselves
        var->elapsed_min = 15.0;
        var->output->series_at.elapsed_min = 15.0;
        fill_vec(var->ov->h, {0.1, 0.2, 0.3, 0.4});
        fill_vec(var->elev, {10, 11, 12, 13});
        // Cell 1's flux components 3 and 4 give a discharge of 5 (the 3-4-5 triangle), which the
        // cell series prints as 5.000000, or as 176.573335 once converted to cubic feet per
        // second; cell 4 has only qy = 1.
        fill_vec(var->ov->qx, {3, 0, 0, 0});
        fill_vec(var->ov->qy, {4, 0, 0, 1});
    }
    void TearDown() override {
        delete var;
        OutputTest::TearDown();
    }
    // A one-link channel of three nodes with hydrograph locations at nodes 1 and 3.
    void add_channel() {
        // node_dim 4 leaves room for nodes 1 to 3; each node's flow equals its number and its
        // depth is a quarter of that, so the locations at nodes 1 and 3 read flows 1 and 3 and
        // depths 0.25 and 0.75.
        var->chan->links = 1;
        var->chan->node_dim = 4;
        fill_mat(var->chan->qp, 4, 1);
        fill_mat(var->chan->chan_depth, 4, 1);
        for (int n = 1; n <= 3; ++n) {
            var->chan->qp[n][1] = n;
            var->chan->chan_depth[n][1] = 0.25 * n;
        }
        var->input->num_hyd_locations = 2;
        fill_ivec(var->input->hlink, {1, 1});
        fill_ivec(var->input->hnode, {1, 3});
    }
    run_record* var = nullptr;
};

// Checks both unit paths of the hydrograph file: the first line prints flows 1 and 3 as they are;
// the second, with qout_cfs set, multiplies them by 35.314667 (1 becomes 35.314667, 3 becomes
// 105.944001), and in a long-term run the time column shows lt_output_time 2001.5 instead of the
// elapsed minutes.
TEST_F(LocationSeries, HydrographLocationsInCmsAndCfs) {
    add_channel();
    var->output_opts->in_hyd_location = 1;
    open_out(var->output->out_hyd_location_fp, "hyd.txt");
    write_channel_location_series(var);
    var->output->qout_cfs = 1;
    var->long_term = 1;
    var->output->lt_output_time = 2001.5;
    write_channel_location_series(var);
    EXPECT_EQ(written(var->output->out_hyd_location_fp, "hyd.txt"),
              "   15.00000000       1.00000000       3.00000000 \n"
              "   2001.50000000      35.31466700     105.94400100 \n");
}

// With no links, the hydrograph and depth files still get one line each, holding only the output
// time.
TEST_F(LocationSeries, RunWithoutChannelsWritesTheTimeAlone) {
    var->output_opts->in_hyd_location = var->quality_opts->out_dep_location = 1;
    open_out(var->output->out_hyd_location_fp, "hyd.txt");
    open_out(var->output->out_dep_location_fp, "dep.txt");
    write_channel_location_series(var);
    EXPECT_EQ(written(var->output->out_hyd_location_fp, "hyd.txt"), "   15.00000000 \n");
    EXPECT_EQ(written(var->output->out_dep_location_fp, "dep.txt"), "   15.00000000 \n");
}

// The exchange volume booked since the last line over the time since it: a node listed twice
// shows the same mean twice; a line at the run's first moment writes 0 and keeps the volume.
TEST_F(LocationSeries, GroundwaterExchangeIsTheIntervalMeanAndStartsAgain) {
    add_channel();
    var->hyd_interval = 3;
    fill_mat(var->subsurface->av_qriv, 4, 1);
    fill_vec(var->chan->chan_dx, {2.0});
    var->subsurface_opts->in_gwflux_location = 1;
    var->input->num_gwflux_locations = 3; // node 2 twice, node 3 once
    fill_ivec(var->input->gwflink, {1, 1, 1});
    fill_ivec(var->input->gwfnode, {2, 2, 3});
    open_out(var->output->out_gwflux_location_fp, "gw.txt");
    // The first row falls at time_origin, so no time has passed: it writes zeros and leaves node
    // 2's booked volume of 1.0 in place for the next row.
    var->time_origin = var->now = 100.0;
    var->step = 0;
    auto row = [&] { mainloop_hydrograph_row(var); };
    var->subsurface->av_qriv[2][1] = 1.0;
    row();
    // Node 2 now holds 1 + 5 = 6 and node 3 holds -1.5; over the 3 s since the last row this gives
    // 2.0 for both listings of node 2 and -0.5 for node 3, after which both nodes are cleared.
    var->subsurface->av_qriv[2][1] += 5.0;
    var->subsurface->av_qriv[3][1] = -1.5;
    var->now += 3.0 / 86400.0;
    var->step = 3;
    row();
    // Node 3 starts again from 0 and books 2.0 over 4 s, so the third row shows 0.5 there and 0
    // for node 2.
    var->subsurface->av_qriv[3][1] += 2.0;
    var->now += 4.0 / 86400.0;
    var->step = 6;
    row();
    EXPECT_EQ(written(var->output->out_gwflux_location_fp, "gw.txt"),
              "   15.00000000       0.00000000       0.00000000       0.00000000 \n"
              "   15.00000000       2.00000000       2.00000000      -0.50000000 \n"
              "   15.00000000       0.00000000       0.00000000       0.50000000 \n");
    // Writing a row resets the accumulator, so both nodes end at zero.
    EXPECT_EQ(var->subsurface->av_qriv[2][1], 0.0);
    EXPECT_EQ(var->subsurface->av_qriv[3][1], 0.0);
}

// Cell 1 is land, so it reports its own depth 0.1 and discharge 5; cell 2's depth is the lake
// surface 11.75 minus its elevation 11, giving 0.75, and its discharge is 0. The second pass, with
// qout_cfs set, prints the discharges alone, cell 1's 5 becoming 176.573335.
TEST_F(LocationSeries, CellDepthAndDischarge) {
    var->output_opts->in_celldepdis_location = 1;
    var->input->num_celldepdis_locations = 2;
    fill_ivec(var->input->gnumlocater, {1, 2});
    // Cell 2 lies in channel lake 1 (surface 11.75 m); h_dep is stale and not read.
    var->chan->lakes_present = 1;
    var->chan->num_lakes = 1;
    fill_ivec(var->chan->lake_mask, {0, 1, 0, 0});
    fill_vec(var->chan->lake_elev, {11.75});
    fill_vec(var->output->h_dep, {9, 9, 9, 9});
    open_out(var->output->out_celldepdis_location_fp, "cell.txt");
    write_channel_location_series(var);
    var->output->qout_cfs = 1;
    write_channel_location_series(var);
    EXPECT_EQ(written(var->output->out_celldepdis_location_fp, "cell.txt"),
              "   15.00000000         0.100000      0.750000          "
              "    5.000000      0.000000  \n"
              "   15.00000000               176.573335      0.000000  \n");
}

TEST_F(LocationSeries, StormSewerAndDrainFlows) {
    var->subsurface_opts->storm_sewer = 1;
    var->subsurface_opts->superlink_junc_flow = var->subsurface_opts->superlink_node_flow = 1;
    var->input->num_superlink_junc_locations = 1;
    fill_ivec(var->input->sjunc, {2});
    sewer_network& net = var->subsurface->sewer;
    // Junction location 2 reads Q_junc's second entry, 2.5, on both passes; the superlink location
    // at link 1 node 1 first reads Q_node[1][1] = 0.5.
    fill_vec(net.Q_junc, {1.0, 2.5});
    var->input->num_superlink_node_locations = 1;
    fill_ivec(var->input->sl_link, {1});
    fill_ivec(var->input->sl_node, {1});
    fill_mat(net.Q_node, 3, 1);
    net.Q_node[1][1] = 0.5;
    net.Q_node[3][1] = 0.75;
    open_out(var->output->superlink_junc_flow_fp, "junc.txt");
    open_out(var->output->superlink_node_flow_fp, "node.txt");
    // Drains: junctions 1-4 with codes 888, 5, 999, 666.
    var->subsurface_opts->storm_drain = var->subsurface_opts->drain_output = 1;
    var->subsurface->drain_vars = std::make_unique<drain_var_struct>();
    var->subsurface->drain_vars->junctions = 4;
    var->subsurface->drain_vars->inlet_type.alloc(1, 4, "inlet_type");
    const int codes[] = {888, 5, 999, 666};
    // The drain line holds junctions 1, 3 and 4 only: the junction coded 5 is left out, so its
    // flow of 0.2 never appears.
    for (int j = 1; j <= 4; ++j)
        var->subsurface->drain_vars->inlet_type[0][j] = codes[j - 1];
    korve_test::fill_vec(var->subsurface->drain_vars->Q_junc, {0.1, 0.2, 0.3, 0.4});
    open_out(var->output->drain_output_fp, "drain.txt");
    write_channel_location_series(var);
    // The node of a location is translated when the storm sewer numbers its nodes apart.
    net.superlink_c_opt = 1;
    net.otc_node.alloc(1, 1, "otc_node");
    // Through otc_node the same location now reads node 3, so the second node line shows 0.75.
    net.otc_node[1][1] = 3;
    write_channel_location_series(var);
    EXPECT_EQ(written(var->output->superlink_junc_flow_fp, "junc.txt"),
              "   15.00000000       2.50000000 \n   15.00000000       2.50000000 \n");
    EXPECT_EQ(written(var->output->superlink_node_flow_fp, "node.txt"),
              "   15.00000000       0.50000000 \n   15.00000000       0.75000000 \n");
    EXPECT_EQ(lines_of(written(var->output->drain_output_fp, "drain.txt"))[0],
              "   15.00000000       0.10000000       0.30000000       0.40000000 ");
}

TEST_F(LocationSeries, ChannelDepthConcentrationAndMass) {
    add_channel();
    var->quality_opts->out_dep_location = var->quality->out_con_location =
        var->quality->out_mass_location = 1;
    var->quality->num_constituents = 2;
    // chan_conc and the two flux arrays are indexed flat as link × node_dim + node, so with
    // node_dim 4, link 1 node 1 is entry 5 and node 3 is entry 7.
    var->chan->chan_conc.add_arrays(2, 0.0, 8);
    fill_mat(var->quality->dissolved_chan_flux, 2, 8);
    fill_mat(var->quality->attached_chan_flux, 2, 8);
    for (int c = 1; c <= 2; ++c) {
        var->chan->chan_conc[c][5] = 10.0 * c; // link 1 node 1
        var->chan->chan_conc[c][7] = 20.0 * c; // link 1 node 3
        var->quality->dissolved_chan_flux[c][5] = c;
        var->quality->attached_chan_flux[c][5] = 0.5 * c;
    }
    var->quality_opts->sediment_contam = 1;
    open_out(var->output->out_dep_location_fp, "dep.txt");
    open_out(var->output->out_con_location_fp, "con.txt");
    open_out(var->output->out_mass_location_fp, "mass.txt");
    write_channel_location_series(var);
    EXPECT_EQ(written(var->output->out_dep_location_fp, "dep.txt"),
              "   15.00000000     0.250000     0.750000 \n");
    EXPECT_EQ(written(var->output->out_con_location_fp, "con.txt"),
              "   15.00000000    10.000000    20.000000    20.000000    40.000000 \n");
    // The mass line runs location by location: location 1 gives dissolved 1 and attached 0.5 for
    // constituent 1, then 2 and 1 for constituent 2, and location 2, with no flux, adds four
    // zeros.
    EXPECT_EQ(written(var->output->out_mass_location_fp, "mass.txt"),
              "   15.00000000     1.000000     0.500000     2.000000     1.000000     0.000000 "
              "    0.000000     0.000000     0.000000 \n");
}

TEST_F(LocationSeries, SoilMoistureForms) {
    var->output_opts->in_theta_location = 1;
    var->input->num_theta_locations = 2;
    fill_ivec(var->input->cell_loc, {1, 4});
    open_out(var->output->out_theta_location_fp, "theta.txt");
    // Plain form.
    fill_vec(var->soil->theta_all, {0.25, 0, 0, 0.35});
    // The plain form prints theta_all for cells 1 and 4, that is 0.25 and 0.35.
    write_theta_location_series(var);
    // Accounting form in a long-term run with three-layer soils: each cell's own first layer.
    var->long_term = 1;
    var->input->sm_accounting = 1;
    var->input->inf_layered_soil = 1;
    fill_ivec(var->soil->soiltype, {1, 1, 1, 2});
    // values[22] acts as each soil type's top-layer depth. Cell 1 (type 1, depth 20 of 100) prints
    // 5/20 = 0.25 and 16/80 = 0.2. Cell 4 (type 2, depth 50) is held to its soil depth of 40, so
    // it prints 8/40 = 0.2 and the filler 999.99 for the second layer it lacks.
    var->soil->soil_layers[1].values[22] = 20.0;
    var->soil->soil_layers[2].values[22] = 50.0;
    fill_vec(var->soil->soil_depth, {100, 0, 0, 40}); // cell 4 is thinner than its top layer
    fill_vec(var->soil->Ws1_L1, {5, 0, 0, 8});
    fill_vec(var->soil->Ws1_L2, {16, 0, 0, 0});
    var->output->lt_output_time = 2001.0;
    write_theta_location_series(var);
    // Richards form: the listed nodes of each location on one line.
    var->input->inf_richards = 1;
    // cell_num gives each location's node count (2 for cell 1, 1 for cell 4) and cell_num_2 gives
    // the node numbers, so the Richards line reads THETA[1][1], THETA[1][3] and THETA[4][2].
    fill_ivec(var->input->cell_num, {2, 1});
    var->input->cell_num_2.alloc(2, 2, "cell_num");
    var->input->cell_num_2[1][1] = 1;
    var->input->cell_num_2[1][2] = 3;
    var->input->cell_num_2[2][1] = 2;
    fill_mat(var->soil->THETA, 4, 3);
    var->soil->THETA[1][1] = 0.1;
    var->soil->THETA[1][3] = 0.3;
    var->soil->THETA[4][2] = 0.42;
    write_theta_location_series(var);
    EXPECT_EQ(written(var->output->out_theta_location_fp, "theta.txt"),
              "   15.00000000     0.250000     0.350000 \n"
              "   2001.00000000     0.250000     0.200000     0.200000   999.990000 \n"
              "   2001.00000000     0.100000     0.300000     0.420000 \n");
    EXPECT_EQ(var->soil->top_layer_depth, 40.0); // the run-wide depth is not changed
}

// The grid maps row 1 columns 1-2 to cells 1-2 and row 2 columns 2-3 to cells 3-4. Well 1 at row 2
// column 3 is cell 4, with level 8; well 2 lies outside and prints 0. The depth location is cell 2
// (0.2), and the surface location is cell 3, whose depth 0.3 plus elevation 12 gives 12.3.
TEST_F(LocationSeries, WellsOverlandDepthsAndLevels) {
    var->subsurface->gw_well_level = var->output_opts->overland_depths = var->output_opts->overland_wse = 1;
    fill_vec(var->subsurface->elevgw, {5, 6, 7, 8});
    var->subsurface->num_wells = 2;
    fill_ivec(var->subsurface->well_row, {2, 9}); // the second lies outside the grid
    fill_ivec(var->subsurface->well_column, {3, 1});
    var->output->num_overland_depth_locs = 1;
    fill_ivec(var->output->overland_depth_row, {1});
    fill_ivec(var->output->overland_depth_col, {2});
    var->output->num_overland_wse_locs = 1;
    fill_ivec(var->output->overland_wse_row, {2});
    fill_ivec(var->output->overland_wse_col, {2});
    open_out(var->subsurface->gw_well_level_fp, "wells.txt");
    open_out(var->output->overland_depths_fp, "depths.txt");
    open_out(var->output->overland_wse_fp, "wse.txt");
    write_cell_location_series(var, held_streams_of(var));
    EXPECT_EQ(written(var->subsurface->gw_well_level_fp, "wells.txt"),
              "   15.00000000     8.000000     0.000000 \n");
    EXPECT_EQ(written(var->output->overland_depths_fp, "depths.txt"),
              "   15.00000000     0.200000 \n");
    EXPECT_EQ(written(var->output->overland_wse_fp, "wse.txt"), "   15.00000000    12.300000 \n");
}

// An event run starts each lake line with the elapsed minutes; a long-term run puts the calendar
// date from series_at.julian in their place. Each lake then prints its surface and its volume to
// three decimals.
TEST_F(LocationSeries, LakesInEventAndLongTermRuns) {
    var->chan->lakes_present = var->channel_opts->lake_output = 1;
    var->chan->num_lakes = 2;
    fill_vec(var->chan->lake_elev, {101.25, 99.5});
    fill_vec(var->chan->lake_volume, {12345.678, 10.0});
    open_out(var->output->lake_output_fp, "lakes.txt");
    write_cell_location_series(var, held_streams_of(var));
    var->long_term = 1;
    var->output->series_at.julian = 2451545.0 + 30.0 / 1440.0; // 1 January 2000 12:30
    write_cell_location_series(var, held_streams_of(var));
    EXPECT_EQ(written(var->output->lake_output_fp, "lakes.txt"),
              "   15.00000000   101.250  12345.678    99.500     10.000 \n"
              "2000  1  1 12 30   101.250  12345.678    99.500     10.000 \n");
}

TEST_F(LocationSeries, ChannelSedimentAtTheSedimentLocations) {
    var->input->chan_sed_routing = var->input->in_sed_loc = var->quality_opts->out_tss_loc = 1;
    // With node_dim 4, link 1 node 2 is flat entry 6, the row from which both the qsmax columns
    // and chan_sed_conc are read.
    var->chan->node_dim = 4;
    var->input->num_sed_locations = 1;
    fill_ivec(var->input->slink, {1});
    fill_ivec(var->input->snode, {2});
    var->quality->num_wash_classes = 1;
    var->quality->num_sand_classes = 1;
    fill_mat(var->quality->qsmax, 8, 3);
    var->quality->qsmax[6][1] = 0.5;
    var->quality->qsmax[6][2] = 0.25;
    var->quality->qsmax[6][3] = 0.125;
    fill_mat(var->quality->chan_sed_conc, 8, 1);
    var->quality->chan_sed_conc[6][0] = 42.0;
    open_out(var->quality->out_sed_hyd_location_fp, "sed.txt");
    open_out(var->quality->out_tss_loc_fp, "tss.txt");
    // grid-stream tables not built: the time alone
    write_cell_location_series(var, held_streams_of(var));
    // Once gst_active is set, the sediment file prints the three qsmax values at entry 6; the TSS
    // file prints chan_sed_conc's 42 on both passes, whether or not the tables are built.
    var->chan->gst_active = 1;
    write_cell_location_series(var, held_streams_of(var));
    EXPECT_EQ(written(var->quality->out_sed_hyd_location_fp, "sed.txt"),
              "   15.00000000 \n"
              "   15.00000000     0.5000000000     0.2500000000     0.1250000000 \n");
    EXPECT_EQ(written(var->quality->out_tss_loc_fp, "tss.txt"),
              "   15.00000000          42.0000\n   15.00000000          42.0000\n");
}

// Permafrost profile: a watershed of `cells` cells, all in the permafrost mask, soil type 1
// with nodes at 0.5, 1.0 and 2.0 m and outputs at 1.0 and 2.0 m.
class PermafrostSeries : public LocationSeries {
  protected:
    void build(int cells) {
        var->num_cells = cells;
        var->snow_opts->permafrost_gipl = 1;
        var->forcing->hmet_temper = -12.5;
        var->snow->permaf_mask.alloc(cells, "permaf_mask");
        for (int i = 1; i <= cells; ++i)
            var->snow->permaf_mask[i] = 1;
        permalayered& p = var->snow->perma_soil;
        p.num_types = 1;
        p.max_nodes = 3;
        p.Dn_nums.alloc(1, "Dn_nums");
        p.Dn_nums[1] = 3;
        p.Dn_out_nums.alloc(1, "Dn_out_nums");
        p.Dn_out_nums[1] = 2;
        p.Depth.alloc(1, 3, "Depth");
        p.Dn_out.alloc(1, 2, "Dn_out");
        p.Depth[1][1] = 0.5;
        p.Depth[1][2] = 1.0;
        p.Depth[1][3] = 2.0;
        p.Dn_out[1][1] = 1.0;
        p.Dn_out[1][2] = 2.0;
        fill_mat(var->snow->perma_tem, cells, 3);
        fill_mat(var->soil->fr_lq_wat, cells, 3);
        // Only cell 45 gets a temperature profile, because the series report that cell alone;
        // watersheds with fewer cells leave it out, which the later tests rely on.
        if (cells >= 45) {
            var->snow->perma_tem[45][1] = -1.0;
            var->snow->perma_tem[45][2] = -0.2;
            var->snow->perma_tem[45][3] = 0.75;
        }
        open_out(var->snow->out_gipl_temp_fp, "gipl.txt");
    }
    // The run hands the writers snow's temperature file.
    FILE* gipl() { return var->snow->out_gipl_temp_fp.get_fp(); }
};

// The column header is written ahead of the first record. The output depths 1.0 and 2.0 match
// nodes 2 and 3, so each line prints -0.2 and 0.75 beside the air temperature of -12.5.
TEST_F(PermafrostSeries, ProfileOfCell45) {
    build(50);
    var->output->series_at.elapsed_min = 0.0;
    write_gipl_temperature_series(var, gipl());
    var->output->series_at.elapsed_min = 60.0;
    write_gipl_temperature_series(var, gipl());
    EXPECT_EQ(written(var->snow->out_gipl_temp_fp, "gipl.txt"),
              "Time             Air Temp(C) Depth(m) Soil Temp(C)Depth(m) Soil Temp(C)\n"
              "      0.00000000  -12.500   1.0000      -0.2000  2.0000       0.7500 \n"
              "     60.00000000  -12.500   1.0000      -0.2000  2.0000       0.7500 \n");
    // The output changes no state the computation reads.
    EXPECT_EQ(var->soil->fr_lq_wat[45][2], 0.0);
}

TEST_F(PermafrostSeries, WithoutCell45OnlyTimeAndAirTemperature) {
    build(20);
    var->output->series_at.elapsed_min = 0.0;
    const std::string warning = captured([&] { main_check_gipl_output(var, gipl()); });
    EXPECT_NE(warning.find("cell 45"), std::string::npos) << warning;
    write_gipl_temperature_series(var, gipl());
    var->long_term = 1;
    var->output->series_at.julian = 2451545.5;
    var->output->series_at.elapsed_min = 60.0;
    write_gipl_temperature_series(var, gipl());
    EXPECT_EQ(written(var->snow->out_gipl_temp_fp, "gipl.txt"), "Time             Air Temp(C) \n"
                                                                "      0.00000000  -12.500  \n"
                                                                "2451545.50000000  -12.500  \n");
}

// The check stays silent while cell 45 exists and its soil type is described, and warns once the
// type count drops to zero or cell 45 leaves the permafrost mask.
TEST_F(PermafrostSeries, NoWarningWhenTheProfileExists) {
    build(45);
    EXPECT_EQ(captured([&] { main_check_gipl_output(var, gipl()); }), "");
    var->snow->perma_soil.num_types = 0; // soil type 1 not described
    EXPECT_NE(captured([&] { main_check_gipl_output(var, gipl()); }), "");
    var->snow->perma_soil.num_types = 1;
    var->snow->permaf_mask[45] = 0; // cell 45 has no soil column
    EXPECT_NE(captured([&] { main_check_gipl_output(var, gipl()); }), "");
}

} // namespace
