// Water ledgers of the storm sewer through the per-run driver: a strip of cells drains into a
// capture-all inlet, one pipe carries the water to an outlet onto a cell cut off from the
// strip, and what the sewer took in must equal what it gave out plus what it holds, to
// round-off, whether the pipe runs free or surcharged, whole or divided.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "lowered_loops.h"
#include "output/output_state.h"
#include "channel/vee_project.h"
#include "sewer_text.h"
#include "sanitized.h"
#include "subsurface/sewer_network.h"
#include "subsurface/subsurface_state.h"
#include "whole_run.h"

namespace {

// The run totals right after the summary was written, unrounded.
struct sewer_totals {
    double taken = 0.0;     // from cells into the sewer
    double tiles = 0.0;     // from groundwater into leaky pipes
    double to_cells = 0.0;  // from the sewer onto cells
    double to_chan = 0.0;   // from the sewer into channels
    double stored = 0.0;    // in the sewer at the end
    double boundary = 0.0;  // through boundary superjunctions
    double rain = 0.0;      // rain on the watershed
    double overall = 0.0;   // overall error, m3
    double overall_pct = 0.0;
    double manholes = 0.0; // in the non-boundary superjunctions' plan areas at the end
};
sewer_totals totals_;

void take_totals(main_var_struct* var, const char* step) {
    if (std::string(step) != "main_finish_output") return;
    const subsurface_state& s = *var->subsurface;
    totals_.taken = s.total_ov_to_superlink_vol;
    totals_.tiles = s.total_gw_to_tile_vol;
    totals_.to_cells = s.total_superlink_to_ov_vol;
    totals_.to_chan = var->subsurface->total_superlink_to_chan_vol;
    totals_.stored = s.final_drain_vol;
    totals_.boundary = s.superlink.boundary_out_vol;
    totals_.rain = var->forcing->tot_precip_vol;
    totals_.overall_pct = var->output->overall_mb_error;
    totals_.overall = var->output->overall_mb_error / 100.0 *
                      (var->output->run_init_total_vol + var->forcing->tot_precip_vol);
    const sewer_network& net = s.sewer;
    for (int j = 1; j <= net.junctions; ++j)
        if (!net.bound[j])
            totals_.manholes +=
                net.As_sjunc[j] * std::max(net.sjunc_head[j] - net.junc_bottom[j], 0.0);
}

// A project of one row of `cols` 10 m cells (mask and ground rows as given) drained by the
// sewer `net`, its outlet cell in column `out_col`, under 36 mm/h of rain for 120 min, run to
// `minutes`, with `cards` added.
struct row_run {
    korve_test::TempDir dir{"korve_sewer_row"};
    std::string screen, summary;
    int status = -1;
    row_run(int cols, const std::string& mask, const std::string& ground, int out_col,
            const std::string& net, const std::string& cards, int minutes) {
        const std::string grid = "north: 10\nsouth: 0\neast: " + std::to_string(10 * cols) +
                                 "\nwest: 0\nrows: 1\ncols: " + std::to_string(cols) + "\n";
        korve_test::write_file(dir.file("s.msk"), grid + mask + "\n");
        korve_test::write_file(dir.file("s.ele"), grid + ground + "\n");
        korve_test::write_file(dir.file("sewer.txt"), net);
        std::string prj = "KORVEPROJECT\nWATERSHED_MASK s.msk\nELEVATION s.ele\nROWS 1\nCOLS " +
                          std::to_string(cols) + "\nGRIDSIZE 10\nTOT_TIME " +
                          std::to_string(minutes) + "\nTIMESTEP 10\nHYD_FREQ 5\nOUTROW 1\nOUTCOL " +
                          std::to_string(out_col) +
                          "\nOUTSLOPE 0.01\n"
                          "START_DATE 2001 7 4\nSTART_TIME 13 30\nPRECIP_UNIF\n"
                          "RAIN_INTENSITY 36\nRAIN_DURATION 120\nMANNING_N 0.035\n"
                          "SUMMARY s.sum\nOUTLET_HYDRO s.otl\nSTORM_SEWER sewer.txt\n" +
                          cards;
        korve_test::write_file(dir.file("s.prj"), prj);
        totals_ = sewer_totals{};
        screen = whole_run::run_with_probe(dir, "s.prj", take_totals, &status);
        summary = korve_test::read_file(dir.file("s.sum"));
    }
};

// A 1 x 7 strip of 10 m cells, cell 6 outside the watershed. Cells 1-5 slope west to a
// capture-all inlet at superjunction 1 (cell 1, bottom 7.9 m, 1 m2); one pipe of 60 m,
// diameter `D`, slope 0.01, runs to superjunction 2, an outlet onto cell 7, where the water
// leaves the watershed. Rain of 36 mm/h for 120 min gives the inlet 0.005 m3/s at steady
// state: a pipe of 0.08 m surcharges, one of 0.3 m runs free.
std::string strip_net(double D) {
    char net[800];
    std::snprintf(net, sizeof net,
                  "SJUNC 1 10.0 7.9 1 10 1 1\nSJUNC 2 9.0 7.3 1 888 1 7\n"
                  "CONNECT 1 1 2\nSLINK 1 1\nNODE 1 10.0 7.9 0 0 1 1\n"
                  "NODE 2 9.0 7.3 0 0 1 7\nPIPE 1 1 %.3f 0 0.01 0.013 60\n",
                  D);
    return net;
}
struct strip_run : row_run {
    strip_run(double D, bool divided, const std::string& cards = "", int minutes = 150)
        : row_run(7, "1 1 1 1 1 0 1", "10.0 10.05 10.1 10.15 10.2 10.2 9.0", 7, strip_net(D),
                  std::string(divided ? "SUPERLINK_C_OPT\n" : "") + cards, minutes) {}
};

// in = out + stored, relative to what went in.
double sewer_error(const sewer_totals& t) {
    return (t.taken + t.tiles - t.to_cells - t.to_chan - t.stored - t.boundary) /
           (t.taken + t.tiles);
}

TEST(SewerBalance, StripPipeFreeOrSurchargedWholeOrDivided) {
    struct strip_case {
        const char* name;
        double D;
        bool divided;
    };
    for (const strip_case c : {strip_case{"free, whole", 0.3, false},
                               strip_case{"free, divided", 0.3, true},
                               strip_case{"surcharged, whole", 0.08, false},
                               strip_case{"surcharged, divided", 0.08, true}}) {
        SCOPED_TRACE(c.name);
        strip_run r(c.D, c.divided);
        ASSERT_EQ(r.status, 0) << r.screen;
        const sewer_totals t = totals_;
        std::printf("%s: taken %.6f out %.6f stored %.6f bound %.6f err %.3e overall %.3e %%\n",
                    c.name, t.taken, t.to_cells, t.stored, t.boundary, sewer_error(t),
                    t.overall_pct);
        EXPECT_GT(t.taken, 30.0);
        EXPECT_LT(std::fabs(sewer_error(t)), 1e-9) << r.summary;
        EXPECT_LT(std::fabs(t.overall), 1e-9 * t.taken) << r.summary;
        EXPECT_EQ(r.summary.find("greater than 1 percent"), std::string::npos) << r.summary;
    }
    errptr = err_struct();
}

// Flow area (m2) of a circular pipe of diameter D at depth y, with the slot of a hundredth of
// its diameter that a surcharged pipe keeps above its crown.
double circle_area(double D, double y) {
    if (!(y > 0.0)) return 0.0;
    const double r = 0.5 * D, yc = std::min(y, D), th = std::acos((r - yc) / r);
    return r * r * th - (r - yc) * r * std::sin(th) + 0.01 * D * std::max(y - D, 0.0);
}

// The node depths of the last record of a PIPE_HEAD dataset, per superlink.
std::vector<std::vector<double>> last_heads(const std::string& text) {
    std::istringstream in(text.substr(text.rfind("TS ")));
    std::string word;
    int ts = 0;
    in >> word >> ts;
    std::vector<std::vector<double>> links;
    int n = 0;
    while (in >> n) {
        std::vector<double> y(static_cast<size_t>(n));
        int one = 0;
        for (double& v : y)
            in >> one >> v;
        links.push_back(y);
    }
    return links;
}

// The sewer's water at the end of the rain is what it took in less what it delivered, to
// round-off, and it lies where the written depths put it: each pipe holds its length times
// the mean of its end sections' flow areas at the depths PIPE_HEAD wrote, each manhole its
// plan area times its depth. Where a pipe ends in an outlet its outer half is the pipe's, not
// the outlet's: what the outlet delivers is what left the pipe's end; so where a pipe falls
// freely into a superjunction below it. The one-pipe strip (0.3 m free; 0.08 m surcharged
// upstream, at critical depth at its outlet) and a tree of 15 superjunctions whose trunk ends
// in an outlet onto a cell and whose branches fall 0.1 m into the junctions below them;
// interior nodes of the tree have plan areas of 1 m2.
TEST(SewerBalance, PipesKeepTheWaterTheirWrittenDepthsHold) {
    struct pipe_set {
        double D, len;
        int pipes; // per superlink
    };
    struct storage_case {
        const char* name;
        std::unique_ptr<row_run> (*run)();
        pipe_set pipe;
        double pipe_storage; // m3, as the written depths give it, to 0.01 m3
    };
    static const std::string cards = "PIPE_HEAD s.ph\n";
    auto tree = [] {
        // Superjunction j > 1 takes all the rain of its cell (column 2j - 3; the cells are
        // apart) and drains through four pipes of 0.3 m to junction j / 2; junction 1 is the
        // outlet onto cell 31, the watershed's outlet.
        std::string net = "SJUNC 1 5 0 1 888 1 31\n", mask, ground;
        std::vector<double> bottom(16, 0.0);
        for (int j = 2; j <= 15; ++j) {
            bottom[j] = bottom[j / 2] + 4 * 20.0 * 0.005 + 0.1;
            net += "SJUNC " + std::to_string(j) + " " + std::to_string(bottom[j] + 5.0) + " " +
                   std::to_string(bottom[j]) + " 1.5 10 1 " + std::to_string(2 * j - 3) + "\n";
        }
        for (int j = 2; j <= 15; ++j)
            net += sewer_test::superlink_text(j - 1, j, j / 2, 4, bottom[j], 0.3, 20.0, 0.005);
        for (int c = 1; c <= 31; ++c) {
            mask += c % 2 == 1 && c != 29 ? "1 " : "0 ";
            ground += "10.0 ";
        }
        return std::make_unique<row_run>(31, mask, ground, 31, net, cards, 120);
    };
    const storage_case cases[] = {
        {"strip, free",
         [] { return std::unique_ptr<row_run>(new strip_run(0.3, false, cards, 120)); },
         {0.3, 60.0, 1},
         0.42},
        {"strip, surcharged",
         [] { return std::unique_ptr<row_run>(new strip_run(0.08, false, cards, 120)); },
         {0.08, 60.0, 1},
         0.33},
        {"tree", +tree, {0.3, 20.0, 4}, 5.96},
    };
    for (const storage_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<row_run> r = c.run();
        ASSERT_EQ(r->status, 0) << r->screen;
        const sewer_totals t = totals_;
        EXPECT_GT(t.taken, 30.0);
        EXPECT_LT(std::fabs(sewer_error(t)), 1e-9) << r->summary;
        const auto links = last_heads(korve_test::read_file(r->dir.file("s.ph")));
        double pipes = 0.0, manholes = t.manholes, round = 0.0;
        for (const std::vector<double>& y : links) {
            ASSERT_EQ(y.size(), static_cast<size_t>(c.pipe.pipes) + 1);
            for (int p = 0; p < c.pipe.pipes; ++p)
                pipes += 0.5 * c.pipe.len *
                         (circle_area(c.pipe.D, y[p]) + circle_area(c.pipe.D, y[p + 1]));
            for (int m = 1; m < c.pipe.pipes; ++m)
                manholes += y[m]; // interior nodes of 1 m2
            round += 5e-6 * (c.pipe.pipes * c.pipe.len * c.pipe.D + c.pipe.pipes);
        }
        std::printf("%s: taken %.6f delivered %.6f stored %.6f manholes %.6f pipes %.6f\n", c.name,
                    t.taken, t.to_cells + t.boundary, t.stored, manholes, pipes);
        EXPECT_NEAR(t.stored, manholes + pipes, round);
        EXPECT_NEAR(pipes, c.pipe_storage, 0.005);
    }
    errptr = err_struct();
}

// A V-catchment of 16,500 cells, large enough that every per-cell loop of the run opens its
// thread team, with two inlets beside the channel piped to an outlet into it: every output
// file, the summary's figures included, is the same on one thread and on eight. Under the
// sanitizers, where that run is slow, a V of 1,050 cells with the loop sizes lowered to one
// element opens the same teams.
TEST(SewerBalance, EightThreadsChangeNoOutput) {
    vee::shape s;
    s.rows = korve_test::kSanitized ? 50 : 100;
    s.half = korve_test::kSanitized ? 10 : 82;
    std::optional<korve_test::lowered_loop_sizes> lowered;
    if (korve_test::kSanitized) lowered.emplace();
    s.cell = 10.0;
    s.cross_slope = 0.01;
    s.tot_min = 30;
    s.rain_min = 20;
    s.rain_mm_h = 40.0;
    const int mid = s.half + 1;
    const double bed = vee::ground(s, 30, mid) - s.bed_below;
    std::ostringstream net;
    net.precision(12);
    for (int k = 1; k <= 2; ++k) {
        const int col = k == 1 ? mid - 2 : mid + 3, row = k == 1 ? 20 : 40;
        const double g = vee::ground(s, row, col), z = g - 1.5, out = bed + 0.1;
        net << "SJUNC " << k << " " << g << " " << z << " 1 " << (k == 1 ? 10 : 2) << " " << row
            << " " << col << " 0.5 0.3\n";
        net << sewer_test::superlink_text(k, k, 3, 2, z, 0.3, 20.0, (z - out) / 40.0);
    }
    net << "SJUNC 3 " << bed + 1.0 << " " << bed + 0.1 << " 1 999 1 30\n";
    s.files.push_back({"sewer.txt", net.str()});
    s.cards.push_back("STORM_SEWER sewer.txt");
    std::map<std::string, std::string> first;
    for (int threads : {1, 8}) {
        SCOPED_TRACE(threads);
        s.cards.push_back("NUM_THREADS " + std::to_string(threads));
        totals_ = sewer_totals{};
        vee::run r(s, take_totals);
        s.cards.pop_back();
        ASSERT_EQ(r.status, 0) << r.screen;
        EXPECT_GT(totals_.taken, 1.0);
        EXPECT_GT(totals_.to_chan, 0.5 * totals_.taken);
        EXPECT_LT(std::fabs(sewer_error(totals_)), 1e-9);
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::directory_iterator(r.dir.path())) {
            const std::string name = e.path().filename().string();
            if (name == "vee.prj") continue;      // its NUM_THREADS card differs
            if (name == "out_time.out") continue; // the wall-clock time of the run
            std::string text = r.file(name);
            if (name == "vee.sum") text = text.substr(text.find("Running"));
            files[name] = text;
        }
        EXPECT_GT(files.size(), 5u);
        if (threads == 1)
            first = files;
        else {
            EXPECT_EQ(files.size(), first.size());
            for (const auto& [name, text] : files)
                EXPECT_TRUE(text == first[name]) << name << " differs";
        }
    }
    errptr = err_struct();
}

} // namespace
