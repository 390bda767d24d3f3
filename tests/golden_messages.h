// The golden texts of the error messages (tests/data/error_messages.golden), for the tests
// that check a message byte for byte. The texts were built with name "NAME", file "FILE",
// num1 11 and num2 -22; golden_message puts other values in their place. The texts of the
// folders' message headers have a golden file of their own (tests/data/folder_messages.golden).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korve_test {

struct golden_entry {
    std::string kind;
    std::string text;
};

// Reads "code <n> <kind> bytes <k>" headers, each followed by k bytes of text and a line feed.
inline std::map<int, golden_entry> read_golden() {
    std::ifstream in(std::string(KORVE_TEST_DATA) + "/error_messages.golden", std::ios::binary);
    std::map<int, golden_entry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream header(line);
        std::string word, kind, bytes_word;
        int code = 0;
        std::size_t bytes = 0;
        header >> word >> code >> kind >> bytes_word >> bytes;
        if (word != "code" || bytes_word != "bytes") {
            ADD_FAILURE() << "bad golden header: " << line;
            break;
        }
        std::string text(bytes, '\0');
        in.read(text.data(), static_cast<std::streamsize>(bytes));
        EXPECT_EQ(in.get(), '\n') << "code " << code;
        entries[code] = {kind, text};
    }
    return entries;
}

// The golden texts of the folders' message headers in file order: "text <namespace>::<name>
// bytes <k>" headers (an array element's name ends in its index, "[i]"), each followed by k
// bytes of text and a line feed.
inline std::vector<std::pair<std::string, std::string>> read_folder_golden() {
    std::ifstream in(std::string(KORVE_TEST_DATA) + "/folder_messages.golden", std::ios::binary);
    std::vector<std::pair<std::string, std::string>> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream header(line);
        std::string word, name, bytes_word;
        std::size_t bytes = 0;
        header >> word >> name >> bytes_word >> bytes;
        if (word != "text" || bytes_word != "bytes") {
            ADD_FAILURE() << "bad golden header: " << line;
            break;
        }
        std::string text(bytes, '\0');
        in.read(text.data(), static_cast<std::streamsize>(bytes));
        EXPECT_EQ(in.get(), '\n') << name;
        entries.emplace_back(name, text);
    }
    return entries;
}

// The golden text of `code` with `name` and `file` in place of NAME and FILE.
inline std::string golden_message(int code, const std::string& name = "NAME",
                                  const std::string& file = "FILE") {
    static const std::map<int, golden_entry> golden = read_golden();
    auto it = golden.find(code);
    if (it == golden.end()) {
        ADD_FAILURE() << "no golden text for code " << code;
        return {};
    }
    std::string text = it->second.text;
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"NAME", name}, {"FILE", file}}) {
        std::size_t p = text.find(from);
        if (p != std::string::npos) text.replace(p, from.size(), to);
    }
    return text;
}

} // namespace korve_test
