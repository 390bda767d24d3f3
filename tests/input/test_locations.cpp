// Output locations: each reader's arrays, the echo lines, the end-of-file failure, and the
// refusal of positions outside the grid, negative counts and node numbers out of range.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "framework/gfile.h"
#include "input/input_state.h"
#include "input/locations.h"
#include "input/options.h"
#include "output/output_fixtures.h"
#include "run/run_record.h"
#include "subsurface/subsurface_files.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

using namespace output_test;
using korve_test::read_file;
using korve_test::write_file;

namespace {

// Puts a file name into a list's name field, a text array or a string.
using name_setter = std::function<void(const std::string&)>;
name_setter into(char* field) {
    return [field](const std::string& p) { std::strcpy(field, p.c_str()); };
}
name_setter into(std::string& field) {
    return [&field](const std::string& p) { field = p; };
}

class Locations : public OutputTest {
  protected:
    void SetUp() override {
        OutputTest::SetUp();
        var = new run_record;
        set_grid(var, {"110", "011"}); // cells 1 (1,1), 2 (1,2), 3 (2,2), 4 (2,3)
    }
    void TearDown() override {
        delete var;
        OutputTest::TearDown();
    }
    // Writes `text` to a location file, names it through `name` and opens it into `fp`.
    std::string give(gFILE& fp, const name_setter& name, const std::string& text) {
        const std::string p = path("loc.txt");
        write_file(p, text);
        name(p);
        EXPECT_TRUE(fp.open(p, "r"));
        return p;
    }
    void theta(const std::string& text, int richards = 0) {
        var->input->in_theta_location = 1;
        var->input->inf_richards = richards;
        var->input->richards_node_count = 6;
        name =
            give(var->input->in_theta_location_fp, into(var->input->in_theta_location_file), text);
    }
    run_record* var = nullptr;
    std::string name;
};

TEST_F(Locations, SoilMoistureCells) {
    theta("3\n1 1\n1 3\n2 3\n");
    EXPECT_EQ(captured([&] { Read_Theta_Locations(var); }), "");
    ASSERT_EQ(var->input->num_theta_locations, 3);
    EXPECT_EQ(var->input->cell_loc[1], 1);
    EXPECT_EQ(var->input->cell_loc[2], 0); // an inactive cell inside the grid
    EXPECT_EQ(var->input->cell_loc[3], 4);
    EXPECT_EQ(var->input->cell_loc[4], 0);         // the spare entry
    EXPECT_TRUE(var->input->in_theta_location_fp); // left open for the run's closing
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(Locations, SoilMoistureNodesWithRichards) {
    theta("2 3\n1 2 2\n4\n5\n2 2 3 1 2 3\n", 1);
    Read_Theta_Locations(var);
    ASSERT_EQ(var->input->num_theta_locations, 2);
    EXPECT_EQ(var->input->cell_loc[1], 2);
    EXPECT_EQ(var->input->cell_loc[2], 3);
    EXPECT_EQ(var->input->cell_num[1], 2);
    EXPECT_EQ(var->input->cell_num[2], 3);
    EXPECT_EQ(var->input->cell_num_2[1][1], 4);
    EXPECT_EQ(var->input->cell_num_2[1][2], 5);
    EXPECT_EQ(var->input->cell_num_2[2][3], 3);
    EXPECT_EQ(var->input->cell_num_2[3][4], 0); // (count + 2) x (maximum + 2), zeroed
    EXPECT_EQ(errptr.stop, 0);
}

TEST_F(Locations, EmptyAndZeroCounts) {
    // A file ending before its count: no locations, no arrays, no message.
    theta("");
    EXPECT_EQ(captured([&] { Read_Theta_Locations(var); }), "");
    EXPECT_EQ(var->input->num_theta_locations, 0);
    EXPECT_EQ(var->input->cell_loc, nullptr);
    // A count of 0 allocates the arrays and reads nothing.
    var->input->in_theta_location_fp.close();
    theta("0\n", 1);
    Read_Theta_Locations(var);
    EXPECT_NE(var->input->cell_loc, nullptr);
    EXPECT_NE(var->input->cell_num_2, nullptr);
    EXPECT_EQ(errptr.stop, 0);
    // A card that is off reads nothing.
    var->input->in_hyd_location = 0;
    Read_Hydrograph_Locations(var);
    EXPECT_EQ(var->input->hlink, nullptr);
}

// Each bad file stops the run with a message naming the file (and the record).
TEST_F(Locations, RefusedFiles) {
    struct bad_case {
        std::string text;
        int richards;
        std::string message; // followed by the file name or the record
    };
    const std::vector<bad_case> cases = {
        {"3\n1 1\n2 2\n", 0, "End of file reached in file "},
        {"2 2\n1 1 2\n3\n4\n2 2 2\n5\n", 1, "End of file reached in file "},
        {"2\n1 1\n1", 0, "End of file reached in file "},
        {"2 2\n", 1, "End of file reached in file "},
        {"2\n1 1\n3 1\n", 0, "Error: record 2 of location file "},
        {"1\n1 4\n", 0, "outside the grid of 2 rows and 3 columns"},
        {"1\n0 1\n", 0, "gives row 0, column 1, outside the grid"},
        {"-1\n", 0, "gives the negative count -1"},
        {"x\n", 0, "begins with \"x\", which is not a location count"},
        {"99999999999\n", 0, "which is not a location count"},
        {"2147483647\n", 0,
         "gives the count 2147483647, more than the 100000000 a location list may hold"},
        {"1 2147483647\n1 1 0\n", 1, "gives the count 2147483647, more than the 100000000"},
        {"10000 10000\n1 1 0\n", 1,
         "gives 10000 locations of up to 10000 soil nodes, more than the 100000000 entries"},
        {"1\n1 1.5\n", 0, "holds \"1.5\", which is not an integer"},
        {"1 2\n1 1 3\n1\n2\n3\n", 1, "lists 3 soil nodes; the file's first line allows 0 to 2"},
        {"1 2\n1 1 -1\n", 1, "lists -1 soil nodes"},
        {"1 -2\n1 1 0\n", 1, "gives the negative count -2"},
        {"1 2\n1 1 2\n3 7\n", 1, "lists soil node 7; the soil columns hold nodes 0 to 6"},
    };
    for (const auto& c : cases) {
        errptr = err_struct();
        var->input->in_theta_location_fp.close();
        theta(c.text, c.richards);
        const std::string out = captured([&] { Read_Theta_Locations(var); });
        EXPECT_NE(out.find(c.message), std::string::npos) << c.text << "\n" << out;
        EXPECT_NE(out.find(name), std::string::npos) << out;
        EXPECT_TRUE(out.ends_with("\n\n")) << out; // the report's empty line
        EXPECT_EQ(errptr.stop, 1) << c.text;
    }
}

TEST_F(Locations, EndOfFileKeepsTheRecordsRead) {
    theta("3\n1 1\n2 3\n");
    captured([&] { Read_Theta_Locations(var); });
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(var->input->cell_loc[1], 1);
    EXPECT_EQ(var->input->cell_loc[2], 4);
}

TEST_F(Locations, ChannelAndSewerLists) {
    struct list_case {
        int* flag;
        gFILE* fp;
        std::function<void(const std::string&)> name; // names the list's file where its card does
        std::function<void()> reader;
        int* count;
        fixed_array_1d<int>* first;
        fixed_array_1d<int>* second;
        bool closes;
    };
    // The exchange and sewer lists are the subsurface's files, read by input's reader.
    subsurface_options& so = *var->subsurface_opts;
    subsurface_state& ss = *var->subsurface;
    const std::vector<list_case> cases = {
        {&var->input->in_hyd_location, &var->input->in_hyd_location_fp,
         [&](const std::string& p) { var->input->in_hyd_location_file = p; },
         [&] { Read_Hydrograph_Locations(var); }, &var->input->num_hyd_locations,
         &var->input->hlink, &var->input->hnode, true},
        {&so.in_gwflux_location, &ss.in_gwflux_location_fp,
         [&](const std::string& p) { so.in_gwflux_location_file = p; },
         [&] { subsurface_read_gwflux_locations(var); }, &var->input->num_gwflux_locations,
         &var->input->gwflink, &var->input->gwfnode, true},
        {&so.superlink_node_location, &ss.superlink_node_location_fp,
         [&](const std::string& p) { so.superlink_node_location_file = p; },
         [&] {
             Read_Superlink_Node_Locations(var, ss.superlink_node_location_fp,
                                           so.superlink_node_location_file.c_str());
         },
         &var->input->num_superlink_node_locations, &var->input->sl_link, &var->input->sl_node,
         false},
        {&so.superlink_junc_location, &ss.superlink_junc_location_fp,
         [&](const std::string& p) { so.superlink_junc_location_file = p; },
         [&] { subsurface_read_sewer_locations(var); }, &var->input->num_superlink_junc_locations,
         &var->input->sjunc, nullptr, false},
    };
    for (const auto& c : cases) {
        // Only the list at hand has its card: the sewer verb reads the lists whose cards are on.
        so.superlink_node_location = 0;
        *c.flag = 1;
        const std::string p = path("loc.txt");
        write_file(p, c.second ? "2\n5 3\n7\n1\n" : "3 4 8\n9");
        c.name(p);
        EXPECT_TRUE(c.fp->open(p, "r"));
        EXPECT_EQ(captured([&] { c.reader(); }), "");
        if (c.second != nullptr) {
            ASSERT_EQ(*c.count, 2);
            EXPECT_EQ((*c.first)[1], 5);
            EXPECT_EQ((*c.second)[1], 3);
            EXPECT_EQ((*c.first)[2], 7);
            EXPECT_EQ((*c.second)[2], 1);
        } else {
            ASSERT_EQ(*c.count, 3);
            EXPECT_EQ((*c.first)[1], 4);
            EXPECT_EQ((*c.first)[3], 9);
        }
        EXPECT_EQ(static_cast<bool>(*c.fp), !c.closes) << p;
        EXPECT_EQ(errptr.stop, 0);
    }
    // A list that ends early is refused the same way, and its file stays open.
    errptr = err_struct();
    var->input->in_hyd_location_fp.close();
    give(var->input->in_hyd_location_fp, into(var->input->in_hyd_location_file), "2\n5 3\n7\n");
    const std::string out = captured([&] { Read_Hydrograph_Locations(var); });
    EXPECT_EQ(out, "End of file reached in file " + var->input->in_hyd_location_file +
                       ", exiting\n\n");
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_TRUE(var->input->in_hyd_location_fp);
}

TEST_F(Locations, CellDepthAndDischarge) {
    var->input->in_celldepdis_location = 1;
    give(var->input->in_celldepdis_location_fp, into(var->input->in_celldepdis_location_file),
         "4\n2 3\n1 3\n2 3\n1 1\n");
    const std::string out = captured([&] { Read_celldepdis_Locations(var); });
    EXPECT_EQ(out, "2  3   4 \n2  3   4 \n1  1   1 \n");
    ASSERT_EQ(var->input->num_celldepdis_locations, 4);
    const int cells[] = {0, 4, 0, 4, 1};
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(var->input->gnumlocater[i], cells[i]) << i;
    EXPECT_EQ(var->input->celrowloc[2], 1);
    EXPECT_EQ(var->input->celcolloc[2], 3);
    EXPECT_FALSE(var->input->in_celldepdis_location_fp);

    give(var->input->in_celldepdis_location_fp, into(var->input->in_celldepdis_location_file),
         "1\n2 9\n");
    const std::string bad = captured([&] { Read_celldepdis_Locations(var); });
    EXPECT_NE(bad.find("Error: record 1 of location file " + name), std::string::npos) << bad;
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(Locations, SedigraphEcho) {
    var->input->in_sed_loc = 1;
    gFILE in, out; // the sediment start-up's files, which quality hands to the reader
    ASSERT_TRUE(out.open(path("sed.out"), "w"));
    give(in, into(var->input->in_sed_loc_file), "2\n5 3\n17 1\n");
    // Without channel sediment routing nothing is read or echoed.
    Read_Sedograph_Locations(var, in, out.get_fp());
    EXPECT_EQ(var->input->num_sed_locations, 0);
    var->input->chan_sed_routing = 1;
    Read_Sedograph_Locations(var, in, out.get_fp());
    EXPECT_EQ(var->input->num_sed_locations, 2);
    EXPECT_FALSE(in);
    give(in, into(var->input->in_sed_loc_file), "0\n");
    Read_Sedograph_Locations(var, in, out.get_fp());
    out.close();
    EXPECT_EQ(read_file(path("sed.out")), "2\n   5    3\n  17    1\n0\n");
}

} // namespace
