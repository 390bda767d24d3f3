/*
 * Reading helpers for series files. series_read_file opens the file and calls a caller's block
 * reader until it returns 0. A block reader can use series_find_block and series_collect_data to
 * pick out the lines between two keywords, and series_parse_line to turn a line into numbers.
 * series_first_interval is a separate lookup over x values those readers have already filled.
 */
#include "input/series_io.h"

#include <algorithm>

#include "framework/gfile.h"
#include "framework/text.h"
#include "input/input_util.h"

using namespace input_util;

bool series_line_begins(std::string_view line, std::string_view keyword) {
    // substr clamps to the line's length, so a line shorter than the keyword never matches, and an
    // empty keyword matches every line; "ENDSERIES" begins with "END".
    return line.substr(0, keyword.size()) == keyword;
}

bool series_next_line(gFILE& file, std::string& line) {
    da_line l;
    if (!daGetWholeLine(l, file)) {
        line.clear();
        return false;
    }
    line = std::move(l.text);
    return true;
}

bool series_find_block(gFILE& file, std::string_view start_kw) {
    std::string line;
    while (series_next_line(file, line))
        if (series_line_begins(line, start_kw)) return true;
    return false;
}

void series_collect_data(gFILE& file, std::string_view end_kw, std::vector<std::string>& out) {
    std::string line;
    while (series_next_line(file, line)) {
        // The end line is consumed but not stored; a file that ends first leaves `out` with every
        // remaining line.
        if (series_line_begins(line, end_kw)) return;
        out.push_back(line);
    }
}

bool series_parse_line(std::string_view line, int nints, int* ints, int nreals, double* reals) {
    // Stops at the first missing or non-whole token; entries filled before it keep their values.
    for (int k = 0; k < nints; ++k)
        if (!whole_int(next_token(line, is_series_sep), ints[k])) return false;
    for (int k = 0; k < nreals; ++k)
        if (!whole_double(next_token(line, is_series_sep), reals[k])) return false;
    return true;
}

int series_first_interval(const std::vector<double>& x, int count, double v, int hint) {
    // With x non-decreasing (the readers refuse other series), the first interval holding v
    // is the one whose left end lies strictly below v: every earlier interval ends at or
    // below that left end. The hint is only a shortcut to that same interval.
    if (hint >= 0 && hint <= count - 2 && x[hint] < v && v <= x[hint + 1]) return hint;
    // lower_bound gives the first j with x[j] >= v, so x[j-1] < v <= x[j]; for x = {0, 1, 1, 2}
    // and v = 1, j = 1 and interval 0 is returned, the same as hint 0 (hint 1 fails its strict
    // test).
    auto it = std::lower_bound(x.begin(), x.begin() + count, v);
    int j = static_cast<int>(it - x.begin());
    if (j >= 1 && j <= count - 1 && x[j - 1] <= v && v <= x[j]) return j - 1;
    // Reached when v equals x[0] (j is 0) or the entries are out of order; scans from the left
    // with non-strict ends.
    for (int i = 0; i <= count - 2; ++i)
        if (x[i] <= v && v <= x[i + 1]) return i;
    return -1;
}

void series_read_file(const std::string& file_name, int (*read_block)(gFILE&),
                      const char* missing_fmt, const char* count_fmt) {
    gFILE file;
    std::string name = file_name;
    if (!file.open(name, "r")) {
        print(format(missing_fmt, file_name.c_str()));
        // Nothing was opened, so there is nothing to close.
        return;
    }
    int n = 0;
    while (read_block(file))
        ++n;
    print(format(count_fmt, n, file_name.c_str()));
    file.close();
}
