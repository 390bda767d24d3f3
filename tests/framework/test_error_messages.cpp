// The message table against the golden texts, and the way members enter the messages.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "framework/errors.h"
#include "golden_messages.h"

namespace {

using korve_test::golden_entry;
using korve_test::read_golden;

// Turns a kind into the word the golden file stores for it. EK_NO_ROW leaves the switch and falls
// to the return below, as does any value no case names, so the function always returns a word.
const char* kind_word(error_kind kind) {
    switch (kind) {
    case EK_ERROR:
        return "error";
    case EK_WARNING:
        return "warning";
    case EK_FATAL:
        return "fatal";
    case EK_GO_ON:
        return "go-on";
    case EK_NO_ROW:
        break;
    }
    return "no-row";
}

// Fills every member a message can print with its own value, so a golden text shows which member
// it takes. The negative num2 shows that signs print.
err_struct sample_record(int code) {
    err_struct err;
    err.code = code;
    err.name = "NAME";
    err.file = "FILE";
    err.num1 = 11;
    err.num2 = -22;
    return err;
}

} // namespace

// Every code's kind and text, byte for byte; codes without a row have no kind and no text.
TEST(ErrorMessages, EveryCodeMatchesGolden) {
    // The assertion stops the test before the sweep when the golden file yields any count of rows
    // other than 139.
    const auto golden = read_golden();
    ASSERT_EQ(golden.size(), 139u);
    // The sweep runs from below zero, through ERR_NONE, past ERR_STOP at 4000. Any code the golden
    // file lacks must have kind EK_NO_ROW and empty text.
    for (int code = -2; code <= 5000; ++code) {
        const err_struct err = sample_record(code);
        auto it = golden.find(code);
        if (it == golden.end()) {
            EXPECT_EQ(error_code_kind(code), EK_NO_ROW) << "code " << code;
            EXPECT_EQ(error_message_text(err), "") << "code " << code;
            continue;
        }
        // The kind is compared as its golden word, so the golden file stays plain text.
        EXPECT_EQ(kind_word(error_code_kind(code)), it->second.kind) << "code " << code;
        EXPECT_EQ(error_message_text(err), it->second.text) << "code " << code;
    }
}

// The named constants carry the codes of the table.
TEST(ErrorMessages, NamedCodes) {
    // Pins each named constant to its row, so renumbering a constant fails here and not in a
    // golden diff.
    EXPECT_EQ(ERR_NONE, 0);
    EXPECT_EQ(ERR_OPEN_FILE, 4);
    EXPECT_EQ(ERR_WARN_HYD_FREQ_DEFAULT, 55);
    EXPECT_EQ(ERR_RATING_CURVE_USAGE, 85);
    EXPECT_EQ(ERR_SCHEDULED_RELEASE_USAGE, 87);
    EXPECT_EQ(ERR_RULE_CURVE_USAGE, 89);
    EXPECT_EQ(ERR_RULE_CURVE_SERIES_MISSING, 90);
    EXPECT_EQ(ERR_STREAM_HEAD_SERIES, 127);
    EXPECT_EQ(ERR_OBS_FORMAT, 135);
    EXPECT_EQ(ERR_FATAL_CHANNEL_INPUT, 200);
    EXPECT_EQ(ERR_FATAL_DRAIN_NAN, 300);
    EXPECT_EQ(ERR_CLEAR_STOP, 301);
    EXPECT_EQ(ERR_STOP, 4000);
}

// Members enter the texts unchanged: numbers in plain decimal, texts of any length uncut,
// and printf directives inside a name or file name stay as they are.
TEST(ErrorMessages, MembersEnterTextsUnchanged) {
    // A 3004-character file name and a 200-character name show that no fixed-size buffer cuts a
    // member.
    const std::string long_file = std::string(3000, 'f') + ".dat";
    const std::string long_name(200, 'n');
    struct text_case {
        int code;
        std::string name, file;
        int num1, num2;
        std::string expected;
    };
    // The most negative int is written as -2147483647 - 1 because 2147483648 does not fit an int.
    // The ERR_OPEN_FILE case puts %s, %d, %n and %% into name and file and expects them to print
    // literally.
    const std::vector<text_case> cases = {
        {ERR_XWIN_ORDINATES, "", "", 650, 601,
         "Error: The number of X-windows plot ordinates 650 is greater than the dimension of "
         "the array 601\n"},
        {ERR_INDEX_ID_LIMIT, "", "soil.idx", 3, 0,
         "Index ID exceeds table limit, file: soil.idx [row 3:col 0]\n"},
        {ERR_AQENV_INDEX, "", "", -7, -2147483647 - 1,
         "Error: An index [-7] in the aquatic environment table is greater than the\nnumber of "
         "IDs specified [-2147483648]\n"},
        {ERR_OPEN_FILE, "%s summary %d", "out/%s%n%%.txt", 0, 0,
         "Error: Unable to open %s summary %d file.\n  (File: out/%s%n%%.txt)\n"},
        {ERR_TALF_SOURCE, long_name, long_file, 0, 0,
         "Error: Unable to open TALF data source " + long_name + ", " + long_file + ".\n"},
        {ERR_AQENV_HEADER, "AQUATIC_ENV_KVL10", "aq.env", 0, 0,
         "Error: The header for the aquatic environment file is invalid or does not match \n "
         "the current version. \n The aquatic environment file specified is: aq.env\n The "
         "header should be : AQUATIC_ENV_KVL10"},
    };
    // Each case starts from a fresh record, so members from one case never reach the next.
    for (const auto& c : cases) {
        err_struct err;
        err.code = c.code;
        err.name = c.name;
        err.file = c.file;
        err.num1 = c.num1;
        err.num2 = c.num2;
        EXPECT_EQ(error_message_text(err), c.expected) << "code " << c.code;
    }
}
