// docs/INPUTS.md gives every card of the card table one entry, and lists nothing else as a card,
// so that the reference cannot drift from the program. A card entry is a table row whose first
// cell is the card word alone, in capitals and back-quotes: "| `CARD` |". An entry also says
// "integer" in its arguments where the card takes one, and a card that reads a file points to
// the file's format: a link to a section of the reference, a map (the section on maps), or a
// section of "Input files" that names it.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "input/cards.h"
#include "output/output_card_list.h"
#include "run/driver.h"
#include "run/startup_order.h"

namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

struct entry {
    std::string word;
    int line = 0;
    std::string arguments; // the second cell
    std::string row;       // the whole row
};

// The card entries of the reference, in file order.
std::vector<entry> card_entries(const fs::path& path) {
    std::ifstream in(path);
    std::vector<entry> entries;
    const std::regex form(R"(^\| `([A-Za-z0-9_]+)` \|([^|]*)\|)");
    std::string line;
    int number = 0;
    bool fenced = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        std::smatch m;
        if (!fenced && std::regex_search(line, m, form))
            entries.push_back({m[1].str(), number, m[2].str(), line});
    }
    return entries;
}

fs::path inputs_doc() {
    return fs::path(KORVE_SOURCE_DIR) / ".." / "docs" / "INPUTS.md";
}

// The anchors of the reference's headings, as a link names them: lower case, blanks to
// hyphens, other signs dropped.
std::set<std::string> anchors(const fs::path& path) {
    std::ifstream in(path);
    std::set<std::string> out;
    std::string line;
    bool fenced = false;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        if (fenced || line.empty() || line[0] != '#') continue;
        const std::size_t text = line.find_first_not_of('#');
        std::string a;
        for (std::size_t i = line.find_first_not_of(' ', text); i < line.size(); ++i) {
            const unsigned char c = static_cast<unsigned char>(line[i]);
            if (std::isalnum(c) || c == '_' || c == '-')
                a.push_back(static_cast<char>(std::tolower(c)));
            else if (c == ' ')
                a.push_back('-');
        }
        out.insert(a);
    }
    return out;
}

bool has_word(const std::string& text, const std::string& word) {
    return std::regex_search(text, std::regex("\\b" + word + "\\b", std::regex::icase));
}

TEST(InputsDoc, EveryCardHasOneEntryAndEveryEntryIsACard) {
    install_process_cards();
    const fs::path doc = inputs_doc();
    ASSERT_TRUE(fs::exists(doc)) << doc;

    std::set<std::string> table;
    for (const dq_card& c : dq_catalogue())
        table.insert(upper(c.word));
    ASSERT_GT(table.size(), 300u) << "the card table is not installed whole";

    std::map<std::string, int> first_line;
    for (const auto& [word, line, arguments, row] : card_entries(doc)) {
        EXPECT_EQ(word, upper(word)) << "line " << line << ": card entries are written in capitals";
        const std::string card = upper(word);
        EXPECT_EQ(table.count(card), 1u)
            << "line " << line << ": " << card << " is listed as a card but the program has none";
        const auto [it, fresh] = first_line.emplace(card, line);
        EXPECT_TRUE(fresh) << card << " has two entries, lines " << it->second << " and " << line;
    }
    for (const std::string& card : table)
        EXPECT_EQ(first_line.count(card), 1u) << card << " has no entry in docs/INPUTS.md";
}

// A card that takes an integer says so: the card table gives the kind of every number.
TEST(InputsDoc, EveryIntegerCardIsMarked) {
    install_process_cards();
    std::map<std::string, entry> rows;
    for (const entry& e : card_entries(inputs_doc()))
        rows.emplace(upper(e.word), e);
    for (const dq_card& c : dq_catalogue()) {
        bool integer = c.shape == dq_shape::echo_int || c.shape == dq_shape::numbers;
        if (c.shape == dq_shape::number) integer = c.fields[0].kind == dq_kind::int_value;
        const auto it = rows.find(upper(c.word));
        if (!integer || it == rows.end()) continue;
        EXPECT_TRUE(has_word(it->second.arguments, "integers?"))
            << "line " << it->second.line << ": " << upper(c.word)
            << " takes an integer but its entry does not say \"integer\"";
    }
}

// A card that takes a number gives what the run uses without it, or says the run needs it: a
// row with neither leaves a user guessing. Numbers that only tune an unbuilt process, or cards
// the reference lists as acting on nothing, say so instead.
TEST(InputsDoc, EveryNumericCardGivesItsDefaultOrIsRequired) {
    install_process_cards();
    std::map<std::string, entry> rows;
    for (const entry& e : card_entries(inputs_doc()))
        rows.emplace(upper(e.word), e);
    const std::regex said(
        R"(\bdefaults?\b|\brequired\b|acts on nothing|changes nothing|not available in this build|refused)",
        std::regex::icase);
    for (const dq_card& c : dq_catalogue()) {
        const bool numeric = c.shape == dq_shape::number || c.shape == dq_shape::numbers ||
                             c.shape == dq_shape::echo_int || c.shape == dq_shape::echo_double;
        const auto it = rows.find(upper(c.word));
        if (!numeric || it == rows.end()) continue;
        EXPECT_TRUE(std::regex_search(it->second.row, said))
            << "line " << it->second.line << ": " << upper(c.word)
            << " takes a number but its entry gives no default and does not say \"required\"";
    }
}

// The text of the section that gives the input files' formats, where a format section names
// the cards that read it.
std::string input_files_section(const fs::path& path) {
    std::ifstream in(path);
    std::string text, line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) inside = line == "## Input files";
        if (inside) text += line + "\n";
    }
    return text;
}

// A card that reads a file (a name field that no output takes, or an entry whose arguments
// name a file) points to the file's format: a link to a section, a map, or a format section
// under "Input files" that names it. Cards whose entry says the file is not read are exempt.
TEST(InputsDoc, EveryInputFileHasItsFormat) {
    install_process_cards();
    const std::set<std::string> sections = anchors(inputs_doc());
    const std::string formats = input_files_section(inputs_doc());
    ASSERT_FALSE(formats.empty()) << "docs/INPUTS.md has no section \"Input files\"";
    std::map<std::string, entry> rows;
    for (const entry& e : card_entries(inputs_doc()))
        rows.emplace(upper(e.word), e);
    const std::regex link(R"(\]\(#([a-z0-9_-]+)\))");
    for (const dq_card& c : dq_catalogue()) {
        const std::string card = upper(c.word);
        const auto it = rows.find(card);
        if (it == rows.end() || output_cards().count(card) != 0) continue;
        const entry& e = it->second;
        bool name_field = false;
        for (const dq_field& f : c.fields)
            name_field = name_field || f.kind == dq_kind::text_string;
        const std::string& args = e.arguments;
        const bool file = has_word(args, "file") || has_word(args, "base name");
        // A name field that takes a word, a folder or a series' name holds no file.
        const bool other_name = has_word(args, "folder") || has_word(args, "series name") ||
                                args.find('`') != std::string::npos;
        if (!file && (!name_field || other_name)) continue;
        if (e.row.find("acts on nothing") != std::string::npos ||
            e.row.find("writes nothing") != std::string::npos ||
            e.row.find("not read") != std::string::npos)
            continue;
        bool format =
            has_word(e.row, "maps?") || formats.find("`" + card + "`") != std::string::npos;
        for (auto m = std::sregex_iterator(e.row.begin(), e.row.end(), link);
             m != std::sregex_iterator(); ++m) {
            EXPECT_EQ(sections.count((*m)[1].str()), 1u)
                << "line " << e.line << ": " << card << " links to a section that does not exist: #"
                << (*m)[1].str();
            format = true;
        }
        EXPECT_TRUE(format) << "line " << e.line << ": " << card
                            << " reads a file but its entry gives no format (a link to a "
                               "section, or a map) and no section of \"Input files\" names it";
    }
}

} // namespace
