#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "framework/gfile.h"
#include "framework/text.h"

namespace fs = std::filesystem;

namespace {

// A file with the given bytes in a fresh temp folder, opened for reading.
class TextFile : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetNamingSettings();
        char tmpl[] = "/tmp/korve_text_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override {
        daSetLineFilter(nullptr);
        file.close();
        fs::remove_all(dir);
        ResetNamingSettings();
    }
    void open_with(const std::string& bytes) {
        std::string path = dir + "/in.txt";
        std::ofstream(path, std::ios::binary) << bytes;
        ASSERT_TRUE(file.open(path.c_str(), "r"));
    }
    std::string dir;
    gFILE file;
};

} // namespace

TEST(TextWords, ReadStringCases) {
    struct Case {
        std::string line, word;
        int result;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"   \"my file.txt\", next", "my file.txt", 1, "next"},
        {"ab\"cd ef", "ab\"cd", 1, "ef"}, // a quote inside a word is ordinary
        {" , ,\t ", "", 0, " , ,\t "},    // only delimiters: line unchanged
        {"", "", 0, ""},
        {"\"\" abc", "", 0, "   abc"}, // empty quoted word: quotes blanked
        {"\"unclosed text, here", "unclosed text, here", 1, ""},
        {"last\r", "last", 1, ""}, // a CR is a blank
        {"one\rtwo", "one", 1, "two"},
        {"a,b", "a", 1, "b"},
        {"\"x y\"z w", "x y", 1, "z w"},
        {"\tone\t two", "one", 1, "two"},
        {"\n\nword\n", "word", 1, ""},
    };
    for (const Case& c : cases) {
        da_line line(c.line);
        std::string word = "junk";
        EXPECT_EQ(daReadString(line, word), c.result) << c.line;
        EXPECT_EQ(word, c.word) << c.line;
        EXPECT_STREQ(line.rest(), c.rest.c_str()) << c.line;
    }
}

TEST(TextWords, WordsAfterEmptyQuotesAndStartOffset) {
    da_line line("\"\" abc");
    std::string word;
    EXPECT_EQ(daReadString(line, word), 0);
    EXPECT_EQ(daReadString(line, word), 1);
    EXPECT_EQ(word, "abc");

    // A reader may start taking words part way into a line.
    da_line row("000012 series name", 6);
    EXPECT_EQ(daReadString(row, word), 1);
    EXPECT_EQ(word, "series");
}

TEST(TextWords, NumberCases) {
    struct Case {
        std::string line;
        bool as_int;
        double value;
        int result;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"3.7 next", true, 3, 1, "next"},
        {"3.7 next", false, 3.7, 1, "next"},
        {"abc 2.5", false, 0, 1, "2.5"}, // not a number: consumed, value 0
        {"", false, 0, 0, ""},
        {"  ,, ", true, 0, 0, "  ,, "},
        {"\r", false, 0, 0, "\r"}, // a lone CR is no word for a number
        {"\r", true, 0, 0, "\r"},
        {"1.5,2.5", false, 1.5, 1, "2.5"},
        {"12abc x", true, 12, 1, "x"},
        {"1e3", false, 1000, 1, ""},
        {"-42\r", true, -42, 1, ""},
        {"+ 1", true, 0, 1, "1"},
        {"\r5", true, 5, 1, ""},
        {"99999999999", true, INT_MAX, 1, ""},
        {"-99999999999", true, INT_MIN, 1, ""},
        {"\"7\" 8", true, 0, 1, "8"}, // no quote handling for numbers
    };
    for (const Case& c : cases) {
        da_line line(c.line);
        if (c.as_int) {
            int v = 99;
            EXPECT_EQ(daReadInt(line, &v), c.result) << c.line;
            EXPECT_EQ(v, static_cast<int>(c.value)) << c.line;
        } else {
            double v = 99;
            EXPECT_EQ(daReadDouble(line, &v), c.result) << c.line;
            EXPECT_DOUBLE_EQ(v, c.value) << c.line;
        }
        EXPECT_STREQ(line.rest(), c.rest.c_str()) << c.line;
    }
}

TEST(TextWords, ReadingAWholeRow) {
    da_line line("CARD 1, 2.5\t-3 x 7\r");
    std::string word;
    int i = 0;
    double d = 0;
    ASSERT_EQ(daReadString(line, word), 1);
    EXPECT_EQ(word, "CARD");
    EXPECT_EQ(daReadLong(line, &i), 1);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(daReadFloat(line, &d), 1);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(daReadInt(line, &i), 1);
    EXPECT_EQ(i, -3);
    EXPECT_EQ(daReadDouble(line, &d), 1); // "x": a word, but no number
    EXPECT_EQ(d, 0);
    EXPECT_EQ(daReadDouble(line, &d), 1); // "7\r": the CR trails the number
    EXPECT_EQ(d, 7);
    EXPECT_TRUE(line.at_end());
    EXPECT_EQ(daReadDouble(line, &d), 0);
}

TEST(TextWords, LongWordsAreKeptWholeOrRefused) {
    const std::string longest(DA_MAX_WORD, 'n');
    std::string word;
    da_line ok(longest + " tail");
    EXPECT_EQ(daReadString(ok, word), 1);
    EXPECT_EQ(word, longest);
    EXPECT_STREQ(ok.rest(), "tail");

    // Quoted, with a blank inside: still one word of the longest length.
    const std::string spaced = std::string(1000, 'a') + " " + std::string(DA_MAX_WORD - 1001, 'b');
    da_line quoted("\"" + spaced + "\"");
    EXPECT_EQ(daReadString(quoted, word), 1);
    EXPECT_EQ(word, spaced);

    const std::string text = "\"" + longest + "x\" tail";
    da_line too_long(text);
    testing::internal::CaptureStdout();
    EXPECT_EQ(daReadString(too_long, word), 0);
    EXPECT_EQ(daReadDelimitedString(too_long, word), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(word, "");
    EXPECT_EQ(too_long.text, text); // refused, never cut
    EXPECT_EQ(too_long.pos, 0u);
    EXPECT_NE(out.find("a word of 2056 characters is longer than the 2055 characters allowed"),
              std::string::npos)
        << out;
}

TEST(TextWords, DelimitedString) {
    struct Case {
        std::string line, word;
        int result;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"  \"a b, c\" next", "a b, c", 1, "next"},
        {"xabc def", "abc def", 1, ""}, // whatever stands first is dropped
        {"\"\" next", "", 1, "next"},
        {" ,\t", "", 0, " ,\t"},
    };
    for (const Case& c : cases) {
        da_line line(c.line);
        std::string word;
        EXPECT_EQ(daReadDelimitedString(line, word), c.result) << c.line;
        EXPECT_EQ(word, c.word) << c.line;
        EXPECT_STREQ(line.rest(), c.rest.c_str()) << c.line;
    }
}

TEST(TextStrings, DeleteAndTrim) {
    struct DeleteCase {
        std::string s;
        unsigned pos, n;
        int result;
        std::string after;
    };
    const std::vector<DeleteCase> deletes = {
        {"abcdef", 1, 2, 0, "adef"}, {"abcdef", 4, 10, 0, "abcd"}, {"abc", 3, 1, 0, "abc"},
        {"abc", 4, 1, -1, "abc"},    {"abc", 0, 3, 0, ""},
    };
    for (const DeleteCase& c : deletes) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s", c.s.c_str());
        EXPECT_EQ(daInDelete(buf, c.pos, c.n), c.result) << c.s << " " << c.pos;
        EXPECT_STREQ(buf, c.after.c_str()) << c.s << " " << c.pos;
        std::string s = c.s;
        EXPECT_EQ(daInDelete(s, c.pos, c.n), c.result) << c.s << " " << c.pos;
        EXPECT_EQ(s, c.after) << c.s << " " << c.pos;
    }

    const std::vector<std::pair<std::string, std::string>> quotes = {
        {"\"", ""},   {"\"a b\"", "a b"}, {"a\"", "a"},     {"\"a", "a"},
        {"\"\"", ""}, {"", ""},           {"a\"b", "a\"b"}, {"\"\"\"", "\""},
    };
    for (const auto& [in, out] : quotes) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s", in.c_str());
        daRemoveQuote(buf);
        EXPECT_STREQ(buf, out.c_str()) << in;
        std::string s = in;
        daRemoveQuote(s);
        EXPECT_EQ(s, out) << in;
    }
    daRemoveQuote(static_cast<char*>(nullptr));

    const std::vector<std::pair<std::string, std::string>> eolns = {
        {"a\r\n", "a"}, {"a\r", "a\r"}, {"a\n\n", "a\n"}, {"", ""}, {"a", "a"}};
    for (const auto& [in, out] : eolns) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s", in.c_str());
        daRemoveEoln(buf);
        EXPECT_STREQ(buf, out.c_str());
        std::string s = in;
        daRemoveEoln(s);
        EXPECT_EQ(s, out);
    }

    char mixed[] = "MiXeD_Case 1";
    daMakeLowercase(mixed);
    EXPECT_STREQ(mixed, "mixed_case 1");
    std::string upper = "ABC";
    daMakeLowercase(upper);
    EXPECT_EQ(upper, "abc");
}

TEST(TextStrings, PointerToXthWord) {
    EXPECT_TRUE(IsWhitespace('\0'));
    EXPECT_FALSE(IsWhitespace(','));
    EXPECT_TRUE(IsWhitespace('\r'));

    struct Case {
        std::string s;
        int n;
        std::string from_there;
    };
    const std::vector<Case> cases = {
        {"MAP", 2, "P"},                         // one word: its last character
        {"INDEX_MAP Soil Type", 2, "Soil Type"}, // inner blank kept
        {"  a\t\tb,c d", 2, "b,c d"},            // a comma does not separate here
        {"abc   ", 2, " "},
        {"a b c", 3, "c"},
        {"a b c", 1, "a b c"},
    };
    for (const Case& c : cases) {
        std::vector<char> buf(c.s.begin(), c.s.end());
        buf.push_back('\0');
        char* p = PointerToXthWord(c.n, buf.data());
        EXPECT_STREQ(p, c.from_there.c_str()) << c.s;
    }
    char empty[] = "";
    EXPECT_EQ(PointerToXthWord(2, empty), empty);
}

TEST(TextStrings, Cmp) {
    struct Case {
        std::string a, b;
        bool case_sensitive, equal;
    };
    const std::vector<Case> cases = {
        {"MANNING_N 0.035", "manning_n", false, true},
        {"MANNING_N_GIVEN 1", "manning_n", false, false}, // never a prefix match
        {"MANN", "manning_n", false, false},
        {"  ,\t", "", false, true},           // no word equals an empty keyword
        {"\"Key\" rest", "key", false, true}, // quotes are not part of a word
        {"\"Quoted Key\" rest", "\"quoted key\"", false, true},
        {"\"Quoted Key\" rest", "quoted key", false, false},
        {"Key,rest", "key", false, true},
        {"Key", "key", true, false},
        {"key rest", "key other", true, true},
        {"KEY\r", "key", false, true}, // a CR is a blank
    };
    for (const Case& c : cases) {
        char a[64];
        std::snprintf(a, sizeof a, "%s", c.a.c_str());
        EXPECT_EQ(cmp(a, c.b.c_str(), c.case_sensitive), c.equal) << c.a << " | " << c.b;
        EXPECT_STREQ(a, c.a.c_str()); // argument unchanged
    }
    EXPECT_TRUE(cmp("same text", "same text"));
    EXPECT_FALSE(cmp("same text", "same"));
}

TEST_F(TextFile, LinesCrLfAndLastLineWithoutLineFeed) {
    open_with("first line\nsecond\r\n\nlast 42");
    da_line line;
    std::vector<std::string> got;
    while (daGetLine(line, file)) {
        got.push_back(line.text);
        EXPECT_FALSE(line.cut);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"first line", "second", "", "last 42"}));
    // After the end the line keeps what a reader had left of it.
    EXPECT_EQ(line.text, "last 42");
    std::string word;
    EXPECT_EQ(daReadString(line, word), 1);
    EXPECT_EQ(daGetLine(line, file), 0);
    EXPECT_STREQ(line.rest(), "42");
    EXPECT_TRUE(file.get_eof_status());
}

// A CR LF pair, and a CR that ends the file, end a line as a line feed does; a lone CR stays
// in the line as a blank.
TEST_F(TextFile, CrLfLineEnds) {
    const std::string exact(DA_LINE_SIZE - 1, 'b');
    struct crlf_case {
        std::string bytes;
        std::vector<std::string> lines;
        int cuts;
    };
    const std::vector<crlf_case> cases = {
        {"a b\r\nc\r\n", {"a b", "c"}, 0},
        {"\r\n\r\nx", {"", "", "x"}, 0},
        {"last\r", {"last"}, 0},
        {"a\rb\n", {"a\rb"}, 0},
        {"a\r\r\n", {"a\r"}, 0},
        {exact + "\r\nnext\r\n", {exact, "next"}, 0}, // the limit counts no line end
        {exact + "\rX\n", {exact, "X"}, 1},           // a lone CR at the limit parts the pieces
    };
    for (const crlf_case& c : cases) {
        file.close();
        open_with(c.bytes);
        da_line line;
        std::vector<std::string> got;
        int cuts = 0;
        while (daGetLine(line, file)) {
            got.push_back(line.text);
            cuts += line.cut ? 1 : 0;
        }
        EXPECT_EQ(got, c.lines) << c.bytes.substr(0, 20);
        EXPECT_EQ(cuts, c.cuts) << c.bytes.substr(0, 20);
    }
}

// The whole-line reader takes its lines a run of characters at a time; it must end, cut and
// leave them exactly as the character-wise reading (a data line of no practical limit) does.
TEST_F(TextFile, WholeLinesAreTheCharacterWiseLines) {
    using namespace std::string_literals;
    const std::string big(100000, 'q');
    const std::vector<std::string> cases = {
        "", "\n", "a", "a\n", "a\r", "a\r\n", "\r", "\r\r", "a\r\r\n", "a\rb\n", "\r\n\r\nx",
        "x\0y\nz\0\r\n"s, "\n\n\r\n \t\n", big + "\r\n" + big + "\rtail", "one\ntwo\r\nthree",
    };
    for (const std::string& bytes : cases) {
        std::vector<std::string> lines[2];
        std::vector<bool> ends[2];
        for (int whole = 0; whole < 2; ++whole) {
            file.close();
            open_with(bytes);
            da_line line("before", 2);
            while (whole ? daGetWholeLine(line, file) : daGetDataLine(line, file, INT_MAX)) {
                EXPECT_EQ(line.pos, 0u);
                EXPECT_FALSE(line.cut);
                lines[whole].push_back(line.text);
                ends[whole].push_back(file.get_eof_status());
            }
            lines[whole].push_back(line.text); // what the line keeps after the end
            ends[whole].push_back(file.get_eof_status());
        }
        EXPECT_EQ(lines[1], lines[0]) << bytes.substr(0, 20);
        EXPECT_EQ(ends[1], ends[0]) << bytes.substr(0, 20);
    }
}

TEST_F(TextFile, OverlongLineComesInPiecesOrWhole) {
    const std::string big(30000, 'a');
    const std::string exact(DA_LINE_SIZE - 1, 'b');
    open_with(big + "\n" + exact + "\nnext\n" + big);
    da_line line;
    ASSERT_EQ(daGetLine(line, file), 1);
    EXPECT_EQ(line.text.size(), DA_LINE_SIZE - 1);
    EXPECT_TRUE(line.cut);
    ASSERT_EQ(daGetLine(line, file), 1);
    EXPECT_EQ(line.text, std::string(30000 - (DA_LINE_SIZE - 1), 'a'));
    EXPECT_FALSE(line.cut);
    ASSERT_EQ(daGetLine(line, file), 1); // exactly at the limit: whole, no empty extra line
    EXPECT_EQ(line.text, exact);
    EXPECT_FALSE(line.cut);
    ASSERT_EQ(daGetLine(line, file), 1);
    EXPECT_EQ(line.text, "next");
    ASSERT_EQ(daGetWholeLine(line, file), 1);
    EXPECT_EQ(line.text, big);
    EXPECT_FALSE(line.cut);
    EXPECT_EQ(daGetWholeLine(line, file), 0);
}

TEST_F(TextFile, DataLineLimitAndClosedFile) {
    open_with("abcdefgh\nxy\n");
    da_line line;
    EXPECT_EQ(daGetDataLine(line, file, 1), 0);
    ASSERT_EQ(daGetDataLine(line, file, 5), 1);
    EXPECT_EQ(line.text, "abcd");
    EXPECT_TRUE(line.cut);
    ASSERT_EQ(daGetDataLine(line, file, 5), 1);
    EXPECT_EQ(line.text, "efgh");
    EXPECT_FALSE(line.cut);
    ASSERT_EQ(daGetDataLine(line, file, 5), 1);
    EXPECT_EQ(line.text, "xy");

    gFILE closed;
    EXPECT_EQ(daGetLine(line, closed), 0);
    EXPECT_EQ(line.text, "xy");
}

TEST_F(TextFile, ManyWordsOnOneLongLine) {
    // 200,000 numbers on one line, taken word by word from the front.
    std::string row;
    const int n = 200000;
    for (int i = 1; i <= n; ++i)
        row += std::to_string(i) + (i % 3 ? " " : ",");
    open_with(row + "\n");
    da_line line;
    ASSERT_EQ(daGetWholeLine(line, file), 1);
    int v = 0, count = 0;
    long long sum = 0;
    while (daReadInt(line, &v)) {
        ++count;
        sum += v;
    }
    EXPECT_EQ(count, n);
    EXPECT_EQ(sum, static_cast<long long>(n) * (n + 1) / 2);
}

// An installed filter sees every line (or piece of a cut line) that each line reader returns,
// after its line end is gone, and the line is read from the start of the filtered text; with
// the filter removed the lines come as they stand.
TEST_F(TextFile, LineFilterRewritesEveryLineRead) {
    static std::vector<std::string> seen;
    seen.clear();
    const da_line_filter bracket = [](std::string& line) {
        seen.push_back(line);
        line = "<" + line + ">";
    };
    daSetLineFilter(bracket);
    open_with("first line\r\nsecond\nabcdefgh\n" + std::string(30000, 'w') + "\nraw\n");
    da_line line("old text", 4);
    ASSERT_EQ(daGetLine(line, file), 1);
    EXPECT_EQ(line.text, "<first line>");
    EXPECT_EQ(line.pos, 0u);
    std::string word;
    ASSERT_EQ(daReadString(line, word), 1);
    EXPECT_EQ(word, "<first");
    ASSERT_EQ(daGetDataLine(line, file, 4), 1); // the first piece of a cut line
    EXPECT_EQ(line.text, "<sec>");
    EXPECT_TRUE(line.cut);
    ASSERT_EQ(daGetDataLine(line, file, 4), 1);
    EXPECT_EQ(line.text, "<ond>");
    ASSERT_EQ(daGetLine(line, file), 1);
    EXPECT_EQ(line.text, "<abcdefgh>");
    ASSERT_EQ(daGetWholeLine(line, file), 1);
    EXPECT_EQ(line.text, "<" + std::string(30000, 'w') + ">");
    EXPECT_EQ(seen, (std::vector<std::string>{"first line", "sec", "ond", "abcdefgh",
                                              std::string(30000, 'w')}));

    daSetLineFilter(nullptr);
    ASSERT_EQ(daGetLine(line, file), 1);
    EXPECT_EQ(line.text, "raw");
    daSetLineFilter(bracket);
    EXPECT_EQ(daGetLine(line, file), 0); // no line read, nothing filtered
    EXPECT_EQ(line.text, "raw");
    EXPECT_EQ(seen.size(), 5u);
}
