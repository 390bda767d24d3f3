// Whole runs with a channel network through the per-run driver: rain on a tilted V-catchment
// runs off the planes into the channel and out of its outlet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "quality/quality_state.h"
#include "quality/sed_fixture.h"
#include "vee_project.h"

using namespace whole_run;

TEST(ChannelRun, VeeCatchmentReachesSteadyOutflow) {
    vee::shape s;
    vee::run r(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(figures_.seen, 1) << r.screen;
    const auto hyd = vee::hydrograph(r.file("vee.otl"));
    ASSERT_FALSE(hyd.empty()) << r.file("vee.otl");
    const double steady = 3e-6 * s.rows * vee::cols(s) * s.cell * s.cell; // 4.86 m3/s
    EXPECT_NEAR(hyd.back().second, steady, 0.01 * steady) << r.file("vee.otl");
    const std::string sum = r.file("vee.sum");
    const double event_error =
        value_after(sum, "mass conservation error:                         ");
    const double overall = value_after(sum, "Overall mass balance error =                        ");
    const double in_channel =
        value_after(sum, "Final volume in channels=                         ");
    ASSERT_FALSE(std::isnan(event_error) || std::isnan(overall) || std::isnan(in_channel)) << sum;
    EXPECT_LT(std::fabs(event_error), 0.01) << sum;
    EXPECT_LT(std::fabs(overall), 0.01) << sum;
    // Rain = outflow + water on the cells + water in the channel (summary rounds to 0.01 m3).
    EXPECT_GT(in_channel, 0.0);
    EXPECT_NEAR(figures_.rain, figures_.discharge + figures_.surface + in_channel, 0.02) << sum;
}

// An outlet held at a fixed depth or at a depth series: the channel starts with the boundary's
// water at the outlet node, and rain + initial storage = outflow + final storage.
TEST(ChannelRun, HeadBoundaryOutletsCloseTheBalance) {
    struct hb_case {
        const char* name;
        std::vector<std::string> cards;
        double init_channel; // m3 at the start: the outlet node's water
    };
    // Outlet node: 20 m wide rectangle, 20 m long; 0.3 m deep at the start either way.
    const hb_case cases[] = {
        {"free outlet", {}, 0.0},
        {"fixed depth", {"HEAD_BOUND", "BOUND_DEPTH 0.3"}, 20.0 * 20.0 * 0.3},
        {"depth series",
         {"TIME_SERIES_FILE vee.ts", "HEAD_BOUND", "BOUND_TS stage"},
         20.0 * 20.0 * 0.3},
    };
    for (const hb_case& c : cases) {
        vee::shape s;
        s.rows = 10;
        s.half = 4;
        s.rain_min = 30;
        s.tot_min = 60;
        s.cards = c.cards;
        s.files = {{"vee.ts", "KORVE_TS\nstage\nABSOLUTE\n2020 6 1 0 0 0.3\n2020 6 1 0 30 0.6\n"
                              "2020 6 1 1 0 0.05\nEND_TS\n"}};
        vee::run r(s);
        ASSERT_EQ(r.status, 0) << c.name << r.screen;
        ASSERT_EQ(figures_.seen, 1) << c.name;
        const std::string sum = r.file("vee.sum");
        const double overall =
            value_after(sum, "Overall mass balance error =                        ");
        const double init = value_after(sum, "Initial volume in channels=                        ");
        const double final = value_after(sum, "Final volume in channels=                         ");
        ASSERT_FALSE(std::isnan(overall) || std::isnan(init) || std::isnan(final)) << sum;
        EXPECT_NEAR(init, c.init_channel, 0.01) << c.name << sum;
        EXPECT_LT(std::fabs(overall), 0.01) << c.name << sum;
        EXPECT_GT(figures_.discharge, 0.3 * figures_.rain) << c.name;
        EXPECT_NEAR(figures_.rain + init, figures_.discharge + figures_.surface + final, 0.05)
            << c.name << sum;
    }
}

// The channel example of examples/: its outlet hydrograph against the values it gave when it
// was made, and its water balance.
TEST(ChannelRun, ValleyExampleHydrograph) {
    const std::string src = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    folder_run r(src, {"valley.prj", "valley.msk", "valley.ele", "valley.cif", "valley.gst"},
                 "valley.prj");
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(figures_.seen, 1);
    const auto hyd = vee::hydrograph(r.file("valley.otl"));
    const struct {
        double minute, q; // m3/s
    } expected[] = {{15.0, 0.60246256}, {30.0, 1.46254085}, {45.0, 1.49940244},
                    {60.0, 0.54352437}, {90.0, 0.08765831}, {150.0, 0.01371542}};
    for (const auto& e : expected) {
        bool found = false;
        for (const auto& [t, q] : hyd)
            if (std::fabs(t - e.minute) < 1e-6) {
                found = true;
                EXPECT_NEAR(q, e.q, 0.01 * e.q) << "minute " << e.minute;
            }
        EXPECT_TRUE(found) << "minute " << e.minute << r.file("valley.otl");
    }
    const std::string sum = r.file("valley.sum");
    const double overall = value_after(sum, "Overall mass balance error =                        ");
    const double final = value_after(sum, "Final volume in channels=                         ");
    ASSERT_FALSE(std::isnan(overall) || std::isnan(final)) << sum;
    EXPECT_LT(std::fabs(overall), 0.01) << sum;
    EXPECT_NEAR(figures_.rain, figures_.discharge + figures_.surface + final, 0.05) << sum;
}

// Water passes a channel lake and the weir at its outlet; the lake's storage joins the
// channel's in the balance.
TEST(ChannelRun, LakeAndWeirInTheNetwork) {
    vee::run r(vee::lake_and_weir());
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(figures_.seen, 1) << r.screen;
    const std::string sum = r.file("vee.sum");
    const double overall = value_after(sum, "Overall mass balance error =                        ");
    const double event_error =
        value_after(sum, "mass conservation error:                         ");
    ASSERT_FALSE(std::isnan(overall) || std::isnan(event_error)) << sum;
    EXPECT_LT(std::fabs(overall), 0.01) << sum;
    EXPECT_LT(std::fabs(event_error), 0.01) << sum;
    // More leaves than fell on the rows below the weir: the upper part's water passed the lake.
    EXPECT_GT(figures_.discharge, 0.6 * figures_.rain) << sum;
    const double lake_init = value_after(sum, "Initial volume in perennial lakes                ");
    const double lake_final = value_after(sum, "Final volume in perennial lakes                  ");
    EXPECT_NEAR(lake_init, 320.0, 1e-6) << sum; // level 13.2 m over cells at 13.0 and 12.6 m
    EXPECT_GT(lake_final, lake_init) << sum;
}

namespace {

// What the probe of the drained lake saw: the lowest lake volume after any loop row, and the
// largest relative gap of the lake's tracer ledger after any channel transport step.
struct drained_lake_seen {
    double lowest = 1e300;
    double worst_tracer = 0.0;
    int checks = 0;
};
drained_lake_seen drained_;

void drained_lake_probe(main_var_struct* var, const char* step) {
    take_figures(var, step);
    const channel_state& ch = *var->chan;
    if (ch.lake_volume == nullptr) return;
    for (int L = 1; L <= ch.num_lakes; ++L)
        drained_.lowest = std::min(drained_.lowest, ch.lake_volume[L]);
    const quality_state& q = *var->quality;
    if (std::string(step) != "mainloop_chan_transport" || q.num_constituents < 1 ||
        q.lake_mass == nullptr)
        return;
    double lake = 0.0;
    for (int L = 1; L <= ch.num_lakes; ++L)
        lake += q.lake_mass[1][L];
    const double in = (q.LAKE_CHAN_INFLOW_MASS[1] + q.LAKE_MASS_INIT[1] + q.LAKE_OV_INFLOW_MASS[1] +
                       q.LAKE_PRECIP_MASS[1] + q.LAKE_CHAN_EXCHANGE_MASS[1]) *
                      1000.0;
    const double out = (q.LAKE_CHAN_OUTFLOW_MASS[1] + q.LAKE_DECAY_MASS[1]) * 1000.0 + lake;
    if (in > 1e-6)
        drained_.worst_tracer = std::max(drained_.worst_tracer, std::fabs(in - out) / in);
    ++drained_.checks;
}

} // namespace

// A lake whose outlet is a stream link gives the stream no more than it holds: it never falls
// below empty, and what it holds back stays in the water, tracer and wash-load ledgers.
TEST(ChannelRun, LakeDrainedByAStreamNeverGivesMoreThanItHolds) {
    vee::shape s = vee::lake_to_stream();
    const std::string table =
        "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\nSEDIMENTS\nNUM_SED 2\n"
        "header\n" +
        sed_test::sed_row("2.65 0.8 0 sand.out") + sed_test::sed_row("2.65 0.02 0 fine.out") +
        "SOIL_EROSION_PROPS \"Land use\"\nNUM_IDS 1\nNUM_SED 2\nheader\n" +
        sed_test::row("1", "60 2e-4 1 0 1 0.5 0.5") +
        "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\n"
        "PRECIP_CONC 5\nPARTITION 0\nNUM_IDS 1\nheader\n" +
        sed_test::row("1", "0.1 0 0 0 0 0 0 0");
    std::ostringstream landuse;
    landuse << "north: " << s.rows * s.cell << "\nsouth: 0\neast: " << vee::cols(s) * s.cell
            << "\nwest: 0\nrows: " << s.rows << "\ncols: " << vee::cols(s) << "\n";
    for (int r = 0; r < s.rows; ++r) {
        for (int c = 0; c < vee::cols(s); ++c)
            landuse << "1 ";
        landuse << "\n";
    }
    struct variant {
        const char* name;
        bool quality;
    };
    for (const variant& v : {variant{"water alone", false}, variant{"tracer and sediment", true}}) {
        SCOPED_TRACE(v.name);
        vee::shape run_shape = s;
        if (v.quality) {
            run_shape.cards = {"MAPPING_TABLE table.cmt\nSOIL_EROSION 2\nSAND_SIZE 0.5\n"
                               "SED_POROSITY 0.4\nOUTLET_SED_FLUX sed.out\nOV_CON_TRANS\n"
                               "CHAN_CON_TRANS\nCHAN_DISP_COEF 0.5"};
            run_shape.files = {{"table.cmt", table}, {"landuse.asc", landuse.str()}};
        }
        drained_ = drained_lake_seen{};
        vee::run r(run_shape, drained_lake_probe);
        ASSERT_EQ(r.status, 0) << r.screen;
        ASSERT_EQ(figures_.seen, 1) << r.screen;
        const std::string sum = r.file("vee.sum");
        EXPECT_GT(drained_.lowest, -1e-9) << sum; // round-off of the last release
        // The lake gave all it had: it ran (close to) empty.
        EXPECT_LT(drained_.lowest, 1.0) << sum;
        EXPECT_LT(std::fabs(figures_.in - figures_.out), 1e-9 * figures_.rain) << sum;
        EXPECT_EQ(sum.find("greater than 1 percent"), std::string::npos) << sum;
        if (!v.quality) continue;
        EXPECT_GT(drained_.checks, 100);
        EXPECT_LT(drained_.worst_tracer, 1e-9);
        for (const char* label :
             {"Mass conservation error for wash load:", "Overall channel sediment mass cons. error:"})
            for (size_t at = sum.find(label); at != std::string::npos; at = sum.find(label, at + 1))
                EXPECT_LT(std::fabs(std::strtod(sum.c_str() + at + std::strlen(label), nullptr)),
                          1e-6)
                    << label;
        const double to_lake = value_after(sum, "Total vol of SS from chan to lake");
        const double from_lake = value_after(sum, "Total vol of SS from lake to chan");
        const double overland = value_after(sum, "Total net vol of SS from overland to lake");
        const double settled = value_after(sum, "Total vol of SS settled in lake");
        const double held = value_after(sum, "Total Suspended Sediment in lake");
        EXPECT_GT(from_lake, 0.0) << sum;
        EXPECT_NEAR(held, to_lake - from_lake + overland - settled, 1e-7) << sum;
    }
}

// A drain outlet on the last node of the stream above the lake, which the lake holds from the
// start (its surface lies above that node's cell): the lake takes the node over, and the
// drain's water goes into the lake rather than into a node the channel no longer routes.
TEST(ChannelRun, DrainOutletOnANodeTheLakeHoldsDeliversIntoTheLake) {
    vee::shape s = vee::lake_to_stream();
    const auto swap = [&](const std::string& from, const std::string& to) {
        const size_t at = s.channel.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        s.channel.replace(at, from.size(), to);
    };
    swap("INITWSE 13.2", "INITWSE 13.5");
    swap("NUMPTS 4\n5 5 6 5 6 4 6 6\n", "NUMPTS 5\n6 5 5 5 4 5 6 4 6 6\n");
    const double g1 = vee::ground(s, 2, 3), g2 = vee::ground(s, 4, 5) - 1.0;
    std::ostringstream net;
    net.precision(12);
    net << "SJUNC 1 " << g1 << " " << g1 - 1.2 << " 1 10 2 3\n"
        << "SJUNC 2 " << g2 << " " << g2 - 0.2 << " 1 999 1 4\n"
        << "CONNECT 1 1 2\nSLINK 1 1\nNODE 1 " << g1 << " " << g1 - 1.2 << " 1 0 2 3\n"
        << "NODE 2 " << g2 << " " << g2 - 0.2 << " 1 0 4 5\n"
        << "PIPE 1 1 0.3 0 0.01 0.013 50 0 0 0\n";
    s.cards = {"STORM_DRAIN drains.txt"};
    s.files = {{"drains.txt", net.str()}};
    vee::run r(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(figures_.seen, 1) << r.screen;
    const std::string sum = r.file("vee.sum");
    EXPECT_NE(r.screen.find("stream node taken: [4][1]"), std::string::npos) << r.screen;
    const double drained = value_after(sum, "Volume of subsurface drains to channels         ");
    EXPECT_GT(drained, 1.0) << sum;
    EXPECT_LT(std::fabs(figures_.in - figures_.out), 1e-9 * figures_.rain) << sum;
}

namespace {

// What the probe of the valley chain saw after every channel step: the lake's lowest level
// once it had stood above the bed of the node it drains into, its lowest volume, and the nodes
// holding water more than 1 cm above the surfaces of both neighbours (the last count is that
// of the run's end).
struct chain_seen {
    double bed = 0.0; // of the first node of the stream link below the lake (or its weir)
    bool above = false;
    double lowest_level = 1e300, lowest_volume = 1e300;
    std::vector<std::string> humps;
};
chain_seen chain_;

// The water surfaces next to node n of stream link l on one side: the nodes (or lakes) that
// feed it from above, or the node (or lake) it feeds below; structures are passed over.
std::vector<double> neighbour_surfaces(const channel_state& ch, int n, int l, bool upstream) {
    std::vector<double> s;
    auto surface_of = [&](int link, int node) {
        if (is_lake_or_flooded(ch.ltype[link]))
            s.push_back(ch.lake_elev[ch.lake2link[link]]);
        else if (is_not_structure_lake_or_flooded(ch.ltype[link]))
            s.push_back(ch.yp[node][link]);
    };
    if (upstream && n > 1) {
        s.push_back(ch.yp[n - 1][l]);
    } else if (upstream) {
        for (int k = 1; k <= ch.ndep[l]; ++k) {
            const int u = ch.uslinks[l][k];
            surface_of(u, ch.nx[u]);
        }
    } else if (n < ch.nx[l]) {
        s.push_back(ch.yp[n + 1][l]);
    } else if (l != ch.links) {
        surface_of(ch.dslink[l], 1);
    }
    return s;
}

void chain_probe(main_var_struct* var, const char* step) {
    take_figures(var, step);
    if (std::string(step) != "mainloop_channel_routing") return;
    const channel_state& ch = *var->chan;
    const double level = ch.lake_elev[1];
    if (level > chain_.bed) chain_.above = true;
    if (chain_.above) chain_.lowest_level = std::min(chain_.lowest_level, level);
    chain_.lowest_volume = std::min(chain_.lowest_volume, ch.lake_volume[1]);
    chain_.humps.clear();
    for (int l = 1; l <= ch.links; ++l) {
        if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
        for (int n = 1; n <= ch.nx[l]; ++n) {
            if (!(ch.area[n][l] > 0.0)) continue;
            const std::vector<double> up = neighbour_surfaces(ch, n, l, true);
            const std::vector<double> down = neighbour_surfaces(ch, n, l, false);
            if (up.empty() || down.empty()) continue;
            const double highest = std::max(*std::max_element(up.begin(), up.end()),
                                            *std::max_element(down.begin(), down.end()));
            if (ch.yp[n][l] > highest + 0.01)
                chain_.humps.push_back("link " + std::to_string(l) + " node " + std::to_string(n));
        }
    }
}

} // namespace

// The valley example made a chain: link 3 (rows 6-10) into a one-node lake with a rating table,
// which drains into link 5 (rows 11-16), straight or through a weir. The lake drains by its
// level: the outlet never peaks above the example's peak without the lake, the lake is never
// drawn below the bed of the node it drains into, no node is left holding water above both its
// neighbours, and the balances close.
TEST(ChannelRun, LakeDrainsIntoTheStreamBelowByItsLevel) {
    const std::string src = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    const double no_lake_peak = 1.49940244; // m3/s, ValleyExampleHydrograph
    struct variant {
        const char* name;
        const char* initwse;
        bool weir;
    };
    for (const variant& v : {variant{"lake then stream, started full", "51.15", false},
                             variant{"lake then stream, started empty", "50.15", false},
                             variant{"lake then weir then stream", "51.15", true}}) {
        SCOPED_TRACE(v.name);
        std::string cif = korve_test::read_file(src + "valley.cif");
        std::string gst = korve_test::read_file(src + "valley.gst");
        const auto swap = [](std::string& text, const std::string& from, const std::string& to) {
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        };
        const int below = v.weir ? 6 : 5; // the stream link below the lake
        std::string tail = std::string("LINK 4\nLAKE\nNODE 1\nELEV 50.15\nNUMRATE 3\n50.15 0 0\n"
                                       "51.15 500 1000\n53.15 3000 1500\nMINWSE 50.15\nINITWSE ") +
                           v.initwse + "\nMAXWSE 53.15\nNUMPTS 0\n";
        if (v.weir)
            tail += "LINK 5\nSTRUCTURE\nNUMSTRUCTS 1\nNODE 1\nELEV 51.15\nNODE 2\nELEV 51.0\n"
                    "STRUCTTYPE WEIR\nCREST_LENGTH 4.0\nCREST_LOW_ELEV 51.15\n"
                    "DISCHARGE_COEFF_FORWARD 1.7\nDISCHARGE_COEFF_REVERSE 1.7\n";
        tail += "LINK " + std::to_string(below) +
                "\nDX 30.0\nTRAPEZOID\nNODES 7\nMANNINGS_N 0.035\nNODE 1\nELEV 51.150\nXSEC\n"
                "BOTTOM_WIDTH 3.0\nBANKFULL_DEPTH 1.0\nSIDE_SLOPE 1.0\n";
        for (int k = 2; k <= 7; ++k)
            tail += "NODE " + std::to_string(k) + "\nELEV " +
                    std::to_string(51.15 - 0.3 * (k - 1)) + "\n";
        swap(cif, "LINKS 3", v.weir ? "LINKS 6" : "LINKS 5");
        swap(cif, "CONNECT 3 0 2 1 2",
             v.weir ? "CONNECT 3 4 2 1 2\nCONNECT 4 5 1 3\nCONNECT 5 6 1 4\nCONNECT 6 0 1 5"
                    : "CONNECT 3 4 2 1 2\nCONNECT 4 5 1 3\nCONNECT 5 0 1 4");
        swap(cif, "\nNODES 12", "\nNODES 6");
        cif.erase(cif.find("NODE 7\nELEV 50.850"));
        cif += tail;
        for (int k = 6; k <= 11; ++k)
            swap(gst, "LINKNODE 3 " + std::to_string(k) + " ",
                 "LINKNODE " + std::to_string(below) + " " + std::to_string(k - 5) + " ");

        korve_test::TempDir dir{"korve_lake_chain"};
        for (const char* f : {"valley.prj", "valley.msk", "valley.ele"})
            std::filesystem::copy_file(src + f, dir.file(f));
        korve_test::write_file(dir.file("valley.cif"), cif);
        korve_test::write_file(dir.file("valley.gst"), gst);
        figures_ = event_figures{};
        chain_ = chain_seen{};
        chain_.bed = 51.0; // the mean of the first two given beds of the link below
        int status = -1;
        const std::string screen = run_with_probe(dir, "valley.prj", chain_probe, &status);
        ASSERT_EQ(status, 0) << screen;
        ASSERT_EQ(figures_.seen, 1) << screen;
        const std::string sum = korve_test::read_file(dir.file("valley.sum"));

        double peak = 0.0;
        for (const auto& [t, q] : vee::hydrograph(korve_test::read_file(dir.file("valley.otl"))))
            peak = std::max(peak, q);
        EXPECT_LE(peak, 1.02 * no_lake_peak) << sum;
        EXPECT_GT(peak, 0.9 * no_lake_peak) << sum;
        EXPECT_TRUE(chain_.above) << sum;
        EXPECT_GE(chain_.lowest_level, chain_.bed) << sum;
        EXPECT_GE(chain_.lowest_volume, 0.0) << sum;
        std::string humps;
        for (const std::string& h : chain_.humps)
            humps += h + "\n";
        EXPECT_TRUE(chain_.humps.empty()) << humps << sum;
        EXPECT_GT(value_after(sum, "Volume of flow from lakes="), 0.0) << sum;
        EXPECT_LT(value_after(sum, "Final volume in channels="), 60.0) << sum;
        for (const char* label : {"mass conservation error:", "Overall mass balance error =",
                                  "Mass balance error of surface components ="}) {
            const double e = value_after(sum, label);
            ASSERT_FALSE(std::isnan(e)) << label << sum;
            EXPECT_LE(std::fabs(e), 1e-4) << label << sum;
        }
        EXPECT_LE(std::fabs(figures_.in - figures_.out), 1e-6 * figures_.rain) << sum;
    }
}
