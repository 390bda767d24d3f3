// A whole run with channel sediment through the driver, checked by value against hand
// computations: the V with a channel lake and a weir, both stream links erodible trapezoids
// (bottom 3 m, side slope 1, a bed of 0.2 m at porosity 0.4). After every channel step the
// sand leaving the outlet is the unit-stream-power capacity of the outlet node (Yang's
// formula for a 0.5 mm grain) and the wash load settled in the lake is the fall distance's
// share of the water over each lake cell at the lake's concentration; at the end every
// node's bed stands where its sand puts it. A V of one erodible breakpoint link: at the end
// of the event each node's section gives up or takes the bed volume its sand lost or gained.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "chan_sed_run_fixture.h"
#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "channel/vee_project.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "whole_run.h"

namespace {

struct seen {
    int sand_checks = 0, settle_checks = 0;
    double sand_gap = 0.0, settle_gap = 0.0; // largest relative gaps to the hand values
    double sand_out = 0.0, settled = 0.0;    // what the checked steps moved (m3)
    double outlet_bed = 0.0;                 // outlet node's bed sand after the last step (m3)
    double lake_conc = 0.0;                  // lake's wash concentration after the last step
    double last_settled = 0.0;               // run total settled after the last step (m3)
    double chan_last = -1.0;                 // the channel clock's last step seen
    int gained = 0, lost = 0, beds = 0;      // nodes whose bed rose, fell; nodes checked
    double bed_gap = 0.0;                    // largest gap of a bed elevation (m)
    std::vector<std::vector<double>> hand;   // hand beds by link and node
};
seen run_seen;

constexpr double kBottom = 3.0, kSide = 1.0, kDx = 20.0, kPorosity = 0.4, kMaxErosion = 0.2;

// Yang's unit-stream-power sand capacity (m3/s) of discharge q through a trapezoid of the
// V's section at depth h on bed slope S, for a 0.5 mm grain in water of viscosity nu.
double yang_capacity(double q, double h, double S, double nu) {
    const double d = 0.5e-3;
    const double D = d * std::pow(1.65 * 9.81 / (nu * nu), 0.33333333);
    const double w = 8.0 * nu / d * (std::sqrt(1.0 + 0.0139 * D * D * D) - 1.0);
    const double G = std::log10(w * d / nu);
    const double A = kSide * h * h + kBottom * h;
    const double P = kBottom + 2.0 * h * std::sqrt(kSide * kSide + 1.0);
    const double V = std::fabs(q) / A, R = A / P;
    const double u = std::sqrt(9.81 * R * S);
    const double re = u * d / nu;
    if (re < 1.2) return 0.0;
    const double c = re >= 70.0 ? 2.05 : 2.5 / (std::log10(re) - 0.06) + 0.66;
    if (V / w < c) return 0.0;
    const double lu = std::log10(u / w);
    const double ppm =
        std::pow(10.0, 5.435 - 0.286 * G - 0.457 * lu +
                           (1.799 - 0.409 * G - 0.314 * lu) * std::log10(S * V / w - S * c));
    return std::fabs(q) * ppm / 2.65e6;
}

// Bed elevation of a node holding `sand` m3: the starting bed (0.2 m over the bottom width)
// lost from the top, or the gain filling the trapezoid above the starting bed.
double hand_bed(double org, double sand) {
    const double start = (1.0 - kPorosity) * kDx * kMaxErosion * kBottom;
    const double gained = sand - start;
    if (gained < 0.0) return org - std::min(1.0, -gained / start) * kMaxErosion;
    const double A = gained / kDx / (1.0 - kPorosity);
    return org + (std::sqrt(kBottom * kBottom + 4.0 * kSide * A) - kBottom) / (2.0 * kSide);
}

void probe(main_var_struct* var, const char* step) {
    const std::string name(step);
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    if (name == "main_finish_output") {
        for (int l = 1; l <= ch.links; ++l) {
            if (!is_erodible_trapezoid(ch.ltype[l])) continue;
            for (int j = 1; j <= ch.nx[l]; ++j) {
                const double org = var->quality->org_bel[j][l];
                const double bed = hand_bed(org, q.ch_sand_vol[j][l][0]);
                run_seen.bed_gap = std::max({run_seen.bed_gap, std::fabs(ch.new_bel[j][l] - bed),
                                             std::fabs(ch.bel[j][l] - bed)});
                run_seen.gained += bed > org + 1e-6;
                run_seen.lost += bed < org - 1e-6;
                ++run_seen.beds;
                run_seen.hand.resize(static_cast<size_t>(ch.links) + 1);
                run_seen.hand[static_cast<size_t>(l)].resize(static_cast<size_t>(ch.nx[l]) + 1);
                run_seen.hand[static_cast<size_t>(l)][static_cast<size_t>(j)] = bed;
            }
        }
        return;
    }
    if (name != "mainloop_channel_routing" || ch.clock.last == run_seen.chan_last) return;
    const double dt = (ch.clock.last - run_seen.chan_last) * 86400.0;
    const bool first = run_seen.chan_last < 0.0;
    run_seen.chan_last = ch.clock.last;
    if (q.ch_sand_vol == nullptr || ch.num_lakes < 1) return;
    const int L = ch.links, N = ch.nx[L];
    if (!first) {
        // Sand out of the outlet: its capacity, while the bed there holds more than it takes.
        const double cap = yang_capacity(ch.qp[N][L], ch.chan_depth[N][L], 0.02,
                                         var->input->sed_flags.kin_viscosity);
        double moved = 0.0;
        for (int k = 1; k <= q.num_sand_classes + 1; ++k)
            moved += q.qs_out_chan_sand[k];
        if (cap > 0.0 && run_seen.outlet_bed > 2.0 * cap * dt) {
            run_seen.sand_gap = std::max(run_seen.sand_gap, std::fabs(moved - cap) / cap);
            run_seen.sand_out += moved * dt;
            ++run_seen.sand_checks;
        }
        // Settling over each lake cell: min(1, w dt / d) of the water over it, at most the
        // lake's volume, at the concentration the lake had after the last step.
        const double area = var->gridsize * var->gridsize;
        const double w = var->quality->sed_fall[var->quality->ov_sed->sed_class[1]];
        double settled = 0.0;
        for (int k = 1; k <= ch.numpts[1]; ++k) {
            const int c = var->mask[ch.lake_search[1][1][k]][ch.lake_search[1][2][k]];
            const double d = ch.lake_elev[1] - var->elev[c];
            if (d <= 0.0) continue;
            settled += std::min(1.0, w * dt / d) * std::min(ch.lake_volume[1], d * area) *
                       run_seen.lake_conc;
        }
        const double booked = q.tot_lake_wash_settled - run_seen.last_settled;
        if (settled > 0.0) {
            run_seen.settle_gap =
                std::max(run_seen.settle_gap, std::fabs(booked - settled) / settled);
            run_seen.settled += booked;
            ++run_seen.settle_checks;
        }
    }
    run_seen.outlet_bed = q.ch_sand_vol[N][L][0];
    run_seen.lake_conc = var->quality->SS_conc_vol_lake[1][1];
    run_seen.last_settled = q.tot_lake_wash_settled;
}

TEST(ChanSedValuesRun, SandSettlingAndBedsOfTheVWithALake) {
    vee::shape s = vee::lake_and_weir(0.0); // the upper link drains into the lake at once
    s.rain_mm_h = 40.0;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"TRAPEZOID\n", "TRAPEZOID_ERODE\n"},
          {"XSEC\n", "XSEC\nMAX_EROSION 0.2\n"}})
        for (size_t at = s.channel.find(from); at != std::string::npos;
             at = s.channel.find(from, at + to.size()))
            s.channel.replace(at, from.size(), to);
    s.cards = {chan_sed_run::kSedimentCards, "ADJUST_CHANNEL_BED"};
    s.files = {{"table.cmt", chan_sed_run::sediment_table()},
               {"landuse.asc", chan_sed_run::landuse_map(s.rows, vee::cols(s), s.cell)}};
    run_seen = seen();
    vee::run r(s, probe);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_GT(run_seen.sand_checks, 50) << r.screen;
    EXPECT_GT(run_seen.sand_out, 0.0);
    EXPECT_LT(run_seen.sand_gap, 1e-9);
    EXPECT_GT(run_seen.settle_checks, 50);
    EXPECT_GT(run_seen.settled, 0.0);
    EXPECT_LT(run_seen.settle_gap, 1e-9);
    EXPECT_EQ(run_seen.beds, 4 + 6); // the computational nodes of the two links
    EXPECT_GT(run_seen.gained, 0);
    EXPECT_GT(run_seen.lost, 0);
    EXPECT_LT(run_seen.bed_gap, 1e-9);
    // The bed elevations file prints them ("%ld %ld %10.3lf %10.3lf %ld" with the bed adjusted).
    std::istringstream lines(r.file("new_bed_elevations.txt"));
    std::string line;
    int printed = 0;
    while (std::getline(lines, line)) {
        long l = 0, j = 0, flag = -1;
        double now = 0.0, org = 0.0;
        if (std::sscanf(line.c_str(), "%ld %ld %lf %lf %ld", &l, &j, &now, &org, &flag) != 5 ||
            l < 1 || static_cast<size_t>(l) >= run_seen.hand.size() ||
            static_cast<size_t>(j) >= run_seen.hand[static_cast<size_t>(l)].size())
            continue;
        EXPECT_NEAR(now, run_seen.hand[static_cast<size_t>(l)][static_cast<size_t>(j)], 5.1e-4)
            << line;
        ++printed;
    }
    EXPECT_EQ(printed, 4 + 6);
    errptr = err_struct();
}

// The bed update of an erodible breakpoint link that is the file's first breakpoint link (its
// first nodes have the tables 1 to 3, which are sound tables like any other): at the end of the
// event every node whose sand changed gives up (or takes) exactly that volume of bed, porosity
// included, out of its section, and its bed moves by the change of the section's lowest point.
struct bp_seen {
    std::vector<std::vector<double>> x, y; // sections before the event's end, by node
    std::vector<double> bel, dv;           // bed and bed-volume change (m3) before it, by node
    int eroded = 0, filled = 0, low_tables = 0;
    double volume_gap = 0.0, bed_gap = 0.0;
    bool seen_end = false;
};
bp_seen bp;

void bp_probe(main_var_struct* var, const char* step) {
    const std::string name(step);
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    if (ch.xbp_lnn == nullptr || q.ch_sand_vol == nullptr || ch.ch_sand_vol0 == nullptr) return;
    const int b = ch.bplink[1], N = ch.nx[1];
    if (name == "mainloop_check_end_of_event" && var->event_ended == 1) {
        bp.x.assign(N + 1, {});
        bp.y.assign(N + 1, {});
        bp.bel.assign(N + 1, 0.0);
        bp.dv.assign(N + 1, 0.0);
        for (int k = 1; k <= N; ++k) {
            const int m = ch.numpairs[ch.table_num[k][1]];
            bp.x[k].assign(ch.xbp_lnn[b][k], ch.xbp_lnn[b][k] + m + 1);
            bp.y[k].assign(ch.ybp_lnn[b][k], ch.ybp_lnn[b][k] + m + 1);
            bp.bel[k] = ch.bel[k][1];
            bp.dv[k] = (ch.ch_sand_vol0[b][k] - q.ch_sand_vol[k][1][0]) / (1.0 - kPorosity);
        }
        return;
    }
    if (name != "mainloop_event_over" || bp.x.empty() || bp.seen_end) return;
    bp.seen_end = true;
    for (int k = 1; k <= N; ++k) {
        const std::vector<double>& X = bp.x[k];
        const std::vector<double>& Y = bp.y[k];
        const double* y = ch.ybp_lnn[b][k];
        double displaced = 0.0, low_before = Y[1], low_after = y[1];
        for (size_t i = 2; i < X.size(); ++i) {
            displaced += 0.5 * ((Y[i - 1] - y[i - 1]) + (Y[i] - y[i])) * (X[i] - X[i - 1]) * kDx;
            low_before = std::min(low_before, Y[i]);
            low_after = std::min(low_after, y[i]);
        }
        if (std::fabs(bp.dv[k]) < 1e-6) continue;
        bp.volume_gap =
            std::max(bp.volume_gap, std::fabs(displaced - bp.dv[k]) / std::fabs(bp.dv[k]));
        bp.bed_gap =
            std::max(bp.bed_gap, std::fabs(ch.bel[k][1] - (bp.bel[k] + low_after - low_before)));
        (bp.dv[k] > 0.0 ? bp.eroded : bp.filled) += 1;
        bp.low_tables += ch.table_num[k][1] <= 3;
    }
}

TEST(ChanSedValuesRun, BreakpointBedsGiveUpTheirSandAtTheEventEnd) {
    vee::shape s;
    s.rows = 8;
    s.half = 3;
    s.rain_mm_h = 40.0;
    s.rain_min = 30;
    s.tot_min = 60;
    std::ostringstream c;
    c.precision(10);
    c << "KORVE_CHAN\nALPHA 1.0\nBETA 1.0\nTHETA 1.0\nLINKS 1\nMAXNODES 9\nCONNECT 1 0 0\n"
         "LINK 1\nDX 20.0\nBREAKPOINT_ERODE\nNODES 9\nMANNINGS_N 0.05\n";
    for (int k = 1; k <= 9; ++k) {
        c << "NODE " << k << "\nELEV " << 10.0 + s.along_slope * (s.rows - k + 1) * s.cell - 1.0
          << "\nMAX_EROSION 0.2\n";
        if (k == 1)
            c << "NPAIRS 6\nNUM_INTERP 20\n"
                 "X1 0 2\nX1 1 0\nX1 2 0\nX1 3 0\nX1 4 0\nX1 5 2\n";
    }
    s.channel = c.str();
    s.cards = {chan_sed_run::kSedimentCards, "ADJUST_CHANNEL_BED"};
    s.files = {{"table.cmt", chan_sed_run::sediment_table()},
               {"landuse.asc", chan_sed_run::landuse_map(s.rows, vee::cols(s), s.cell)}};
    bp = bp_seen();
    vee::run r(s, bp_probe);
    ASSERT_EQ(r.status, 0) << r.screen;
    EXPECT_EQ(r.screen.find("program stopped"), std::string::npos) << r.screen;
    ASSERT_TRUE(bp.seen_end) << r.screen;
    EXPECT_GT(bp.eroded, 1);
    EXPECT_GT(bp.filled, 1);
    // Nodes 1 to 3 hold the tables 1 to 3, and their beds move like the others.
    EXPECT_EQ(bp.low_tables, 3);
    // The iteration stops within 1e-5 of the volume.
    EXPECT_LT(bp.volume_gap, 1.1e-5);
    EXPECT_LT(bp.bed_gap, 1e-12);
    errptr = err_struct();
}

} // namespace
