// Whole runs with channel constituents through the driver: the valley network with one
// contaminant in the rain, and a variant whose main channel passes a channel lake. After every
// channel transport step the whole-model ledger (overland, channel and lake stores with the
// exchange stores pending on both sides) and the channel and lake ledgers close; the outlet
// water leaves at the rain's concentration; the channel datasets are written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/balance_state.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "quality/nutrients.h"
#include "quality/quality_state.h"
#include "run/driver.h"
#include "sed_fixture.h"
#include "test_util.h"
#include "valley_lake_fixture.h"
#include "whole_run.h"

namespace {

constexpr double kRainConc = 5.0; // g/m3

struct seen {
    int checks = 0;
    double worst = 0.0, worst_chan = 0.0, worst_lake = 0.0; // largest relative ledger gaps
    double last_out = 0.0, last_vol = 0.0, conc = 0.0;      // outlet concentration, last step
    double lake_inflow = 0.0, lake_outflow = 0.0;           // kg
};
seen probe_seen;
int probe_con = 1; // the constituent whose ledgers the probe checks

double gap(double in, double out) {
    return std::fabs(in - out) / std::max(in, 1e-300);
}

void probe(main_var_struct* var, const char* step) {
    if (std::string(step) != "mainloop_chan_transport") return;
    quality_state& q = *var->quality;
    channel_state& ch = *var->chan;
    if (q.num_constituents < probe_con || ch.chan_node_mass == nullptr) return;
    const int c = probe_con;
    double ov = 0.0, pending_in = 0.0, in_transit = 0.0;
    for (int j = 1; j <= var->num_cells; ++j) {
        ov += q.ov_mass[c][j] + q.soil_column_mass[c][j] + q.ov_uptake_src[c][j];
        pending_in += q.precip_mass[c][j];
        in_transit -= q.ov_qlat_src[c][j];
    }
    double stream = 0.0;
    for (int l = 1; l <= ch.links; ++l) {
        if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
        for (int n = 1; n <= ch.nx[l]; ++n) {
            const int x = n + l * ch.node_dim;
            stream += ch.chan_node_mass[c][x];
            in_transit += q.chan_qlat_mass[c][x];
        }
    }
    double lake = 0.0, lake_pending = 0.0;
    for (int L = 1; ch.lakes_present && L <= ch.num_lakes; ++L) {
        lake += q.lake_mass[c][L];
        lake_pending += q.lake_ov_inflow_mass[c][L] + ch.lake_chan_exchange_mass[c][L];
    }
    // whole model
    const double in = (q.GLOBAL_MASS_INIT[c] + q.GLOBAL_PRECIP_MASS[c] + q.GLOBAL_POINT_SOURCE[c] +
                       q.event_ov_neg_mass[c]) *
                          1000.0 +
                      pending_in;
    const double out =
        (q.GLOBAL_MASS_OUT[c] + q.GLOBAL_MASS_DECAY[c] + q.OV_INFIL_MASS[c]) * 1000.0 + ov +
        stream + lake + lake_pending + in_transit;
    probe_seen.worst = std::max(probe_seen.worst, gap(in, out));
    // channel and lakes
    double chan_in = (q.CHAN_POINT_MASS[c] + q.CHAN_MASS_INIT[c] + q.CHAN_LAT_MASS[c]) * 1000.0;
    double chan_out = (q.CHAN_MASS_OUT[c] + q.CHAN_MASS_DECAY[c]) * 1000.0 + stream;
    if (ch.lakes_present) {
        double exchange = 0.0;
        for (int L = 1; L <= ch.num_lakes; ++L)
            exchange += ch.lake_chan_exchange_mass[c][L];
        chan_in += q.LAKE_CHAN_OUTFLOW_MASS[c] * 1000.0;
        chan_out += (q.LAKE_CHAN_EXCHANGE_MASS[c] + q.LAKE_CHAN_INFLOW_MASS[c]) * 1000.0 + exchange;
        const double lake_in =
            (q.LAKE_CHAN_INFLOW_MASS[c] + q.LAKE_MASS_INIT[c] + q.LAKE_OV_INFLOW_MASS[c] +
             q.LAKE_PRECIP_MASS[c] + q.LAKE_CHAN_EXCHANGE_MASS[c]) *
            1000.0;
        const double lake_out =
            (q.LAKE_CHAN_OUTFLOW_MASS[c] + q.LAKE_DECAY_MASS[c]) * 1000.0 + lake;
        probe_seen.worst_lake = std::max(probe_seen.worst_lake, gap(lake_in, lake_out));
        probe_seen.lake_inflow = q.LAKE_CHAN_INFLOW_MASS[c];
        probe_seen.lake_outflow = q.LAKE_CHAN_OUTFLOW_MASS[c];
    }
    if (chan_in > 1e-6)
        probe_seen.worst_chan = std::max(probe_seen.worst_chan, gap(chan_in, chan_out));
    ++probe_seen.checks;
    const double d_out = q.CHAN_MASS_OUT[c] * 1000.0 - probe_seen.last_out;
    const double d_vol = var->ov->tot_discharge_vol - probe_seen.last_vol;
    if (d_vol > 1e-9) probe_seen.conc = d_out / d_vol;
    probe_seen.last_out = q.CHAN_MASS_OUT[c] * 1000.0;
    probe_seen.last_vol = var->ov->tot_discharge_vol;
}

// Runs the valley with one contaminant in the rain (and `lake` cutting its main channel).
std::string run_valley(korve_test::TempDir& dir, bool lake, const std::string& extra = "") {
    const std::string source = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    for (const char* f : {"valley.msk", "valley.ele"})
        std::filesystem::copy_file(source + f, dir.file(f));
    std::string cif = korve_test::read_file(source + "valley.cif");
    std::string gst = korve_test::read_file(source + "valley.gst");
    if (lake) {
        cif = valley_lake::lake_network(cif);
        gst = valley_lake::lake_stream_cells(gst);
    }
    korve_test::write_file(dir.file("valley.cif"), cif);
    korve_test::write_file(dir.file("valley.gst"), gst);
    std::string landuse = "north: 480\nsouth: 0\neast: 450\nwest: 0\nrows: 16\ncols: 15\n";
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 15; ++c)
            landuse += "1 ";
        landuse += "\n";
    }
    korve_test::write_file(dir.file("landuse.asc"), landuse);
    korve_test::write_file(
        dir.file("table.cmt"),
        "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\nCONTAMINANT_TRANSPORT\n"
        "NUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\nPRECIP_CONC 5\nPARTITION 0\n"
        "NUM_IDS 1\nheader\n" +
            sed_test::row("1", "0.1 0 0 0 0 0 0 0"));
    std::string prj = korve_test::read_file(source + "valley.prj");
    prj += "MAPPING_TABLE table.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\nCHAN_DISP_COEF 0.5\n"
           "ALL_CONTAM_OUTPUT\nMAP_FREQ 100\nMAP_TYPE 1\n" +
           extra;
    korve_test::write_file(dir.file("valley.prj"), prj);
    probe_seen = seen();
    int status = -1;
    const std::string screen = whole_run::run_with_probe(dir, "valley.prj", probe, &status);
    EXPECT_EQ(status, 0) << screen;
    return screen;
}

} // namespace

TEST(ChanConRun, ValleyWithTracerInTheRain) {
    korve_test::TempDir dir{"korve_chancon"};
    korve_test::write_file(dir.file("hyd.loc"), "1\n3 11\n");
    const std::string screen =
        run_valley(dir, false,
                   "IN_HYD_LOCATION hyd.loc\nOUT_HYD_LOCATION hyd.out\nOUT_CON_LOCATION con.loc\n"
                   "OUT_MASS_LOCATION mass.loc\n");
    EXPECT_GT(probe_seen.checks, 1000) << screen;
    EXPECT_LT(probe_seen.worst, 1e-9);
    EXPECT_LT(probe_seen.worst_chan, 1e-9);
    // All the water is rain of one concentration: so is the outlet's.
    EXPECT_NEAR(probe_seen.conc, kRainConc, 1e-6 * kRainConc);
    for (const char* f : {"tracer.chan.conc", "tracer.chan.mass"}) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(std::filesystem::exists(dir.file(f)));
        const std::string text = korve_test::read_file(dir.file(f));
        const bool conc = std::string(f).find("conc") != std::string::npos;
        EXPECT_EQ(text.rfind(conc ? "KORVE_LINKNODE_CONCENTRATION\n" : "KORVE_LINKNODE_MASS\n", 0),
                  0u)
            << text.substr(0, 200);
        // records at the hydrograph interval of 5 minutes
        EXPECT_NE(text.find("TIME_STEP     5\nNUM_TS        30\n"), std::string::npos)
            << text.substr(0, 200);
    }
    // The location series: the outlet node's concentration and its advected mass rate, one
    // line a hydrograph time.
    for (const char* f : {"con.loc", "mass.loc"}) {
        SCOPED_TRACE(f);
        std::istringstream lines(korve_test::read_file(dir.file(f)));
        std::string line;
        int count = 0;
        double last = 0.0;
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            double t = 0.0, v = 0.0;
            ASSERT_TRUE(static_cast<bool>(words >> t >> v)) << line;
            last = v;
            ++count;
        }
        EXPECT_GT(count, 20);
        EXPECT_GT(last, 0.0);
    }
    ASSERT_TRUE(std::filesystem::exists(dir.file("con_output")));
    EXPECT_EQ(korve_test::read_file(dir.file("con_output")), "");
    errptr = err_struct();
}

TEST(ChanConRun, ValleyWithALakeInItsMainChannel) {
    korve_test::TempDir dir{"korve_chancon"};
    const std::string screen = run_valley(dir, true);
    EXPECT_GT(probe_seen.checks, 1000);
    EXPECT_LT(probe_seen.worst, 1e-9);
    EXPECT_LT(probe_seen.worst_chan, 1e-9);
    EXPECT_LT(probe_seen.worst_lake, 1e-9);
    EXPECT_GT(probe_seen.lake_inflow, 0.0);
    EXPECT_GT(probe_seen.lake_outflow, 0.0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("tracer.chan.mass")));
    errptr = err_struct();
}

// The valley with the nutrient model beside the tracer: ammonium on the surface at the start
// travels as a constituent through cells, nodes and the outlet; its ledgers close like the
// tracer's, the reactions book nothing, and the nutrient outputs are written.
TEST(ChanConRun, ValleyWithNutrients) {
    korve_test::TempDir dir{"korve_channtr"};
    korve_test::write_file(dir.file("aq.env"), "AQUATIC_ENV_KVL10\nOV_MAP landuse.asc\n"
                                               "NUM_IDS 1\nID record\n1\nDEFAULT\n");
    probe_con = 1 + 1 + KVL_NH4; // after the tracer
    const std::string screen =
        run_valley(dir, false,
                   "NUTRIENTS\nAQ_ENV aq.env\nOV_INIT_NH4 0.25\nST_INIT_NH4 0.1\n"
                   "OUT_ST_NH4 nh4\nOUT_OV_NH4 nh4ov\nOUT_HYD_NH4 nh4out\n"
                   "TOTAL_CHAN_N tn\nTOTAL_OV_N tovn\n");
    probe_con = 1;
    EXPECT_NE(screen.find("Allocating memory for overland KVL...Done\n"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("Allocating memory for KVL Streams...Done\n"), std::string::npos);
    EXPECT_GT(probe_seen.checks, 1000) << screen;
    EXPECT_LT(probe_seen.worst, 1e-9);
    EXPECT_LT(probe_seen.worst_chan, 1e-9);
    for (const char* f : {"nh4.mass", "nh4.conc", "tn", "nh4out.mass", "nh4out.conc"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(f))) << f;
    EXPECT_EQ(korve_test::read_file(dir.file("tn")).rfind("KORVE_LINKNODE_TOTAL_NITROGEN\n", 0),
              0u);
    EXPECT_EQ(korve_test::read_file(dir.file("nh4.mass")).rfind("KORVE_LINKNODE_NH4_MASS\n", 0),
              0u);
    // one outlet line a hydrograph time, the start included
    const std::string outlet = korve_test::read_file(dir.file("nh4out.conc"));
    EXPECT_EQ(std::count(outlet.begin(), outlet.end(), '\n'), 31) << outlet.substr(0, 200);
}
