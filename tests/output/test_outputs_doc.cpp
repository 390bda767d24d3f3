// docs/OUTPUTS.md names every card whose process writes a file.
//
// The card table does not say which cards are outputs, so the list is derived from the table
// and the sources together. A card's text fields (the option members that receive its file
// name) are followed through the sources under src/ (the table and the option records
// themselves left out), and the card writes a file when one of those names reaches:
//  1. the name argument of an open for writing: a call whose callee contains "open" and one of
//     whose arguments is a write mode ("w", "a", "wb", "ab", "w+", "a+"); the name is the
//     argument just before the mode, as in gFILE::open, fopen and the start-up file table;
//  2. a text parameter of a function that, itself or through such functions, hands that
//     parameter to such an open (the map writers, float_map, the exchange-map writer ...);
//  3. a row of an output table in src/output/: the name column of the map and dataset tables
//     (a lambda that returns the name, or its text) or an initializer row that pairs the name with
//     a stream (a member ending in "_fp").
// A name travels through assignments: into another member whose name ends in "_file" (the
// run-state copies, such as the channel hot-start names built from the card's base name),
// or into a local, within the block that declares it.
// Cards that store their name through their own action (the nutrient and nested-model
// outputs) have no field in the table: an action card whose word begins with "out_" or
// "xybdyoutput_" counts as an output card.
// The derivation is checked too: known outputs must be found and known inputs must not, so
// a change of the sources that blinds it fails here instead of passing silently.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "input/cards.h"
#include "output/output_card_list.h"
#include "run/driver.h"
#include "run/startup_order.h"

namespace {

namespace fs = std::filesystem;

enum class tk : unsigned char { ident, text, punct };

struct token {
    tk kind;
    std::string s; // identifier, string contents, or punctuation
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// C++ tokens without comments, preprocessor lines kept as tokens (harmless here).
std::vector<token> tokenize(const std::string& src) {
    std::vector<token> out;
    const std::size_t n = src.size();
    std::size_t i = 0;
    auto is_id = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < n) {
        const char c = src[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '/') {
            while (i < n && src[i] != '\n')
                ++i;
        } else if (c == '/' && i + 1 < n && src[i + 1] == '*') {
            const std::size_t e = src.find("*/", i + 2);
            i = e == std::string::npos ? n : e + 2;
        } else if (c == '"' || c == '\'') {
            std::string s;
            ++i;
            while (i < n && src[i] != c) {
                if (src[i] == '\\' && i + 1 < n) s += src[i++];
                s += src[i++];
            }
            ++i;
            if (c == '"') out.push_back({tk::text, s});
        } else if (is_id(c)) {
            std::size_t j = i;
            while (j < n && is_id(src[j]))
                ++j;
            out.push_back({tk::ident, src.substr(i, j - i)});
            i = j;
        } else {
            static const char* const two[] = {
                "->", "::", "==", "!=", "<=", ">=", "+=", "-=", "*=", "/=", "&&", "||", "<<", ">>"};
            std::string p(1, c);
            for (const char* t : two)
                if (src.compare(i, 2, t) == 0) p = t;
            out.push_back({tk::punct, p});
            i += p.size();
        }
    }
    return out;
}

bool write_mode(const token& t) {
    static const std::set<std::string> modes = {"w", "a", "wb", "ab", "w+", "a+"};
    return t.kind == tk::text && modes.count(t.s) != 0;
}

bool is_punct(const token& t, std::string_view p) {
    return t.kind == tk::punct && t.s == p;
}

struct range {
    int begin, end; // tokens [begin, end)
};

struct call {
    std::string callee;
    std::vector<range> args;
};

struct source {
    std::string path; // relative to src/
    bool output_folder = false;
    std::vector<token> t;
    std::vector<int> match;       // index of the matching bracket, -1 for other tokens
    std::vector<int> brace;       // innermost enclosing '{', -1 at file level
    std::vector<call> calls;      // every call, in order of its callee
    std::vector<int> call_at;     // index in `calls` of a callee token, -1 otherwise
    std::vector<int> assignment;  // for a right-hand-side token: index of its '=' token
    std::vector<bool> write_name; // token inside the name argument of an open for writing

    bool member(int j) const {
        return j > 0 && (is_punct(t[j - 1], ".") || is_punct(t[j - 1], "->"));
    }
};

bool keyword(const std::string& s) {
    static const std::set<std::string> k = {"if",       "for",           "while",   "switch",
                                            "catch",    "return",        "sizeof",  "alignof",
                                            "decltype", "static_assert", "noexcept"};
    return k.count(s) != 0;
}

std::vector<range> split_args(const source& f, int open, int close) {
    std::vector<range> args;
    int start = open + 1;
    for (int j = open + 1; j < close; ++j) {
        if (f.match[j] > j) {
            j = f.match[j];
            continue;
        }
        if (is_punct(f.t[j], ",")) {
            args.push_back({start, j});
            start = j + 1;
        }
    }
    if (close > open + 1) args.push_back({start, close});
    return args;
}

// Brackets, calls, assignments and the opens for writing of one file.
void analyse(source& f) {
    const int n = static_cast<int>(f.t.size());
    f.match.assign(n, -1);
    f.brace.assign(n, -1);
    f.call_at.assign(n, -1);
    f.assignment.assign(n, -1);
    f.write_name.assign(n, false);
    std::vector<int> stack;
    std::vector<int> braces;
    for (int j = 0; j < n; ++j) {
        f.brace[j] = braces.empty() ? -1 : braces.back();
        const token& tok = f.t[j];
        if (tok.kind != tk::punct) continue;
        if (tok.s == "(" || tok.s == "[" || tok.s == "{") {
            stack.push_back(j);
            if (tok.s == "{") braces.push_back(j);
        } else if ((tok.s == ")" || tok.s == "]" || tok.s == "}") && !stack.empty()) {
            f.match[j] = stack.back();
            f.match[stack.back()] = j;
            if (f.t[stack.back()].s == "{" && !braces.empty()) braces.pop_back();
            stack.pop_back();
        }
    }
    for (int j = 0; j + 1 < n; ++j) {
        if (f.t[j].kind != tk::ident || !is_punct(f.t[j + 1], "(") || keyword(f.t[j].s)) continue;
        const int close = f.match[j + 1];
        if (close < 0) continue;
        f.call_at[j] = static_cast<int>(f.calls.size());
        f.calls.push_back({f.t[j].s, split_args(f, j + 1, close)});
        const call& c = f.calls.back();
        std::string lower = c.callee;
        for (char& ch : lower)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower.find("open") == std::string::npos) continue;
        for (std::size_t a = 1; a < c.args.size(); ++a) {
            // The mode: write modes alone ("w", or a choice such as `exists ? "a" : "w"`).
            const range& r = c.args[a];
            bool mode = false, other = false;
            for (int k = r.begin; k < r.end; ++k)
                if (f.t[k].kind == tk::text) (write_mode(f.t[k]) ? mode : other) = true;
            if (!mode || other) continue;
            for (int k = c.args[a - 1].begin; k < c.args[a - 1].end; ++k)
                f.write_name[k] = true;
        }
    }
    // Right-hand sides of "x = ..." and "x += ...": up to ';' or ',' at their own depth.
    for (int j = 1; j < n; ++j) {
        if (!(is_punct(f.t[j], "=") || is_punct(f.t[j], "+=")) || f.t[j - 1].kind != tk::ident)
            continue;
        for (int k = j + 1; k < n; ++k) {
            const token& tok = f.t[k];
            if (is_punct(tok, ";") || is_punct(tok, ",") || is_punct(tok, ")") ||
                is_punct(tok, "}") || is_punct(tok, "]"))
                break;
            if (f.match[k] > k) {
                for (int m = k; m <= f.match[k]; ++m)
                    f.assignment[m] = j;
                k = f.match[k];
                continue;
            }
            f.assignment[k] = j;
        }
    }
}

// End of the block that encloses token j (exclusive).
int block_end(const source& f, int j) {
    const int b = f.brace[j];
    return b < 0            ? static_cast<int>(f.t.size())
           : f.match[b] < 0 ? static_cast<int>(f.t.size())
                            : f.match[b];
}

bool ends_with(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct corpus {
    std::vector<source> files;
    // identifier -> (file, token) occurrences
    std::map<std::string, std::vector<std::pair<int, int>>> where;
    // function name -> its text parameters that reach an open for writing
    std::map<std::string, std::set<int>> writers;

    // True when token j lies in an argument of a call that hands that argument on to an open
    // for writing. The calls that enclose j are looked at from the innermost out, within
    // j's statement.
    bool in_writer_arg(const source& f, int j) const {
        for (int k = j - 1; k >= 0; --k) {
            const token& t = f.t[k];
            if (t.kind != tk::punct) continue;
            if ((t.s == ")" || t.s == "]" || t.s == "}") && f.match[k] >= 0 && f.match[k] < k) {
                k = f.match[k];
                continue;
            }
            if (t.s == ";" || t.s == "{") return false;
            if (t.s != "(" || k == 0 || f.call_at[k - 1] < 0) continue;
            auto w = writers.find(f.t[k - 1].s);
            if (w == writers.end()) continue;
            const call& c = f.calls[f.call_at[k - 1]];
            for (int a : w->second)
                if (a < static_cast<int>(c.args.size()) && j >= c.args[a].begin &&
                    j < c.args[a].end)
                    return true;
        }
        return false;
    }
};

// Names a body derives from `seed` through assignments (the seed included).
std::set<std::string> body_aliases(const source& f, int from, int to, const std::string& seed) {
    std::set<std::string> names = {seed};
    for (bool grew = true; grew;) {
        grew = false;
        for (int j = from; j < to; ++j) {
            if (f.t[j].kind != tk::ident || f.assignment[j] < 0 || names.count(f.t[j].s) == 0)
                continue;
            const std::string& lhs = f.t[f.assignment[j] - 1].s;
            if (names.insert(lhs).second) grew = true;
        }
    }
    return names;
}

// The functions whose text parameters reach an open for writing, to a fixed point.
void find_writers(corpus& c) {
    struct definition {
        int file, body_begin, body_end;
        std::string name;
        std::vector<std::pair<int, std::string>> text_params;
    };
    std::vector<definition> defs;
    for (int fi = 0; fi < static_cast<int>(c.files.size()); ++fi) {
        const source& f = c.files[fi];
        const int n = static_cast<int>(f.t.size());
        for (int j = 0; j + 1 < n; ++j) {
            if (f.call_at[j] < 0 || f.member(j)) continue;
            int k = f.match[j + 1] + 1;
            while (k < n && f.t[k].kind == tk::ident &&
                   (f.t[k].s == "const" || f.t[k].s == "noexcept" || f.t[k].s == "override"))
                ++k;
            if (k >= n || !is_punct(f.t[k], "{") || f.match[k] < 0) continue;
            definition d{fi, k + 1, f.match[k], f.t[j].s, {}};
            const call& params = f.calls[f.call_at[j]];
            for (int a = 0; a < static_cast<int>(params.args.size()); ++a) {
                const range& r = params.args[a];
                bool text = false;
                std::string name;
                for (int m = r.begin; m < r.end && !is_punct(f.t[m], "="); ++m) {
                    if (f.t[m].kind != tk::ident) continue;
                    if (f.t[m].s == "char" || f.t[m].s == "string") text = true;
                    name = f.t[m].s;
                }
                if (text && !name.empty()) d.text_params.emplace_back(a, name);
            }
            if (!d.text_params.empty()) defs.push_back(std::move(d));
        }
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const definition& d : defs) {
            const source& f = c.files[d.file];
            for (const auto& [index, name] : d.text_params) {
                if (c.writers[d.name].count(index) != 0) continue;
                const std::set<std::string> names = body_aliases(f, d.body_begin, d.body_end, name);
                for (int j = d.body_begin; j < d.body_end; ++j)
                    if (f.t[j].kind == tk::ident && names.count(f.t[j].s) != 0 &&
                        (f.write_name[j] || c.in_writer_arg(f, j))) {
                        c.writers[d.name].insert(index);
                        grew = true;
                        break;
                    }
            }
        }
    }
}

const corpus& sources() {
    static const corpus c = [] {
        corpus c;
        const fs::path root = KORVE_SOURCE_DIR;
        std::vector<fs::path> paths;
        for (const auto& e : fs::recursive_directory_iterator(root)) {
            const fs::path& p = e.path();
            if (p.extension() != ".cpp" && p.extension() != ".h") continue;
            const std::string rel = fs::relative(p, root).generic_string();
            // The card table and the option records name every field without using it.
            if (rel == "input/cards.cpp" || rel == "input/options.h" || rel == "input/options.cpp")
                continue;
            paths.push_back(p);
        }
        std::sort(paths.begin(), paths.end());
        for (const fs::path& p : paths) {
            source f;
            f.path = fs::relative(p, root).generic_string();
            f.output_folder = f.path.rfind("output/", 0) == 0;
            f.t = tokenize(read_file(p));
            analyse(f);
            c.files.push_back(std::move(f));
        }
        for (int fi = 0; fi < static_cast<int>(c.files.size()); ++fi)
            for (int j = 0; j < static_cast<int>(c.files[fi].t.size()); ++j)
                if (c.files[fi].t[j].kind == tk::ident)
                    c.where[c.files[fi].t[j].s].emplace_back(fi, j);
        find_writers(c);
        return c;
    }();
    return c;
}

// Rule 3: the name column of an output table in src/output/.
bool output_table_row(const source& f, int j) {
    if (!f.output_folder) return false;
    int k = j; // head of the member path that ends in j
    while (f.member(k) && k >= 2)
        k -= 2;
    const int n = static_cast<int>(f.t.size());
    // An option group's name (a std::string) is returned as its `.c_str()`.
    int end = j + 1;
    if (end + 3 < n && is_punct(f.t[end], ".") && f.t[end + 1].kind == tk::ident &&
        f.t[end + 1].s == "c_str" && is_punct(f.t[end + 2], "(") && is_punct(f.t[end + 3], ")"))
        end += 4;
    if (k >= 1 && f.t[k - 1].kind == tk::ident && f.t[k - 1].s == "return" && end < n &&
        is_punct(f.t[end], ";"))
        return true;
    // A name held as a string is returned as its text: `return ...name.c_str();`.
    if (k >= 1 && f.t[k - 1].kind == tk::ident && f.t[k - 1].s == "return" && j + 3 < n &&
        is_punct(f.t[j + 1], ".") && f.t[j + 2].s == "c_str" && is_punct(f.t[j + 3], "("))
        return true;
    const int b = f.brace[j];
    if (b < 0 || f.match[b] < 0) return false;
    bool stream = false;
    for (int m = b + 1; m < f.match[b]; ++m) {
        if (is_punct(f.t[m], ";")) return false;
        if (f.t[m].kind == tk::ident && ends_with(f.t[m].s, "_fp")) stream = true;
    }
    return stream;
}

// True when the name held in option member `field` reaches a written file.
bool field_is_written(const corpus& c, const std::string& field) {
    struct local {
        int file, from, to;
        bool operator<(const local& o) const {
            return std::tie(file, from, to) < std::tie(o.file, o.from, o.to);
        }
    };
    std::set<std::string> members = {field};
    std::map<std::string, std::set<local>> locals;
    std::set<std::pair<int, int>> refs;
    auto add_refs = [&]() {
        bool grew = false;
        for (const std::string& m : members) {
            auto it = c.where.find(m);
            if (it == c.where.end()) continue;
            for (const auto& [fi, j] : it->second)
                if (c.files[fi].member(j) && refs.insert({fi, j}).second) grew = true;
        }
        for (const auto& [name, scopes] : locals) {
            auto it = c.where.find(name);
            if (it == c.where.end()) continue;
            for (const auto& [fi, j] : it->second)
                for (const local& l : scopes)
                    if (l.file == fi && j >= l.from && j < l.to && !c.files[fi].member(j) &&
                        refs.insert({fi, j}).second)
                        grew = true;
        }
        return grew;
    };
    for (int round = 0; round < 8 && add_refs(); ++round) {
        for (const auto& [fi, j] : std::vector<std::pair<int, int>>(refs.begin(), refs.end())) {
            const source& f = c.files[fi];
            const int eq = f.assignment[j];
            if (eq < 0) continue;
            const int lhs = eq - 1;
            if (f.member(lhs)) {
                if (ends_with(f.t[lhs].s, "_file")) members.insert(f.t[lhs].s);
            } else {
                locals[f.t[lhs].s].insert({fi, eq, block_end(f, eq)});
            }
        }
    }
    for (const auto& [fi, j] : refs) {
        const source& f = c.files[fi];
        if (f.write_name[j] || c.in_writer_arg(f, j) || output_table_row(f, j)) return true;
    }
    return false;
}

std::string upper(std::string s) {
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

} // namespace

const std::set<std::string>& output_cards() {
    static const std::set<std::string> cards = [] {
        install_process_cards(); // the process folders' cards, as a run has them
        const corpus& c = sources();
        std::set<std::string> out;
        std::map<std::string, bool> written; // per field, computed once
        for (const dq_card& card : dq_catalogue()) {
            const std::string word = card.word;
            bool has_text = false;
            bool writes = false;
            for (const dq_field& f : card.fields) {
                if (f.kind != dq_kind::text_string) continue;
                has_text = true;
                auto it = written.find(f.name);
                if (it == written.end())
                    it = written.emplace(f.name, field_is_written(c, f.name)).first;
                writes = writes || it->second;
            }
            if (!has_text && card.shape == dq_shape::action &&
                (word.rfind("out_", 0) == 0 || word.rfind("xybdyoutput_", 0) == 0))
                writes = true;
            if (writes) out.insert(upper(word));
        }
        return out;
    }();
    return cards;
}

namespace {

bool names_word(const std::string& doc, const std::string& word) {
    auto part = [](char ch) {
        return std::isupper(static_cast<unsigned char>(ch)) ||
               std::isdigit(static_cast<unsigned char>(ch)) || ch == '_';
    };
    for (std::size_t at = doc.find(word); at != std::string::npos; at = doc.find(word, at + 1)) {
        const bool before = at == 0 || !part(doc[at - 1]);
        const bool after = at + word.size() >= doc.size() || !part(doc[at + word.size()]);
        if (before && after) return true;
    }
    return false;
}

TEST(OutputsDoc, TheDerivationFindsTheOutputCardsAndNoInput) {
    const std::set<std::string>& cards = output_cards();
    // One card of each way a name reaches its file.
    for (const char* known : {"SUMMARY",
                              "OUTLET_HYDRO",
                              "OUT_HYD_LOCATION",
                              "CHAN_DEPTH",
                              "DEPTH",
                              "VOL_SED_SUSP",
                              "OV_CON_MAP",
                              "SNOW_TEMP",
                              "WRITE_OV_HOTSTART",
                              "ADJUST_ELEV",
                              "WRITE_CHAN_HOTSTART",
                              "MOIST_TO_BRUK",
                              "BRUK",
                              "Q8_INPUT",
                              "TOTAL_CHAN_N",
                              "FYSSI",
                              "OUT_GWFLUX_LOCATION",
                              "OPTIMIZE",
                              "OUT_HYD_NO3",
                              "XYBDYOUTPUT_STFLOW"})
        EXPECT_EQ(cards.count(known), 1u) << known << " is not found as an output card";
    for (const char* input : {"WATERSHED_MASK", "ELEVATION", "MAPPING_TABLE", "PRECIP_FILE",
                              "ROUGHNESS", "CHANNEL_INPUT", "READ_CHAN_HOTSTART",
                              "READ_OV_HOTSTART", "HMET_ASCII", "MOIST_FROM_BRUK", "SAND_MAP"})
        EXPECT_EQ(cards.count(input), 0u) << input << " is taken for an output card";
}

TEST(OutputsDoc, EveryOutputCardIsDescribed) {
    const fs::path doc_path = fs::path(KORVE_SOURCE_DIR) / ".." / "docs" / "OUTPUTS.md";
    ASSERT_TRUE(fs::exists(doc_path)) << doc_path;
    const std::string doc = read_file(doc_path);
    for (const std::string& card : output_cards())
        EXPECT_TRUE(names_word(doc, card))
            << card << " writes a file but docs/OUTPUTS.md does not name it";
}

} // namespace
