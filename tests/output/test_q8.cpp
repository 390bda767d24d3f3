// Reservoir-model (Q8) files: the inflow table, the segment-flux set-up with its warnings and
// errors, the edge faces that count, the mean rows and their day column.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "output/output_state.h"
#include "output/q8.h"
#include "output_fixtures.h"

using namespace output_test;

namespace {

// A 3 x 3 grid, all active, cells 1..9 row by row.
const std::vector<std::string> kGrid = {"111", "111", "111"};

std::string grass(const std::vector<std::string>& rows) {
    std::string s = "north: 30\nsouth: 0\neast: 30\nwest: 0\nrows: " + std::to_string(rows.size()) +
                    "\ncols: 3\n";
    for (const std::string& r : rows)
        s += r + "\n";
    return s;
}

// A run's grid with the Q8 options pointing into a temporary folder.
struct q8_env {
    q8_env() {
        errptr = err_struct();
        mask = make_mask(kGrid, &cells);
        opts.q8_segment_fluxes_file = path("fluxes.out");
        opts.q8_fluxes = 1;
    }
    ~q8_env() {
        i2_free(&mask);
        errptr = err_struct();
    }
    std::string path(const std::string& name) const { return dir.file(name); }
    void set_map(const std::vector<std::string>& rows) {
        korve_test::write_file(path("seg.map"), grass(rows));
        opts.q8_segment_map_file = path("seg.map");
    }
    void set_list(const std::string& text) {
        korve_test::write_file(path("segs.lst"), text);
        opts.q8_nodes_to_segs_file = path("segs.lst");
    }
    // Runs the set-up (a network of 2 links of 3 nodes unless nx is null) and gives what it
    // printed.
    std::string init(int& result, const int* nx = kNx) {
        return captured([&] { result = q8FluxInit(&data, &opts, mask, 3, 3, cells, 1, 2, nx); });
    }
    std::string flux_file() {
        data.flux_fp.close();
        return korve_test::read_file(path("fluxes.out"));
    }

    static constexpr int kNx[3] = {0, 3, 3};
    korve_test::TempDir dir{"korve_q8"};
    int** mask = nullptr;
    int cells = 0;
    q8_options opts;
    q8_data_struct data;
};

TEST(Q8, InflowFileHeaderAndRows) {
    q8_env t;
    gFILE f;
    ASSERT_TRUE(q8InitializeWrite(f, t.path("inflow.q8").c_str()));
    q8WriteTimeStep(f, 125.0 + 6 / 24.0 + 30 / 1440.0, 1.26f);
    q8WriteTimeStep(f, 125.5, 12.345f);
    q8FinalizeWrite(f);
    EXPECT_EQ(korve_test::read_file(t.path("inflow.q8")),
              "  output from KORVE\n\n    JDAY     QIN\n"
              "125.3    1.3    \n"
              "125.5    12.3   \n");
    EXPECT_FALSE(q8InitializeWrite(f, "/no/such/folder/inflow.q8"));
}

// Segments 2 and 5 only: two columns; the faces on their edges add |q| whichever way the water
// goes, faces between two segments or inside one add nothing; rows are means over the steps.
TEST(Q8, EdgeFacesAddTheirMeanFlux) {
    q8_env t;
    t.set_map({"2 2 0", "5 2 0", "0 0 0"});
    int result = 1;
    EXPECT_EQ(t.init(result), "");
    ASSERT_EQ(result, 0);
    EXPECT_EQ(t.data.num_segments, 5);
    std::vector<double> qx(10, 0.0), qy(10, 0.0);
    qx[1] = 100.0;  // 2 | 2: inside segment 2
    qx[4] = 200.0;  // 5 | 2: between two segments
    qx[2] = -1.0;   // 2 | 0: segment 2, flowing in
    qx[5] = 2.0;    // 2 | 0: segment 2, flowing out
    qy[1] = 300.0;  // 2 over 5: between two segments
    qy[4] = 4.0;    // 5 over 0: segment 5
    qy[5] = -8.0;   // 2 over 0: segment 2
    qx[7] = 1000.0; // 0 | 0: no segment
    q8TrackFlux(&t.data, qx.data(), qy.data(), 0, nullptr);
    qx[2] = -3.0;
    qy[4] = 0.0;
    q8TrackFlux(&t.data, qx.data(), qy.data(), 0, nullptr);
    q8WriteFlux(&t.data, 125.25);
    q8TrackFlux(&t.data, qx.data(), qy.data(), 0, nullptr);
    q8WriteFlux(&t.data, 125.25 + 30.0 / 1440.0);
    q8WriteFlux(&t.data, 126.0); // nothing tracked since the last row: no row
    // Segment 2: (1 + 2 + 8 + 3 + 2 + 8) / 2 = 12; segment 5: 4 / 2 = 2; then 13 and 0.
    EXPECT_EQ(t.flux_file(), "   jday   2         5         \n"
                             "1.000     12.00     2.00      \n"
                             "1.021     13.00     0.00      \n");
}

// Listed channel nodes add |qp| only with explicit channel routing.
TEST(Q8, ListedNodesCountWithChannelRoutingOnly) {
    q8_env t;
    t.set_map({"1 0 0", "0 0 0", "0 0 0"});
    t.set_list("2\n1 2 1\n2 3 1\n");
    int result = 1;
    t.init(result);
    ASSERT_EQ(result, 0);
    ASSERT_EQ(t.data.num_pairs, 2);
    std::vector<double> qx(10, 0.0), qy(10, 0.0);
    qx[1] = 1.0;
    double** qp = mat(3, 2);
    qp[2][1] = -5.0;
    qp[3][2] = 0.5;
    q8TrackFlux(&t.data, qx.data(), qy.data(), 0, qp);
    q8WriteFlux(&t.data, 10.0);
    q8TrackFlux(&t.data, qx.data(), qy.data(), 1, qp);
    q8WriteFlux(&t.data, 10.5);
    d2_free(&qp);
    EXPECT_EQ(t.flux_file(), "   jday   1         \n"
                             "1.000     1.00      \n"
                             "1.500     6.50      \n");
}

TEST(Q8, WarningsAndErrorsOfTheSetUp) {
    struct setup_case {
        const char* what;
        std::function<void(q8_env&)> prepare;
        int result;
        int stop;            // the run stops
        std::string printed; // what the set-up printed (start)
        int code;            // code left for the driver
        bool file;           // the flux file was made
    };
    const std::string w95 = "\nWarning: There are no segments in the Q8 segment map.\n";
    const std::string w96 = "\nWarning: The KORVE to Q8 internal segment flux option is turned "
                            "on\nBut there are no segments in the Q8 segment map or in the "
                            "link-node to segment file.\n";
    const std::vector<setup_case> cases = {
        {"no map, no list", [](q8_env&) {}, 0, 0, w96, 0, false},
        {"map of zeros",
         [](q8_env& t) {
             t.set_map({"0 0 0", "0 0 0", "0 0 0"});
         },
         0, 0, w95 + w96, 0, false},
        {"map of zeros with a list",
         [](q8_env& t) {
             t.set_map({"0 0 0", "0 0 0", "0 0 0"});
             t.set_list("1\n1 1 1\n");
         },
         -1, 1, w95, ERR_Q8_BAD_SEGMENT, false},
        {"list only, map named but missing",
         [](q8_env& t) {
             t.set_list("1\n1 1 1\n");
             t.opts.q8_segment_map_file = t.path("none.map");
         },
         -1, 1, "Error: unable to open the Q8 segment map ", 0, false},
        {"list named but missing",
         [](q8_env& t) {
             t.set_map({"1 0 0", "0 0 0", "0 0 0"});
             t.opts.q8_nodes_to_segs_file = t.path("none.lst");
         },
         -1, 1, "Error: unable to open the Q8 link/node to segment file ", 0, false},
        {"segment 0",
         [](q8_env& t) {
             t.set_map({"1 0 0", "0 0 0", "0 0 0"});
             t.set_list("2\n1 1 1\n1 2 0\n");
         },
         -1, 1, "", ERR_Q8_BAD_SEGMENT, false},
        {"negative segment",
         [](q8_env& t) {
             t.set_map({"1 0 0", "0 0 0", "0 0 0"});
             t.set_list("1\n1 1 -3\n");
         },
         -1, 1, "", ERR_Q8_BAD_SEGMENT, false},
        {"segment not in the map",
         [](q8_env& t) {
             t.set_map({"1 0 3", "0 0 0", "0 0 0"});
             t.set_list("1\n1 1 2\n");
         },
         -1, 1, "", ERR_Q8_BAD_SEGMENT, false},
        {"link outside the network",
         [](q8_env& t) {
             t.set_map({"1 0 0", "0 0 0", "0 0 0"});
             t.set_list("2\n1 1 1\n3 1 1\n");
         },
         -1, 1, "Error: line 3 of the Q8 link/node to segment file ", 0, false},
        {"node outside the link",
         [](q8_env& t) {
             t.set_map({"1 0 0", "0 0 0", "0 0 0"});
             t.set_list("1\n2 4 1\n");
         },
         -1, 1, "Error: line 2 of the Q8 link/node to segment file ", 0, false},
        {"short list",
         [](q8_env& t) {
             t.set_map({"1 0 0", "0 0 0", "0 0 0"});
             t.set_list("3\n1 1 1\n");
         },
         -1, 1, "Error: line 3 of the Q8 link/node to segment file ", 0, false},
        {"empty list and a map",
         [](q8_env& t) {
             t.set_map({"1 0 0", "0 0 0", "0 0 0"});
             t.set_list("0\n");
         },
         0, 0, "", 0, true},
        {"flux file cannot be opened",
         [](q8_env& t) {
             t.set_map({"1 0 0", "0 0 0", "0 0 0"});
             t.opts.q8_segment_fluxes_file = "/no/such/folder/f.out";
         },
         -1, 1, "", ERR_Q8_FLUX_FILE_OPEN, false},
    };
    for (const setup_case& c : cases) {
        SCOPED_TRACE(c.what);
        q8_env t;
        c.prepare(t);
        int result = 1;
        const std::string out = t.init(result);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(errptr.stop, c.stop);
        EXPECT_EQ(errptr.code, c.code);
        EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        EXPECT_EQ(static_cast<bool>(t.data.flux_fp), c.file);
        if (c.code == ERR_Q8_FLUX_FILE_OPEN) {
            EXPECT_EQ(errptr.file, "/no/such/folder/f.out");
        }
    }
}

// Without a channel network the list is not checked against one (it adds nothing then).
TEST(Q8, ListWithoutANetworkIsNotRangeChecked) {
    q8_env t;
    t.set_map({"1 0 0", "0 0 0", "0 0 0"});
    t.set_list("1\n7 40 1\n");
    int result = 1;
    t.init(result, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(errptr.stop, 0);
}

} // namespace
