// Whole runs with channel sediment through the driver. The valley network with the two
// sediment tables and its outlet link erodible: the outlet sediment file has a wash and a
// sand position per class plus the bed material, the TSS file its concentration lines, the
// summary both sediment budgets with channel errors below 1e-6 percent, and the series at
// sediment locations and the link-node flux agree with the outlet files. The V with a channel
// lake and a weir: sand and wash load close their ledgers through the lake.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "channel/vee_project.h"
#include "chan_sed_run_fixture.h"
#include "whole_run.h"

namespace {

using chan_sed_run::kSedimentCards;
using chan_sed_run::landuse_map;
using chan_sed_run::sediment_table;

// The valley example with the sediment tables and its outlet link erodible (a third of a
// metre of bed); `cards` and `files` join the project.
std::unique_ptr<whole_run::folder_run>
valley_sed_run(const std::string& cards,
               std::vector<std::pair<std::string, std::string>> files = {},
               const std::string& sediment_cards = kSedimentCards) {
    const std::string source = std::string(KORVE_TEST_DATA) + "/../../examples/valley_network/";
    std::string cif = korve_test::read_file(source + "valley.cif");
    const size_t at = cif.find("LINK 3\nDX 30.0\nTRAPEZOID\n");
    EXPECT_NE(at, std::string::npos);
    cif.replace(at, 25, "LINK 3\nDX 30.0\nTRAPEZOID_ERODE\n");
    const size_t xsec = cif.find("BOTTOM_WIDTH 3.0\n");
    cif.insert(xsec, "MAX_EROSION 0.3\n");
    files.push_back({"valley.cif", cif});
    files.push_back({"table.cmt", sediment_table()});
    files.push_back({"landuse.asc", landuse_map(16, 15, 30.0)});
    return std::make_unique<whole_run::folder_run>(
        source, std::vector<std::string>{"valley.msk", "valley.ele", "valley.gst"}, "valley.prj",
        std::vector<std::string>{"SUMMARY valley.sum"}, sediment_cards + cards, files);
}

// The lines of a text.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// The white-space separated words of a line.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// Every number printed after `label` in `text`.
std::vector<double> values_after(const std::string& text, const std::string& label) {
    std::vector<double> out;
    for (size_t from = text.find(label); from != std::string::npos;
         from = text.find(label, from + 1))
        out.push_back(std::strtod(text.c_str() + from + label.size(), nullptr));
    return out;
}

// The three channel errors of the event report and of the end of the run, all below 1e-6
// percent.
void expect_channel_errors_closed(const std::string& sum) {
    for (const char* label :
         {"Mass conservation error for wash load:", "Mass conservation error for sand load:",
          "Overall channel sediment mass cons. error:"}) {
        const std::vector<double> errors = values_after(sum, label);
        EXPECT_EQ(errors.size(), 2u) << label; // the event report and the end of the run
        for (double e : errors)
            EXPECT_LT(std::fabs(e), 1e-6) << label;
    }
}

TEST(ChanSedRun, ValleyWithAnErodibleOutletLink) {
    const auto run = valley_sed_run("OUTLET_SED_TSS tss.out\nADJUST_CHANNEL_BED\n");
    ASSERT_EQ(run->status, 0) << run->screen;
    ASSERT_EQ(whole_run::figures_.seen, 1) << run->screen; // a stop also returns 0
    const std::string sum = run->file("valley.sum");
    EXPECT_NE(sum.find("Channel sediment routing mass quantities"), std::string::npos) << sum;
    EXPECT_NE(sum.find(" Total channel sediment mass-balance:"), std::string::npos);
    expect_channel_errors_closed(sum);
    // time, one wash position, one sand position and the bed material
    int count = 0;
    for (const std::string& line : lines_of(run->file("sed.out"))) {
        EXPECT_EQ(words_of(line).size(), 4u) << line;
        ++count;
    }
    EXPECT_GT(count, 0);
    const std::string tss = run->file("tss.out");
    ASSERT_FALSE(tss.empty());
    // "%16.4lf %16.4lf \n": 35 characters a line
    EXPECT_EQ(tss.find('\n'), 34u);
    EXPECT_EQ(tss[33], ' ');
    EXPECT_NE(run->file("new_bed_elevations.txt").find("\n3 11 "), std::string::npos);
    // Links that cannot erode keep their beds, printed as both elevations.
    EXPECT_NE(run->file("new_bed_elevations.txt").find("\n1 1     54.300     54.300 0 \n"),
              std::string::npos);
}

// With SOIL_EROSION 12 the classes travel as constituents into and along the channels: the
// channel budget is written from their ledgers and closes, the bed keeps its sand, no mass is
// created on the way, and the outlet sediment file has its wash, sand and bed positions.
TEST(ChanSedRun, ValleyWithTheClassesAsConstituents) {
    std::string cards = kSedimentCards;
    cards.replace(cards.find("SOIL_EROSION 2"), 14, "SOIL_EROSION 12");
    const auto run = valley_sed_run("OUTLET_SED_TSS tss.out\n", {}, cards);
    ASSERT_EQ(run->status, 0) << run->screen;
    ASSERT_EQ(whole_run::figures_.seen, 1) << run->screen; // a stop also returns 0
    const std::string sum = run->file("valley.sum");
    EXPECT_EQ(sum.find("Overland Sediment Summary"), std::string::npos);
    EXPECT_NE(sum.find("Channel Contaminant Transport Summary for sediment class 2 \n"),
              std::string::npos);
    expect_channel_errors_closed(sum);
    const std::vector<double> wash_in = values_after(sum, "Total wash-load to chan from overland:");
    ASSERT_EQ(wash_in.size(), 1u) << sum;
    EXPECT_GT(wash_in[0], 0.0) << sum;
    EXPECT_GT(values_after(sum, "Total wash-load outlet discharge:").at(0), 0.0) << sum;
    // The bed keeps the sand it starts with, 0.3 m over the 3 m bottom of the eleven 30 m
    // nodes of the outlet link at porosity 0.4, from the start to the end.
    for (double v : values_after(sum, "Initial volume of sand in channels:"))
        EXPECT_NEAR(v, 0.6 * 0.3 * 3.0 * 30.0 * 11.0, 5e-9);
    for (double v : values_after(sum, "Final sand in channels:"))
        EXPECT_GE(v, 0.6 * 0.3 * 3.0 * 30.0 * 11.0 - 5e-9);
    const std::vector<double> created = values_after(sum, "Negative mass ....");
    EXPECT_EQ(created.size(), 2u); // one line per class
    for (double v : created)
        EXPECT_EQ(v, 0.0) << sum;
    for (double e : values_after(sum, "Contam mass balance error "))
        EXPECT_LT(std::fabs(e), 1e-3) << sum;
    // time, one wash position, one sand position and the bed material, which never moves
    double washed = 0.0;
    int count = 0;
    for (const std::string& line : lines_of(run->file("sed.out"))) {
        const std::vector<std::string> w = words_of(line);
        ASSERT_EQ(w.size(), 4u) << line;
        washed += std::stod(w[1]);
        EXPECT_EQ(std::stod(w[3]), 0.0) << line;
        ++count;
    }
    EXPECT_GT(count, 0);
    EXPECT_GT(washed, 0.0);
    EXPECT_FALSE(run->file("tss.out").empty());
    EXPECT_FALSE(run->file("new_bed_elevations.txt").empty());
}

// Sediment discharge and concentration at two locations, the outlet node first, and the
// link-node sediment flux next to the depth record: the outlet location repeats the outlet
// files value for value, and the flux of the outlet node is the sum of its wash, sand and
// bed-material discharges in cm3/s.
TEST(ChanSedRun, SeriesAtSedimentLocationsAndTheLinkNodeFlux) {
    const auto run = valley_sed_run("OUTLET_SED_TSS tss.out\nIN_SED_LOC sed.loc\n"
                                    "OUT_SED_LOC sedloc.out\nOUT_TSS_LOC tssloc.out\n"
                                    "CHAN_SED_FLUX flux.out\nCHAN_DEPTH depth.out\n",
                                    {{"sed.loc", "2\n3 11\n1 6\n"}});
    ASSERT_EQ(run->status, 0) << run->screen;
    ASSERT_EQ(whole_run::figures_.seen, 1) << run->screen; // a stop also returns 0
    const std::vector<std::string> outlet = lines_of(run->file("sed.out"));
    const std::vector<std::string> outlet_tss = lines_of(run->file("tss.out"));
    ASSERT_GT(outlet.size(), 10u) << run->screen;
    ASSERT_EQ(outlet_tss.size(), outlet.size());

    // The locations echoed, then per output time "%14.8lf " and "%16.10lf " per position.
    const std::vector<std::string> sed = lines_of(run->file("sedloc.out"));
    ASSERT_EQ(sed.size(), outlet.size() + 3);
    EXPECT_EQ(sed[0], "2");
    EXPECT_EQ(sed[1], "   3   11");
    EXPECT_EQ(sed[2], "   1    6");
    bool moved = false;
    for (size_t i = 0; i < outlet.size(); ++i) {
        const std::string& line = sed[i + 3];
        ASSERT_EQ(line.size(), 15u + 6u * 17u) << line;
        const std::vector<std::string> at = words_of(line), out = words_of(outlet[i]);
        ASSERT_EQ(at.size(), 7u);
        ASSERT_EQ(out.size(), 4u);
        EXPECT_DOUBLE_EQ(std::stod(at[0]), std::stod(out[0])) << line;
        for (size_t k = 1; k <= 3; ++k) {
            EXPECT_EQ(at[k], out[k]) << line << "\n" << outlet[i];
            if (std::stod(out[k]) != 0.0) moved = true;
        }
    }
    EXPECT_TRUE(moved);

    // "%14.8lf " and "%16.4lf" per location without a separator.
    const std::vector<std::string> tss = lines_of(run->file("tssloc.out"));
    ASSERT_EQ(tss.size(), outlet.size());
    for (size_t i = 0; i < tss.size(); ++i) {
        ASSERT_EQ(tss[i].size(), 15u + 2u * 16u) << tss[i];
        EXPECT_EQ(tss[i][14], ' ');
        EXPECT_EQ(tss[i].substr(15, 16), outlet_tss[i].substr(17, 16)) << tss[i];
    }

    // The flux record shares the depth record's counter: the depth file holds TS 0, 2, 4, ...
    // and the flux file TS 1, 3, 5, ...
    const std::string flux = run->file("flux.out");
    EXPECT_EQ(flux.rfind("KORVE_LINKNODE_STREAM_SED_FLUX\nNUM_LINKS     3\nTIME_STEP     5\n"
                         "NUM_TS        30\nSTART_TIME    20  5 2010 14  0  0\nTS    1\n",
                         0),
              0u)
        << flux.substr(0, 300);
    const std::string depth = run->file("depth.out");
    EXPECT_NE(depth.find("\nTS    0\n"), std::string::npos);
    EXPECT_NE(depth.find("\nTS    2\n"), std::string::npos);
    EXPECT_EQ(depth.find("\nTS    1\n"), std::string::npos);
    EXPECT_NE(flux.find("\nTS    3\n"), std::string::npos);
    EXPECT_EQ(flux.find("\nTS    2\n"), std::string::npos);
    // Each record: "TS", one line per link, a blank line; link 3 holds its 12 nodes.
    const std::vector<std::string> records = lines_of(flux);
    size_t r = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].rfind("TS    ", 0) != 0) continue;
        ASSERT_LT(i + 4, records.size());
        EXPECT_EQ(records[i + 4], "");
        const std::vector<std::string> link3 = words_of(records[i + 3]);
        ASSERT_EQ(link3.size(), 1u + 2u * 11u) << records[i + 3];
        EXPECT_EQ(link3[0], "11");
        ASSERT_LT(r, outlet.size());
        const std::vector<std::string> out = words_of(outlet[r]);
        const double sum = 1e6 * (std::stod(out[1]) + std::stod(out[2]) + std::stod(out[3]));
        EXPECT_NEAR(std::stod(link3[22]), sum, 2e-4 + 1e-5 * sum) << records[i + 3];
        ++r;
    }
    EXPECT_EQ(r, outlet.size());
}

// The lateral-sediment table: appended to what the file held, one line per class of every
// node's sediment from the cells (links in order, nodes in order), then the separator. Its
// sums per class are the channel budget's sediment into the channels to half a unit of the
// last printed digit per entry. A table that cannot be opened stops the run, naming it.
TEST(ChanSedRun, LateralSedimentTableAddsUpToTheChannelBudget) {
    // A heavier storm than the example's gives every node more than a cubic metre.
    const auto run =
        valley_sed_run("FYSSI lateral.txt\nRAIN_INTENSITY 35.0\n", {{"lateral.txt", "before\n"}});
    ASSERT_EQ(run->status, 0) << run->screen;
    ASSERT_EQ(whole_run::figures_.seen, 1) << run->screen;
    const std::string sum = run->file("valley.sum");
    const std::string table = run->file("lateral.txt");
    const std::string separator = "\n----------------------------------------------------------\n";
    ASSERT_TRUE(table.starts_with("before\n")) << table;
    ASSERT_TRUE(table.ends_with(separator)) << table;
    const std::vector<std::string> lines =
        lines_of(table.substr(7, table.size() - 7 - separator.size()));
    ASSERT_EQ(lines.size(), 2u) << table; // the two classes
    const int nodes = 6 + 6 + 11;         // the computational nodes of links 1, 2 and 3
    for (size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const std::string& line = lines[k];
        ASSERT_EQ(line.size(), 7u * nodes) << line; // "%6.2lf " per node
        double total = 0.0;
        for (const std::string& w : words_of(line)) {
            const double v = std::strtod(w.c_str(), nullptr);
            EXPECT_GE(v, 1.0) << line; // every node received a measurable volume
            total += v;
        }
        const std::string label =
            "Total sediment " + std::to_string(k + 1) + " transported into channels:";
        const std::vector<double> booked = values_after(sum, label);
        ASSERT_FALSE(booked.empty()) << sum;
        EXPECT_NEAR(total, booked.back(), 0.005 * nodes + 1e-8) << line;
    }

    // A folder that is not there is found at the start; a name that still cannot be opened at
    // the end (a folder's) stops the run there.
    const auto nowhere = valley_sed_run("FYSSI nowhere/lateral.txt\n");
    EXPECT_NE(nowhere->screen.find("Error: the folder nowhere of the file that card FYSSI names "
                                   "(nowhere/lateral.txt) does not exist.\n"),
              std::string::npos)
        << nowhere->screen;
    EXPECT_EQ(nowhere->screen.find("Running...."), std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
    errptr = err_struct();
    const auto unwritable = valley_sed_run("FYSSI .\n");
    EXPECT_NE(unwritable->screen.find("Can't open lateral sediment table for appending: .\n"),
              std::string::npos)
        << unwritable->screen;
    EXPECT_EQ(errptr.stop, 1); // the run's status is left to the stop (as every stop's)
    errptr = err_struct();
}

// A sediment location past a link's computational nodes stops the run at start-up, naming the
// location file.
TEST(ChanSedRun, SedimentLocationOutsideTheNetworkStops) {
    const auto run =
        valley_sed_run("IN_SED_LOC sed.loc\nOUT_SED_LOC sedloc.out\n", {{"sed.loc", "1\n3 12\n"}});
    EXPECT_EQ(whole_run::figures_.seen, 0);
    EXPECT_NE(run->screen.find("Error: record 1 of location file sed.loc names node 12 of link 3, "
                               "outside its computational nodes 1..11.\n"),
              std::string::npos)
        << run->screen;
}

// The V with a channel lake over two stream cells and a weir below it, both stream links
// erodible: sand settles in the lake bed, wash load enters the lake, settles there and leaves
// it over the weir; the channel budgets close with the lake's share and the lake lines agree
// with the watershed lines and with each other.
TEST(ChanSedRun, ChannelLakeClosesTheLedgers) {
    vee::shape s = vee::lake_and_weir(0.0); // the upper link drains into the lake at once
    s.rain_mm_h = 40.0;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"TRAPEZOID\n", "TRAPEZOID_ERODE\n"},
          {"XSEC\n", "XSEC\nMAX_EROSION 0.2\n"}})
        for (size_t at = s.channel.find(from); at != std::string::npos;
             at = s.channel.find(from, at + to.size()))
            s.channel.replace(at, from.size(), to);
    s.cards = {kSedimentCards, "ADJUST_CHANNEL_BED"};
    s.files = {{"table.cmt", sediment_table()},
               {"landuse.asc", landuse_map(s.rows, vee::cols(s), s.cell)}};
    vee::run r(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(whole_run::figures_.seen, 1) << r.screen;
    const std::string sum = r.file("vee.sum");
    expect_channel_errors_closed(sum);
    // The value of the end-of-run summary; a label that the event report prints too must show
    // the same value there (one event), to the coarser of the two prints.
    const auto run_value = [&](const std::string& label, double printed = 1e-8) {
        const std::vector<double> v = values_after(sum, label);
        EXPECT_TRUE(v.size() == 1u || v.size() == 2u) << label << "\n" << sum;
        if (v.size() == 2u) {
            EXPECT_NEAR(v[0], v[1], printed) << label;
        }
        return v.empty() ? std::nan("") : v.back();
    };
    // One event: the event's lake figures are the run's.
    const double sand_in = run_value("Total sand from chan to lakes:");
    EXPECT_GT(sand_in, 0.0) << sum;
    EXPECT_NEAR(run_value("Event sand from chan to lakes:"), sand_in, 1e-8);
    EXPECT_NEAR(run_value("Total sand settled into lake bottom:"), sand_in, 1e-8);
    EXPECT_NEAR(run_value("Total sand-load from upstream channel settled in lake bed:", 0.051),
                sand_in, 0.051);
    const double to_lake = run_value("Total wash-load from chan to lakes :");
    const double from_lake = run_value("Total wash-load from lake to chan:");
    EXPECT_GT(to_lake, 0.0) << sum;
    EXPECT_GT(from_lake, 0.0) << sum;
    EXPECT_NEAR(run_value("Total vol of SS from chan to lake"), to_lake, 1e-8);
    EXPECT_NEAR(run_value("Total vol of SS from lake to chan"), from_lake, 1e-8);
    EXPECT_NEAR(run_value("Event vol of SS from chan to lake"), to_lake, 1e-8);
    EXPECT_NEAR(run_value("Event vol of SS from lake to chan"), from_lake, 1e-8);
    EXPECT_NEAR(run_value("Initial vol of SS in lake:"), 0.0, 1e-12);
    // The lake's own ledger: what came in less what left and settled is still suspended.
    const double overland = run_value("Total net vol of SS from overland to lake");
    const double settled = run_value("Total vol of SS settled in lake");
    const double held = run_value("Total Suspended Sediment in lake");
    EXPECT_GT(settled, 0.0) << sum;
    EXPECT_NEAR(held, to_lake - from_lake + overland - settled, 1e-7) << sum;
    EXPECT_NEAR(run_value("Net wash-load into lakes from overland:", 0.051), overland, 0.051);
    EXPECT_NEAR(run_value("Total wash-load settled in lakes:", 0.051), settled, 0.051);
    // Both concentration lines of the lake: mg/L = cc/m3 x 2.65 x 0.9982 (one wash class).
    const std::vector<double> conc =
        values_after(sum, "Suspended Sediment Concentration              ");
    ASSERT_EQ(conc.size(), 4u) << sum; // cc/m3 and mg/L, event report and end of run
    EXPECT_GT(conc[2], 0.0);
    EXPECT_NEAR(conc[3], conc[2] * 2.65 * 0.9982, 1e-6 * conc[3] + 1e-7);
}

// With the classes as constituents the wash load passes through the channel lake as a lake
// constituent; the channel budget closes with the lake's share.
TEST(ChanSedRun, ClassesAsConstituentsThroughAChannelLake) {
    vee::shape s = vee::lake_and_weir(0.0);
    s.rain_mm_h = 40.0;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"TRAPEZOID\n", "TRAPEZOID_ERODE\n"},
          {"XSEC\n", "XSEC\nMAX_EROSION 0.2\n"}})
        for (size_t at = s.channel.find(from); at != std::string::npos;
             at = s.channel.find(from, at + to.size()))
            s.channel.replace(at, from.size(), to);
    std::string cards = kSedimentCards;
    cards.replace(cards.find("SOIL_EROSION 2"), 14, "SOIL_EROSION 12");
    s.cards = {cards};
    s.files = {{"table.cmt", sediment_table()},
               {"landuse.asc", landuse_map(s.rows, vee::cols(s), s.cell)}};
    vee::run r(s);
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_EQ(whole_run::figures_.seen, 1) << r.screen;
    const std::string sum = r.file("vee.sum");
    expect_channel_errors_closed(sum);
    const std::vector<double> to_lake = values_after(sum, "Total wash-load from chan to lakes :");
    const std::vector<double> from_lake = values_after(sum, "Total wash-load from lake to chan:");
    ASSERT_EQ(to_lake.size(), 1u) << sum;
    ASSERT_EQ(from_lake.size(), 1u) << sum;
    EXPECT_GT(to_lake[0], 0.0) << sum;
    EXPECT_GT(from_lake[0], 0.0) << sum;
}

} // namespace
