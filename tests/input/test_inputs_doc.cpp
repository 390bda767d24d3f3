// docs/INPUTS.md gives every card of the card table one entry, and lists nothing else as a card,
// so that the reference cannot drift from the program. A card entry is a table row whose first
// cell is the card word alone, in capitals and back-quotes: "| `CARD` |".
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
#include "run/driver.h"
#include "run/startup_order.h"

namespace {

namespace fs = std::filesystem;

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The card entries of the reference, with the line of each, in file order.
std::vector<std::pair<std::string, int>> card_entries(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::pair<std::string, int>> entries;
    const std::regex entry(R"(^\| `([A-Za-z0-9_]+)` \|)");
    std::string line;
    int number = 0;
    bool fenced = false;
    while (std::getline(in, line)) {
        ++number;
        if (line.rfind("```", 0) == 0) fenced = !fenced;
        std::smatch m;
        if (!fenced && std::regex_search(line, m, entry)) entries.emplace_back(m[1].str(), number);
    }
    return entries;
}

TEST(InputsDoc, EveryCardHasOneEntryAndEveryEntryIsACard) {
    install_process_cards();
    const fs::path doc = fs::path(KORVE_SOURCE_DIR) / ".." / "docs" / "INPUTS.md";
    ASSERT_TRUE(fs::exists(doc)) << doc;

    std::set<std::string> table;
    for (const dq_card& c : dq_catalogue())
        table.insert(upper(c.word));
    ASSERT_GT(table.size(), 300u) << "the card table is not installed whole";

    std::map<std::string, int> first_line;
    for (const auto& [word, line] : card_entries(doc)) {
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

} // namespace
