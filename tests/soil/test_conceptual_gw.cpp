// The conceptual groundwater model: its parameter file and bounds, the upslope areas and
// their file, the strip-area weights of the links, and the reservoir step's ledger.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/gfile.h"
#include "input/input_state.h"
#include "input/options.h"
#include "soil/conceptual_gw.h"
#include "soil/soil_links.h"
#include "soil/soil_messages.h"
#include "soil/soil_options.h"
#include "soil_fixture.h"

namespace {

using soil_test::SoilTest;

// The cards come in no fixed order, with a blank line, a remark line and an upper-case SLOW_MAX,
// and all must still read. The contents are fractions of their maximum: 0.5 of 100 reads back as
// 50 and 0.25 of 20 as 5.
const char* kValid = "KORVE_CONCEPTUAL_GW\n"
                     "fast_rate 0.2\n\n"
                     "remark words\n"
                     "SLOW_MAX 100\n"
                     "fast_max 20\n"
                     "slow_rate 0.01\n"
                     "underflow_percent 0.5\n"
                     "slow_content 0.5\n"
                     "fast_content 0.25\n";

class ConceptualGw : public SoilTest {
  protected:
    // Writes the text to cgw.txt in the temporary folder and runs the reader on it. Standard error
    // goes to err and standard output to out_text, so a test can tell which stream a message went
    // to. It returns the reader's success flag.
    int read(const std::string& text, congw_params* rec, std::string* err = nullptr) {
        const std::string p = write("cgw.txt", text);
        gFILE f;
        EXPECT_TRUE(f.open(p, "r"));
        testing::internal::CaptureStderr();
        int ok = 0;
        out_text = out([&] { ok = read_conceptual_gw_params(f, rec); });
        const std::string e = testing::internal::GetCapturedStderr();
        if (err != nullptr) *err = e;
        return ok;
    }
    std::string out_text;
};

TEST_F(ConceptualGw, FileInAnyOrderIsReadAndBounded) {
    congw_params c;
    std::string err;
    ASSERT_EQ(read(kValid, &c, &err), 1);
    EXPECT_EQ(err, "");
    EXPECT_DOUBLE_EQ(c.slow_content, 50.0);
    EXPECT_DOUBLE_EQ(c.fast_content, 5.0);
    EXPECT_DOUBLE_EQ(c.fast_rate, 0.2);

    std::string text = kValid;
    // 12 and 21 are the lengths of the replaced cards. SLOW_MAX -5 becomes 10, and then the
    // fraction 0.5 gives a slow content of 5, so the content is taken after the bound. The value
    // 50 for underflow_percent becomes 0.01, and each change is warned of on standard error.
    text.replace(text.find("SLOW_MAX 100"), 12, "SLOW_MAX -5");
    text.replace(text.find("underflow_percent 0.5"), 21, "underflow_percent 50");
    congw_params d;
    ASSERT_EQ(read(text, &d, &err), 1);
    EXPECT_DOUBLE_EQ(d.slow_max, 10.0);
    EXPECT_DOUBLE_EQ(d.slow_content, 5.0);
    EXPECT_DOUBLE_EQ(d.underflow_percent, 0.01);
    EXPECT_EQ(err, "WARNING:slow_max changed!\nWARNING:underflow_percent changed!\n");
}

TEST_F(ConceptualGw, BrokenFilesStop) {
    const std::string v = kValid;
    // The body is kValid without its header line, so each case can put its own first lines in
    // front of it.
    const std::string body = v.substr(v.find('\n') + 1);
    struct broken {
        std::string name, text, err, out;
    };
    const std::vector<broken> cases = {
        {"header", "CONCEPTUAL\n" + body,
         std::string(soil_msg::kCgwTerminated) + "Error: line 1 of file " + dir.file("cgw.txt") +
             " does not begin with KORVE_CONCEPTUAL_GW\n",
         ""},
        {"empty", "",
         std::string(soil_msg::kCgwTerminated) + "Error: file " + dir.file("cgw.txt") +
             " is empty; its first line must begin with KORVE_CONCEPTUAL_GW\n",
         ""},
        {"repeated", "KORVE_CONCEPTUAL_GW\nfast_max 3\n" + body,
         std::string(soil_msg::kCgwDuplicate) + soil_msg::kCgwTerminated + "Error: file " +
             dir.file("cgw.txt") + ": the card fast_max is given twice, on lines 2 and 7\n",
         ""},
        {"a rate inf", "KORVE_CONCEPTUAL_GW\nslow_rate inf\n" + body, "",
         "Error: file " + dir.file("cgw.txt") + ", line 2: the slow_rate \"inf\" is not a finite "
         "number\n"},
        {"early end", "KORVE_CONCEPTUAL_GW\nfast_max 3\n", "",
         std::string(soil_msg::kCgwEarlyEnd) + "Error: file " + dir.file("cgw.txt") +
             " ends at line 2 without the values of slow_max, slow_rate, fast_rate, "
             "slow_content, fast_content, underflow_percent\n"},
    };
    for (const broken& c : cases) {
        // The stop flag is global, so it is cleared before each case; otherwise a stop set by an
        // earlier case would carry over.
        errptr = err_struct();
        congw_params p;
        std::string err;
        EXPECT_EQ(read(c.text, &p, &err), 0) << c.name;
        EXPECT_EQ(errptr.stop, 1) << c.name;
        EXPECT_EQ(err, c.err) << c.name;
        EXPECT_EQ(out_text, c.out) << c.name;
    }
}

TEST_F(ConceptualGw, DrainingWithoutRecharge) {
    congw_params c;
    c.slow_max = 100;
    c.fast_max = 20;
    c.slow_rate = 0.01;
    c.fast_rate = 0.2;
    c.slow_content = 50;
    c.fast_content = 5;
    double qs = 0, qf = 0;
    // With no recharge each reservoir loses its rate times its content. Slow goes 50 to 49.5 and
    // fast goes 5 to 4, for an outflow of 0.5 + 1 = 1.5.
    conceptual_groundwater(0.0, &c, &qs, &qf);
    EXPECT_DOUBLE_EQ(c.slow_content, 50 * 0.99);
    EXPECT_DOUBLE_EQ(c.fast_content, 5 * 0.8);
    EXPECT_DOUBLE_EQ(c.outflow, 50 * 0.01 + 5 * 0.2);
}

// Each step's recharge equals the change of both contents plus the outflow, also when the
// slow reservoir overfills and when a capacity is zero (slow first, then the fast one).
TEST_F(ConceptualGw, EveryStepConservesWater) {
    struct state {
        double smax, fmax, cs, cf, R;
    };
    // The first case is plain. In the second, 99.5 + 30 overfills the slow reservoir. The third
    // has a slow capacity of 0 and the fourth a fast capacity of 0. In the last, both start full.
    const std::vector<state> cases = {
        {100, 20, 50, 5, 3.0}, {100, 20, 99.5, 5, 30.0}, {0, 20, 0, 5, 4.0},
        {10, 0, 2, 0, 25.0},   {10, 10, 10, 10, 5.0},
    };
    for (const state& k : cases) {
        congw_params c;
        c.slow_max = k.smax;
        c.fast_max = k.fmax;
        c.slow_rate = 0.05;
        c.fast_rate = 0.3;
        c.slow_content = k.cs;
        c.fast_content = k.cf;
        const double before = c.slow_content + c.fast_content;
        double qs = 0, qf = 0;
        conceptual_groundwater(k.R, &c, &qs, &qf);
        EXPECT_NEAR(k.R, c.slow_content + c.fast_content - before + c.outflow, 1e-12) << k.smax;
        // The slow content never ends above its capacity, whatever the recharge.
        EXPECT_LE(c.slow_content, k.smax + 1e-12) << k.smax;
        EXPECT_TRUE(std::isfinite(c.fast_content)) << k.smax;
    }
}

TEST_F(ConceptualGw, UpslopeFileHasItsHeaderAndOneLinePerRow) {
    auto& v = make_run({"111", "111"});
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c)
            v.elev[v.mask[r][c]] = 10.0 - r;
    fixed_array_1d<double> a;
    a.alloc(6, "test");
    const std::string cwd = std::filesystem::current_path();
    // calc_upslope_area writes upslope.out into the current folder. The folder is switched to the
    // temporary one and restored before the first assertion can leave the test.
    std::filesystem::current_path(dir.path());
    const int ok = calc_upslope_area(v.elev, v.mask, a, 2, 3, 10.0);
    std::filesystem::current_path(cwd);
    ASSERT_EQ(ok, 1);
    const std::string text = korve_test::read_file(dir.file("upslope.out"));
    EXPECT_EQ(text.substr(0, text.find("rows:")),
              "north: 1000020.000000\nsouth: 1000000.000000\neast:  100030.000000\n"
              "west:  100000.000000\n");
    // Each cell's own area appears in the file as 100.00. The bottom row must gather the area of
    // all six cells, 600.
    EXPECT_NE(text.find("rows:  2\ncols:  3\n100.00 100.00 100.00 \n"), std::string::npos);
    EXPECT_NEAR(a[4] + a[5] + a[6], 600.0, 1e-9);
}

// A head link keeps its largest area; links below a confluence lose their siblings' second
// largest areas; the weights end summing to 1.
TEST_F(ConceptualGw, StripAreasAndWeights) {
    // Links 1 and 2 join into 3; one stream cell per entry, cells 1..6.
    auto& v = make_run({"111111"}, [](main_var_struct& r) {
        // These switches must be set before the infiltration arrays are allocated, since make_run
        // applies the flags first.
        r.soil_opts->conceptual_gw = 1;
        r.input->chan_explic = 1;
    });
    channel_state& ch = *v.chan;
    ch.links = 3;
    ch.ndep.alloc(3, "test");
    ch.uslinks.alloc(3, 2, "test");
    ch.dslink.alloc(3, "test");
    ch.nx1.alloc(3, "test");
    ch.con_link.alloc(6, "test");
    ch.ndep[3] = 2;
    ch.uslinks[3][1] = 1;
    ch.uslinks[3][2] = 2;
    ch.dslink[1] = ch.dslink[2] = 3;
    ch.nx1[1] = ch.nx1[2] = ch.nx1[3] = 3;
    ch.streamcells = 6;
    ch.gst_maxnodes = 1;
    ch.gst_ncellsingrid.alloc(6, "test");
    ch.gst_gnum.alloc(6, 1, "test");
    ch.gst_link.alloc(6, 1, "test");
    ch.gst_pct.alloc(6, 1, "test");
    // Index 0 is a placeholder so that stream cells 1..6 index both tables directly. Each link
    // gets two cells, and link 3's largest area is 1200.
    const int link_of[] = {0, 1, 1, 2, 2, 3, 3};
    const double area[] = {0, 100, 300, 200, 400, 900, 1200};
    v.soil->upslope_area.alloc(6, "test");
    for (int s = 1; s <= 6; ++s) {
        ch.gst_ncellsingrid[s] = 1;
        ch.gst_gnum[s][1] = s;
        ch.gst_link[s][1] = link_of[s];
        ch.gst_pct[s][1] = 1.0;
        ch.con_link[s] = link_of[s];
        v.soil->upslope_area[s] = area[s];
    }
    v.super_quiet = 1;
    const std::string printed = out([&] { Setup_conceptual_gw_Links(&v); });
    // The printed line reports link 3 with its largest upslope area, 1200.
    EXPECT_NE(printed.find("6  link  3 area  1200.00 \n"), std::string::npos);
    EXPECT_EQ(errptr.stop, 0);
    // Strips: link 1: 300 less link 2's next (200) = 100; link 2: 400 less link 1's next
    // (100) = 300; link 3: 1200 - 300 = 900. Weights strip / 2 / 1200, then scaled to 1.
    const double raw[] = {100, 100, 300, 300, 900, 900};
    // The strips sum to 2700, so cell 1's weight is 100 / 2700.
    double total = 0;
    for (double r : raw)
        total += r;
    for (int s = 1; s <= 6; ++s)
        EXPECT_NEAR(ch.gst_cgw_weight[s][1], raw[s - 1] / total, 1e-15) << s;
}

} // namespace
