/*
 * Checks the two readers of layered soil records and the check that ties a map's cell soil types
 * to them. Read_multi_layered_soil_data reads a mapping table's MULTI_LAYER_SOIL block over an
 * index map. It fills soil_layers by soil ID and sets the cells' soiltype, returning the soil
 * count or −1. read_multi_table reads a plain file from an open gFILE, returns the count or 0, and
 * can mark each ID it reads in a soil_seen. check_cell_soil_types refuses any cell whose type was
 * not marked read.
 */
#include <cstring>
#include <string>
#include <vector>

#include "framework/gfile.h"
#include "input/input_state.h"
#include "input/options.h"
#include "soil/soil_fixture.h"
#include "soil/soil_state.h"
#include "soil/soil_tables.h"

namespace {

using soil_test::grass_map;

// Three layer lines of a good soil (conductivity, lambda, suction, porosity, field capacity,
// wilting point, residual, initial moisture, thickness on the first two).
const std::vector<std::string> kLayers = {"1.2 0.3 11.0 0.45 0.3 0.1 0.05 0.2 30",
                                          "0.5 0.25 20 0.4 0.3 0.15 0.05 0.2 40",
                                          "0.2 0.2 25 0.38 0.3 0.15 0.05 0.25"};

class SoilTables : public soil_test::SoilTest {
  protected:
    void SetUp() override {
        SoilTest::SetUp();
        // The run has two cells in one row, matching the two soil IDs that each index map below
        // assigns.
        make_run({"11"}, [](main_var_struct& var) { var.input->inf_layered_soil = 1; });
    }

    // A mapping table whose MULTI_LAYER_SOIL block holds soils 1 and 7 (layer lines of soil 7
    // from `soil7`), over an index map giving the two cells soils `ids`.
    std::string table(const std::vector<std::string>& soil7, const std::string& ids = "1 7") {
        // The index map gives the two cells the IDs in `ids`. Soil 1 carries description words
        // before each layer's values. The header announces two soils of three layers, so soil 7
        // supplies three lines.
        const std::string map = write("soils.asc", grass_map({ids}));
        std::string t = "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + map +
                        " Soils\nMULTI_LAYER_SOIL Soils\nNUM_IDS 2\nNUM_LAYERS 3\n"
                        "ID  Description  Ks  lambda  suction  ...\n";
        t += "1 Sandy loam " + kLayers[0] + "\n   upper clay " + kLayers[1] + "\n   deep " +
             kLayers[2] + "\n";
        t += "7 " + soil7[0] + "\n" + soil7[1] + "\n" + soil7[2] + "\n";
        return write("table.cmt", t);
    }
    int read_table(const std::string& file) {
        return Read_multi_layered_soil_data(
            file, var->soil->soiltype, var->soil->soil_layers, &var->north, &var->south, &var->east,
            &var->west, &var->map_rows, &var->map_cols, var->mask, var->rows, var->cols, 1);
    }
    int read_plain(const std::string& text, soil_seen* seen = nullptr) {
        gFILE f;
        EXPECT_TRUE(f.open(write("layers.txt", text), "r"));
        // Returns the number of soils read, or 0 when the file is refused.
        return read_multi_table(f, var->soil->soil_layers, seen);
    }
    std::string plain(const std::vector<std::string>& soil7) {
        // One soil, with ID 7 on the third line, followed by its three layer lines.
        return "1\n3\n7\n" + soil7[0] + "\n" + soil7[1] + "\n" + soil7[2] + "\n";
    }
};

TEST_F(SoilTables, TableBlockFillsTheRecordsAndTheCellSoilTypes) {
    const std::vector<std::string> soil7 = {"two words 1.2 0.3 11.0 0.45 0.3 0.1 0.05 0.2 30",
                                            "  name 0 2.5 0.3 11.0 0.45 0.45 0.1 0.05 0.05 15",
                                            kLayers[2]};
    // The table reader returns 2, the number of soils in the block, and leaves the stop flag
    // clear.
    EXPECT_EQ(read_table(table(soil7)), 2);
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(var->soil->soiltype[1], 1);
    EXPECT_EQ(var->soil->soiltype[2], 7);
    const layered& s = var->soil->soil_layers[7];
    // Description words (and a zero) before the conductivity are passed over.
    EXPECT_DOUBLE_EQ(ly(s, LY_KS, 1), 1.2);
    EXPECT_DOUBLE_EQ(ly(s, LY_THICKNESS, 1), 30.0);
    EXPECT_DOUBLE_EQ(ly(s, LY_KS, 2), 2.5);
    EXPECT_DOUBLE_EQ(ly(s, LY_PORE_INDEX, 2), 0.3);
    EXPECT_DOUBLE_EQ(ly(s, LY_SUCTION, 2), 11.0);
    // Field capacity equal to the porosity, initial moisture equal to the residual: accepted.
    EXPECT_DOUBLE_EQ(ly(s, LY_FIELD_CAP, 2), 0.45);
    EXPECT_DOUBLE_EQ(ly(s, LY_INITIAL, 2), 0.05);
    EXPECT_DOUBLE_EQ(ly(s, LY_THICKNESS, 2), 15.0);
    EXPECT_DOUBLE_EQ(ly(s, LY_POROSITY, 3), 0.38);
    EXPECT_DOUBLE_EQ(ly(s, LY_WILTING, 3), 0.15);
    EXPECT_DOUBLE_EQ(ly(s, LY_RESIDUAL, 3), 0.05);
    // Soil 7's third line is kLayers[2], which has no thickness value, so layer 3's thickness
    // reads 0.
    EXPECT_DOUBLE_EQ(ly(s, LY_THICKNESS, 3), 0.0);
}

TEST_F(SoilTables, TableLimitViolationsPrintTheirMessageAndTheProblemReport) {
    struct Case {
        int layer;
        std::string line;
        std::string message;
    };
    // Each case breaks one value of one layer of soil 7. The cases are lambda 1.5, suction 0,
    // porosity 1.2, field capacity 0.5 above porosity 0.4, wilting point 0.35 above field capacity
    // 0.3, residual 0.2 above wilting point 0.15, initial 0.45 above porosity, a negative
    // conductivity (also on the eight-value third line), and thickness 0.
    const std::vector<Case> cases = {
        {2, "0.5 1.5 20 0.4 0.3 0.15 0.05 0.2 40",
         "Lamda for layer 2 of soil 7 must be between 0.0 and 1.0 \n"},
        {2, "0.5 0.25 0 0.4 0.3 0.15 0.05 0.2 40",
         "Suction head for layer 2 of soil 7 must be greater than zero \n"},
        {1, "1.2 0.3 11.0 1.2 0.3 0.1 0.05 0.2 30",
         "Porosity for layer 1 of soil 7 must be between 0.0 and 1.0 \n"},
        {2, "0.5 0.25 20 0.4 0.5 0.15 0.05 0.2 40",
         "Field Capacity for layer 2 of soil 7 must be between 0.0 and porosity \n"},
        {3, "0.2 0.2 25 0.38 0.3 0.35 0.05 0.25",
         "Wilting point for layer 3 of soil 7 must be between 0.0 and field capacity \n"},
        {2, "0.5 0.25 20 0.4 0.3 0.15 0.2 0.2 40",
         "Residual saturation for layer 2 of soil 7 must be between 0.0 and wilting point \n"},
        {2, "0.5 0.25 20 0.4 0.3 0.15 0.05 0.45 40",
         "Initial moisture for layer 2 of soil 7 must be between residual saturation and "
         "porosity \n "},
        {2, "-0.5 0.25 20 0.4 0.3 0.15 0.05 0.2 40",
         "Soil hydraulic conductivity for layer 2 of soil 7 must be greater than zero \n"},
        {3, "-0.2 0.2 25 0.38 0.3 0.15 0.05 0.25",
         "Soil hydraulic conductivity for layer 3 of soil 7 must be greater than zero \n"},
        {1, "1.2 0.3 11.0 0.45 0.3 0.1 0.05 0.2 0",
         "Thickness for layer 1 of soil 7 must be greater than zero \n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> soil7 = kLayers;
        soil7[c.layer - 1] = c.line;
        const std::string file = table(soil7);
        int n = 0;
        // The table route prints the limit message and then two closing lines, and returns −1. The
        // plain route prints the message alone and returns 0. Messages are compared whole,
        // trailing spaces included.
        const std::string text = out([&] { n = read_table(file); });
        EXPECT_EQ(n, -1) << c.message;
        EXPECT_EQ(text,
                  c.message + "\nProblems in your multi layer G&A table \nKORVE termanating \n");
        // The same limits hold for the plain soil-layer file.
        int m = 0;
        EXPECT_EQ(out([&] { m = read_plain(plain(soil7)); }), c.message);
        EXPECT_EQ(m, 0);
    }
}

TEST_F(SoilTables, MissingIndexMapGivesCode136) {
    const std::string file =
        write("table.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP " + dir.file("none.asc") +
                               " Soils\nMULTI_LAYER_SOIL Soils\n");
    // An index map that cannot be opened sets ERR_MLGA_INDEX_MAP and the stop flag. The message
    // names the path exactly as the table wrote it.
    EXPECT_EQ(read_table(file), -1);
    EXPECT_EQ(errptr.code, ERR_MLGA_INDEX_MAP);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(error_message_text(errptr),
              "You are trying to simulate MLGA soil dynamics but without using a valid soil type "
              "index map.\nIndex map filename = " +
                  dir.file("none.asc") + "\n");
}

TEST_F(SoilTables, InfiltrationReaderReportsTheMissingIndexMap) {
    // With the mapping-table option and the multi-layer flag set, Read_Infiltration reads the
    // table named in mapping_table_file. It prints the same missing-map message, naming none.asc
    // as the table gives it.
    var->options->mapping_table = 1;
    var->input->mtable_flags.multi_layer_ga = 1;
    std::strcpy(var->input->mapping_table_file,
                write("table.cmt", "KORVE_INDEX_MAP_TABLES\nINDEX_MAP none.asc Soils\n"
                                   "MULTI_LAYER_SOIL Soils\n")
                    .c_str());
    const std::string text = out([&] { Read_Infiltration(var.get()); });
    EXPECT_NE(text.find("You are trying to simulate MLGA soil dynamics but without using a valid "
                        "soil type index map.\nIndex map filename = none.asc\n"),
              std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(SoilTables, PlainFileReadsItsValuesInOrder) {
    soil_seen seen;
    // The count line "2 soils" reads as 2 despite the word after the number, and the IDs come in
    // the order 7 then 1.
    const std::string text = "2 soils\n3\n7\n" + kLayers[0] + "\n" + kLayers[1] + "\n" +
                             kLayers[2] + " 99\n1\n" + kLayers[0] + "\n" + kLayers[1] + "\n" +
                             kLayers[2] + "\n";
    EXPECT_EQ(read_plain(text, &seen), 2);
    const layered& s = var->soil->soil_layers[7];
    EXPECT_DOUBLE_EQ(ly(s, LY_KS, 1), 1.2);
    EXPECT_DOUBLE_EQ(ly(s, LY_PORE_INDEX, 1), 0.3);
    EXPECT_DOUBLE_EQ(ly(s, LY_SUCTION, 1), 11.0);
    EXPECT_DOUBLE_EQ(ly(s, LY_INITIAL, 2), 0.2);
    EXPECT_DOUBLE_EQ(ly(s, LY_THICKNESS, 2), 40.0);
    EXPECT_DOUBLE_EQ(ly(s, LY_INITIAL, 3), 0.25);
    // A ninth value on the third layer line is not read.
    EXPECT_DOUBLE_EQ(ly(s, LY_THICKNESS, 3), 0.0);
    // seen marks only the IDs actually read, so entry 2 stays 0.
    EXPECT_EQ(seen[7], 1);
    EXPECT_EQ(seen[1], 1);
    EXPECT_EQ(seen[2], 0);
}

TEST_F(SoilTables, PlainFileRefusesWhatItCannotHold) {
    const std::string name = dir.file("layers.txt");
    struct Case {
        std::string text;
        std::string message;
    };
    const std::string good = kLayers[0] + "\n" + kLayers[1] + "\n" + kLayers[2] + "\n";
    const std::vector<Case> cases = {
        {"", "Error: the soil count on line 1 of " + name + " must be between 1 and 100000\n"},
        {"0\n3\n",
         "Error: the soil count on line 1 of " + name + " must be between 1 and 100000\n"},
        {"1\n3\n100000\n" + good,
         "Error: soil ID 100000 on line 3 of " + name + " must be between 0 and 99999\n"},
        {"1\n3\n-1\n" + good,
         "Error: soil ID -1 on line 3 of " + name + " must be between 0 and 99999\n"},
        {"2\n3\n7\n" + good + "8\n" + kLayers[0] + "\n",
         "Error: " + name + " ends at line 8, before the 2 soils it announces\n"},
        {"1\n3\n7\n" + kLayers[0] + std::string(1100, ' ') + "\n" + kLayers[1] + "\n",
         "Error: line 4 of " + name + " is longer than 1023 characters\n"},
        {"1.5\n3\n7\n" + good,
         "Error: file " + name + ", line 1: the soil count \"1.5\" is not a whole number\n"},
        {"1\n3\n7x\n" + good,
         "Error: file " + name + ", line 3: the soil ID \"7x\" is not a number\n"},
        {"1\n3\n7\n1e999 0.3 11.0 0.45 0.3 0.1 0.05 0.2 30\n" + kLayers[1] + "\n" + kLayers[2] +
             "\n",
         "Error: file " + name + ", line 4: the conductivity \"1e999\" is not a finite number\n"},
        {"1\n3\n7\n" + kLayers[0] + "\n0.5 0.25 2O 0.4 0.3 0.15 0.05 0.2 40\n" + kLayers[2] + "\n",
         "Error: file " + name + ", line 5: the layer value \"2O\" is not a number\n"},
    };
    for (const Case& c : cases) {
        int n = -1;
        EXPECT_EQ(out([&] { n = read_plain(c.text); }), c.message);
        EXPECT_EQ(n, 0) << c.message;
    }
}

TEST_F(SoilTables, CellsMustUseSoilsThatWereRead) {
    // seen is sized to SOIL_TYPE_LIMIT, with only ID 7 marked as read.
    soil_seen seen(SOIL_TYPE_LIMIT, 0);
    seen[7] = 1;
    var->soil->soiltype[1] = 7;
    var->soil->soiltype[2] = 9;
    EXPECT_EQ(out([&] {
                  // On the one-row, two-cell mask, cell 2's type 9 was never read. The check
                  // returns false and names the cell's row and column together with the map file.
                  EXPECT_FALSE(check_cell_soil_types(var->mask, 1, 2, var->soil->soiltype, seen,
                                                     "soils.asc"));
              }),
              "Error: soil type 9 of the cell at row 1, column 2 of soils.asc has no soil-layer "
              "record\n");
    // Type 100000, above the largest ID the plain reader accepts, also fails and prints a message.
    var->soil->soiltype[2] = 100000;
    EXPECT_NE(out([&] {
                  EXPECT_FALSE(check_cell_soil_types(var->mask, 1, 2, var->soil->soiltype, seen,
                                                     "soils.asc"));
              }),
              "");
    var->soil->soiltype[2] = 7;
    EXPECT_TRUE(check_cell_soil_types(var->mask, 1, 2, var->soil->soiltype, seen, "soils.asc"));
    // The table route makes the same check over its index map.
    const std::string file = table(kLayers, "1 9");
    int n = 0;
    EXPECT_EQ(out([&] { n = read_table(file); }),
              "Error: soil type 9 of the cell at row 1, column 2 of " + dir.file("soils.asc") +
                  " has no soil-layer record\n");
    EXPECT_EQ(n, -1);
}

} // namespace
