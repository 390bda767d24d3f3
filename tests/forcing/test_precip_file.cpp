/*
 * Tests the rain-event reader read_precip_data by giving it text files and checking both the state
 * it fills and what it prints, word for word. Each test builds a state with make_state, writes the
 * text through open_rain_file into a temporary folder, and reads one event with standard output
 * captured. The result tells three cases apart: 1 means an event was read; 0 means the file ended
 * between events, or an error stopped the run and set errptr.stop and ERR_STOP; -1 means the file
 * ended inside an event. Gage arrays are indexed from 1, gage first and record second, while radar
 * file names start at 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forcing/forcing_state.h"
#include "forcing/precip_file.h"
#include "forcing/radar.h"
#include "input/input_state.h"
#include "input/options.h"
#include "rain_fixture.h"

using namespace rain_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

// Reads the next event from the file already open in var->forcing, passing the reader every
// forcing and input field it fills, so each test inspects var afterwards instead of separate
// outputs.
int read_event(main_var_struct* var) {
    return read_precip_data(var->forcing->precip_file_fp, &var->forcing->nrgag, &var->forcing->nrpds,
                            &var->input->precip_radar, &var->input->precip_gages,
                            &var->input->precip_rates, &var->forcing->precip_accum,
                            var->forcing->easting, var->forcing->northing,
                            var->forcing->gage_values, var->forcing->event_dates,
                            var->forcing->radar_filenames, &var->forcing->radar);
}

// The reader's return code paired with everything it printed to standard output during that read.
struct read_result {
    int ret;
    std::string out;
};

// Reads one event of `text` with its output captured.
read_result read_text(main_var_struct* var, const korve_test::TempDir& dir, const std::string& text) {
    // The file must be open before capture starts, so the captured text holds only the reader's
    // own messages.
    open_rain_file(var, dir, text);
    CaptureStdout();
    const int r = read_event(var);
    return {r, GetCapturedStdout()};
}

// Makes n copies of word, each followed by a blank; for example, repeat("xx", 3) gives "xx xx xx
// ". The tests use it to build a file of 10,000 words with no card the reader looks for.
std::string repeat(const std::string& word, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += word + " ";
    return s;
}

} // namespace

// A gage event: coordinates with a comment, values across lines, keywords in any case and
// cut to four letters; the end of the file after it gives 0 without a word.
TEST(PrecipFile, ReadsGageEventThenEndsQuietly) {
    korve_test::TempDir dir;
    auto var = make_state(1, 1, 10.0);
    // Text before the first EVENT card is skipped; "nrpds 3 NRGAG 2" sets both counts on one line,
    // and "GAGE" is accepted as the four-letter form of GAGES.
    const auto got = read_text(var.get(), dir,
                               "junk before\nevent \"Two gages\"\nnrpds 3 NRGAG 2\n"
                               "COORD 100.0 200.0 \"gage A\" is a comment\n"
                               "coord 300 400\n"
                               "Gages 2004 5 1 10 0 1.0\n 2.0\n"
                               "gageS 2004 5 1 10 30 3.0 4.0\n"
                               "GAGE 2004 5 1 11 0 5.0\n6.0\n");
    ASSERT_EQ(got.ret, 1) << got.out;
    // A well-formed event prints nothing.
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(var->forcing->nrgag, 2);
    EXPECT_EQ(var->forcing->nrpds, 3);
    EXPECT_EQ(var->input->precip_gages, 1);
    // Exactly one data kind is set: gages. The sum of the other three flags must therefore be
    // zero.
    EXPECT_EQ(var->input->precip_rates + var->forcing->precip_accum + var->input->precip_radar, 0);
    EXPECT_EQ(var->forcing->easting[1], 100.0);
    EXPECT_EQ(var->forcing->northing[1], 200.0);
    EXPECT_EQ(var->forcing->easting[2], 300.0);
    EXPECT_EQ(var->forcing->northing[2], 400.0);
    // expect[m - 1][g - 1] is the value of gage g in record m. Values continue across line breaks,
    // so record 1 takes 1.0 from its own line and 2.0 from the next.
    const double expect[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    for (int m = 1; m <= 3; ++m)
        for (int g = 1; g <= 2; ++g)
            EXPECT_EQ(var->forcing->gage_values[g][m], expect[m - 1][g - 1]) << m << " " << g;
    EXPECT_EQ(var->forcing->event_dates[2].minute, 30);
    EXPECT_EQ(var->forcing->event_dates[3].hour, 11);
    EXPECT_EQ(var->forcing->event_dates[3].second, 0);

    // A second read past the last event must return 0 with no message and without stopping the
    // run.
    CaptureStdout();
    EXPECT_EQ(read_event(var.get()), 0);
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(errptr.stop, 0);
}

// Two-digit years are of the 1900s; others are kept.
TEST(PrecipFile, YearsBelowHundredGet1900) {
    // Only written years from 0 to 99 get 1900 added: 98 becomes 1998 and 0 becomes 1900, while
    // 100 stays 100 and 2004 stays 2004.
    const std::vector<std::pair<int, int>> cases = {
        {98, 1998}, {0, 1900}, {2004, 2004}, {100, 100}};
    for (const auto& [written, stored] : cases) {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 10.0);
        const auto got = read_text(
            var.get(), dir,
            event_text("y", "1", {"0 0"}, {"RATES " + std::to_string(written) + " 1 2 3 4 5"}));
        ASSERT_EQ(got.ret, 1) << written;
        EXPECT_EQ(var->forcing->event_dates[1].year, stored) << written;
        EXPECT_EQ(var->input->precip_rates, 1);
    }
}

// Every report of the reader, word for word, with its result and whether the run stops; the
// same from a file written with CR LF line ends (the event title among them).
TEST(PrecipFile, ReportsBadEvents) {
    // A case gives the input, the expected return code, the exact expected output, and whether the
    // run should stop.
    struct bad_case {
        const char* what;
        std::string text;
        int ret;
        std::string out;
        bool stops;
    };
    // This opening is shared by the two cases that fail on a record's date or accumulation. It
    // names the event title, which is s.
    const std::string date_error_head = "\nERROR:\nThere is a data error in the precipitation "
                                        "file.  This error occurred in the\nEVENT titled:\n  s\n\n";
    const std::string kinds_tail = "There may only be one of the following card types per event:\n";
    // The first eight cases stop the run and return 0. The last four end the file inside an event
    // and return -1 without stopping; only the case that ends inside a date prints the last date
    // read.
    const std::vector<bad_case> cases = {
        {"no event card in 10,000 words", repeat("xx", 10000), 0,
         "There is a problem with your rainfall input file.  KORVE cannot\nfind the first event "
         "card.  Check the format of the rainfall input for event 0\nfile.\n",
         true},
        {"no count cards in 10,000 words", "EVENT s\n" + repeat("xx", 10000), 0,
         "\nThere is a problem with your rainfall input file.  KORVE cannot\nfind the NRPDS or "
         "NRGAG card for the event entitled:\n    s\n\n\nCheck the format of the rainfall input "
         "file.\n",
         true},
        {"a count card twice", "EVENT s\nNRGAG 1\nNRGAG 1\nCOORD 0 0\n", 0,
         "\nThere is a problem with your rainfall input file.  KORVE cannot\nfind the NRPDS or "
         "NRGAG card for the event entitled:\n    s\n\n\nCheck the format of the rainfall input "
         "file.\n",
         true},
        {"no COORD card", "EVENT s\nNRGAG 1\nNRPDS 1\nCORD 1 2\n", 0,
         "\nCannot find gage coordinate card in rainfall input file for event entitled:\n"
         "        s\n\n\nCheck rainfall input file format.\n",
         true},
        {"two kinds",
         event_text("s", "1", {"0 0"}, {"GAGES 2004 1 1 0 0 1", "RATES 2004 1 1 1 0 1"}), 0,
         "\nERROR:\n\nThere is a problem in the precipitation input file.\nMore than one "
         "precipitation data card type has been specified.\n" +
             kinds_tail +
             "     1) RADAR\n     2) GAGES\n     3) RATES\nCheck the precipitation "
             "input file.  KORVE exiting\n",
         true},
        {"no kind", event_text("s", "1", {"0 0"}, {"DEPTH 2004 1 1 0 0 1"}), 0,
         "\nERROR:\n\nThere is a problem in the precipitation input file.\nAt least one "
         "precipitation data card type must be specified.\n" +
             kinds_tail +
             "     1) RADAR\n     2) GAGES\n     3) RATES    4) ACCUM\nCheck the precipitation "
             "input file.  KORVE exiting\n",
         true},
        {"a date a minute earlier",
         event_text("s", "1", {"0 0"}, {"GAGES 2004 1 1 10 0 1", "GAGES 2004 1 1 9 59 1"}), 0,
         date_error_head +
             "On line no. 2, the given time of the recorded data is:    2004/1/1 9:59\nWhich is "
             "earlier than the date/time on the previous line:  2004/1/1 10:00\nThis error in "
             "your precipitation input file must be corrected before KORVE\ncan continue.  "
             "Program exiting on error.\n",
         true},
        {"an accumulation that falls",
         event_text("s", "2", {"0 0", "1 1"},
                    {"ACCUM 2004 1 1 10 0 1 4", "ACCUM 2004 1 1 11 0 2 3.5"}),
         0,
         date_error_head +
             "On line no. 2, the accumulated precip. for gage number 2 is:  3.50000 mm\nWhich "
             "is less than the accumulated precip. on the previous line:  4.00000 mm\nThis "
             "error in your precipitation input file must be corrected before KORVE\ncan "
             "continue.  Accumulated precip is CUMULATIVE.  The values should increase\n"
             "monotonically.  Program exiting on error.\n",
         true},
        {"a gage value that is no number",
         event_text("s", "2", {"0 0", "1 1"}, {"GAGES 2004 1 1 10 0 1 x"}), 0,
         "\n ERROR: \n\n check out gage input for precip record 1\n\n look at gage 2 \n"
         "Error: file <file>, line 6: the gage value \"x\" is not a number\n",
         true},
        {"the end inside a date",
         "EVENT s\nNRGAG 1\nNRPDS 2\nCOORD 0 0\nGAGES 2004 1 1 10 0 1\nGAGES 2004 2", -1,
         "\n last year 2004 last month 2 last day 1 last hour 10 last minute 0 \n", false},
        {"the end in the count cards", "EVENT s\nNRGAG 1\n", -1, "", false},
        {"the end in a COORD card", "EVENT s\nNRGAG 1\nNRPDS 1\nCOORD 5", -1, "", false},
    };
    // Every case is run twice: once with its plain text and once with its line ends rewritten as
    // CR LF. The title s is printed the same way in both, so no carriage return may reach the
    // messages.
    for (const auto& c : cases)
        for (const bool crlf : {false, true}) {
            korve_test::TempDir dir;
            auto var = make_state(1, 1, 10.0);
            const auto got = read_text(var.get(), dir, crlf ? korve_test::with_crlf(c.text) : c.text);
            std::string out = got.out;
            const std::string path = dir.file("rain.gag");
            for (std::size_t at = out.find(path); at != std::string::npos; at = out.find(path))
                out.replace(at, path.size(), "<file>");
            EXPECT_EQ(got.ret, c.ret) << c.what << (crlf ? " (CR LF)" : "");
            EXPECT_EQ(out, c.out) << c.what << (crlf ? " (CR LF)" : "");
            EXPECT_EQ(errptr.stop == 1, c.stops) << c.what << (crlf ? " (CR LF)" : "");
            // Only the stopping cases must leave the error code at ERR_STOP.
            if (c.stops) {
                EXPECT_EQ(errptr.code, ERR_STOP) << c.what;
            }
        }
}

// Limits and counts the file cannot be trusted with stop the run with a message naming the
// file and the event; a record dated like the one before it (a period of no length) too.
TEST(PrecipFile, RefusesLimitsCountsAndZeroLengthPeriods) {
    // Each case needs only a fragment of the message, because the full text also carries the file
    // name, which is checked separately.
    struct bad_case {
        const char* what;
        std::string text;
        std::string says; // a part of the message
    };
    std::vector<std::string> many_files;
    // The limits shown are a title of 255 characters, 1 to 99999 records, at least one gage, at
    // most 2000 records for radar files, and at most 100000000 gage values in all. For example,
    // 1001 gages times 99999 records is 100098999, which is over that limit. 2147483647 gages of 2
    // records must also be caught, although that product does not fit in an int.
    const std::vector<bad_case> cases = {
        {"title", "EVENT " + std::string(255, 't') + "\nNRGAG 1\nNRPDS 1\n",
         "The title of event 1 in the precipitation file"},
        {"NRGAG word", "EVENT s\nNRGAG " + std::string(256, 'f') + "\nNRPDS 1\n",
         "The NRGAG word of event 1"},
        {"NRGAG word", "EVENT s\nNRGAG many\nNRPDS 1\n", "gives \"many\", which is neither"},
        {"gage count", "EVENT s\nNRGAG 0\nNRPDS 1\nGAGES 2004 1 1 0 0\n", "has 0 rain gages"},
        {"gage count", "EVENT s\nNRGAG -1\nNRPDS 1\nGAGES 2004 1 1 0 0\n", "has -1 rain gages"},
        {"record count", "EVENT s\nNRGAG 1\nNRPDS 100000\n", "gives 100000 records; an event"},
        {"record count", "EVENT s\nNRGAG 1\nNRPDS 0\n", "gives 0 records"},
        {"gages x records", "EVENT s\nNRGAG 2147483647\nNRPDS 2\n",
         "(line 3) has 2147483647 rain gages of 2 records, more than the 100000000 values an "
         "event may hold"},
        {"gages x records", "EVENT s\nNRGAG 1001\nNRPDS 99999\n",
         "has 1001 rain gages of 99999 records, more than the 100000000 values"},
        {"record count", "EVENT s\nNRGAG 1\nNRPDS x\n", "does not give a number of records"},
        {"radar files", "EVENT s\nNRGAG files\nNRPDS 2001\n",
         "gives 2001 records; an event with radar grid files holds 1 to 2000"},
        {"radar name",
         "EVENT s\nNRGAG FILES\nNRPDS 1\nRADAR 2004 1 1 0 0 " + std::string(150, 'n') + "\n",
         "The radar grid file name of record 1 of event 1"},
        {"files of gages", "EVENT s\nNRGAG FILES\nNRPDS 1\nGAGES 2004 1 1 0 0 a.asc\n",
         "names radar grid files, but its records are not RADAR records"},
        {"month", "EVENT s\nNRGAG 1\nNRPDS 1\nCOORD 0 0\nGAGES 2004 13 1 0 0 1\n",
         "is dated in month 13"},
        {"same date",
         event_text("s", "1", {"0 0"}, {"GAGES 2004 1 1 10 0 1", "GAGES 2004 1 1 10 0 1"}),
         "On line no. 2, the given time of the recorded data is the same as on the previous "
         "line:  2004/1/1 10:00\nA rain period must have a length."},
    };
    for (const auto& c : cases) {
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 10.0);
        const auto got = read_text(var.get(), dir, c.text);
        EXPECT_EQ(got.ret, 0) << c.what;
        EXPECT_NE(got.out.find(c.says), std::string::npos) << c.what << ": " << got.out;
        // Besides the fragment, every message must contain the precipitation file name as the
        // options hold it.
        EXPECT_NE(got.out.find(var->forcing_opts->precip_file), std::string::npos) << c.what << ": " << got.out;
        EXPECT_EQ(errptr.code, ERR_STOP) << c.what;
        EXPECT_EQ(errptr.stop, 1) << c.what;
    }
}

// The arrays follow the file: a gage count the file is far too short for ends inside the
// COORD cards (-1, no message) before anything is sized for it, and an event of more records
// than are made at first grows as it is read and keeps every value.
TEST(PrecipFile, ArraysFollowTheFileRead) {
    {
        // The file declares 22222222 gages but gives one COORD card, so it ends while the COORD
        // cards are being read. The row count below 1000 shows the gage arrays were not sized to
        // the declared count first.
        korve_test::TempDir dir;
        auto var = make_state(1, 1, 10.0);
        const auto got = read_text(var.get(), dir,
                                   "EVENT s\nNRGAG 22222222\nNRPDS 3\nCOORD 15 20\n"
                                   "GAGES 2001 7 4 0 0 0.0\n");
        EXPECT_EQ(got.ret, -1);
        EXPECT_EQ(got.out, "");
        EXPECT_LT(var->forcing->gage_values.row_count, 1000);
        EXPECT_EQ(errptr.stop, 0);
    }
    korve_test::TempDir dir;
    auto var = make_state(1, 1, 10.0);
    std::vector<std::string> records;
    const int n = 3000;
    // Record m is dated at minute m - 1 from midnight on 1 January: day 1 + (m - 1) / 1440, then
    // hour and minute. For example, m = 1441 falls on day 2 at 0:00. Gage 1 holds m and gage 2
    // holds -m, so each value shows which record it came from.
    for (int m = 1; m <= n; ++m)
        records.push_back("RATES 2004 1 " + std::to_string(1 + (m - 1) / 1440) + " " +
                          std::to_string((m - 1) % 1440 / 60) + " " + std::to_string((m - 1) % 60) +
                          " " + std::to_string(m) + " " + std::to_string(-m));
    const auto got = read_text(var.get(), dir, event_text("long", "2", {"0 0", "1 1"}, records));
    ASSERT_EQ(got.ret, 1) << got.out;
    // Records are indexed from 1, so 3000 records need a row length of at least 3001.
    ASSERT_GE(var->forcing->gage_values.row_length, n + 1);
    // The values are checked on each side of 1024 and 2048 and at the last record. Values read
    // before the arrays grew must still be there afterwards.
    for (int m : {1, 1024, 1025, 2048, 2049, n}) {
        EXPECT_EQ(var->forcing->gage_values[1][m], m);
        EXPECT_EQ(var->forcing->gage_values[2][m], -m);
    }
}

// An event of radar grid files: FILES in any word, a name after the date or on the next
// line, quoted names with blanks; the names go to the table and the first grid's header
// to the radar container.
TEST(PrecipFile, RadarFileEventKeepsNamesAndFirstHeader) {
    korve_test::TempDir dir;
    // The grid has 3 columns and 2 rows of 50 m cells with its lower-left corner at (1000, 2000).
    // The blank in its name tests quoted names.
    korve_test::write_file(dir.file("first grid.asc"), grid_text(3, 2, 1000, 2000, 50, -9999, {}));
    auto var = make_state(1, 1, 10.0);
    // The name table is allocated before the read, and the reader writes the names into it.
    var->forcing->radar_filenames.alloc(PRECIP_MAX_RADAR_FILES, PRECIP_RADAR_NAME_SIZE, "names");
    // The first name is quoted and follows the date, the second is on the next line, and the third
    // has words after it that are ignored.
    const std::string text = "EVENT radar\nNRGAG RadarFiles\nNRPDS 3\n"
                             "RADAR 2004 1 1 0 0 \"" +
                             dir.file("first grid.asc") +
                             "\"\n"
                             "RADAR 2004 1 1 1 0\n second.asc\n"
                             "RADAR 2004 1 1 2 0 third.asc  trailing words\n";
    const auto got = read_text(var.get(), dir, text);
    ASSERT_EQ(got.ret, 1) << got.out;
    EXPECT_EQ(var->input->precip_radar, 2);
    // The word after NRGAG only marks a radar-file event, and the gage count is set to 1 whatever
    // that word is.
    EXPECT_EQ(var->forcing->nrgag, 1);
    EXPECT_EQ(var->forcing->nrpds, 3);
    EXPECT_EQ(std::string(var->forcing->radar_filenames[0]), dir.file("first grid.asc"));
    EXPECT_EQ(std::string(var->forcing->radar_filenames[1]), "second.asc");
    EXPECT_EQ(std::string(var->forcing->radar_filenames[2]), "third.asc");
    EXPECT_EQ(var->forcing->radar.ncols, 3);
    EXPECT_EQ(var->forcing->radar.nrows, 2);
    // The north edge is the lower edge plus the rows times the cell size: 2000 + 2 × 50 = 2100.
    EXPECT_EQ(var->forcing->radar.radar_north, 2100.0);
    EXPECT_NE(var->forcing->radar.precip_data, nullptr);
}

// A first grid whose header cannot be read stops the run naming the file.
TEST(PrecipFile, RadarEventWithUnreadableFirstHeaderStops) {
    korve_test::TempDir dir;
    auto var = make_state(1, 1, 10.0);
    // No none.asc is written to the folder, so reading the first grid's header fails inside the
    // event read.
    const auto got =
        read_text(var.get(), dir, "EVENT r\nNRGAG files\nNRPDS 1\nRADAR 2004 1 1 0 0 none.asc\n");
    // The header failure stops the run like any other stopping error: 0 is returned and the error
    // code is left at ERR_STOP.
    EXPECT_EQ(got.ret, 0);
    EXPECT_NE(got.out.find("Error: unable to read radar header in file none.asc\n"),
              std::string::npos);
    EXPECT_EQ(errptr.code, ERR_STOP);
}
