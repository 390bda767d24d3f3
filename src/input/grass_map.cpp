#include "input/grass_map.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <map>
#include <vector>

#include <sys/stat.h>

#include "framework/checked_read.h"
#include "framework/gfile.h"
#include "framework/text.h"
#include "framework/threads.h"
#include "input/input_messages.h"
#include "input/input_util.h"

using namespace input_util;

namespace {

// Size of the per-ID count table; larger IDs are counted apart.
constexpr int kCountTable = 10000;

// Longest token kept for a message or a number; longer ones are never numbers.
constexpr size_t kMaxToken = 64;

// Reads the next white-space separated token of the stream (at most kMaxToken characters
// kept, the rest passed over); false at the end of the file.
bool next_stream_token(FILE* fp, std::string& tok, bool& too_long) {
    tok.clear();
    too_long = false;
    int c = getc_unlocked(fp);
    while (c != EOF && is_space(static_cast<char>(c)))
        c = getc_unlocked(fp);
    if (c == EOF) return false;
    while (c != EOF && !is_space(static_cast<char>(c))) {
        if (tok.size() < kMaxToken)
            tok.push_back(static_cast<char>(c));
        else
            too_long = true;
        c = getc_unlocked(fp);
    }
    // The separator after the token is left in the stream, as formatted input leaves it.
    if (c != EOF) ungetc(c, fp);
    return true;
}

// One positional header entry: a label of at most `width` characters, then a number (its
// word kept in `tok`).
bool header_entry(FILE* fp, int width, double& value, std::string& tok) {
    int c = getc_unlocked(fp);
    while (c != EOF && is_space(static_cast<char>(c)))
        c = getc_unlocked(fp);
    for (int n = 0; c != EOF && !is_space(static_cast<char>(c)) && n < width; ++n)
        c = getc_unlocked(fp);
    if (c != EOF) ungetc(c, fp);
    bool too_long;
    if (!next_stream_token(fp, tok, too_long) || too_long) return false;
    // The whole word, a finite number: "60x" or "1e999" is no coordinate or size.
    return check_double_word(tok, -DBL_MAX, DBL_MAX, &value) == read_fault::none;
}

// Reads the rest of the current line (line feed consumed); false at once at end of file.
bool rest_of_line(FILE* fp, std::string& out) {
    out.clear();
    int c = getc_unlocked(fp);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        out.push_back(static_cast<char>(c));
        c = getc_unlocked(fp);
    }
    return true;
}

// True when `v` (or the raw token) equals the header's null value.
bool is_null(const grass_header& h, std::string_view tok, bool numeric, double v) {
    if (!h.has_null) return false;
    if (tok == h.null_text) return true;
    return numeric && h.null_numeric && v == h.null_value;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Why a real-valued row line could not be read whole: nothing wrong, fewer values than the
// columns, a word that is no number, a number beyond a double.
enum class row_fault { none, short_row, not_number, not_finite };

struct row_problem {
    row_fault fault = row_fault::none;
    int col = 0;     // the column of the word, or the count of values found
    std::string tok; // the word (at most kMaxToken characters)
};

// Reads one real-valued row line into the active cells of row r. "*" and the header's null
// value read as 0; values beyond the cols-th are not looked at.
row_problem read_real_row(std::string_view text, int r, int cols, const grass_header& h, int** grid,
                          double* out, int& k, int& zero_cells, bool& any_nonzero) {
    for (int c = 1; c <= cols; ++c) {
        std::string_view tok = next_token(text, is_space);
        if (tok.empty()) return {row_fault::short_row, c - 1, std::string()};
        double v = 0.0;
        const bool star = tok == "*";
        const read_fault f =
            star ? read_fault::not_number : check_double_word(tok, -DBL_MAX, DBL_MAX, &v);
        const bool numeric = f == read_fault::none;
        if (!numeric) v = 0.0;
        if (!star && !numeric && !is_null(h, tok, false, v)) {
            const row_fault why =
                f == read_fault::not_finite ? row_fault::not_finite : row_fault::not_number;
            return {why, c, std::string(tok.substr(0, kMaxToken))};
        }
        if (!numeric || v != 0.0) any_nonzero = true;
        if (is_null(h, tok, numeric, v))
            v = 0.0;
        else
            v *= h.multiplier;
        if (grid[r][c] != 0) {
            out[k++] = v;
            if (v == 0.0) ++zero_cells;
        }
    }
    return {};
}

std::string row_message(const row_problem& p, int r, int cols, const std::string& name) {
    switch (p.fault) {
    case row_fault::short_row:
        return format(input_msg::kMapShortRow, r, name.c_str(), p.col, cols);
    case row_fault::not_number:
        return format(input_msg::kMapNotNumber, p.tok.c_str(), r, p.col, name.c_str());
    case row_fault::not_finite:
        return format(input_msg::kMapNotFinite, p.tok.c_str(), r, p.col, name.c_str());
    case row_fault::none:
        break;
    }
    return std::string();
}

} // namespace

bool grass_read_header(FILE* fp, grass_header& h, const char* name) {
    static const int widths[6] = {6, 6, 5, 5, 5, 5};
    static const char* const sizes[2] = {"rows count", "cols count"};
    double v[6];
    int size[2] = {0, 0};
    flockfile(fp);
    bool ok = true;
    for (int i = 0; i < 6 && ok; ++i) {
        std::string tok;
        ok = header_entry(fp, widths[i], v[i], tok);
        if (!ok || i < 4) continue;
        // The rows and cols are whole numbers by the rule of every count ("24.0" is 24; "24.5"
        // and "2.8e2" are none).
        const read_fault f = check_int_word(tok, INT_MIN, INT_MAX, &size[i - 4]);
        if (f == read_fault::none) continue;
        ok = false;
        if (name != nullptr) {
            funlockfile(fp);
            report_read_fault(f, read_place{name, line_at_position(fp), false}, sizes[i - 4], tok,
                              INT_MIN, INT_MAX);
            return false;
        }
    }
    funlockfile(fp);
    if (!ok) return false;
    h = grass_header();
    h.north = v[0];
    h.south = v[1];
    h.east = v[2];
    h.west = v[3];
    if (!(std::abs(size[0]) < 2000000000) || !(std::abs(size[1]) < 2000000000)) return false;
    h.rows = size[0];
    h.cols = size[1];
    std::string line;
    rest_of_line(fp, line);
    // Optional lines of standard GRASS files; the first other line is the body's start.
    for (;;) {
        long at = std::ftell(fp);
        if (!rest_of_line(fp, line)) break;
        std::string_view rest = line;
        std::string key = lower(next_token(rest, is_space));
        std::string_view val = next_token(rest, is_space);
        if (key == "null:") {
            h.has_null = true;
            h.null_text = std::string(val);
            h.null_numeric = whole_double(val, h.null_value);
        } else if (key == "multiplier:") {
            // A multiplier that is no finite number would scale every value by what it is not.
            double m = 0.0;
            if (check_double_word(val, -DBL_MAX, DBL_MAX, &m) != read_fault::none) return false;
            h.multiplier = m;
        } else if (key != "type:") {
            std::clearerr(fp);
            std::fseek(fp, at, SEEK_SET);
            break;
        }
    }
    return true;
}

grass_int_stream::grass_int_stream(FILE* fp, const grass_header& h) : fp_(fp), h_(h) {
    flockfile(fp_);
    start_ = std::ftell(fp_);
    if (start_ < 0) return;
    // Reading the stream a character at a time cost more than the rest of the map's handling.
    // The file's size gives the first guess of the rest's; a file that grows is still read whole.
    struct stat st;
    size_t want = size_t{1} << 16;
    if (fstat(fileno(fp_), &st) == 0 && st.st_size > start_)
        want = static_cast<size_t>(st.st_size - start_) + 1;
    body_.resize(want);
    size_t have = 0;
    for (;;) {
        have += fread_unlocked(body_.data() + have, 1, body_.size() - have, fp_);
        if (have < body_.size()) break;
        body_.resize(2 * body_.size());
    }
    body_.resize(have);
    if (std::ferror(fp_)) {
        // Left to the character-wise reading, which meets the error as before.
        std::clearerr(fp_);
        std::fseek(fp_, start_, SEEK_SET);
        body_.clear();
        start_ = -1;
    }
}

grass_int_stream::~grass_int_stream() {
    if (start_ >= 0) {
        std::fseek(fp_, start_ + static_cast<long>(at_), SEEK_SET);
        // A read that met the end of the file leaves the end-of-file indicator set.
        if (ended_) (void)getc_unlocked(fp_);
    }
    funlockfile(fp_);
}

int grass_int_stream::next(int& v, std::string& bad) {
    std::string_view tok;
    bool too_long = false;
    if (start_ >= 0) {
        // The token as next_stream_token takes it: at most kMaxToken characters kept.
        const size_t n = body_.size();
        size_t i = at_;
        while (i < n && is_space(body_[i]))
            ++i;
        if (i == n) {
            at_ = n;
            ended_ = true;
            return 0;
        }
        size_t e = i;
        while (e < n && !is_space(body_[e]))
            ++e;
        at_ = e;
        if (e == n) ended_ = true;
        too_long = e - i > kMaxToken;
        tok = std::string_view(body_).substr(i, std::min(e - i, kMaxToken));
    } else {
        if (!next_stream_token(fp_, tok_, too_long)) return 0;
        tok = tok_;
    }
    bool numeric = !too_long && whole_int(tok, v);
    if (!numeric) {
        double d;
        if (is_null(h_, tok, whole_double(tok, d), d) || tok == "*") {
            v = 0;
            last_nonzero_ = true;
            return 1;
        }
        bad = tok;
        return -1;
    }
    last_nonzero_ = (v != 0);
    if (is_null(h_, tok, true, v)) {
        v = 0;
    } else if (h_.multiplier != 1.0) {
        v = static_cast<int>(std::lround(v * h_.multiplier));
    }
    return 1;
}

std::string grass_size_message(const std::string& name, int rows, int cols, int expected_rows,
                               int expected_cols) {
    if (rows != expected_rows && cols != expected_cols)
        return format(input_msg::kMapRowsCols, name.c_str());
    if (rows != expected_rows) return format(input_msg::kMapRows, name.c_str());
    if (cols != expected_cols) return format(input_msg::kMapCols, name.c_str());
    return std::string();
}

void read_grass_map(gFILE& file, const std::string& name, int type, double* north, double* south,
                    double* east, double* west, int* rows, int* cols, int** grid, double* A,
                    double* B, int* ids, int expected_rows, int expected_cols, int quiet) {
    FILE* fp = file.get_fp();
    grass_header h;
    if (fp == nullptr || !grass_read_header(fp, h, name.c_str())) {
        stop_run(format(input_msg::kMapBadHeader, name.c_str()));
        return;
    }
    *north = h.north;
    *south = h.south;
    *east = h.east;
    *west = h.west;
    *rows = h.rows;
    *cols = h.cols;
    std::string size_msg = grass_size_message(name, h.rows, h.cols, expected_rows, expected_cols);
    if (!size_msg.empty()) {
        stop_run(size_msg +
                 format(input_msg::kMapSizes, expected_rows, expected_cols, h.rows, h.cols));
        return;
    }
    if (type < MAPREAD_CELL_VALUES || type > MAPREAD_CELL_IDS) return;

    bool any_nonzero = false;
    int zero_cells = 0;
    if (type == MAPREAD_CELL_VALUES || type == MAPREAD_CELL_VALUES_B) {
        double* out = (type == MAPREAD_CELL_VALUES) ? A : B;
        // The lines are read in order (through the line filter), then the rows are converted
        // on the thread team, each into its own cells: a row's first cell number is known from
        // the grid before any value is read, so the values land as a row-by-row reading puts
        // them. A file that ends early has its rows before the end stored, as before.
        std::vector<std::string> lines(static_cast<size_t>(h.rows));
        int rows_read = 0;
        bool short_file = false;
        da_line line;
        while (rows_read < h.rows) {
            if (!daGetWholeLine(line, file)) {
                short_file = true;
                break;
            }
            lines[static_cast<size_t>(rows_read++)] = line.text;
        }
        std::vector<int> first(static_cast<size_t>(rows_read) + 1, 1);
        for (int r = 1; r <= rows_read; ++r) {
            int active = 0;
            for (int c = 1; c <= h.cols; ++c)
                if (grid[r][c] != 0) ++active;
            first[static_cast<size_t>(r)] = first[static_cast<size_t>(r) - 1] + active;
        }
        const bool team = static_cast<long long>(rows_read) * h.cols >= kParallelHeavy;
        int zeros = 0;
        int nonzero = 0;
        // Each row notes its own problem; the first row's in the file is the one reported.
        std::vector<row_problem> problems(static_cast<size_t>(rows_read) + 1);
#pragma omp parallel for schedule(dynamic, 8) reduction(+ : zeros, nonzero) if (team)
        for (int r = 1; r <= rows_read; ++r) {
            int k = first[static_cast<size_t>(r) - 1];
            int z = 0;
            bool any = false;
            problems[static_cast<size_t>(r)] = read_real_row(lines[static_cast<size_t>(r) - 1], r,
                                                             h.cols, h, grid, out, k, z, any);
            zeros += z;
            nonzero += any ? 1 : 0;
        }
        for (int r = 1; r <= rows_read; ++r) {
            const row_fault f = problems[static_cast<size_t>(r)].fault;
            // The last line of a file that ends early is cut by that end, which is named.
            if (f == row_fault::none || (f == row_fault::short_row && short_file && r == rows_read))
                continue;
            stop_run(row_message(problems[static_cast<size_t>(r)], r, h.cols, name));
            return;
        }
        zero_cells = zeros;
        any_nonzero = nonzero > 0;
        if (short_file) {
            stop_run(format(input_msg::kMapEof, name.c_str()));
            return;
        }
    } else {
        std::vector<int> num;
        std::map<int, int> num_large;
        if (type == MAPREAD_CELL_IDS) num.assign(kCountTable, 0);
        std::string bad, msg;
        {
            grass_int_stream in(fp, h);
            int k = 1;
            for (int r = 1; r <= h.rows && msg.empty(); ++r) {
                for (int c = 1; c <= h.cols; ++c) {
                    int v = 0;
                    int got = in.next(v, bad);
                    if (got == 0) {
                        msg = format(input_msg::kMapEof, name.c_str());
                        break;
                    }
                    if (got < 0) {
                        msg = format(input_msg::kMapNotInteger, bad.c_str(), r, c, name.c_str());
                        break;
                    }
                    if (in.last_nonzero()) any_nonzero = true;
                    if (type == MAPREAD_GRID) {
                        grid[r][c] = v;
                    } else if (grid[r][c] != 0) {
                        if (v < 0) {
                            msg = format(input_msg::kMapNegativeId, v, r, c, name.c_str());
                            break;
                        }
                        ids[k++] = v;
                        if (v < kCountTable)
                            ++num[v];
                        else
                            ++num_large[v];
                    }
                }
            }
        }
        if (!msg.empty()) {
            stop_run(msg);
            return;
        }
        if (type == MAPREAD_CELL_IDS && quiet != 1) {
            for (int id = 1; id < kCountTable; ++id)
                if (num[id] > 0)
                    print(format(input_msg::kMapCategoryCount, name.c_str(), id, num[id]));
            for (const auto& [id, n] : num_large)
                print(format(input_msg::kMapCategoryCount, name.c_str(), id, n));
        }
    }
    if (!any_nonzero) print(format(input_msg::kMapOnlyZeros, name.c_str()));
    if (zero_cells > 0 && quiet != 1)
        print(format(input_msg::kMapZeroCells, zero_cells, name.c_str()));
}

void talf_read_map(int, const std::string&, const std::string&, int, double*, double*, double*,
                   double*, int*, int*, int**, double*, double*, int*, int, int) {}

int talf_check_prop_path(int, const std::string&, const std::string&) {
    return 0;
}
