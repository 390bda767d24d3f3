// The erosion and herbicide example (examples/valley_erosion): the cropland valley under a
// storm, with soil erosion by class and a herbicide taken up from the surface soil. The checks
// are those a hydrologist would make: every balance closes, every output is written, and the
// figures lie in the ranges the README gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "example_copy.h"
#include "quality/quality_state.h"
#include "whole_run.h"

using namespace example_test;

namespace {

const std::vector<std::string> kFiles = {"erosion.prj", "valley.msk", "valley.ele", "valley.cif",
                                         "valley.gst",  "landuse.asc", "k.map",     "hc.map",
                                         "phi.map",     "thi.map",    "valley.cmt", "outlet.loc"};

// The last number of every line of `text` that reports an error in percent.
std::vector<double> percent_errors(const std::string& text) {
    std::vector<double> errors;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("error") == std::string::npos) continue;
        if (line.find("percent") == std::string::npos && line.find('%') == std::string::npos)
            continue;
        std::istringstream words(line);
        std::string w;
        double last = std::nan("");
        while (words >> w) {
            char* end = nullptr;
            const double v = std::strtod(w.c_str(), &end);
            if (end != w.c_str() && *end == '\0') last = v;
        }
        errors.push_back(last);
    }
    return errors;
}

// The two columns of a time series: time and value.
std::vector<std::pair<double, double>> series(const std::string& text) {
    std::vector<std::pair<double, double>> s;
    std::istringstream in(text);
    double t = 0.0, v = 0.0;
    while (in >> t >> v)
        s.emplace_back(t, v);
    return s;
}

} // namespace

TEST(ErosionExample, BalancesCloseAndTheFiguresLieInRange) {
    example_copy ex("valley_erosion", kFiles);
    std::string screen;
    ASSERT_EQ(ex.from_root("erosion.prj", &screen), 0) << screen.substr(0, 3000);
    EXPECT_EQ(screen.find("Error"), std::string::npos) << screen;
    const std::string sum = ex.read("erosion.sum");

    // The water, the three sediment classes overland (event and run), the channel sediment,
    // and the herbicide's soil, overland, channel and global ledgers: all close.
    const std::vector<double> errors = percent_errors(sum);
    EXPECT_GE(errors.size(), 20u) << sum;
    for (double e : errors)
        EXPECT_LT(std::fabs(e), 0.01) << sum;
    for (const char* heading :
         {"Overland Sediment Summary", "Channel sediment routing mass quantities",
          "Soil Contaminant Transport Summary for Herbicide",
          "Overland Contaminant Transport Summary for Herbicide",
          "Channel Contaminant Transport Summary for Herbicide", "Global Transport Summaries"})
        EXPECT_NE(sum.find(heading), std::string::npos) << heading;

    // Water: most of the storm infiltrates, the rest leaves.
    EXPECT_NEAR(number_after(sum, "Total amount of discharge="), 1557.21, 0.02 * 1557.21);
    EXPECT_NEAR(number_after(sum, "Event peak discharge (cubic meters per second):"), 0.9598,
                0.02 * 0.9598);

    // Sediment: about 2 m3 eroded, the sand kept in the channels, the wash load out.
    double eroded = 0.0;
    for (int k = 1; k <= 3; ++k)
        eroded += number_after(sum, "Total sediment " + std::to_string(k) +
                                        " eroded from surface:");
    EXPECT_GT(eroded, 1.5);
    EXPECT_LT(eroded, 3.0);
    EXPECT_EQ(number_after(sum, "Total sand outlet discharge:"), 0.0);
    const double wash = number_after(sum, "Total wash-load outlet discharge:");
    EXPECT_GT(wash, 0.8);
    EXPECT_LT(wash, 1.7);
    const auto tss = series(ex.read("tss.out"));
    ASSERT_EQ(tss.size(), 31u);
    const auto peak = *std::max_element(tss.begin(), tss.end(), [](auto a, auto b) {
        return a.second < b.second;
    });
    EXPECT_GT(peak.second, 2000.0) << "the first flush, mg/L";
    EXPECT_LT(peak.second, 20000.0);
    EXPECT_LT(peak.first, 45.0) << "before the storm ends";
    std::istringstream sed(ex.read("sed.out"));
    std::string line;
    int lines = 0;
    while (std::getline(sed, line)) {
        std::istringstream words(line);
        int n = 0;
        for (std::string w; words >> w;)
            ++n;
        EXPECT_EQ(n, 5) << line; // time, silt, clay, sand, bed material
        ++lines;
    }
    EXPECT_EQ(lines, 31);

    // The herbicide: a few percent of what the soil held leaves at the outlet, at a few mg/L.
    const double initial = number_after(sum, "Total initial mass");
    const double out = number_after(sum, "Total mass out of system");
    EXPECT_NEAR(initial, 157.41, 0.01 * 157.41);
    EXPECT_GT(out, 0.02 * initial);
    EXPECT_LT(out, 0.08 * initial);
    const auto conc = series(ex.read("outlet_conc.out"));
    ASSERT_EQ(conc.size(), 31u);
    for (const auto& [t, c] : conc) {
        if (t < 10.0) continue;
        EXPECT_GT(c, 2.0) << t;
        EXPECT_LT(c, 7.0) << t;
    }
    EXPECT_EQ(series(ex.read("outlet_mass.out")).size(), 31u);

    // From its own folder on the bare name, over a shorter period (the sanitizer builds run
    // every test): the files found and written there, the hydrograph the same so far.
    const std::string whole = ex.read("erosion.otl");
    ex.remove("erosion.otl");
    ex.set_card("erosion.prj", "TOT_TIME", "TOT_TIME          30");
    ASSERT_EQ(ex.in_folder("erosion.prj", &screen), 0) << screen.substr(0, 3000);
    const std::string part = ex.read("erosion.otl");
    ASSERT_FALSE(part.empty());
    EXPECT_EQ(whole.substr(0, part.size()), part);
}

// The herbicide's maps go to the folder its table line names: a folder that is not there stops
// the run before it starts, naming the card; once made, the run writes its maps there.
TEST(ErosionExample, ConstituentMapsNeedTheirFolder) {
    example_copy ex("valley_erosion", kFiles);
    korve_test::write_file(ex.file("erosion.prj"),
                           ex.read("erosion.prj") + "ALL_CONTAM_OUTPUT\n");
    std::string screen;
    EXPECT_EQ(ex.in_folder("erosion.prj", &screen), 1);
    EXPECT_NE(screen.find("Error: the folder herbicide that card ALL_CONTAM_OUTPUT names for its "
                          "maps does not exist.\n"),
              std::string::npos)
        << screen.substr(0, 3000);
    EXPECT_EQ(screen.find("Running...."), std::string::npos);
    EXPECT_EQ(screen.find("finished event"), std::string::npos);

    std::filesystem::create_directory(ex.file("herbicide"));
    ASSERT_EQ(ex.in_folder("erosion.prj", &screen), 0) << screen.substr(0, 3000);
    EXPECT_TRUE(ex.exists("herbicide/mass_01.mass.0001.asc"));
    EXPECT_TRUE(ex.exists("herbicide/conc_01.conc.0001.asc"));
}

namespace {

// The overland and the channel ledgers of every constituent's handover at the end of the run
// (overland, channel; kg).
std::vector<std::pair<double, double>> books;

void take_books(main_var_struct* var, const char* step) {
    if (std::string(step) != "main_finish_output") return;
    const quality_state& q = *var->quality;
    for (int c = 1; c <= q.num_constituents; ++c)
        books.emplace_back(q.OV_QLAT_MASS[c], q.CHAN_LAT_MASS[c]);
}

// The numbers after every `label` of `text`, in order.
std::vector<double> all_after(const std::string& text, const std::string& label) {
    std::vector<double> v;
    for (size_t at = text.find(label); at != std::string::npos; at = text.find(label, at + 1))
        v.push_back(number_after(text.substr(at), label));
    return v;
}

} // namespace

// A storm that lasts to the run's end: the last channel step takes water (and what it carries)
// from the cells after their last transport step. Both sediment schemes, the herbicide and
// (as constituents) the sediment classes: what the overland gives the channels is what the
// channels receive, at the event's balance and in the run's totals.
TEST(ErosionExample, OverlandAndChannelBookTheSameHandover) {
    for (const char* scheme : {"SOIL_EROSION      2", "SOIL_EROSION      12"}) {
        SCOPED_TRACE(scheme);
        korve_test::TempDir dir("korve_handover");
        const std::string source = std::string(KORVE_TEST_DATA) + "/../../examples/valley_erosion/";
        for (const std::string& f : kFiles)
            std::filesystem::copy_file(source + f, dir.file(f));
        std::string prj = korve_test::read_file(dir.file("erosion.prj"));
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"SOIL_EROSION      2", scheme},
              {"RAIN_DURATION     45", "RAIN_DURATION     120"}})
            prj.replace(prj.find(from), from.size(), to);
        korve_test::write_file(dir.file("erosion.prj"), prj);
        books.clear();
        int status = -1;
        const std::string screen =
            whole_run::run_with_probe(dir, "erosion.prj", take_books, &status);
        ASSERT_EQ(status, 0) << screen.substr(0, 3000);
        ASSERT_FALSE(books.empty());
        for (const auto& [overland, channel] : books) {
            EXPECT_GT(channel, 1.0);
            EXPECT_NEAR(overland, channel, 1e-10 * channel);
        }
        // The event's report, constituent by constituent (its run report follows).
        const std::string sum = korve_test::read_file(dir.file("erosion.sum"));
        const std::vector<double> sent = all_after(sum, "Lateral flow to streams ....");
        const std::vector<double> taken = all_after(sum, "Mass gain from overland ....");
        ASSERT_EQ(sent.size(), books.size());
        EXPECT_EQ(sent, taken);
    }
}
