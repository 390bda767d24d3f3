// A whole run through the driver of the V with a channel lake over a static water table half a
// metre below the ground: the stream gains groundwater through its bed and the lake, whose bed
// is given, exchanges with the aquifer below it. One contaminant comes with the rain (5 g/m3)
// and with the groundwater (7 g/m3). Each channel exchange step adds to the pending masses the
// exchanged volumes at the groundwater's concentration where water came in and at the node's or
// lake's where it went out; the transport releases them, and what it released plus what is
// still pending at the end is the sum of those products.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <utility>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "channel/vee_project.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "quality/quality_state.h"
#include "sed_fixture.h"
#include "whole_run.h"

namespace {

constexpr double kGwConc = 7.0; // g/m3

struct seen {
    int stream_steps = 0, lake_steps = 0;
    double stream_due = 0.0, lake_due = 0.0;          // hand sums of one step (g)
    double stream_before = 0.0, lake_before = 0.0;    // pending before the step (g)
    double stream_total = 0.0, lake_total = 0.0;      // hand sums over the run (g)
    double stream_gap = 0.0, lake_gap = 0.0;          // largest gaps of a step (g)
    double gained = 0.0, lost = 0.0, lake_lost = 0.0; // volumes the steps exchanged (m3)
    double aquifer_gained = 0.0, aquifer_lost = 0.0, aquifer_lake = 0.0; // the water budget's
    double last = -1.0;                                                  // last exchange step seen
    double stream_end = 0.0, lake_end = 0.0; // released and pending at the end (g)
};
seen gw_seen;

double pending_stream(const main_var_struct* var) {
    const channel_state& ch = *var->chan;
    double s = 0.0;
    for (int l = 1; l <= ch.links; ++l)
        for (int n = 1; n <= ch.nx[l]; ++n)
            s += var->quality->chan_gw_mass[1][n + l * ch.node_dim];
    return s;
}

double pending_lake(const main_var_struct* var) {
    double s = 0.0;
    for (int L = 1; L <= var->chan->num_lakes; ++L)
        s += var->quality->lake_gw_mass[1][L];
    return s;
}

void probe(main_var_struct* var, const char* step) {
    const std::string name(step);
    quality_state& q = *var->quality;
    channel_state& ch = *var->chan;
    if (q.num_constituents < 1 || q.chan_gw_mass == nullptr) return;
    if (name == "mainloop_chan_sediment_contam") { // the step before the sources
        gw_seen.stream_due = gw_seen.lake_due = 0.0;
        for (int r = 1; r <= ch.streamcells; ++r)
            for (int s = 1; s <= ch.gst_ncellsingrid[r]; ++s) {
                const int l = ch.gst_link[r][s], n = ch.gst_node[r][s];
                if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
                const double V = ch.gst_qriv_vol[r][s];
                (V >= 0.0 ? gw_seen.gained : gw_seen.lost) += std::fabs(V);
                gw_seen.stream_due +=
                    V * (V >= 0.0 ? kGwConc : ch.chan_conc.data()[1][n + l * ch.node_dim]);
            }
        for (int k = 1; k <= ch.lake_cells[1]; ++k) {
            const int c = var->mask[ch.lake_search[1][1][k]][ch.lake_search[1][2][k]];
            const double V = ch.lake_gw_vol[c];
            gw_seen.lake_lost -= V;
            gw_seen.lake_due += V * (V > 0.0 ? kGwConc : q.lake_conc[1][1]);
        }
        gw_seen.stream_before = pending_stream(var);
        gw_seen.lake_before = pending_lake(var);
        return;
    }
    if (name == "main_finish_output") {
        gw_seen.stream_end = q.CHAN_GW_MASS[1] * 1000.0 + pending_stream(var);
        gw_seen.lake_end = q.LAKE_GW_MASS[1] * 1000.0 + pending_lake(var);
        gw_seen.aquifer_gained = ch.tot_gw_to_river_flux;
        gw_seen.aquifer_lost = ch.tot_river_to_gw_flux;
        gw_seen.aquifer_lake = ch.tot_lake_to_gw_flux;
        return;
    }
    if (name != "mainloop_chan_source_term" || q.chan_gw_clock.last == gw_seen.last) return;
    gw_seen.last = q.chan_gw_clock.last;
    const double stream = pending_stream(var) - gw_seen.stream_before;
    const double lake = pending_lake(var) - gw_seen.lake_before;
    gw_seen.stream_gap = std::max(gw_seen.stream_gap, std::fabs(stream - gw_seen.stream_due));
    gw_seen.lake_gap = std::max(gw_seen.lake_gap, std::fabs(lake - gw_seen.lake_due));
    gw_seen.stream_total += gw_seen.stream_due;
    gw_seen.lake_total += gw_seen.lake_due;
    gw_seen.stream_steps += gw_seen.stream_due != 0.0;
    gw_seen.lake_steps += gw_seen.lake_due != 0.0;
}

// A map of the V's grid holding value(row, column).
std::string grid_text(const vee::shape& s, const std::function<double(int, int)>& value) {
    std::ostringstream o;
    o.precision(12);
    o << "north: " << s.rows * s.cell << "\nsouth: 0\neast: " << vee::cols(s) * s.cell
      << "\nwest: 0\nrows: " << s.rows << "\ncols: " << vee::cols(s) << "\n";
    for (int i = 1; i <= s.rows; ++i) {
        for (int j = 1; j <= vee::cols(s); ++j)
            o << (j > 1 ? " " : "") << value(i, j);
        o << "\n";
    }
    return o.str();
}

TEST(ChanGwConRun, StreamAndLakeExchangeCarryTheirConcentrations) {
    vee::shape s = vee::lake_and_weir();
    const size_t lake = s.channel.find("LAKE\n");
    ASSERT_NE(lake, std::string::npos);
    s.channel.insert(lake + 5, "MLAKE 100.0\n");
    s.cards = {"WATER_TABLE wt.map", "STREAM_LOSS",
               "K_RIVER 0.5",        "M_RIVER 1.0",
               "GREEN_AMPT",         "CONDUCTIVITY k.map",
               "CAPILLARY hc.map",   "POROSITY phi.map",
               "MOISTURE thi.map",   "MAPPING_TABLE table.cmt",
               "OV_CON_TRANS",       "CHAN_CON_TRANS"};
    const auto uniform = [&](double v) { return grid_text(s, [v](int, int) { return v; }); };
    s.files = {
        {"k.map", uniform(0.5)},
        {"hc.map", uniform(5.0)},
        {"phi.map", uniform(0.45)},
        {"thi.map", uniform(0.3)},
        {"wt.map", grid_text(s, [&](int i, int j) { return vee::ground(s, i, j) - 0.5; })},
        {"landuse.asc", grid_text(s, [](int, int) { return 1.0; })},
        {"table.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\n"
                      "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\n"
                      "PRECIP_CONC 5\nPARTITION 0\nNUM_IDS 1\nheader\n" +
                          sed_test::row("1", "0.1 0 0 0 7 0 0 0")}};
    gw_seen = seen();
    vee::run r(s, probe);
    ASSERT_EQ(r.status, 0) << r.screen;
    const std::string sum = r.file("vee.sum");
    // The stream both gained and lost, the lake lost to the aquifer below it.
    EXPECT_GT(gw_seen.stream_steps, 100);
    EXPECT_GT(gw_seen.lake_steps, 100);
    EXPECT_GT(gw_seen.gained, 100.0);
    EXPECT_GT(gw_seen.lost, 1.0);
    EXPECT_GT(gw_seen.lake_lost, 1.0);
    // The constituent steps saw the water the channel exchanged with the aquifer.
    EXPECT_NEAR(gw_seen.gained, gw_seen.aquifer_gained, 1e-9 * gw_seen.gained);
    EXPECT_NEAR(gw_seen.lost, gw_seen.aquifer_lost, 1e-9 * gw_seen.gained);
    EXPECT_NEAR(gw_seen.lake_lost, gw_seen.aquifer_lake, 1e-9 * gw_seen.lake_lost);
    // Each step's pending masses grew by the exchanged volumes times their concentrations.
    EXPECT_LT(gw_seen.stream_gap, 1e-9 * gw_seen.stream_total);
    EXPECT_LT(gw_seen.lake_gap, 1e-9 * std::fabs(gw_seen.lake_total));
    EXPECT_GT(gw_seen.stream_total, 0.9 * kGwConc * gw_seen.gained);
    EXPECT_LT(gw_seen.lake_total, 0.0);
    // Released and still pending at the end: all of it, in the run totals.
    EXPECT_NEAR(gw_seen.stream_end, gw_seen.stream_total, 1e-9 * gw_seen.stream_total);
    EXPECT_NEAR(gw_seen.lake_end, gw_seen.lake_total, 1e-9 * std::fabs(gw_seen.lake_total));
    // The channel and lake blocks of the summary print the released masses and close.
    EXPECT_NEAR(whole_run::value_after(sum, "Groundwater mass gain/loss    "),
                gw_seen.stream_end / 1000.0, 0.005);
    // Their errors, each the first after the block's groundwater line, print 0.
    for (const auto& [block, error] :
         {std::pair<const char*, const char*>{"Groundwater net mass gain(+)/loss(-) ...",
                                              "Contam mass balance error % ..."},
          {"Groundwater flux ...", "Dissolved mass balance error % ..."},
          {"Groundwater mass gain/loss    ", "Dissolved mass balance error  "}}) {
        const size_t at = sum.find(block);
        ASSERT_NE(at, std::string::npos) << block << "\n" << sum;
        const size_t line = sum.find(error, at);
        ASSERT_NE(line, std::string::npos) << error;
        const size_t num = sum.find_first_of("-0123456789", line + std::strlen(error));
        EXPECT_LT(std::fabs(std::strtod(sum.c_str() + num, nullptr)), 1e-4) << sum.substr(line, 80);
    }
    errptr = err_struct();
}

} // namespace
