// Reading a project file: header, defaults, line forms, immediate actions and their order,
// errors, and the project-folder scan.
#include <gtest/gtest.h>

#include <omp.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "calibration/replace.h"
#include "input/cards.h"
#include "input/elevseries.h"
#include "input/options.h"
#include "input/project_support.h"
#include "input/timeseries.h"
#include "overland/overland_options.h"

using namespace project_test;

namespace {

// The exact three lines expected on standard error for every header failure. HeaderFailures
// compares them whole, so any change to the reader's wording or line ends shows up there.
const char* const BAD_HEADER =
    "File Does not Appear to be a Valid KORVE/DUNVEL Project file\n"
    "Perhaps you Should Issue a 'dos2unix' Command if you are on a Unix machine?\n"
    "KORVE Terminating....\n";

// A snapshot renders every field as text, so an untouched string reads as empty and an untouched
// number as "0". Both count as the zero state for the fields the defaults table leaves out.
bool is_zero(const std::string& v) {
    return v.empty() || v == "0";
}

// Marks records so that a test can tell whether a reading touched them.
void dirty(records& r) {
    // Each value here differs from what a fresh reading leaves (manning_n 0, roughness_file empty,
    // rows 0, precip_mode 0). A value that survives proves the reading left the records alone, and
    // a value that is reset proves the reading overwrote them.
    r.overland->manning_n = 5.0;
    r.overland->roughness_file = "x";
    r.options->xy_out.input_type = -1;
    // A non-null record here lets HeaderOnlyGivesTheDefaults check that a header-only reading
    // drops it back to null.
    r.quality->kvl_nutrient_properties = std::make_unique<KVLNutrientProperties>();
    r.job->rows = 7;
    r.job->infil_method = 4;
    r.forcing->precip_mode = 1;
}

} // namespace

// A project of the header alone holds exactly the reader's defaults, whatever the records
// held before.
TEST(ProjectFile, HeaderOnlyGivesTheDefaults) {
    // Only fields whose default is neither zero nor empty are listed, written as the snapshot
    // renders them (for example gw_lsor_con as "1e-05"). Every other field must pass is_zero, so a
    // new non-zero default has to be added here or the test fails.
    const snapshot defaults = {
        {"m_river", "1"},
        {"m_lake", "10"},
        {"event_min_q", "0.1"},
        {"overtype", "2"},
        {"soil_moist_depth", "0.4"},
        {"richards_weight", "1"},
        {"richards_dtheta_max", "0.0025"},
        {"richards_k_option", "2"},
        {"richards_iter_max", "1"},
        {"richards_upper_option", "1"},
        {"aquifer_delta_z", "-999.9"},
        {"max_courant_number", "0.04"},
        {"x_freq", "-1"},
        {"xwin_width", "1000"},
        {"xwin_height", "660"},
        {"gw_timestep", "1"},
        {"gw_lsor_con", "1e-05"},
        {"gw_relax_coeff", "1"},
        {"single_unsat_sat", "0.75"},
        {"kinetics_timestep_factor", "1"},
        {"soil_erosion", "1"},
        {"tpx_event_num", "-1"},
        {"calib_comp_data", "2"},
        {"calib_obj_func", "2"},
        {"chan_ph", "7.2"},
        {"cfgi_index", "83"},
        {"cfgi_k", "0.5"},
    };
    // Both header words must yield identical records. SCOPED_TRACE names the word in any failure
    // message.
    for (const char* header : {"KORVEPROJECT", "DUNVELPROJECT"}) {
        SCOPED_TRACE(header);
        records r;
        dirty(r);
        korve_test::TempDir dir;
        // put_file writes the header line into the temporary folder and returns its path. The
        // reading is then expected to print nothing on either stream.
        const output o = read_project_file(r, put_file(dir, "h.prj", std::string(header) + "\n"));
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "");
        EXPECT_EQ(errptr.stop, 0);
        // Every field of the snapshot is checked, not just the listed ones. A listed field must
        // equal its default and any other field must read as zero or empty.
        for (const auto& [name, value] : take_snapshot(r)) {
            auto it = defaults.find(name);
            if (it != defaults.end())
                EXPECT_EQ(value, it->second) << name;
            else
                EXPECT_TRUE(is_zero(value)) << name << " = " << value;
        }
        // These are checked apart from the snapshot. dirty made kvl_nutrient_properties non-null,
        // and the reading must release it.
        EXPECT_EQ(r.quality->nutr, nullptr);
        EXPECT_EQ(r.quality->kvl_nutrient_properties, nullptr);
        EXPECT_EQ(r.quality->soil_erosion_given, 0);
        EXPECT_EQ(r.job->read_failed, 0);
    }
}

// A file that is not a project prints the three lines on standard error, stops the run and
// leaves the records alone.
TEST(ProjectFile, HeaderFailures) {
    // Each text breaks the header check in its own way: wrong case, a trailing word, a leading
    // blank, no header line at all, or an empty file. The first text carries a valid card after
    // the bad header to show that nothing below it is read.
    const std::vector<std::string> files = {
        "korveproject\nROWS 3\n", // case matters on this line
        "Korveproject\n",
        "KORVEPROJECT extra\n", // nothing else on the line
        " KORVEPROJECT\n",
        "ROWS 3\n",
        "", // empty file
    };
    for (const std::string& text : files) {
        SCOPED_TRACE(text);
        records r;
        dirty(r);
        korve_test::TempDir dir;
        const output o = read_project_file(r, put_file(dir, "bad.prj", text));
        // The message goes to err rather than out, and stop is set to 1, unlike the missing-file
        // case.
        EXPECT_EQ(o.err, BAD_HEADER);
        EXPECT_EQ(errptr.stop, 1);
        // The values dirty set are still there, so a bad header leaves the records exactly as they
        // were.
        EXPECT_EQ(r.overland->manning_n, 5.0);
        EXPECT_EQ(r.job->rows, 7);
        EXPECT_EQ(r.forcing->precip_mode, 1);
    }
}

// A project written with CR LF line ends reads as the same project written with LF ones: the
// header line, card words, file names and the words that must end their line.
TEST(ProjectFile, CrLfLineEndsReadAsLineFeeds) {
    // The LF text holds a comment, a card with no argument, a quoted name with a blank, two
    // keyword cards and an unknown card. Every line form therefore has to survive conversion to CR
    // LF.
    const std::string lf = "KORVEPROJECT\n# a comment\nROWS 3\nCOLS\nSUMMARY \"my sum.txt\"\n"
                           "OUTLET_HYDRO out.otl\nMANNING_N 0.05\nCALIB_OBJ_FUNC HMLE\n"
                           "CALIB_COMP_DATA EVENT\nBOGUS\n";
    const std::string crlf = korve_test::with_crlf(lf);
    korve_test::TempDir dir;
    records a, b;
    const output oa = read_project_file(a, put_file(dir, "lf.prj", lf));
    const output ob = read_project_file(b, put_file(dir, "crlf.prj", crlf));
    EXPECT_EQ(ob.err, oa.err);
    // The unknown card's line names its own file.
    std::string out = ob.out;
    // The unknown-card warning names the file's path, and only the file name differs between the
    // two readings. Replacing the 8 characters of "crlf.prj" with "lf.prj" makes the outputs
    // comparable.
    const size_t at = out.find("crlf.prj");
    if (at != std::string::npos) out.replace(at, 8, "lf.prj");
    EXPECT_EQ(out, oa.out);
    EXPECT_EQ(errptr.code, ERR_NONE);
    // The whole snapshot must match, so a CR left in any field or keyword would show up here.
    EXPECT_EQ(take_snapshot(b), take_snapshot(a));
    EXPECT_EQ(b.job->rows, 3);
    EXPECT_EQ(b.options->summary_file, "my sum.txt");
    // HMLE and EVENT each read as 1, away from the default 2, so these prove the keywords matched
    // despite the CR that followed them.
    EXPECT_EQ(b.calibration->calib_obj_func, 1);
    EXPECT_EQ(b.calibration->calib_comp_data, 1);
}

TEST(ProjectFile, MissingFile) {
    // A missing file prints its own message on err and sets read_failed to 1, but does not set
    // stop. The dirtied fields show the records were not reset either.
    records r;
    dirty(r);
    korve_test::TempDir dir;
    const std::string path = dir.path() + "/no_such.prj";
    const output o = read_project_file(r, path);
    EXPECT_EQ(o.err, "Error opening project file named: " + path + "\n");
    EXPECT_EQ(r.job->read_failed, 1);
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(r.overland->manning_n, 5.0);
    EXPECT_EQ(r.job->rows, 7);
}

// Card words ignore case; comments, blank lines, ignored and inert words pass silently;
// an unknown word warns once (lower-cased) and the reading goes on.
TEST(ProjectFile, LineForms) {
    struct Case {
        std::string body;
        // Only the fields named in expect are checked for each case; out is the standard output
        // once the temporary path is stripped.
        snapshot expect; // fields that must hold these values
        std::string out;
    };
    const std::vector<Case> cases = {
        {"MANNING_N 0.05\n", {{"manning_n", "0.05"}, {"manning_n_given", "1"}}, ""},
        {"manning_n 0.05\n", {{"manning_n", "0.05"}}, ""},
        {"Manning_N 0.05\n", {{"manning_n", "0.05"}}, ""},
        {"#ROUGHNESS r.map\n# any text at all\n", {{"roughness", "0"}, {"roughness_file", ""}}, ""},
        {"   ROUGHNESS r.map\n", {{"roughness", "1"}, {"roughness_file", "r.map"}}, ""},
        {"\n   \n\t\nROWS 4\n", {{"rows", "4"}}, ""},
        {"qrz\nMETRIC\nsimulation_input\nLAKE 1 2\nFLINE\nROWS 4\n", {{"rows", "4"}}, ""},
        {"BOGUS_CARD 1\nROWS 4\n",
         {{"rows", "4"}},
         "Warning: unknown card found in the project file: bogus_card\n"
         "         on line 2 of the project file test.prj; the line is ignored.\n"},
        {"ROWS\r\n", {{"rows", "0"}}, ""}, // a CR LF line end is a line end
        {"SUMMARY \"my summary.txt\" ignored\n", {{"summary_file", "my summary.txt"}}, ""},
        {"ROWS,5\nCOLS\t6 7\n", {{"rows", "5"}, {"cols", "6"}}, ""},
        {"SUMMARY a.txt\r\n", {{"summary_file", "a.txt"}}, ""},
        {"SUMMARY a.txt\rb.txt\n", {{"summary_file", "a.txt"}}, ""}, // a lone CR is a blank
        {"SUMMARY a.txt\nSUMMARY b.txt\n", {{"summary_file", "b.txt"}}, ""},
        {"X_FREQ\n", {{"x_freq", "0"}}, ""},
        {"START_DATE 2004\n",
         {{"start_year", "2004"}, {"start_month", "0"}, {"start_day", "0"}},
         ""},
        {"END_TIME 2004 7 16 12\n", {{"end_hour", "12"}, {"end_minute", "0"}}, ""},
        {"ROWS 3.0\n", {{"rows", "3"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        records r;
        const output o = read_project(r, c.body);
        const snapshot s = take_snapshot(r);
        for (const auto& [name, value] : c.expect)
            EXPECT_EQ(s.at(name), value) << name;
        // The project file lies in a temporary folder: its lines name it by its path.
        std::string out = o.out;
        // Warnings print the full path, as in "project file /…/test.prj". "project file " is 13
        // characters long, so erasing from at+13 up to "test.prj" leaves "project file test.prj".
        const size_t at = out.find("project file /");
        if (at != std::string::npos) {
            const size_t name = out.find("test.prj", at);
            if (name != std::string::npos) out.erase(at + 13, name - at - 13);
        }
        EXPECT_EQ(out, c.out);
    }
    records r;
    // The third argument marks a toolbox run. An unknown card must then print nothing at all.
    const output o = read_project(r, "BOGUS_CARD 1\n", 1);
    EXPECT_EQ(o.out, "") << "toolbox runs do not warn";
}

// Cards whose argument decides between a number, a keyword and a file.
TEST(ProjectFile, KeywordAndNumberOrWordCards) {
    struct Case {
        std::string body;
        snapshot expect;
    };
    // OVERTYPE keeps any number it is given (7, or 7.0 read as 7), maps ADE-PC to 3 and EXPLICIT
    // to 1, and leaves 2 for "ade". For the Richards options the later card wins, and an unknown
    // word gives 2 for the K option but 0 for the C option. For INIT_SWE_DEPTH a number gives kind
    // 3 with a value, and a word gives kind 1 with a file name. That holds even for "inflow.asc"
    // and "2d.asc", whose starts could otherwise be taken for a number.
    const std::vector<Case> cases = {
        {"OVERTYPE ADE-PC\n", {{"overtype", "3"}}},
        {"OVERTYPE 1\n", {{"overtype", "1"}}},
        {"OVERTYPE 7\n", {{"overtype", "7"}}},
        {"OVERTYPE 7.0\n", {{"overtype", "7"}}},
        {"OVERTYPE EXPLICIT\n", {{"overtype", "1"}}},
        {"OVERTYPE ade\n", {{"overtype", "2"}}},
        {"RICHARDS_K_OPTION Arith\n", {{"richards_k_option", "1"}}},
        {"RICHARDS_K_OPTION arithmetic\nRICHARDS_K_OPTION GEOMETRIC\n",
         {{"richards_k_option", "2"}}},
        {"RICHARDS_K_OPTION other\n", {{"richards_k_option", "2"}}},
        {"RICHARDS_C_OPTION Brooks\n", {{"richards_c_option", "1"}}},
        {"RICHARDS_C_OPTION other\n", {{"richards_c_option", "0"}}},
        {"RICHARDS_UPPER_OPTION none\n", {{"richards_upper_option", "0"}}},
        {"RICHARDS_UPPER_OPTION green_ampt\n", {{"richards_upper_option", "2"}}},
        {"CALIB_COMP_DATA DAILYX\n", {{"calib_comp_data", "0"}}},
        {"CALIB_OBJ_FUNC RMSE\n", {{"calib_obj_func", "0"}}},
        {"INIT_SWE_DEPTH 0.25\n", {{"init_swe_depth", "3"}, {"init_swe_depth_value", "0.25"}}},
        {"INIT_SWE_DEPTH 1e-3\n", {{"init_swe_depth", "3"}, {"init_swe_depth_value", "0.001"}}},
        {"INIT_SWE_DEPTH swe.asc\n", {{"init_swe_depth", "1"}, {"init_swe_depth_file", "swe.asc"}}},
        {"INIT_SWE_DEPTH inflow.asc\n",
         {{"init_swe_depth", "1"}, {"init_swe_depth_file", "inflow.asc"}}},
        {"INIT_SWE_DEPTH 2d.asc\n", {{"init_swe_depth", "1"}, {"init_swe_depth_file", "2d.asc"}}},
        {"RETEN_DEPTH ret.map\n", {{"reten_depth", "1"}, {"reten_depth_file", "ret.map"}}},
        {"RETEN_DEPTH\n", {{"reten_depth", "1"}, {"reten_depth_file", ""}}},
        {"MOISTURE m.map\nMOISTURE\n", {{"moisture", "1"}, {"moisture_file", "m.map"}}},
        {"AREA_REDUCTION a.map\nAREA_REDUCTION\n",
         {{"area_reduction", "1"}, {"area_reduction_file", ""}}},
        {"GW_BOUNDFILE\n", {{"gw_boundfile_given", "0"}, {"gw_boundfile", ""}}},
        {"GW_BOUNDFILE b.txt\nGW_BOUNDFILE\n",
         {{"gw_boundfile_given", "1"}, {"gw_boundfile", "b.txt"}}},
        {"TPX_EVENT_NUM\n", {{"tpx_event_num", "-1"}, {"tpx_event_num_given", "1"}}},
        {"PRECIP_FILE g.txt\nPRECIP_UNIF\n", {{"precip_mode", "0"}, {"precip_file", "g.txt"}}},
        {"HMET_SAMSON a.txt\nHMET_ASCII b.txt\n",
         {{"hmet_file", "b.txt"}, {"hmet_samson", "1"}, {"hmet_ascii", "1"}}},
        {"INTERCEPTION\n", {{"interception", "1"}, {"interception_coeff_file", ""}}},
        {"CHAN_EXPLIC\nCHAN_MESH\n", {{"chan_method", "4"}, {"chan_explic_option", "1"}}},
        {"GREEN_AMPT\nINF_RICHARDS\n", {{"infil_method", "4"}}},
        {"SOIL_EROSION 0\n", {{"soil_erosion", "0"}, {"soil_erosion_given", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        records r;
        const output o = read_project(r, c.body);
        EXPECT_EQ(errptr.stop, 0);
        const snapshot s = take_snapshot(r);
        for (const auto& [name, value] : c.expect)
            EXPECT_EQ(s.at(name), value) << name;
    }
}

TEST(ProjectFile, RetentionDepthGivenAsNumber) {
    records r;
    // A number where RETEN_DEPTH expects a file name is taken as a uniform retention depth,
    // printed with six decimals (0.002000) after the usage text. It sets retention and
    // retention_given and leaves reten_depth at 0.
    const output o = read_project(r, "RETEN_DEPTH 0.002\n");
    EXPECT_EQ(o.out, "Warning: Incorrect use of RETEN_DEPTH card\n  Usage: RETEN_DEPTH "
                     "<filename>-or-\nRETENTION <value>  -or-\nRETEN_DEPTH \n  Using 0.002000 "
                     "for the uniform retention depth\n\n");
    EXPECT_EQ(r.overland->retention_given, 1);
    EXPECT_EQ(r.overland->retention, 0.002);
    EXPECT_EQ(r.overland->reten_depth, 0);
}

// A card that reports an error ends the reading at its line: later cards are not read.
TEST(ProjectFile, ErrorsEndTheReading) {
    struct Case {
        std::string line;
        int code;
        std::string name;
    };
    // The nutrient cards appear with no NUTRIENTS card before them, so each reports the card-order
    // error under its own group name, such as OV_INIT_XXX. The calibration cases show that
    // "HOURLY", the lower-case "daily", a trailing blank after "RMSE" and the lower-case "rmse"
    // are all refused.
    const std::vector<Case> cases = {
        {"AQ_ENV aq.txt", ERR_NUTRIENTS_CARD_ORDER, "AQ_ENV"},
        {"OV_INIT_NO3 2.5", ERR_NUTRIENTS_CARD_ORDER, "OV_INIT_XXX"},
        {"OV_DISPERSION", ERR_NUTRIENTS_CARD_ORDER, "OV_INIT_XXX"},
        {"ST_INIT_DO 8", ERR_NUTRIENTS_CARD_ORDER, "ST_INIT_XXX"},
        {"OUT_OV_NO3 no3.out", ERR_NUTRIENTS_CARD_ORDER, "OUT_OV_XX"},
        {"OUT_ST_DP dp.out", ERR_NUTRIENTS_CARD_ORDER, "OUT_ST_XX"},
        {"OUT_HYD_ALG alg.out", ERR_NUTRIENTS_CARD_ORDER, "OUT_HYD_XXX"},
        {"CALIB_COMP_DATA HOURLY", ERR_CALIB_COMP_DATA, ""},
        {"CALIB_COMP_DATA daily", ERR_CALIB_COMP_DATA, ""},
        {"CALIB_OBJ_FUNC RMSE ", ERR_CALIB_OBJ_FUNC, ""},
        {"CALIB_OBJ_FUNC rmse", ERR_CALIB_OBJ_FUNC, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        records r;
        // ROWS sits before the failing line and must be read. COLS and NUTRIENTS sit after it and
        // must not be, so rows is 4, cols stays 0 and nutr stays null.
        read_project(r, "ROWS 4\n" + c.line + "\nCOLS 9\nNUTRIENTS\n");
        EXPECT_EQ(errptr.code, c.code);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(errptr.name, c.name);
        EXPECT_EQ(r.job->rows, 4);
        EXPECT_EQ(r.job->cols, 0);
        EXPECT_EQ(r.quality->nutr, nullptr);
    }
    records r;
    // A refused CALIB_COMP_DATA leaves the field at its default of 2.
    read_project(r, "CALIB_COMP_DATA HOURLY\n");
    EXPECT_EQ(r.calibration->calib_comp_data, 2);
}

// A numeric card whose value is no finite number, or an OVERTYPE that names no scheme, stops
// the reading at its line, naming the file and the line.
TEST(ProjectFile, NumbersAndSchemesThatCannotBeUsed) {
    struct Case {
        std::string line, message;
    };
    const std::vector<Case> cases = {
        {"MANNING_N abc", ", line 3: the MANNING_N value \"abc\" is not a number\n"},
        {"TOT_TIME 18O", ", line 3: the TOT_TIME value \"18O\" is not a number\n"},
        {"RAIN_INTENSITY nan",
         ", line 3: the RAIN_INTENSITY value \"nan\" is not a finite number\n"},
        {"OVERTYPE upwind", "test.prj: OVERTYPE \"upwind\" is none of EXPLICIT, ADE, "
                            "ADE-PC or a scheme number.\n"},
        {"REPLACE_LINE 0", ", line 3: the REPLACE_LINE value 0 is outside 1..2147483647\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // errptr is cleared before each case so that the stop flag seen afterwards comes from this
        // reading alone.
        errptr = err_struct();
        records r;
        const output o = read_project(r, "ROWS 4\n" + c.line + "\nCOLS 9\n");
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_NE(o.out.find(c.message), std::string::npos) << o.out;
        EXPECT_EQ(r.job->cols, 0); // the reading ended there
    }
    errptr = err_struct();
}

// Every card that takes an integer stops at a fraction, an exponent form or a number beyond an
// int, naming the card, the file and the line; a zero fraction reads as the whole number.
TEST(ProjectFile, IntegerCardsTakeWholeNumbersOnly) {
    // These five cards are tested as well as those the catalogue scan below adds.
    std::vector<std::string> cards = {"num_threads", "tpx_event_num", "rain_duration", "overtype",
                                      "replace_line"};
    // Building a records value installs the folders' cards, so it must exist before dq_catalogue
    // is scanned.
    const records every_section; // installs the folders' cards
    for (const dq_card& c : dq_catalogue()) {
        // A card is taken if it holds one number whose first field is an int, or echoes an int. A
        // card that holds several numbers is taken whatever its first field's kind.
        const bool ints = c.fields[0].kind == dq_kind::int_value;
        if ((c.shape == dq_shape::number && ints) || c.shape == dq_shape::numbers ||
            c.shape == dq_shape::echo_int)
            cards.push_back(c.word);
    }
    // This guards against a catalogue filter that matches almost nothing and so makes the loop
    // below test little.
    ASSERT_GT(cards.size(), 30u);
    struct Case {
        std::string value, says;
    };
    // The four values are a fraction, an exponent form, a number beyond an int (99999999999 is
    // more than 2147483647) and a non-number. Each one needs its own wording after "the CARD
    // value".
    const std::vector<Case> cases = {
        {"90.5", "\"90.5\" is not a whole number\n"},
        {"1e3", "\"1e3\" is in exponent form; write it as a whole number\n"},
        {"99999999999", "99999999999 is outside "},
        {"x", "\"x\" is not a number\n"},
    };
    for (const std::string& card : cards)
        for (const Case& c : cases) {
            // Cards are written in upper case in the body, and the expected message names the card
            // the same way.
            std::string upper = card;
            for (char& ch : upper)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            SCOPED_TRACE(upper + " " + c.value);
            // OVERTYPE takes "x" as a scheme name and refuses it with its own message, as
            // NumbersAndSchemesThatCannotBeUsed shows, so that pair is skipped.
            if (card == "overtype" && c.value == "x") continue; // a scheme name, refused as such
            records r;
            const output o = read_project(r, "ROWS 4\n" + upper + " " + c.value + "\nCOLS 9\n");
            EXPECT_EQ(errptr.stop, 1);
            EXPECT_NE(o.out.find(", line 3: the " + upper + " value " + c.says), std::string::npos)
                << o.out;
            // When COLS is itself the card under test, its field is no sign of where the reading
            // ended.
            if (card != "cols") {
                EXPECT_EQ(r.job->cols, 0); // the reading ended there
            }
        }
    errptr = err_struct();
    // A zero fraction is the whole number; no number reads 0, TPX_EVENT_NUM's -1 aside.
    records r;
    // "90.0", "7." and "16.000" each read as whole numbers. A bare NUM_THREADS reads 0 and is
    // refused as a thread level of 0. TPX_EVENT_NUM 3.0 reads 3, and CHANNEL_DELTAT echoes its
    // value as 30.
    const output o = read_project(r, "TOT_TIME 90.0\nSTART_DATE 2004 7. 16.000\nNUM_THREADS\n"
                                     "TPX_EVENT_NUM 3.0\nCHANNEL_DELTAT 30.0\n");
    EXPECT_EQ(errptr.stop, 0) << o.out;
    const snapshot s = take_snapshot(r);
    EXPECT_EQ(s.at("tot_time"), "90");
    EXPECT_EQ(s.at("start_month"), "7");
    EXPECT_EQ(s.at("start_day"), "16");
    EXPECT_EQ(s.at("tpx_event_num"), "3");
    EXPECT_NE(o.out.find("Error: unable to set the thread level to 0.\n"), std::string::npos);
    EXPECT_NE(o.out.find("Channel time step = 30\n"), std::string::npos);
    errptr = err_struct();
}

// Names and keywords longer than their fields, and over-long lines, are refused and stop.
TEST(ProjectFile, OverlongArgumentsAndLines) {
    // The cases are a BOUND_TS name one character over 151, a keyword longer than its field, an XY
    // output name of 1024 characters, a line of 25000 digits, and a SUMMARY of 2100 characters,
    // either bare or quoted blanks. Each must print an error before COLS is reached.
    const std::vector<std::string> bodies = {
        "BOUND_TS " + std::string(152, 's') + "\n",
        "RICHARDS_K_OPTION geometric" + std::string(30, 'x') + "\n",
        "XYBDYOUTPUT_OVDEP " + std::string(1024, 'o') + "\n",
        "SUMMARY a\nROWS " + std::string(25000, '1') + "\n",
        "SUMMARY " + std::string(2100, 'n') + "\n",
        "SUMMARY \"" + std::string(2100, ' ') + "\"\n",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 40));
        records r;
        const output o = read_project(r, body + "COLS 9\n");
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_NE(o.out.find("Error:"), std::string::npos) << o.out;
        EXPECT_EQ(r.job->cols, 0);
    }
    // At the limit both names are taken whole. The same records serve both readings, and the
    // second only overwrites summary_file.
    records r;
    read_project(r, "BOUND_TS " + std::string(151, 's') + "\n");
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(std::string(r.channel->bound_ts), std::string(151, 's'));
    read_project(r, "SUMMARY " + std::string(2055, 'n') + "\n");
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(std::string(r.options->summary_file), std::string(2055, 'n'));
}

// A file name held as a whole string takes at most the 1023 characters a file wrapper's resolved
// name holds: one more is refused naming the line, and the reading stops there.
TEST(ProjectFile, FileNamesUpToTheWrapperLimit) {
    struct c {
        std::string card;
        // Each case pairs a card with a plain function pointer to its field. The lambdas capture
        // nothing, so they convert to that pointer type.
        std::string& (*field)(records&);
    };
    const std::vector<c> cases = {
        {"SNOW_SWE_FILE", [](records& r) -> std::string& { return r.snow->snow_swe_file; }},
        {"INIT_SWE_DEPTH", [](records& r) -> std::string& { return r.snow->init_swe_depth_file; }},
        {"PERMAFROST_GIPL", [](records& r) -> std::string& { return r.snow->gipl_file; }},
        {"CHANNEL_INPUT", [](records& r) -> std::string& { return r.channel->channel_input; }},
        {"READ_CHAN_HOTSTART",
         [](records& r) -> std::string& { return r.channel->chan_hotstart_in_file; }},
        {"STORM_SEWER", [](records& r) -> std::string& { return r.subsurface->storm_sewer_file; }},
        {"OUT_WELL_LOCATION",
         [](records& r) -> std::string& { return r.subsurface->out_well_location_file; }},
        {"IN_GWFLUX_LOCATION",
         [](records& r) -> std::string& { return r.subsurface->in_gwflux_location_file; }},
        {"SUPERLINK_JUNC_LOCATION",
         [](records& r) -> std::string& { return r.subsurface->superlink_junc_location_file; }},
        {"SUPERLINK_NODE_LOCATION",
         [](records& r) -> std::string& { return r.subsurface->superlink_node_location_file; }},
        {"OUTLET_HYDRO", [](records& r) -> std::string& { return r.output->outlet_hydro_file; }},
        {"FLOOD_GRID", [](records& r) -> std::string& { return r.output->flood_grid_file; }},
        {"FLOOD_STREAM", [](records& r) -> std::string& { return r.output->flood_stream_file; }},
        {"IN_HYD_LOCATION",
         [](records& r) -> std::string& { return r.output->in_hyd_location_file; }},
        {"IN_CELLDEPDIS_LOCATION",
         [](records& r) -> std::string& { return r.output->in_celldepdis_location_file; }},
        {"IN_THETA_LOCATION",
         [](records& r) -> std::string& { return r.output->in_theta_location_file; }},
        // the reservoir-model names lie in a record of their own within output's group
        {"Q8_INPUT", [](records& r) -> std::string& { return r.output->q8.q8_input_file; }},
        {"Q8_SEGMENT_MAP",
         [](records& r) -> std::string& { return r.output->q8.q8_segment_map_file; }},
        {"TALF_DATASETGROUP",
         [](records& r) -> std::string& { return r.output->talf_datasetgroup_file; }},
        {"HMET_QTA", [](records& r) -> std::string& { return r.forcing->hmet_file; }},
        {"HMET_OROG_GAGES",
         [](records& r) -> std::string& { return r.forcing->hmet_orog_gages_file; }},
        {"WILTING_POINT", [](records& r) -> std::string& { return r.forcing->wilting_point_file; }},
        {"PRECIP_FILE", [](records& r) -> std::string& { return r.forcing->precip_file; }},
        {"RAINFALL_MMPH", [](records& r) -> std::string& { return r.forcing->rainfall_mmph_file; }},
        {"MOISTURE", [](records& r) -> std::string& { return r.soil->moisture_file; }},
        {"SOIL_TYPE_MAP", [](records& r) -> std::string& { return r.soil->soil_type_map_file; }},
        {"SACRAMENTO", [](records& r) -> std::string& { return r.soil->sacramento_file; }},
        // RETEN_DEPTH stores its name through its own reader
        {"ROUGHNESS", [](records& r) -> std::string& { return r.overland->roughness_file; }},
        {"RETEN_DEPTH", [](records& r) -> std::string& { return r.overland->reten_depth_file; }},
        {"LOWSPOT_FILE", [](records& r) -> std::string& { return r.overland->lowspot_file; }},
        {"VOL_SED_SUSP", [](records& r) -> std::string& { return r.quality->vol_sed_susp; }},
        {"CONTAM_MAP", [](records& r) -> std::string& { return r.quality->contam_map_file; }},
        {"OPTIMIZE", [](records& r) -> std::string& { return r.calibration->optimize_file; }},
        {"ANALYZERS", [](records& r) -> std::string& { return r.calibration->analyzers_file; }},
        {"BRUK", [](records& r) -> std::string& { return r.tpx->bruk_file; }}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.card);
        records r;
        // A name of exactly 1023 characters is stored whole, and the COLS card after it is still
        // read.
        read_project(r, k.card + " " + std::string(1023, 'f') + "\nCOLS 9\n");
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_EQ(k.field(r), std::string(1023, 'f'));
        EXPECT_EQ(r.job->cols, 9);

        korve_test::TempDir dir;
        const std::string path =
            put_file(dir, "long.prj",
                     "KORVEPROJECT\n" + k.card + " " + std::string(1024, 'f') + "\nCOLS 9\n");
        records longer;
        const output o = read_project_file(longer, path);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(o.out, "Error: the name on line 2 of the project file " + path +
                             " is longer than the 1023 characters that card allows.\n");
        // The refused name is not stored in part; the field keeps its empty state.
        EXPECT_EQ(k.field(longer), "");
        EXPECT_EQ(longer.job->cols, 0);
    }
    errptr = err_struct();
}

// The names of input's own file cards, the nutrient cards, the XY output cards and BOUND_TS
// keep the limits their fields always had, now checked at the card: a name at the limit is taken
// whole; one more character is refused naming the line (for the first two kinds the line's word
// reader refuses it, having no longer word to hand out), the field keeps what it held and the
// reading stops there.
TEST(ProjectFile, NamesUpToTheirCardsLimits) {
    struct c {
        std::string before; // the card that must come first, if any
        std::string card;
        std::size_t max;
        std::string& (*field)(records&);
    };
    // Nutrient cards need NUTRIENTS before them, or the card-order error would stop the reading
    // first.
    const std::string N = "NUTRIENTS\n";
    // Cards limited to DA_MAX_WORD are refused by the line's word reader, which prints its own
    // generic message rather than the card's limit.
    const std::size_t W = DA_MAX_WORD;
    const std::vector<c> cases = {
        {"", "WATERSHED_MASK", W,
         [](records& r) -> std::string& { return r.options->watershed_mask_file; }},
        {"", "ELEVATION", W, [](records& r) -> std::string& { return r.options->elevation_file; }},
        {"", "MAPPING_TABLE", W,
         [](records& r) -> std::string& { return r.options->mapping_table_file; }},
        {"", "ST_MAPPING_TABLE", W,
         [](records& r) -> std::string& { return r.options->st_mapping_table_file; }},
        {"", "SUMMARY", W, [](records& r) -> std::string& { return r.options->summary_file; }},
        {"", "PROJECT_FOLDER", W,
         [](records& r) -> std::string& { return r.options->project_folder; }},
        {"", "PROJECT_PATH", W,
         [](records& r) -> std::string& { return r.options->project_folder; }},
        {N, "AQ_ENV", W, [](records& r) -> std::string& { return r.quality->nutr->aqenv.file; }},
        {N, "OV_INIT_NO3", W,
         [](records& r) -> std::string& { return r.quality->nutr->ov_input.file[1]; }},
        {N, "ST_INIT_DO", W,
         [](records& r) -> std::string& { return r.quality->nutr->st_input.file[8]; }},
        {N, "OUT_OV_NO3", W,
         [](records& r) -> std::string& { return r.quality->nutr->ov_output.file[1]; }},
        {N, "OUT_ST_DP", W,
         [](records& r) -> std::string& { return r.quality->nutr->st_output.file[5]; }},
        {N, "OUT_HYD_ALG", W,
         [](records& r) -> std::string& { return r.quality->nutr->oh_output.file[6]; }},
        {"", "XYBDYOUTPUT_PTS", 1023,
         [](records& r) -> std::string& { return r.options->xy_out.input_file; }},
        {"", "XYBDYOUTPUT_MASK", 1023,
         [](records& r) -> std::string& { return r.options->xy_out.input_file; }},
        {"", "XYBDYOUTPUT_OVDEP", 1023,
         [](records& r) -> std::string& { return r.options->xy_out.ov_output_file; }},
        {"", "XYBDYOUTPUT_GWHEAD", 1023,
         [](records& r) -> std::string& { return r.options->xy_out.gw_output_file; }},
        {"", "XYBDYOUTPUT_STFLOW", 1023,
         [](records& r) -> std::string& { return r.options->xy_out.st_output_file; }},
        {"", "BOUND_TS", 151, [](records& r) -> std::string& { return r.channel->bound_ts; }}};
    for (const c& k : cases) {
        SCOPED_TRACE(k.card);
        ResetNamingSettings(); // the folder cards set the process's project folder
        records r;
        // The name at the limit is taken whole and reading continues to COLS.
        read_project(r, k.before + k.card + " " + std::string(k.max, 'f') + "\nCOLS 9\n");
        EXPECT_EQ(errptr.stop, 0);
        EXPECT_EQ(k.field(r), std::string(k.max, 'f'));
        EXPECT_EQ(r.job->cols, 9);

        korve_test::TempDir dir;
        const std::string path = put_file(dir, "long.prj",
                                          "KORVEPROJECT\n" + k.before + k.card + " " +
                                              std::string(k.max + 1, 'f') + "\nCOLS 9\n");
        records longer;
        const output o = read_project_file(longer, path);
        const std::string line = k.before.empty() ? "2" : "3";
        const std::string refusal =
            k.max == W ? "Error: line " + line + " of the project file " + path +
                             ": the card's argument was refused.\n"
                       : "Error: the name on line " + line + " of the project file " + path +
                             " is longer than the " + std::to_string(k.max) +
                             " characters that card allows.\n";
        EXPECT_EQ(errptr.stop, 1);
        ASSERT_GE(o.out.size(), refusal.size()) << o.out;
        // Only the tail is compared, since other output may come before the refusal.
        EXPECT_EQ(o.out.substr(o.out.size() - refusal.size()), refusal);
        EXPECT_EQ(k.field(longer), "");
        EXPECT_EQ(longer.job->cols, 0);
    }
    ResetNamingSettings();
    errptr = err_struct();
}

// The nutrient cards fill the record that NUTRIENTS made; a repeated NUTRIENTS starts again.
TEST(ProjectFile, NutrientRecord) {
    records r;
    // NUTRIENTS creates the record the later cards fill. An OV_INIT number gives kind 3 with its
    // value and a name gives kind 1 with the file, while a bare card gives kind 2. OV_DISPERSION's
    // value lands at index 11. ST_INIT_DO lands at index 8 of the stream input, and OUT_HYD_DO
    // sets flag and file at index 8 of that output.
    read_project(r, "NUTRIENTS\nOV_INIT_NO3 2.5\nOV_INIT_NH4 nh4.map\nOV_INIT_ON\n"
                    "OV_DISPERSION 0.1\nST_INIT_DO 8\nOUT_HYD_DO do.out\n");
    ASSERT_NE(r.quality->nutr, nullptr);
    const nutr_options& n = *r.quality->nutr;
    EXPECT_EQ(n.ov_input.kind[1], 3);
    EXPECT_EQ(n.ov_input.value[1], 2.5);
    EXPECT_EQ(n.ov_input.kind[2], 1);
    EXPECT_EQ(n.ov_input.file[2], "nh4.map");
    EXPECT_EQ(n.ov_input.kind[3], 2);
    EXPECT_EQ(n.ov_input.value[11], 0.1);
    EXPECT_EQ(n.st_input.kind[8], 3);
    EXPECT_EQ(n.st_input.value[8], 8.0);
    EXPECT_EQ(n.oh_output.flag[8], 1);
    EXPECT_EQ(n.oh_output.file[8], "do.out");

    records again;
    // The second NUTRIENTS discards what the first record held, so kind[1] is back to 0.
    read_project(again, "NUTRIENTS\nOV_INIT_NO3 2.5\nNUTRIENTS\n");
    ASSERT_NE(again.quality->nutr, nullptr);
    EXPECT_EQ(again.quality->nutr->ov_input.kind[1], 0);

    records kvl;
    // NO3_KOC creates the property record without NUTRIENTS. Of its 12 values only index 7 is set.
    read_project(kvl, "NO3_KOC 12.5\n");
    ASSERT_NE(kvl.quality->kvl_nutrient_properties, nullptr);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(kvl.quality->kvl_nutrient_properties->value[i], i == 7 ? 12.5 : 0.0) << i;
}

TEST(ProjectFile, ThreadCountCard) {
    const int threads = omp_get_max_threads();
    // Zero and negative counts are refused with a message, and OpenMP's maximum thread count stays
    // as it was.
    for (const char* n : {"0", "-3"}) {
        records r;
        const output o = read_project(r, std::string("NUM_THREADS ") + n + "\n");
        EXPECT_EQ(o.out, std::string("Error: unable to set the thread level to ") + n + ".\n");
        EXPECT_EQ(omp_get_max_threads(), threads);
    }
    records r;
    // Ending the reading with the original count restores it, so later tests run with the same
    // thread level as before.
    const output o =
        read_project(r, "NUM_THREADS 1\nNUM_THREADS " + std::to_string(threads) + "\n");
    EXPECT_EQ(o.out, "Setting the thread level to 1.\nSetting the thread level to " +
                         std::to_string(threads) + ".\n");
    EXPECT_EQ(omp_get_max_threads(), threads);
}

TEST(ProjectFile, SuperQuietAndFolders) {
    ResetNamingSettings();
    records r;
    // SUPER_QUIET sets errptr.quiet as well as the option. The folder cards set process-wide
    // folders, which are checked only as a prefix with rfind at 0, since the stored folder may
    // carry more after the given text.
    read_project(r, "SUPER_QUIET\nPROJECT_FOLDER /tmp/korve_pf\nOUTPUT_FOLDER /tmp/korve_out\n");
    EXPECT_TRUE(errptr.quiet);
    EXPECT_EQ(r.options->super_quiet, 1);
    EXPECT_EQ(r.options->project_folder, "/tmp/korve_pf");
    EXPECT_EQ(GetProjectFolder().rfind("/tmp/korve_pf", 0), 0u);
    EXPECT_EQ(GetOutputFolder().rfind("/tmp/korve_out", 0), 0u);
    // quiet and the folders are process state, so both are put back for the tests that follow.
    errptr.quiet = false;
    ResetNamingSettings();
}

// The folder scan takes the first PROJECT_FOLDER card, else the folder part of the path, up to
// its last '/' or backslash.
TEST(ProjectFile, ProjectFolderScan) {
    korve_test::TempDir dir;
    struct Case {
        std::string file, text, folder;
    };
    // The first folder card wins, even when it is PROJECT_PATH and PROJECT_FOLDER follows. Without
    // a card, the folder is the path up to its last '/' or backslash, with a '/' appended. For
    // "runs\b.prj" that is dir + "/runs\" + "/".
    const std::vector<Case> cases = {
        {"a.prj", "KORVEPROJECT\nROWS 3\nPROJECT_PATH /tmp/scan_a\nPROJECT_FOLDER /tmp/scan_b\n",
         "/tmp/scan_a/"},
        {"runs\\b.prj", "KORVEPROJECT\nROWS 3\n", dir.path() + "/runs\\/"},
        {"c.prj", "KORVEPROJECT\nROWS 3\n", dir.path() + "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ResetNamingSettings();
        const std::string path = put_file(dir, c.file, c.text);
        testing::internal::CaptureStdout();
        // The scan reads the header line as if it were a card, so it warns about korveproject, but
        // it does not warn about ROWS.
        dqReadDUNVELProjectPath(path);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, "Warning: unknown card found in the project file: korveproject\n");
        EXPECT_EQ(GetProjectFolder(), c.folder);
    }
    ResetNamingSettings();
    testing::internal::CaptureStderr();
    // A missing file prints the open error on standard error and leaves the project folder empty.
    dqReadDUNVELProjectPath(dir.path() + "/none.prj");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error opening project file named: " + dir.path() + "/none.prj\n");
    EXPECT_EQ(GetProjectFolder(), "");
}

// Replacement starts at the line after REPLACE_VALS, with the value line REPLACE_LINE chose;
// the lines above it are read as they stand, so a key there is no number and stops the run,
// naming the card, the file and line and the key. The cards are calibration's: a reading not
// given calibration's group passes them over, and its keys stop it the same way.
TEST(ProjectFile, ReplacementAppliesToLaterLines) {
    // Replacement state is global, so it is cleared before and after each reading to keep the
    // cases apart.
    rpResetReplaceState();
    korve_test::TempDir dir;
    // The parameter file names one key, [MANN], with its format. REPLACE_LINE 2 picks the second
    // value line, 0.07.
    const std::string params = put_file(dir, "params.txt", "1\n[MANN] \"%4.2lf\"\n");
    const std::string values = put_file(dir, "values.txt", "0.01\n0.07\n");
    const std::string cards =
        "REPLACE_PARAMS " + params + "\nREPLACE_LINE 2\nREPLACE_VALS " + values + "\n";
    records r;
    // MANNING_N stands above the cards and keeps its 0.02. RETENTION stands below them and gets
    // 0.07 through the key.
    const output o = read_project(r, "MANNING_N 0.02\n" + cards + "RETENTION [MANN]\n");
    EXPECT_EQ(r.overland->manning_n, 0.02);
    EXPECT_EQ(r.overland->retention, 0.07);
    EXPECT_NE(DoingReplace(), 0);
    EXPECT_EQ(errptr.stop, 0) << o.out;
    rpResetReplaceState();

    struct key_case {
        const char* name;
        bool calibration_group;
        std::string body, want;
    };
    const key_case cases[] = {
        {"above the cards", true, "MANNING_N [MANN]\n" + cards + "RETENTION [MANN]\n",
         "line 2: the MANNING_N value \"[MANN]\" is a replacement key that no value replaced\n"},
        {"no calibration group", false, "MANNING_N 0.02\n" + cards + "RETENTION [MANN]\n",
         "line 6: the RETENTION value \"[MANN]\" is a replacement key that no value replaced\n"},
        {"whole-number card", true, "TOT_TIME [T]\n", "line 2: the TOT_TIME value \"[T]\" is a"},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        records k;
        // Releasing the calibration record removes that group from the reading, and with it the
        // replacement cards.
        if (!c.calibration_group) k.calibration.reset();
        const output ko = read_project(k, c.body);
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_NE(ko.out.find(c.want), std::string::npos) << ko.out;
        // A reading stopped by a key leaves replacement off.
        EXPECT_EQ(DoingReplace(), 0);
        rpResetReplaceState();
    }
}

// Series files are read at the line where their card stands, between the lines around it.
TEST(ProjectFile, SeriesFilesAreReadInFileOrder) {
    korve_test::TempDir dir;
    // These are minimal series files whose names, inflow and weir, register in global lists that
    // the reading fills.
    const std::string ts =
        put_file(dir, "flows.ts", "KORVE_TS\ninflow\nABSOLUTE\n2004 7 15 0 0 1.5\nEND_TS\n");
    const std::string es = put_file(dir, "rating.es", "KORVE_ES\nweir\n1.0 2.0\n2.0 4.0\nEND_ES\n");
    records r;
    // ALPHA, BETA and THETA each echo a capitalised name. The checks on the order of the printed
    // lines prove that each series file is read at its own line, between its neighbours.
    const output o = read_project(r, "ALPHA 1\nTIME_SERIES_FILE " + ts +
                                         "\nBETA 2\nELEV_SERIES_FILE " + es + "\nTHETA 3\n");
    const size_t alpha = o.out.find("Alpha"), series = o.out.find("time series read from file");
    const size_t beta = o.out.find("Beta"), elev = o.out.find("elevation series read from file");
    const size_t theta = o.out.find("Theta");
    ASSERT_NE(series, std::string::npos) << o.out;
    ASSERT_NE(elev, std::string::npos) << o.out;
    EXPECT_LT(alpha, series);
    EXPECT_LT(series, beta);
    EXPECT_LT(beta, elev);
    EXPECT_LT(elev, theta);
    EXPECT_NE(tsPointerFromName("inflow"), nullptr);
    EXPECT_NE(elPointerFromName("weir"), nullptr);
    // The global series lists are emptied so that later tests start without these entries.
    tsDestroyTheList();
    elDestroyTheList();
}
