// Run-time analyzers on a hand-built run state with a channel network of three links: the
// definition file, the flags, the comparisons and their reports, the timer and the bindings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "calibration/analyzers.h"
#include "calibration/calibration_state.h"
#include "channel/channel_state.h"
#include "framework/calendar.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "quality/quality_state.h"
#include "run/driver.h"
#include "test_util.h"
#include "run/run_record.h"

namespace {

// Three links of 2, 3 and 1 nodes (node stride 4); depth yp - bel at node j of link i is
// 0.1 x (10 i + j); flow is 10 i + j; area 1; three constituents with gwmass of row c at
// channel node k = c x 100 + k.
struct network {
    korve_test::TempDir dir{"korve_an"};
    std::unique_ptr<run_record> var = std::make_unique<run_record>();
    network() {
        errptr = err_struct();
        ResetNamingSettings();
        std::string folder = dir.path() + "/";
        SetProjectFolder(folder);
        auto& c = *var->chan;
        c.links = 3;
        c.node_dim = 4;
        c.nx.alloc(3, "nx");
        c.nx[1] = 2;
        c.nx[2] = 3;
        c.nx[3] = 1;
        c.yp.alloc(4, 3, "yp");
        c.bel.alloc(4, 3, "bel");
        c.area.alloc(4, 3, "area");
        c.qp.alloc(4, 3, "qp");
        for (int j = 1; j <= 4; ++j)
            for (int i = 1; i <= 3; ++i) {
                c.bel[j][i] = 100.0;
                c.yp[j][i] = 100.0 + 0.1 * (10 * i + j);
                c.qp[j][i] = 10 * i + j;
                c.area[j][i] = 1.0;
            }
        var->quality->num_constituents = 3;
        var->quality->chan_gw_mass.alloc(3, 16, "chan_gw_mass");
        for (int r = 1; r <= 3; ++r)
            for (int k = 0; k <= 16; ++k)
                var->quality->chan_gw_mass[r][k] = r * 100 + k;
        var->now = greg_2_jul(2004, 6, 18, 15, 0, 0.0);
    }
    ~network() { ResetNamingSettings(); }
    // Builds the list from `text`; returns the screen output.
    std::string define(const std::string& text) {
        korve_test::write_file(dir.file("an.def"), text);
        testing::internal::CaptureStdout();
        add_analyzers(var.get(), "an.def");
        return testing::internal::GetCapturedStdout();
    }
    std::string run(int trigger) {
        testing::internal::CaptureStdout();
        do_analyzers(var.get(), trigger);
        return testing::internal::GetCapturedStdout();
    }
    int count() const {
        int n = 0;
        for (analyzer* a = var->calib->analyzer_list.get(); a != nullptr; a = a->Get_Next())
            ++n;
        return n;
    }
};

const char* kTime = "06-18-2004, 15:0: 0";

} // namespace

// Comments, unbuilt types and the leading-characters rule; the count line.
TEST(Analyzers, DefinitionFileBuildsTheListedKinds) {
    network n;
    const std::string screen = n.define("# comment\n2DG depth t > 0 s\nKVL_OV x t > 0 s\n"
                                        "2DS depth S > 0.5 s\n2DSX flow S < 30 s\n");
    EXPECT_EQ(screen, "Set up 2 analyzers...\n");
    EXPECT_EQ(n.count(), 2);
    network m;
    EXPECT_EQ(m.define("1DSextra gwmass_3 S > 0 s\n"), "Set up 1 analyzers...\n");
    network q;
    q.var->super_quiet = 1;
    EXPECT_EQ(q.define("2DS depth S > 0 s\n"), "");
}

// Flag words: letters add bits, "t" and "v" exclude each other (the later wins), other letters
// are ignored; operator words.
TEST(Analyzers, FlagAndOperatorWords) {
    stanalyzer_2dst a;
    struct row {
        const char* word;
        int print, time;
    };
    for (const row& r : std::vector<row>{{"t", 1, 1},
                                         {"v", 2, 0},
                                         {"tv", 2, 1},
                                         {"vt", 1, 1},
                                         {"s", 4, 16},
                                         {"f", 8, 0},
                                         {"c", 16, 32},
                                         {"d", 32, 0},
                                         {"ESe", 0, 14},
                                         {"xqz", 0, 0}}) {
        SCOPED_TRACE(r.word);
        a.ParsePrintFlags(r.word);
        a.ParseTimeFlags(r.word);
        EXPECT_EQ(a.print_flags, r.print);
        EXPECT_EQ(a.time_flags, r.time);
    }
    struct op_row {
        const char* word;
        int op;
    };
    for (const op_row& r : std::vector<op_row>{{"<=", 3},
                                               {">=", 4},
                                               {"==", 2},
                                               {"<", 0},
                                               {"<>", 0},
                                               {">", 1},
                                               {"+", 5},
                                               {"-", 6},
                                               {"*", 7},
                                               {"\\", 8},
                                               {"=<", 9},
                                               {"", 9}})
        EXPECT_EQ(get_op_flag(r.word), r.op) << r.word;
}

// The print flags on one depth test (> 1.5 passes link 2 nodes 1..3 and link 3 node 1).
TEST(Analyzers, ReportsByPrintFlags) {
    const std::string moment = std::string("the beginning of the simulation at ") + kTime;
    const std::string values_head = "\n\nValues in the 2D stream array depth at " + moment + ": \n";
    const std::string logic_head = "\n\nResults for logic test of the 2D stream array depth at " +
                                   moment + ".  Nodes with values > 1.500000:\n";
    struct row {
        const char* flags;
        std::string report;
    };
    const std::vector<row> rows = {
        {"s", values_head + "FFTTTT"},
        {"sv", values_head + "   1:FF\n   2:TTT\n   3:T\n"},
        {"st", values_head + "Link   2, Node   1\nLink   2, Node   2\nLink   2, Node   3\n"
                             "Link   3, Node   1\n"},
        {"std", values_head + "Link   2, Node   1:        2.100000\nLink   2, Node   2:        "
                              "2.200000\nLink   2, Node   3:        2.300000\nLink   3, Node   "
                              "1:        3.100000\n"},
        {"sd", values_head + "[F, 1.1000][F, 1.2000][T, 2.1000][T, 2.2000][T, 2.3000][T, 3.1000]"},
        {"sc", logic_head + "[F, 1.1000][F, 1.2000][T, 2.1000][T, 2.2000][T, 2.3000][T, 3.1000]"
                            "====> 4 out of 6 nodes passed the logic test.\n"},
        {"stc", logic_head + "Link   2, Node   1\nLink   2, Node   2\nLink   2, Node   3\n"
                             "Link   3, Node   1\n====> 4 out of 6 nodes passed the logic test.\n"},
        {"", ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.flags);
        network n;
        n.define(std::string("2DS depth S > 1.5 ") + (r.flags[0] ? r.flags : "x") + "\n");
        EXPECT_EQ(n.run(trigger_sim_start), r.report);
    }
}

// The file flag writes the same report to the analyzer's own file, named under batch naming
// like every written file; the moment texts of the triggers.
TEST(Analyzers, FileReportsAndMomentTexts) {
    network n;
    SetBatchMode(1);
    SetBatchNum(7);
    n.define("2DS flow Ee == 21 cf flow.txt\n");
    EXPECT_EQ(n.run(trigger_event_start), "");
    n.run(trigger_event_end);
    n.var->calib->analyzer_list.reset(); // closes the file
    const std::string text = korve_test::read_file(n.dir.file("0007_flow.txt"));
    EXPECT_NE(text.find(std::string("array flow at the beginning of an event at ") + kTime +
                        ".  Nodes with values == 21.000000:\n[F, 11.0000][F, 12.0000][T, 21.0000]"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(std::string("at the end of an event at ") + kTime), std::string::npos);
    const std::vector<std::pair<int, std::string>> moments = {
        {trigger_step, std::string("at ") + kTime + ": "},
        {trigger_sim_end, std::string("at the end of simulation at ") + kTime},
        {trigger_crash, std::string("at the program crash point at ") + kTime}};
    for (const auto& [trigger, text_of] : moments) {
        network m;
        m.define("2DS area tsc == 1 s\n");
        EXPECT_NE(m.run(trigger).find(text_of), std::string::npos) << trigger;
    }
}

// Each time flag acts at its own trigger only; "t" with 3600 s on a 900 s step fires at the
// first pass and then every fourth; "t" without seconds at every pass.
TEST(Analyzers, TimeFlagsAndTheStepTimer) {
    for (const char* flag : {"t", "E", "e", "S", "s", "c"}) {
        network n;
        n.define(std::string("2DS flow ") + flag + " > 0 s 0\n");
        std::string acted;
        for (int trigger : {1, 2, 4, 8, 16, 32})
            if (!n.run(trigger).empty()) acted += std::to_string(trigger) + " ";
        const int bit = std::string("tEeSsc").find(flag);
        EXPECT_EQ(acted, std::to_string(1 << bit) + " ") << flag;
    }
    network n;
    n.define("2DS flow tE > 0 s 3600\n2DS area t > 0 s\n");
    std::vector<int> hourly, every;
    for (int pass = 1; pass <= 9; ++pass) {
        n.var->now += 900.0 / 86400.0;
        const std::string out = n.run(trigger_step);
        if (out.find("array flow") != std::string::npos) hourly.push_back(pass);
        if (out.find("array area") != std::string::npos) every.push_back(pass);
    }
    EXPECT_EQ(hourly, (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(every.size(), 9u);
    EXPECT_NE(n.run(trigger_event_start).find("array flow"), std::string::npos);
}

// The 2DS names bind by their leading letters in any case; the 1DS names keep their case and
// give their three messages; an operator that does not compare never reports.
TEST(Analyzers, ArrayBindings) {
    {
        network n;
        n.define("2DS FLOWrate S >= 31 st\n2DS volume S > 0 s\n2DS area S = 1 s\n");
        EXPECT_EQ(n.count(), 3);
        EXPECT_EQ(n.run(trigger_sim_start),
                  "\n\nValues in the 2D stream array FLOWrate at the beginning of the simulation "
                  "at " +
                      std::string(kTime) + ": \nLink   3, Node   1\n");
    }
    {
        network n;
        n.define("1DS gwmass_3 S < 309 std\n");
        // Row 3 over channel node k = node + link x 4: 305, 306 | 309, 310, 311 | 313.
        EXPECT_EQ(n.run(trigger_sim_start),
                  "\n\nValues in the 2D stream array gwmass_3 at the beginning of the simulation "
                  "at " +
                      std::string(kTime) +
                      ": \nLink   1, Node   1:      305.000000\n"
                      "Link   1, Node   2:      306.000000\n");
    }
    struct row {
        const char* line;
        std::string message;
    };
    for (const row& r : std::vector<row>{
             {"1DS gwmass S < 1 s\n", "Error: 1DS Analyzer for gwmass with index 0 is out of "
                                      "range. Range for index is 1 to 3.\n"},
             {"1DS GWMASS_1 S < 1 s\n", "Error: unable to find 1DS array [GWMASS]\n"},
         }) {
        network n;
        const std::string screen = n.define(r.line);
        EXPECT_EQ(screen, r.message + "Set up 1 analyzers...\n");
        EXPECT_EQ(n.run(trigger_sim_start), "");
        EXPECT_EQ(errptr.stop, 0);
    }
    network none;
    none.var->quality->num_constituents = 0;
    EXPECT_EQ(none.define("1DS gwmass_1 S < 1 s\n"),
              "Error: Setting up 1DS analyzer when no constituents are being modeled.\n"
              "Set up 1 analyzers...\n");
}

// Inputs the run cannot read stop it at start-up, naming the file: a missing definition
// file, and a 1DS analyzer on an array the run did not allocate.
TEST(Analyzers, UnreadableInputsStopTheRun) {
    network n;
    testing::internal::CaptureStdout();
    add_analyzers(n.var.get(), "absent.def");
    const std::string screen = testing::internal::GetCapturedStdout();
    EXPECT_NE(screen.find("absent.def"), std::string::npos) << screen;
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(n.count(), 0);

    for (const char* word :
         {"conc_1", "mass_2", "qlatmass_1", "kvlsource_3", "pointconc_1", "qlatconc_2"}) {
        network m;
        const std::string out = m.define(std::string("1DS ") + word + " S < 1 s\n");
        EXPECT_NE(out.find(std::string("[") + word + "] of the analyzer definition file"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("an.def"), std::string::npos);
        EXPECT_EQ(errptr.stop, 1) << word;
        errptr = err_struct();
    }
}

// The "conc" and "mass" names bind the dissolved concentration and the node mass.
TEST(Analyzers, ConcentrationAndMassRows) {
    network n;
    n.var->chan->chan_conc.add_arrays(3, 0.0, 16);
    n.var->chan->chan_node_mass.add_arrays(3, 0.0, 16);
    n.var->chan->chan_conc[2][9] = 5.0;
    n.var->chan->chan_node_mass[1][13] = 7.0;
    n.define("1DS conc_2 S > 1 st\n1DS mass_1 S > 1 st\n");
    const std::string out = n.run(trigger_sim_start);
    EXPECT_NE(out.find("array conc_2 at the beginning of the simulation at " + std::string(kTime) +
                       ": \nLink   2, Node   1\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("array mass_1 at the beginning of the simulation at " + std::string(kTime) +
                       ": \nLink   3, Node   1\n"),
              std::string::npos)
        << out;
}

namespace {

int stop_at_pass = 0; // pass whose last step stops the run; 0 = none
int passes = 0;

void stop_run(main_var_struct*, const char* step) {
    if (std::string(step) != "mainloop_write_maps") return;
    if (++passes == stop_at_pass) raise_error(ERR_STOP);
}

// The valley example whole with one analyzer at the start, the end and after an error.
std::string valley_run(int stop_pass) {
    const std::string example = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    korve_test::TempDir dir("korve_an_run");
    for (const char* f : {"valley.prj", "valley.msk", "valley.ele", "valley.cif", "valley.gst"})
        std::filesystem::copy_file(example + f, dir.file(f));
    korve_test::write_file(dir.file("valley.prj"),
                           korve_test::read_file(example + "valley.prj") + "ANALYZERS an.def\n");
    korve_test::write_file(dir.file("an.def"), "2DS flow Ssc >= 0 sc\n");
    errptr = err_struct();
    ResetNamingSettings();
    std::string folder = dir.path() + "/";
    SetProjectFolder(folder);
    stop_at_pass = stop_pass;
    passes = 0;
    main_set_step_probe(stop_run);
    testing::internal::CaptureStdout();
    main_korve(dir.file("valley.prj").c_str(), nullptr, nullptr);
    const std::string screen = testing::internal::GetCapturedStdout();
    main_set_step_probe(nullptr);
    ResetNamingSettings();
    errptr = err_struct();
    return screen;
}

} // namespace

// Through the driver: "S" reports at the start and "s" at a normal end; a run stopped by an
// error reports at neither the end nor the crash point (the crash point is for a code left
// set without a stop).
TEST(Analyzers, RunStartEndAndCrashPoints) {
    const std::string normal = valley_run(0);
    EXPECT_NE(normal.find("Set up 1 analyzers...\n"), std::string::npos) << normal.substr(0, 2000);
    EXPECT_NE(normal.find("the beginning of the simulation at 05-20-2010, 14:0: 0.  Nodes with "
                          "values >= 0.000000:\n"),
              std::string::npos);
    EXPECT_NE(normal.find("the end of simulation at"), std::string::npos);
    EXPECT_EQ(normal.find("the program crash point"), std::string::npos);

    const std::string stopped = valley_run(3);
    EXPECT_NE(stopped.find("the beginning of the simulation at"), std::string::npos);
    EXPECT_EQ(stopped.find("the program crash point at"), std::string::npos);
    EXPECT_EQ(stopped.find("the end of simulation at"), std::string::npos);
}
