// Every output of a run is the same, byte for byte, on one thread and on eight: one small
// project per process family, run twice in one folder through the real driver with the loop
// sizes lowered to one element, so that every parallel loop the run passes opens a team of
// eight threads (and the summing loops add many blocks, the balanced ones handing out one element
// at a time).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "channel/vee_project.h"
#include "forcing/forcing_state.h"
#include "framework/balance_state.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "lowered_loops.h"
#include "output/output_state.h"
#include "quality/sed_fixture.h"
#include "test_util.h"
#include "whole_run.h"

namespace {

using file_list = std::vector<std::pair<std::string, std::string>>;

// A project as the files that make it, the project file's name among them.
struct project {
    std::string prj;
    file_list files;
};

// The files of a V-catchment shape.
project vee_project(const vee::shape& s) {
    project p{"vee.prj",
              {{"vee.msk", vee::grass_map(s, false)},
               {"vee.ele", vee::grass_map(s, true)},
               {"vee.cif", s.channel.empty() ? vee::channel_file(s) : s.channel},
               {"vee.gst", s.stream.empty() ? vee::stream_file(s) : s.stream},
               {"vee.prj", vee::project_file(s)}}};
    p.files.insert(p.files.end(), s.files.begin(), s.files.end());
    return p;
}

// A map over the catchment of value(row, column).
std::string vee_map(const vee::shape& s, const std::function<double(int, int)>& value) {
    std::ostringstream o;
    o.precision(12);
    o << "north: " << s.rows * s.cell << "\nsouth: 0\neast: " << vee::cols(s) * s.cell
      << "\nwest: 0\nrows: " << s.rows << "\ncols: " << vee::cols(s) << "\n";
    for (int i = 1; i <= s.rows; ++i)
        for (int j = 1; j <= vee::cols(s); ++j)
            o << value(i, j) << (j == vee::cols(s) ? "\n" : " ");
    return o.str();
}

std::string vee_uniform(const vee::shape& s, double v) {
    return vee_map(s, [v](int, int) { return v; });
}

// A small V with a short storm.
vee::shape small_vee() {
    vee::shape s;
    s.rows = 6;
    s.half = 2;
    s.dt = 10;
    s.tot_min = 15;
    s.rain_min = 10;
    s.rain_mm_h = 40.0;
    return s;
}

// The shape with a storm of 10 minutes in a run of 20.
vee::shape short_run(vee::shape s) {
    s.rain_min = 10;
    s.tot_min = 20;
    return s;
}

const char* const kRichardsLayers = "1.0 0.4 0.05 0.2 0.1 0.25 30 0.5 20 4\n"
                                    "0.5 0.4 0.05 0.2 0.1 0.25 20 0.5 20 5\n"
                                    "0.2 0.4 0.05 0.2 0.1 0.25 10 0.5 20 5\n";

// Richards columns over a simulated aquifer whose table lies `table` m below the ground.
void add_richards_aquifer(vee::shape& s, double table) {
    const auto below = [&s](double d) {
        return vee_map(s, [&s, d](int i, int j) { return vee::ground(s, i, j) - d; });
    };
    for (const char* c :
         {"INF_RICHARDS", "RICHARDS_C_OPTION brooks", "SOIL_TYPE_MAP soil.map",
          "SOIL_LAYER_INPUT_FILE rich.txt", "AQUIFER_DELTA_Z 0.5", "WATER_TABLE wt.map",
          "GW_SIMULATION", "AQUIFER_BOTTOM bot.map", "GW_BOUNDFILE bound.map", "GW_TIMESTEP 600",
          "GW_UNIF_HYCOND 36", "GW_UNIF_POROSITY 0.45", "GW_LSOR_CON 1e-9"})
        s.cards.push_back(c);
    s.files.push_back({"soil.map", vee_uniform(s, 7)});
    s.files.push_back({"rich.txt", std::string("1\n0\n7\n") + kRichardsLayers});
    s.files.push_back({"wt.map", below(table)});
    s.files.push_back({"bot.map", below(20.0)});
    s.files.push_back(
        {"bound.map", vee_map(s, [&s](int, int j) { return j == s.half + 1 ? 4.0 : 1.0; })});
}

// Richards columns over an aquifer that a losing and gaining stream crosses, in a run that ends
// between two groundwater steps: the aquifer still owes the channels their last exchange.
project richards_groundwater_project() {
    vee::shape s = small_vee();
    s.tot_min = 20; // two groundwater steps
    add_richards_aquifer(s, 0.5);
    s.cards.push_back("STREAM_LOSS\nK_RIVER 0.5\nM_RIVER 1.0");
    return vee_project(s);
}

// The same catchment in a long-term run of two 10-minute storms three hours apart under a day
// of hourly weather: the first event ends and the second starts between two groundwater steps,
// while the channels go on exchanging water with the aquifer.
project richards_groundwater_season() {
    vee::shape s = small_vee();
    s.tot_min = 360;
    add_richards_aquifer(s, 0.5);
    s.cards.push_back("STREAM_LOSS\nK_RIVER 0.5\nM_RIVER 1.0\nLONG_TERM\nPRECIP_FILE rain.gag\n"
                      "HMET_QTA weather.qta\nLATITUDE 40\nLONGITUDE -105\nGMT -7\n"
                      "ET_CALC_DEARDORFF\nALBEDO alb.map");
    for (auto& [name, text] : s.files)
        if (name == "rich.txt") text = std::string("1\n0\n7\n0.2 1 0.5 100\n") + kRichardsLayers;
    std::string weather;
    for (int hour = 0; hour < 24; ++hour)
        weather += "2020 6 1 " + std::to_string(hour) + " 29.92 35 1 6 70.0 300.0 400.0\n";
    s.files.push_back({"weather.qta", weather});
    s.files.push_back({"rain.gag", "EVENT \"first\"\nNRGAG 1\nNRPDS 2\nCOORD 50 60\n"
                                   "GAGES 2020 6 1 0 0 0.0\nGAGES 2020 6 1 0 10 40.0\n"
                                   "EVENT \"second\"\nNRGAG 1\nNRPDS 2\nCOORD 50 60\n"
                                   "GAGES 2020 6 1 3 3 0.0\nGAGES 2020 6 1 3 13 40.0\n"});
    s.files.push_back({"alb.map", vee_uniform(s, 0.2)});
    project p = vee_project(s);
    for (auto& [name, text] : p.files) {
        if (name != p.prj) continue;
        const size_t from = text.find("PRECIP_UNIF\n"), to = text.find("MANNING_N");
        EXPECT_TRUE(from != std::string::npos && to != std::string::npos && from < to);
        if (from != std::string::npos && to != std::string::npos) text.erase(from, to - from);
    }
    return p;
}

// Redistribution soils of uniform maps.
void add_redistribution(vee::shape& s) {
    for (const char* c : {"INF_REDIST", "CONDUCTIVITY k.map", "CAPILLARY hc.map",
                          "POROSITY phi.map", "MOISTURE thi.map", "PORE_INDEX lam.map",
                          "RESIDUAL_SAT thr.map"})
        s.cards.push_back(c);
    for (const auto& [name, v] : std::vector<std::pair<std::string, double>>{{"k.map", 0.5},
                                                                           {"hc.map", 5.0},
                                                                           {"phi.map", 0.45},
                                                                           {"thi.map", 0.3},
                                                                           {"lam.map", 0.3},
                                                                           {"thr.map", 0.05}})
        s.files.push_back({name, vee_uniform(s, v)});
}

// A pipe across row 3 of the west plane, 1.2 m deep, from an inlet that takes all at column 1
// to an outlet into the channel at node 4, under the card `network` (and its grid-pipe card).
void add_pipe_network(vee::shape& s, const std::string& network, const std::string& grid_pipe) {
    const double g1 = vee::ground(s, 3, 1), g3 = vee::ground(s, 3, 3);
    std::ostringstream net;
    net.precision(12);
    net << "SJUNC 1 " << g1 << " " << g1 - 1.2 << " 1 10 3 1\n"
        << "SJUNC 2 " << g3 << " " << g3 - 1.6 << " 1 999 1 4\n"
        << "CONNECT 1 1 2\nSLINK 1 2\nNODE 1 " << g1 << " " << g1 - 1.2 << " 1 0 3 1\n"
        << "NODE 2 " << (g1 + g3) / 2 << " " << g1 - 1.2 - 0.2 << " 1 0 3 2\n"
        << "NODE 3 " << g3 << " " << g3 - 1.2 - 0.4 << " 1 0 3 3\n"
        << "PIPE 1 1 0.2 0 0.01 0.013 20 0 0 0\nPIPE 2 1 0.2 0 0.01 0.013 20 0 0 0\n";
    s.cards.push_back(network + " pipes.txt");
    s.cards.push_back(grid_pipe + " pipes.gpi");
    s.files.push_back({"pipes.txt", net.str()});
    s.files.push_back({"pipes.gpi", "GRIDPIPEFILE\nPIPECELLS 2\nCELLIJ 3 1\nNUMPIPES 1\n"
                                    "SPIPE 1 1 0.5\nCELLIJ 3 2\nNUMPIPES 1\nSPIPE 1 1 0.5\n"});
}

// A storm sewer under Richards soils over a simulated aquifer: a capture-all inlet and a grate
// on the west plane and a grate at a manhole between two pipes, three superlinks meeting at a
// manhole junction, leaky pipes under the water table, an outlet into the channel and one onto
// the east plane, and the pipe outputs.
project sewer_project() {
    vee::shape s = small_vee();
    s.tot_min = 20; // two groundwater steps
    add_richards_aquifer(s, 0.5);
    const auto g = [&s](int i, int j) { return vee::ground(s, i, j); };
    const double z1 = g(2, 1) - 1.2, z2 = g(5, 1) - 1.2, z3 = std::min(z1, z2) - 0.3;
    const double z4 = z3 - 0.2, z5 = z3 - 0.3;
    std::ostringstream net;
    net.precision(12);
    net << "SJUNC 1 " << g(2, 1) << " " << z1 << " 1 10 2 1\n"
        << "SJUNC 2 " << g(5, 1) << " " << z2 << " 1 2 5 1 0.5 0.3\n"
        << "SJUNC 3 " << g(3, 2) << " " << z3 << " 2 0 3 2\n"
        << "SJUNC 4 " << g(3, 3) << " " << z4 << " 1 999 1 4\n"
        << "SJUNC 5 " << g(4, 4) << " " << z5 << " 1 888 4 4\n";
    // Superlink k from junction us (invert zu) to ds (invert zd): pipes of 10 m and 0.2 m
    // whose walls pass K cm/h, the interior nodes given by `nodes` (code, row, column each).
    const auto link = [&](int k, int us, int ds, double zu, double zd, int pipes, double K,
                          const std::vector<std::array<int, 3>>& nodes) {
        net << "CONNECT " << k << " " << us << " " << ds << "\nSLINK " << k << " " << pipes
            << "\n";
        const double drop = (zu - zd) / pipes;
        for (int m = 1; m <= pipes + 1; ++m) {
            const bool inner = m > 1 && m <= pipes;
            const std::array<int, 3> c = inner ? nodes[m - 2] : std::array<int, 3>{0, 0, 0};
            const double z = zu - drop * (m - 1);
            net << "NODE " << m << " " << z + 1.2 << " " << z << " " << (inner ? 1 : 0) << " "
                << c[0] << " " << c[1] << " " << c[2] << " 0.5 0.3\n";
        }
        for (int p = 1; p <= pipes; ++p)
            net << "PIPE " << p << " 1 0.2 0 " << drop / 10.0 << " 0.013 10 " << K
                << (K > 0.0 ? " 20 0" : " 0 0") << "\n";
        net << "\n";
    };
    link(1, 1, 3, z1, z3, 2, 0.0, {{1, 3, 1}});
    link(2, 2, 3, z2, z3, 1, 0.0, {});
    link(3, 3, 4, z3, z4, 2, 10.0, {{0, 0, 0}});
    link(4, 3, 5, z3, z5, 1, 0.0, {});
    s.cards.push_back("STORM_SEWER sewer.txt");
    s.cards.push_back("GRID_PIPE sewer.gpi");
    s.cards.push_back("PIPE_FLOW pipe_flow.out\nPIPE_HEAD pipe_head.out\nPIPE_TILE tile.out");
    s.files.push_back({"sewer.txt", net.str()});
    s.files.push_back({"sewer.gpi", "GRIDPIPEFILE\nPIPECELLS 2\nCELLIJ 3 2\nNUMPIPES 1\n"
                                    "SPIPE 3 1 1.0\nCELLIJ 4 2\nNUMPIPES 1\nSPIPE 3 2 1.0\n"});
    return vee_project(s);
}

// A land-use map of one use over the catchment.
std::string vee_landuse(const vee::shape& s) {
    return vee_map(s, [](int, int) { return 1.0; });
}

const char* const kSedimentCards = "MAPPING_TABLE table.cmt\nSOIL_EROSION 2\nSAND_SIZE 0.5\n"
                                   "SED_POROSITY 0.4\nOUTLET_SED_FLUX sed.out";

std::string sediment_tables() {
    return "SEDIMENTS\nNUM_SED 2\nheader\n" + sed_test::sed_row("2.65 0.8 0 sand.out") +
           sed_test::sed_row("2.65 0.02 0 fine.out") +
           "SOIL_EROSION_PROPS \"Land use\"\nNUM_IDS 1\nNUM_SED 2\nheader\n" +
           sed_test::row("1", "60 2e-4 1 0 1 0.5 0.5");
}

std::string tracer_table() {
    return "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\n"
           "PRECIP_CONC 5\nPARTITION 0\nNUM_IDS 1\nheader\n" +
           sed_test::row("1", "0.1 0 0 0 0 0 0 0");
}

const char* const kIndexHeader = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP landuse.asc \"Land use\"\n";

// The example's project of `files` from its folder, the project file's cards replaced by
// `cards` (as whole_run::folder_run does) and `appended` after them.
project example_project(const std::string& folder, const std::vector<std::string>& files,
                        const std::string& prj, const std::vector<std::string>& cards,
                        const std::string& appended, const file_list& written) {
    const std::string source = std::string(KORVE_TEST_DATA) + "/../../" + folder;
    project p{prj, {}};
    std::string text = korve_test::read_file(source + prj);
    for (const std::string& card : cards) {
        if (card[0] == '!') {
            const size_t at = text.find(card.substr(1) + " ");
            if (at != std::string::npos) text.erase(at, text.find('\n', at) + 1 - at);
            continue;
        }
        const size_t at = text.find(card.substr(0, card.find(' ')) + " ");
        if (at == std::string::npos) {
            text += card + "\n";
            continue;
        }
        text.replace(at, text.find('\n', at) - at, card);
    }
    p.files.push_back({prj, text + appended});
    for (const std::string& f : files)
        p.files.push_back({f, korve_test::read_file(source + f)});
    p.files.insert(p.files.end(), written.begin(), written.end());
    return p;
}

// The long-term example for six hours, under two storms of half an hour two hours apart: the
// accounting's dry intervals before, between and after them, and a second event whose initial
// moisture comes from the first's.
project long_term_project() {
    const std::string rain = "EVENT \"first\"\nNRGAG 1\nNRPDS 2\nCOORD 60 75\n"
                             "GAGES 2004 6 1 1 0 0.0\nGAGES 2004 6 1 1 30 12.0\n"
                             "EVENT \"second\"\nNRGAG 1\nNRPDS 2\nCOORD 60 75\n"
                             "GAGES 2004 6 1 3 30 0.0\nGAGES 2004 6 1 4 0 10.0\n";
    return example_project("examples/long_term_soil/",
                           {"small.msk", "small.ele", "alb.map", "k.map", "hc.map", "phi.map",
                            "thi.map", "lam.map", "thr.map", "weather.qta"},
                           "longterm.prj", {"TOT_TIME 360"}, "", {{"rain.gag", rain}});
}

// Snow over the long-term example: hourly weather from 1 March 2005, snow falling in the frost
// of the small hours and melting in the thaw after 04:00; six hours.
project snow_project() {
    std::string weather;
    for (int k = 0; k < 3 * 24; ++k) {
        const int day = 1 + k / 24, hour = k % 24;
        const double f = (day == 1 && hour < 4 ? 20.0 : 50.0) +
                         6.0 * std::sin(3.14159 * (hour - 6) / 12.0);
        const double sun = hour >= 7 && hour <= 17 ? 400.0 : 0.0;
        char line[128];
        std::snprintf(line, sizeof line, "2005 3 %d %d 29.92 70 4 6 %.1f %.1f %.1f\n", day, hour, f,
                      sun / 2, sun);
        weather += line;
    }
    const std::string rain =
        "EVENT \"snow 1\"\nNRGAG 1\nNRPDS 3\nCOORD 60 75\n"
        "GAGES 2005 3 1 1 0 0.0\nGAGES 2005 3 1 2 0 6.0\nGAGES 2005 3 1 4 0 0.0\n";
    return example_project("examples/long_term_soil/",
                           {"small.msk", "small.ele", "alb.map", "k.map", "hc.map", "phi.map",
                            "thi.map", "lam.map", "thr.map"},
                           "longterm.prj",
                           {"START_DATE 2005 3 1", "TOT_TIME 360", "SUMMARY snow.sum",
                            "OUTLET_HYDRO snow.otl"},
                           "HY_SNOW\nINIT_SWE_DEPTH 0.02\n",
                           {{"weather.qta", weather}, {"rain.gag", rain}});
}

// The small project's valley of 8 x 5 cells of 10 m with an overland lake of two cells at
// 100.7 m in a hollow of its middle column, below a lip at 101.0 m; a storm spills it.
project overland_lake_project() {
    const auto map = [](const std::function<std::string(int, int)>& cell) {
        std::string t = "north: 80\nsouth: 0\neast: 50\nwest: 0\nrows: 8\ncols: 5\n";
        for (int r = 1; r <= 8; ++r)
            for (int c = 1; c <= 5; ++c)
                t += cell(r, c) + (c == 5 ? "\n" : " ");
        return t;
    };
    const auto ground = [](int r, int c) {
        const double centre[] = {100.6, 100.4, 101.0, 100.9, 100.8}; // rows 4 to 8
        const double side = std::abs(c - 3) * 0.3;
        if (r >= 6 || (r >= 4 && c == 3)) return std::to_string(centre[r - 4] + side);
        return std::to_string(100.0 + (8 - r) * 0.5 + side);
    };
    return example_project(
        "tests/data/small_project/", {}, "small.prj",
        {"ROWS 8", "COLS 5", "GRIDSIZE 10", "TIMESTEP 2", "OUTROW 8", "OUTCOL 3",
         "RAIN_INTENSITY 100"},
        "OVERLAND_LAKE_MAP lake.map\nOVERLAND_LAKE_FILE lake.txt\n",
        {{"small.msk", map([](int, int) { return std::string("1"); })},
         {"small.ele", map(ground)},
         {"lake.map",
          map([](int r, int c) { return std::string(c == 3 && (r == 4 || r == 5) ? "1" : "0"); })},
         {"lake.txt", "KORVE_OVERLAND_LAKE_FILE\nLAKE 1 100.7 40\n"}});
}

// Permafrost under Richards columns over the aquifer; the node files lie in `nodes`.
project permafrost_project(const korve_test::TempDir& nodes) {
    vee::shape s = small_vee();
    s.rows = 10;
    s.tot_min = 20; // two heat steps
    add_richards_aquifer(s, 2.0);
    for (const char* c : {"PERMAFROST_GIPL perma.msk", "GIPL_TIMESTEP 600",
                          "MAPPING_TABLE perma.cmt", "OUT_GIPL_TEMP gipl.out"})
        s.cards.push_back(c);
    std::string row = "1 frozen silt";
    row.resize(90, ' ');
    korve_test::write_file(nodes.file("init.txt"), "ID 1\n0 -4\n6 2\n");
    korve_test::write_file(nodes.file("depth.txt"), "ID 1\n0\n0.2\n0.5\n1\n3\n6\n");
    korve_test::write_file(nodes.file("out.txt"), "ID 1\n1\n");
    s.files.push_back({"perma.msk", vee_uniform(s, 1)});
    s.files.push_back({"ptype.map", vee_uniform(s, 1)});
    s.files.push_back({"perma.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP ptype.map Perma\n"
                                    "PERMAFROST_LAYER_SOIL Perma\nNumType 1\nMaxLayers 1\n"
                                    "MaxInit 2\nMaxNd 6\nInit " +
                                        nodes.file("init.txt") + "\nDepth " +
                                        nodes.file("depth.txt") + "\nOut " +
                                        nodes.file("out.txt") + "\nID ...\n" + row +
                                        "1 2 6 1 30 0 0.3 0.05 0.1 -1 1 1.5 2.2 2.0e6\n"});
    return vee_project(s);
}

// The run's timing file holds the processor time the run took, which no two runs share.
const char* const kTimingFile = "out_time.out";

// Runs the project in `dir` on `threads` threads; the output files (every file the run
// wrote beside the project's own, but the timing file), by name. The outputs are removed afterwards, so that the
// next run in the same folder writes its own.
std::map<std::string, std::string> run_on(const korve_test::TempDir& dir, const project& p,
                                          int threads, int* status, std::string* screen) {
    std::set<std::string> inputs;
    for (const auto& [name, text] : p.files) {
        std::string t = text;
        if (name == p.prj) t += "NUM_THREADS " + std::to_string(threads) + "\n";
        korve_test::write_file(dir.file(name), t);
        inputs.insert(name);
    }
    *screen = whole_run::run_with_probe(dir, p.prj, nullptr, status);
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (!inputs.count(name) && e.is_regular_file()) written.push_back(name);
    }
    std::map<std::string, std::string> out;
    for (const std::string& name : written) {
        if (name != kTimingFile) out[name] = korve_test::read_file(dir.file(name));
        std::filesystem::remove(dir.file(name));
    }
    return out;
}

// The first line at which two texts differ, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ga = static_cast<bool>(std::getline(sa, la));
        const bool gb = static_cast<bool>(std::getline(sb, lb));
        if (!ga && !gb) return "same lines";
        if (la != lb || ga != gb)
            return "line " + std::to_string(line) + ":\n  1 thread:  " + la + "\n  8 threads: " + lb;
    }
}

// Whether the project file names a storm-sewer network.
bool holds_storm_sewer(const project& p) {
    for (const auto& [name, text] : p.files)
        if (name == p.prj) return text.find("\nSTORM_SEWER ") != std::string::npos;
    return false;
}

} // namespace

TEST(ThreadTable, EveryOutputIsTheSameOnOneThreadAndOnEight) {
    korve_test::TempDir nodes{"korve_threads_nodes"};
    struct family {
        const char* name;
        std::function<project()> make;
    };
    const std::vector<family> families = {
        {"storm sewer", sewer_project},
        {"subsurface drains",
         [] {
             vee::shape s = small_vee();
             add_pipe_network(s, "STORM_DRAIN", "DRAIN_GRID_PIPE");
             return vee_project(s);
         }},
        {"Richards with groundwater", richards_groundwater_project},
        {"Sacramento",
         [] {
             vee::shape s = small_vee();
             add_redistribution(s);
             s.cards.push_back("SACRAMENTO sac.txt");
             s.files.push_back({"sac.txt", "KORVE_SACRAMENTO file\nuztwm 50\nuzfwm 40\nlztwm 130\n"
                                           "lzfsm 25\nlzfpm 60\nuzk 0.3\nlzsk 0.05\nlzpk 0.01\n"
                                           "pfree 0.06\nzperc 40\nrexp 2\nuztwc 0.5\n"
                                           "uzfwc 0.25\nlztwc 0.5\nlzfsc 0.4\nlzfpc 0.5\n"
                                           "saved 10\n"});
             return vee_project(s);
         }},
        {"long-term soil", long_term_project},
        {"snow", snow_project},
        {"permafrost", [&nodes] { return permafrost_project(nodes); }},
        {"channel lakes", [] { return vee_project(short_run(vee::lake_to_stream())); }},
        {"overland lakes", overland_lake_project},
        {"sediment",
         [] {
             vee::shape s = short_run(vee::lake_and_weir(0.0));
             s.rain_mm_h = 40.0;
             s.cards = {kSedimentCards};
             s.files = {{"table.cmt", kIndexHeader + sediment_tables()},
                        {"landuse.asc", vee_landuse(s)}};
             return vee_project(s);
         }},
        {"constituents",
         [] {
             vee::shape s = short_run(vee::lake_to_stream());
             s.cards = {"MAPPING_TABLE table.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\nCHAN_DISP_COEF 0.5"};
             s.files = {{"table.cmt", kIndexHeader + tracer_table()},
                        {"landuse.asc", vee_landuse(s)}};
             return vee_project(s);
         }},
    };
    const korve_test::lowered_loop_sizes lowered;
    // KORVE_KEEP_PROJECTS=folder also writes each project into folder/<family> (a folder per
    // family), for comparing two builds' outputs (bench/compare_outputs.py --extra folder).
    const char* keep = std::getenv("KORVE_KEEP_PROJECTS");
    // The ctest entries that solve the storm sewers another way (KORVE_TEST_SEWER_SOLVE) run
    // this test for the projects that hold a storm sewer: the others come out as they did.
    const bool sewers_only = std::getenv("KORVE_TEST_SEWER_SOLVE") != nullptr;
    for (const family& f : families) {
        SCOPED_TRACE(f.name);
        const project p = f.make();
        if (sewers_only && !holds_storm_sewer(p)) continue;
        if (keep) {
            std::string name = f.name;
            std::replace(name.begin(), name.end(), ' ', '_');
            const std::filesystem::path folder = std::filesystem::path(keep) / name;
            std::filesystem::create_directories(folder);
            for (const auto& [file, text] : p.files)
                korve_test::write_file((folder / file).string(), text);
        }
        korve_test::TempDir dir{"korve_threads"};
        int status1 = -1, status8 = -1;
        std::string screen1, screen8;
        const auto one = run_on(dir, p, 1, &status1, &screen1);
        const auto eight = run_on(dir, p, 8, &status8, &screen8);
        errptr = err_struct();
        ASSERT_EQ(status1, 0) << screen1.substr(screen1.size() > 3000 ? screen1.size() - 3000 : 0);
        ASSERT_EQ(status8, 0) << screen8.substr(screen8.size() > 3000 ? screen8.size() - 3000 : 0);
        EXPECT_GE(one.size(), 2u); // the summary and the outlet hydrograph at least
        std::set<std::string> names;
        for (const auto& [name, text] : one)
            names.insert(name);
        for (const auto& [name, text] : eight)
            names.insert(name);
        for (const std::string& name : names) {
            const auto a = one.find(name), b = eight.find(name);
            if (a == one.end() || b == eight.end()) {
                ADD_FAILURE() << name << " written on " << (a == one.end() ? 8 : 1)
                              << " thread(s) only";
                continue;
            }
            EXPECT_TRUE(a->second == b->second)
                << name << " differs at " << first_difference(a->second, b->second);
        }
    }
}


namespace {

// Every event's water balance, unrounded: the events seen and the largest residual relative to
// the event's inputs.
struct event_balances {
    int events = 0;
    double worst = 0.0;
};
event_balances balances_;

void take_event_balance(main_var_struct* var, const char* step) {
    const output_state& figs = *var->output;
    if (std::string(step) != "mainloop_EoEv_Mass_Balance" ||
        var->forcing->events_done <= balances_.events)
        return;
    balances_.events = var->forcing->events_done;
    balances_.worst = std::max(
        balances_.worst, std::fabs(figs.event_mass_in - figs.event_mass_out) / figs.event_mass_in);
}

} // namespace

// An event report counts the stream exchange the channels made since the aquifer's last step
// (the channels already hold its water) and none made before the event: in a run that ends
// while the aquifer still owes the channels their last exchange, and in a long-term run whose
// events end and start between two groundwater steps, every event's water balance closes; a
// single event prints the run's whole exchange.
TEST(ThreadTable, EventReportsCountTheStreamExchangeOfTheirOwnTime) {
    struct report_case {
        const char* name;
        project (*make)();
        int events;
    };
    for (const report_case& c : {report_case{"one event", richards_groundwater_project, 1},
                                 report_case{"two storms", richards_groundwater_season, 2}}) {
        SCOPED_TRACE(c.name);
        const project p = c.make();
        korve_test::TempDir dir{"korve_threads"};
        for (const auto& [name, text] : p.files)
            korve_test::write_file(dir.file(name), text);
        balances_ = event_balances();
        int status = -1;
        const std::string screen =
            whole_run::run_with_probe(dir, p.prj, take_event_balance, &status);
        ASSERT_EQ(status, 0) << screen;
        EXPECT_EQ(balances_.events, c.events);
        EXPECT_LT(balances_.worst, 1e-9);
        const std::string summary = korve_test::read_file(dir.file("vee.sum"));
        const double event = whole_run::value_after(summary, "volume of gw to chan:");
        EXPECT_GT(event, 10.0) << summary;
        EXPECT_EQ(summary.find("greater than 1 percent"), std::string::npos) << summary;
        if (c.events == 1) {
            EXPECT_NEAR(event, whole_run::value_after(summary, "Total flux from gw to river="),
                        0.06);
        }
    }
}
