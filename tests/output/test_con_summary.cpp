// Constituent summaries of the event report and of the end of the run on a hand-built run
// state: one contaminant and one soil-only slot, soil, overland and channel transport with
// attached constituents, a channel lake; the texts against golden texts, the errors against
// their formulas.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "channel/channel_state.h"
#include "channel/net_fixture.h"
#include "framework/errors.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/con_summary.h"
#include "output/output_state.h"
#include "overland/overland_state.h"
#include "quality/chan_con_setup.h"
#include "quality/con_masses.h"
#include "quality/con_setup.h"
#include "quality/printed_balances.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"

namespace {

// Builds on NetTest's channel network a run state with two constituent slots over two cells: slot
// 1 a contaminant named Tracer, slot 2 retyped as a soil nutrient. SetUp opens run.sum in the
// temporary folder and points the error reporter at it, so the report functions under test write
// there; summary() hands back what they wrote.
class ConSummary : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        // stream 1 -> lake 2 -> stream 3
        network(
            {{2, LTYPE_TRAPEZOID, 2, {}}, {1, LTYPE_LAKE, 3, {1}}, {2, LTYPE_TRAPEZOID, 0, {2}}},
            1);
        channel_state& ch = *var->chan;
        quality_state& q = *var->quality;
        // Sized over link indices 0..links, so with the three links here it is four times
        // node_dim.
        ch.node_link_dim = ch.node_dim * (ch.links + 1);
        ch.lake2link[2] = 1;
        var->num_cells = 2;
        var->gridsize = 10.0;
        // Overland depth and the lake mask are sized for the two cells set above; the run summary
        // test writes h[1].
        var->ov->h.alloc(2, "h");
        ch.lake_mask.alloc(2, "lake_mask");
        // These flags switch on soil, overland and channel transport with sediment contaminants,
        // and the golden texts hold the blocks and attached-mass lines that come with them.
        var->quality_opts->soil_con_trans = var->quality_opts->sediment_contam = 1;
        var->quality->ov_con_trans = var->quality->chan_con_trans = var->quality->con_trans = 1;
        var->input->chan_explic = 1;
        var->input->sed_flags.num_sed_classes = 1;
        q.con_soil_layers = 1;
        q.contam_table = 1;
        // Both slots start as contaminants; slot 2 is then made a soil nutrient, and in the event
        // report it gets only a soil block, printed as Organic Active Carbon.
        malloc_basic_constituents(var.get(), 2, CON_CONTAMINANT);
        q.constituent_type[2] = CON_SOIL_NUTRIENT;
        q.soil_column_mass.add_arrays(2, 0.0, 2);
        q.ov_conc.add_arrays(2, 0.0, 2);
        q.ov_sed_vol_susp.alloc(2, 1, "ov_sed_vol_susp");
        // Each slot gets a 300-character description; only slot 1's is filled, and Tracer is the
        // name in the headings of its blocks.
        q.contamdescriptions.alloc(2, 300, "contamdescriptions");
        std::snprintf(q.contamdescriptions[1], 300, "Tracer");
        // Runs after the flags, slot types and arrays above are in place; the assertion stops the
        // fixture if it recorded an error.
        Setup_Channel_Contaminants(var.get());
        ASSERT_EQ(errptr.stop, 0);
        // The lake's mass 4500 and concentration 5.625 are what the closing lines of both golden
        // texts show as 4.50 and 5.62.
        q.lake_mass[1][1] = 4500.0;
        q.lake_conc[1][1] = 5.625;
        // Pointing errptr.out at the open summary file is what routes the report text into
        // run.sum.
        ASSERT_TRUE(var->input->summary_fp.open((dir_.path() + "/run.sum").c_str(), "w"));
        errptr.out = &var->input->summary_fp;
    }
    // Detaches the error reporter before closing the file, so nothing later writes to the closed
    // handle, and the close flushes the text before the file is read back whole.
    std::string summary() {
        errptr.out = nullptr;
        var->input->summary_fp.close();
        std::ifstream in(dir_.path() + "/run.sum");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// One value per event total of constituent 1 (kg).
void event_values(main_var_struct* var) {
    quality_state& q = *var->quality;
    channel_state& ch = *var->chan;
    // Soil: in = initial 10 + infiltration 2 + 1 from overland = 13; out = final 11 + seepage 0.5
    // + decay 0.25 + 0.5 to overland + 0.5 for the negative sediment line = 12.75, so the error is
    // 0.25 / 13 = 1.9231 %.
    q.event_soil_mass_init[1] = 10.0;
    q.event_soil_infil_mass[1] = 2.0;
    q.event_soil_mass_out[1] = 0.5;
    q.event_soil_mass_final[1] = 11.0;
    q.event_soil_decay_mass[1] = 0.25;
    q.event_soil_to_ov_mass[1] = 0.5;
    q.event_ov_to_soil_mass[1] = 1.0;
    q.event_ov_uptake_mass[1] = -0.5; // the net of the two directions above
    q.event_soil_sed_mass[1] = -0.5;
    // Overland: in = 3 + precipitation 5 + the net uptake -0.5 = 7.5; out = final 1.5 +
    // infiltration 2 + decay 0.125 + lateral 3 + lake 0.375 + 0.75 for the negative sediment
    // source = 7.75, giving -3.3333 %. The attached 0.8 and 0.05 are printed but not part of these
    // sums.
    q.event_ov_mass_init[1] = 3.0;
    q.event_ov_precip_mass[1] = 5.0;
    q.event_ov_point_mass[1] = 0.0;
    q.OV_MASS_FINAL[1] = 1.5;
    q.event_ov_infil_mass[1] = 2.0;
    q.event_ov_decay_mass[1] = 0.125;
    q.event_ov_qlat_mass[1] = 3.0;
    ch.event_lake_ov_inflow_mass[1] = 0.375;
    q.event_ov_sed_source_mass[1] = -0.75;
    q.OV_SED_SUSP_MASS[1] = 0.0625;
    q.OV_TOT_MASS_FINAL[1] = 1.5625;
    q.event_ov_neg_mass[1] = 0.0;
    q.event_chan_qlat_sed_mass[1] = 0.8;
    q.event_ov_lake_sed_contam_mass[1] = 0.05;
    // Channel: in = initial 1 + lateral 3 + lake outflow 0.5 + sediment source 0.125 = 4.625; out
    // = final 0.75 + flow to lake 2 + outlet 1.5 + decay 0.0625 + lake exchange 0.25 = 4.5625, so
    // 1.3514 %.
    ch.event_chan_mass_init[1] = 1.0;
    q.CHAN_MASS_FINAL[1] = 0.75;
    ch.event_chan_lat_mass[1] = 3.0;
    ch.event_lake_chan_outflow_mass[1] = 0.5;
    ch.event_lake_chan_exchange_mass[1] = 0.25;
    q.event_chan_sed_source_mass[1] = 0.125;
    ch.event_lake_chan_inflow_mass[1] = 2.0;
    ch.event_chan_mass_out[1] = 1.5;
    ch.event_chan_decay_mass[1] = 0.0625;
    q.event_chan_outlet_sed_mass[1] = 0.3;
    q.CHAN_SED_TOT_MASS[1] = 0.2;
    q.event_chan_lake_sed_contam_mass[1] = 0.15;
    q.CHAN_TOT_NODE_MASS[1] = 0.95;
    // Lake: in = 4 + precipitation 0.25 + inflow 2 + exchange 0.25 + overland 0.375 and the signed
    // -0.125 exchange with attached = 6.75; out = final 4.5 + outflow 0.5 = 5, so 25.9259 %.
    ch.event_lake_mass_init[1] = 4.0;
    q.event_lake_mass_final[1] = 4.5;
    ch.event_lake_precip_mass[1] = 0.25;
    q.event_lake_sed_contam_source_mass[1] = -0.125;
}

const char* const kEventReport =
    "\n"
    "\n"
    "Soil Contaminant Transport Summary for Tracer \n"
    "\n"
    "Initial Mass in Soil Column ......................             10.00\n"
    "Final Mass in Soil Column ........................             11.00\n"
    "\n"
    "Mass added by infiltration .......................              2.00\n"
    "\n"
    "Mass seepage to water table ......................              0.50\n"
    "Soil decay mass ..................................              0.25\n"
    "Surface water exchange from soil .................              0.50\n"
    "Surface water exchange to soil ...................              1.00\n"
    "Sediment eroded(-)/deposited(+) ..................             -0.50\n"
    "\n"
    "Soil mass balance error % ........................              1.9231\n"
    "\n"
    "\n"
    "Soil Contaminant Transport Summary for Organic Active Carbon \n"
    "\n"
    "Initial Mass in Soil Column ......................              0.00\n"
    "Final Mass in Soil Column ........................              0.00\n"
    "\n"
    "Mass added by infiltration .......................              0.00\n"
    "\n"
    "Mass seepage to water table ......................              0.00\n"
    "Sediment eroded(-)/deposited(+) ..................              0.00\n"
    "\n"
    "Soil mass balance error % ........................              0.0000\n"
    "\n"
    " \n"
    "Overland Contaminant Transport Summary for Tracer \n"
    "Amounts are total mass for event in (Kg) \n"
    " \n"
    "Initial Dissolved Mass on Overland ...............              3.00\n"
    "Final Dissolved Mass on Overland .................              1.50\n"
    "Final attached to susp seds ......................              0.06\n"
    "Final total (attached+dissolved) .................              1.56\n"
    "\n"
    "Point source mass gain ...........................              0.00\n"
    "Precipitation gain ...............................              5.00\n"
    "Uptake from soil .................................             -0.50\n"
    "\n"
    "Infiltration .....................................              2.00\n"
    "Lateral flow to streams ..........................              3.00\n"
    "Decay loss .......................................              0.12\n"
    "Flux to lake .....................................              0.38\n"
    "Negative mass ....................................              0.00\n"
    "Sediment source ..................................             -0.75\n"
    "\n"
    "Attached entering channels .......................              0.80\n"
    "Attached entering lakes ..........................              0.05\n"
    "\n"
    "Dissolved mass balance error % ...................             -3.3333\n"
    "\n"
    " \n"
    "\n"
    "\n"
    " \n"
    "Channel Contaminant Transport Summary for Tracer \n"
    "Amounts are total for event in (Kg) \n"
    " \n"
    "Dissolved State Mass Balance... \n"
    " \n"
    "Initial Dissolved Mass in Channels ...............              1.00\n"
    "Final Dissolved Mass in Channels .................              0.75\n"
    "\n"
    "Mass gain from overland ..........................              3.00\n"
    "Point source mass gain ...........................              0.00\n"
    "Flow from lake to channel ........................              0.50\n"
    "Exchange with lakes (-) ..........................              0.25\n"
    "Exhange with sediments ...........................              0.12\n"
    "Flows to lake ....................................              2.00\n"
    "Outlet mass flux .................................              1.50\n"
    "Mass decay loss ..................................              0.06\n"
    "\n"
    "Contam mass balance error % ......................              1.3514\n"
    "\n"
    "Contaminants Attached to Sediment Mass Balance...\n"
    " \n"
    "Lateral flow into channels .......................              0.80\n"
    "Exiting watershed ................................              0.30\n"
    "Exchange with dissolved ..........................              0.12\n"
    "Attached to suspended sed ........................              0.20\n"
    "Attached entering lakes ..........................              0.15\n"
    "Total (dissolved+attached) .......................              0.9500\n"
    "\n"
    "Lake Contaminant Transport Summary for Tracer \n"
    "Amounts are total mass for event (Kg) \n"
    " \n"
    "Dissolved State Mass Balance...\n"
    "Initial Dissolved in Lakes .......................              4.00\n"
    "Final Dissolved in Lakes .........................              4.50\n"
    "\n"
    "Precip ...........................................              0.25\n"
    "Inflow ...........................................              2.00\n"
    "Lake/chan exchange ...............................              0.25\n"
    "Overland flux ....................................              0.38\n"
    "Point source .....................................              0.00\n"
    "Groundwater flux .................................              0.00\n"
    "\n"
    "Outflow ..........................................              0.50\n"
    "Dissolved decay loss .............................              0.00\n"
    "Exchange with attached ...........................             -0.12\n"
    "\n"
    "Dissolved mass balance error % ...................             25.9259\n"
    "\n"
    "Overland inflow ..................................              0.05\n"
    "Channel inflow ...................................              0.15\n"
    "Exchange with dissolved ..........................             -0.12\n"
    "\n"
    "Final Mass in lake 1 =                  4.50 \n"
    "Final Conc in lake (mg/L) 1 =           5.62 \n"
    " \n"
    "\n";

const char* const kRunSummaries =
    "Soil Contaminant Transport Summary \n"
    " \n"
    "\n"
    " \n"
    "Soil Constituent Transport Summary for Tracer \n"
    "\n"
    "Initial Mass in Soil Column             2.50 \n"
    "Final Mass in Soil Column               3.00 \n"
    " \n"
    "Mass added by infiltration              1.00 \n"
    "Mass seepage up from GW                 0.00 \n"
    " \n"
    "Uptake from soil                        0.50 \n"
    "Soil decay mass                         0.25 \n"
    "Mass seepage down to GW                 0.00 \n"
    " \n"
    "Sediment eroded(-)/deposited           -0.25 \n"
    " \n"
    "Soil mass balance error             -14.2857 percent \n"
    "\n"
    "\n"
    " \n"
    "Soil Constituent Transport Summary for Organic Active Carbon \n"
    "\n"
    "Initial Mass in Soil Column             0.00 \n"
    "Final Mass in Soil Column               0.00 \n"
    " \n"
    "Mass added by infiltration              0.00 \n"
    "Mass seepage up from GW                 0.00 \n"
    " \n"
    "Mass seepage down to GW                 0.00 \n"
    " \n"
    "Sediment eroded(-)/deposited            0.00 \n"
    " \n"
    "Soil mass balance error               0.0000 percent \n"
    "\n"
    "\n"
    "\n"
    " *************   Overland Transport Summaries   **************** \n"
    "\n"
    "\n"
    "\n"
    "Overland Constituent Transport Summary for Constituent     1 (Tracer)\n"
    "Amounts are total for simulations in (Kg) \n"
    " \n"
    "Initial Dissolved mass on ov            1.00 \n"
    "Final Dissolved mass on ov              0.00 \n"
    "\n"
    "Point source mass gain                  0.00 \n"
    "Precipitation mass gain                 4.00 \n"
    "Uptake from soil                        0.50 \n"
    "Sediment source                        -0.38 \n"
    "\n"
    "Mass loss to infiltration               1.00 \n"
    "Mass loss to stream                     3.00 \n"
    "Outlet mass flux                        0.00 \n"
    "Mass decay loss on overland             0.12 \n"
    "Lateral flow to lake                    0.25 \n"
    "\n"
    "Attached to susp sediments              0.20 \n"
    "Attached entering streams               0.38 \n"
    "\n"
    "Contam mass balance error              13.6000 percent \n"
    "\n"
    "\n"
    "\n"
    "\n"
    " *************   Channel Transport Summaries   **************** \n"
    "\n"
    "\n"
    " \n"
    "Channel Contaminant Transport Summary for Contaminant     1 \n"
    "Amounts are total for simulations in (Kg) \n"
    " \n"
    "Dissolved\n"
    "Initial Mass in Channels                1.00 \n"
    "Final Mass in Channels                  0.50 \n"
    " \n"
    "Mass gain from overland                 3.00 \n"
    "Point source mass gain                  0.00 \n"
    "Flux from lake                          1.00 \n"
    "Outlet mass flux                        2.00 \n"
    "Mass decay loss                         0.00 \n"
    "Flux to lake                            1.25 \n"
    "Exchange with lake                      0.00 \n"
    "Exchange with sediment                  0.25 \n"
    "\n"
    "Dissolved mass balance error              28.5714 percent \n"
    "\n"
    "Attached\n"
    "Lateral flow into channels              0.38 \n"
    "Final suspended                         0.12 \n"
    "Exchange with dissolved                -0.25 \n"
    "Exiting outlet                          0.50 \n"
    "\n"
    "\n"
    " \n"
    "Lake Contaminant Transport Summary for Constituent     1 \n"
    "Amounts are total for simulations in (Kg) \n"
    " \n"
    "Initial Mass in Lakes                   4.00 \n"
    "Final Mass in Lakes                     4.50 \n"
    " \n"
    "Mass gain from overland                 0.25 \n"
    "Mass channel trib inflow                1.25 \n"
    "Mass lake outlet flow                   1.00 \n"
    "Lake chan exchange mass                 0.00 \n"
    "Point source mass gain                  0.00 \n"
    "Groundwater mass gain/loss              0.00 \n"
    " \n"
    "Precip mass flux                        0.00 \n"
    "Mass decay loss                         0.00 \n"
    " \n"
    "Exchange with attached                  0.00 \n"
    " \n"
    "Contam mass balance error               0.0000 percent \n"
    " \n"
    "Final Mass in lake 1 =           4.50 \n"
    "Final Conc in lake 1 =           5.62 \n"
    " \n"
    "\n"
    " \n"
    "Amounts are total for simulations in (Kg) \n"
    " \n"
    "Dissolved\n"
    "Initial Mass in Channels                0.00 \n"
    "Final Mass in Channels                  0.00 \n"
    " \n"
    "Mass gain from overland                 0.00 \n"
    "Point source mass gain                  0.00 \n"
    "Flux from lake                          0.00 \n"
    "Outlet mass flux                        0.00 \n"
    "Flux to lake                            0.00 \n"
    "Exchange with lake                      0.00 \n"
    "Exchange with sediment                  0.00 \n"
    "\n"
    "Dissolved mass balance error               0.0000 percent \n"
    "\n"
    "Attached\n"
    "Lateral flow into channels              0.00 \n"
    "Final suspended                         0.00 \n"
    "Exchange with dissolved                -0.00 \n"
    "Exiting outlet                          0.00 \n"
    "\n"
    "\n"
    " \n"
    "Lake Contaminant Transport Summary for Constituent     2 \n"
    "Amounts are total for simulations in (Kg) \n"
    " \n"
    "Initial Mass in Lakes                   0.00 \n"
    "Final Mass in Lakes                     0.00 \n"
    " \n"
    "Mass gain from overland                 0.00 \n"
    "Mass channel trib inflow                0.00 \n"
    "Mass lake outlet flow                   0.00 \n"
    "Lake chan exchange mass                 0.00 \n"
    "Point source mass gain                  0.00 \n"
    "Groundwater mass gain/loss              0.00 \n"
    " \n"
    "Precip mass flux                        0.00 \n"
    "Mass decay loss                         0.00 \n"
    " \n"
    "Exchange with attached                  0.00 \n"
    " \n"
    "Contam mass balance error               0.0000 percent \n"
    " \n"
    "Final Mass in lake 1 =           0.00 \n"
    "Final Conc in lake 1 =           0.00 \n"
    " \n"
    "\n"
    "\n"
    " *************   Global Transport Summaries   **************** \n"
    "\n"
    "\n"
    " \n"
    "Contaminant Transport Global Summary for Contaminant     1 \n"
    "Amounts are total for simulations in (Kg) \n"
    " \n"
    "Total initial mass                      7.50 \n"
    "Total final Mass                        7.70 \n"
    " \n"
    "Point source inputs                     0.00\n"
    "Precipitation inputs                    4.00 \n"
    "Flux from GW to streams                 0.00 \n"
    "Soil mass in from groundwater           0.00 \n"
    " \n"
    "Total mass out of system                2.50 \n"
    " \n"
    "Mass decay loss                         0.00 \n"
    "\n"
    "Contam mass balance error              11.2870 percent \n"
    "\n"
    " \n"
    "Amounts are total for simulations in (Kg) \n"
    " \n"
    "Total initial mass                      0.00 \n"
    "Total final Mass                        0.00 \n"
    " \n"
    "Point source inputs                     0.00\n"
    "Precipitation inputs                    0.00 \n"
    "Flux from GW to streams                 0.00 \n"
    "Soil mass in from groundwater           0.00 \n"
    " \n"
    "Total mass out of system                0.00 \n"
    " \n"
    "\n"
    "Contam mass balance error               0.0000 percent \n";

} // namespace

// Each row gives in, out, the threshold at or below which no error is computed, and the expected
// percent; the last row traces (4 - 3) / 4 x 100 = 25. Then con_add_exchange sorts a signed
// exchange: -0.5 adds 0.5 to out, 0.25 adds 0.25 to in.
TEST(ConBalance, ErrorsAndExchanges) {
    struct row {
        double in, out, threshold, error;
    } rows[] = {
        {0.0, 0.0, 1e-16, 0.0},   // nothing in: no division
        {1e-17, 0.0, 1e-16, 0.0}, // below the soil and overland threshold
        {1e-17, 0.0, 0.0, 100.0}, // the channel and lake balances still compute it
        {4.0, 3.0, 0.0, 25.0},
    };
    for (const row& r : rows)
        EXPECT_DOUBLE_EQ(con_balance_error(r.in, r.out, r.threshold), r.error);
    double in = 1.0, out = 1.0;
    con_add_exchange(-0.5, in, out); // a loss to sediment is an output
    EXPECT_EQ(out, 1.5);
    con_add_exchange(0.25, in, out); // a gain an input
    EXPECT_EQ(in, 1.25);
}

// Fills the event totals, writes the event report and compares it whole with kEventReport; the
// stored errors must agree with the printed balance lines traced in event_values.
TEST_F(ConSummary, EventReportOfAContaminantAndASoilOnlySlot) {
    event_values(var.get());
    report_constituent_summaries(var.get());
    const std::string text = summary();
    EXPECT_EQ(text, kEventReport);
    // soil: in 13, out 12.75; overland (the net uptake its block prints): in 7.5, out 7.75;
    // channel: in 4.625, out 4.5625; lake: in 6.75, out 5
    EXPECT_NEAR(var->output->SOIL_MASS_ERROR[1], 0.25 / 13.0 * 100.0, 1e-12);
    EXPECT_NEAR(var->output->OV_MASS_ERROR[1], -0.25 / 7.5 * 100.0, 1e-12);
    // Slot 2 is a soil nutrient with no overland totals, so its overland error is exactly 0.
    EXPECT_EQ(var->output->OV_MASS_ERROR[2], 0.0);
    EXPECT_NEAR(var->output->CHAN_MASS_BALANCE[1], 0.0625 / 4.625 * 100.0, 1e-12);
    EXPECT_NEAR(var->output->event_lake_mass_balance[1], 1.75 / 6.75 * 100.0, 1e-12);
}

// Sets run totals, lets con_run_final_masses turn the cell, soil and sediment states into final
// masses, then writes the run-end summaries and compares them with kRunSummaries.
TEST_F(ConSummary, RunSummariesOfAContaminantAndASoilOnlySlot) {
    quality_state& q = *var->quality;
    var->ov->h[1] = 0.01;
    q.ov_conc.data()[1][1] = 2.0; // 10 x 10 x 0.01 x 2 g = 0.002 kg on the surface
    q.ov_mass[1][1] = 2.0;       // the cell's mass is what counts
    // 3000 in the soil state becomes the 3.00 kg final soil mass of the soil block.
    q.soil_mass[1][1][1] = 3000.0;
    // 50 x 4 = 200 is the 0.2 kg attached overland that is checked below.
    q.sed_bound_conc[1][2][1] = 50.0;
    q.ov_sed_vol_susp[2][1] = 4.0; // 0.2 kg attached overland
    q.OV_LAND_MASS_INIT[1] = 2.5;
    q.SOIL_INFIL_MASS[1] = 1.0;
    q.SOIL_MASS_DECAY[1] = 0.25;
    q.OV_UPTAKE_MASS[1] = 0.5;
    q.SOIL_SED_MASS[1] = -0.25;
    // Overland: in = 1 + precipitation 4 + uptake 0.5 = 5.5; out = final 0.002 + infiltration 1 +
    // stream 3 + decay 0.125 + lake 0.25 + 0.375 for the negative sediment source = 4.752, giving
    // 13.6 %.
    q.OV_MASS_INIT[1] = 1.0;
    q.OV_PRECIP_MASS[1] = 4.0;
    q.OV_INFIL_MASS[1] = 1.0;
    q.OV_QLAT_MASS[1] = 3.0;
    q.OV_MASS_DECAY[1] = 0.125;
    q.OV_SED_SOURCE_MASS[1] = -0.375;
    q.LAKE_OV_INFLOW_MASS[1] = 0.25;
    q.CHAN_QLAT_SED_MASS[1] = 0.375;
    // Channel: in = 1 + lateral 3 + lake outflow 1 + sediment source 0.25 = 5.25; out = final 0.5
    // + outlet 2 + flow to lake 1.25 = 3.75. The attached block prints the sediment source negated
    // as Exchange with dissolved, -0.25 here and -0.00 for slot 2.
    q.CHAN_MASS_INIT[1] = 1.0;
    q.CHAN_LAT_MASS[1] = 3.0;
    q.CHAN_MASS_OUT[1] = 2.0;
    q.CHAN_MASS_FINAL[1] = 0.5;
    q.LAKE_CHAN_OUTFLOW_MASS[1] = 1.0;
    q.LAKE_CHAN_INFLOW_MASS[1] = 1.25;
    q.CHAN_SED_SOURCE_MASS[1] = 0.25;
    q.CHAN_SED_TOT_MASS[1] = 0.125;
    q.CHAN_OUTLET_SED_MASS[1] = 0.5;
    q.LAKE_MASS_INIT[1] = 4.0;
    q.LAKE_MASS_FINAL[1] = 4.5;
    // Global: in = 7.5 + precipitation 4 = 11.5; out = 2.5 leaving + the final mass once
    // con_run_final_masses adds soil 3, overland 0.002 and attached 0.2 to these 4.5, i.e. 7.702,
    // so 10.202 and 11.287 %.
    q.GLOBAL_MASS_INIT[1] = 7.5;
    q.GLOBAL_PRECIP_MASS[1] = 4.0;
    q.GLOBAL_MASS_OUT[1] = 2.5;
    q.GLOBAL_MASS_FINAL[1] = 4.5; // the lakes and channels, as the run's end leaves them
    // Runs before finish_constituent_summaries because the final masses it sets are what the
    // summaries print and balance.
    con_run_final_masses(var.get());
    finish_constituent_summaries(var.get());
    const std::string text = summary();
    EXPECT_EQ(text, kRunSummaries);
    // soil: in 2.5 + 1 = 3.5; out 3 + 0.25 + 0.5 + 0.25 = 4
    EXPECT_NEAR(var->output->SOIL_MASS_ERROR[1], -0.5 / 3.5 * 100.0, 1e-12);
    // overland: in 5.5, out 4.752; channel: in 5.25, out 3.75; global: in 11.5, out 10.202
    EXPECT_NEAR(var->output->OV_MASS_ERROR[1], 0.748 / 5.5 * 100.0, 1e-10);
    EXPECT_NEAR(var->output->CHAN_MASS_BALANCE[1], 1.5 / 5.25 * 100.0, 1e-10);
    EXPECT_NEAR(var->output->GLOBAL_MASS_CON_ERROR[1], 1.298 / 11.5 * 100.0, 1e-10);
    // The attached overland mass is stored back in OV_SED_SUSP_MASS and shows as 0.20 in the
    // overland block.
    EXPECT_NEAR(q.OV_SED_SUSP_MASS[1], 0.2, 1e-15);
    EXPECT_NEAR(q.GLOBAL_MASS_FINAL[1], 4.5 + 3.0 + 0.002 + 0.2, 1e-12);
    EXPECT_EQ(var->output->OV_MASS_ERROR[2], 0.0);
}

namespace {

// Lakes with attached constituents: the dissolved mass their re-partitioning moved to the
// attached part is in the lake balance, and what stays attached in a lake at the run's end is in
// the watershed's final mass.
TEST_F(ConSummary, LakesBookTheirAttachedPart) {
    quality_state& q = *var->quality;
    channel_state& ch = *var->chan;
    // The fixture's setup must have allocated the lakes' attached masses for this test to write
    // into them.
    ASSERT_NE(q.lake_tot_mass.get(), nullptr);
    ch.lakes_present = 1;
    q.lake_tot_mass[1][1] = 500.0; // g attached
    // With lakes present, LAKE_MASS_FINAL is 4.5 kg from the fixture's 4500, and GLOBAL_MASS_FINAL
    // is 5.0, the attached 500 adding 0.5 kg.
    con_final_lake_masses(var.get(), true);
    EXPECT_NEAR(q.LAKE_MASS_FINAL[1], 4.5, 1e-12);
    EXPECT_NEAR(q.GLOBAL_MASS_FINAL[1], 4.5 + 0.5, 1e-12);
    // in 4 + 1.25 + 0.25 = 5.5; out 1 + 4.5 and the 0.5 kg that went to the attached part
    q.LAKE_MASS_INIT[1] = 4.0;
    q.LAKE_CHAN_INFLOW_MASS[1] = 1.25;
    q.LAKE_OV_INFLOW_MASS[1] = 0.25;
    q.LAKE_CHAN_OUTFLOW_MASS[1] = 1.0;
    q.LAKE_SED_CONTAM_SOURCE_MASS[1] = -0.5;
    q.LAKE_MASS_FINAL[1] = 4.0;
    // The run-end pass and then the summaries set LAKE_MASS_BALANCE, which must be zero once the
    // -0.5 source is booked.
    con_run_final_masses(var.get());
    finish_constituent_summaries(var.get());
    summary();
    EXPECT_NEAR(var->output->LAKE_MASS_BALANCE[1], 0.0, 1e-12);
}

// Two nutrient species with reactions: the reactions each block prints are part of its
// balance (the event's channel block included), each species' "KVL gain/loss" is its own, and
// the lakes' reactions are printed in, and balanced by, the lake block; every error follows from
// its block's printed lines.
TEST_F(ConSummary, ReactionsOfEachSpeciesAreInItsOwnBalances) {
    quality_state& q = *var->quality;
    channel_state& ch = *var->chan;
    // Nutrients on and sediment contaminants off make both slots nutrient species, whose blocks
    // print the KVL reaction lines checked below.
    var->quality_opts->nutrients = 1;
    var->quality_opts->sediment_contam = 0;
    ch.lakes_present = 1;
    q.constituent_type[1] = q.constituent_type[2] = CON_NUTRIENT;
    // event channel: in 1 + 2 + 0.5 (reactions), out 1.5 + 1.75 + 0.25 (reactions)
    for (int c = 1; c <= 2; ++c) {
        ch.event_chan_mass_init[c] = 1.0;
        ch.event_chan_lat_mass[c] = 2.0;
        ch.event_chan_kvl_mass_in[c] = 0.5;
        ch.event_chan_kvl_mass_out[c] = 0.25;
        q.CHAN_MASS_FINAL[c] = 1.5;
        ch.event_chan_mass_out[c] = 1.75;
    }
    // Each species' event channel balance closes: 1 + 2 + 0.5 in against 1.5 + 1.75 + 0.25 out,
    // both 3.5.
    report_constituent_summaries(var.get());
    for (int c = 1; c <= 2; ++c)
        EXPECT_NEAR(var->output->CHAN_MASS_BALANCE[c], 0.0, 1e-12) << c;
    // the run: species c gains 0.5 c overland and 0.75 in the lake, loses 0.25 in the channels;
    // the lake keeps 4.75, the rest leaves at the outlet
    for (int c = 1; c <= 2; ++c) {
        // For c = 1: overland 2 + 0.5 in, 2.5 to the streams; channels 2.5 in, 0.25 reacted, 1.25
        // out and 1 to the lake; lake 3 + 1 + 0.75 = 4.75; global 5 + 0.5 + 0.75 - 0.25 = 6
        // against 1.25 out and 4.75 kept.
        q.OV_MASS_INIT[c] = 2.0;
        q.OV_KVL_MASS_IN[c] = 0.5 * c;
        q.OV_QLAT_MASS[c] = 2.0 + 0.5 * c;
        q.CHAN_LAT_MASS[c] = 2.0 + 0.5 * c;
        q.CHAN_KVL_MASS_OUT[c] = 0.25;
        q.CHAN_MASS_OUT[c] = 0.75 + 0.5 * c;
        q.LAKE_CHAN_INFLOW_MASS[c] = 1.0;
        q.LAKE_MASS_INIT[c] = 3.0;
        q.LAKE_KVL_MASS_IN[c] = 0.75;
        q.LAKE_MASS_FINAL[c] = 4.75;
        q.GLOBAL_MASS_INIT[c] = 5.0;
        q.GLOBAL_MASS_OUT[c] = q.CHAN_MASS_OUT[c];
    }
    // The channels end empty and the watershed keeps only the lake's 4.75, so every error above
    // has to come out zero.
    for (int c = 1; c <= 2; ++c) {
        q.CHAN_MASS_FINAL[c] = 0.0;
        q.GLOBAL_MASS_FINAL[c] = 4.75; // the lake's, as the run's end leaves it
    }
    con_run_final_masses(var.get());
    finish_constituent_summaries(var.get());
    const std::string text = summary();
    for (int c = 1; c <= 2; ++c) {
        EXPECT_NEAR(var->output->LAKE_MASS_BALANCE[c], 0.0, 1e-12) << c;
        EXPECT_NEAR(var->output->CHAN_MASS_BALANCE[c], 0.0, 1e-12) << c;
        EXPECT_NEAR(var->output->GLOBAL_MASS_CON_ERROR[c], 0.0, 1e-12) << c;
    }
    // species 2's gain/loss is its own 1.0 + 0.75 - 0.25, not the sum with species 1's
    const size_t first = text.find("KVL gain/loss ");
    ASSERT_NE(first, std::string::npos) << text;
    // The 45 characters hold the label, its padding and the two-decimal value with its trailing
    // space.
    EXPECT_EQ(text.substr(first, 45), "KVL gain/loss                           1.00 ");
    const size_t second = text.find("KVL gain/loss ", first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_EQ(text.substr(second, 45), "KVL gain/loss                           1.50 ");
    // The lake block prints its reaction gain with four decimals, the 0.75 of LAKE_KVL_MASS_IN.
    EXPECT_NE(text.find("Mass gained from KVL kinetics           0.7500 \n"), std::string::npos)
        << text;
    // printed_balances::check rebuilds each block's error from its printed lines. At least ten
    // balances must be checked, so skipped blocks cannot let the test pass, and each fault it
    // finds is reported with the whole text.
    const printed_balances::result r = printed_balances::check(text, true);
    EXPECT_GE(r.checked, 2 * 5);
    for (const std::string& f : r.faults)
        ADD_FAILURE() << f << "\n" << text;
}

} // namespace
