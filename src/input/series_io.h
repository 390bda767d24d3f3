// Pieces shared by the time-series and elevation-series modules: scanning a file for a
// keyword-delimited block, strict parsing of data lines and the bracketing-interval search.
// Called by timeseries.cpp and elevseries.cpp only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "input/input_util.h"

class gFILE;

// Appends a record at the tail of a list of records linked by `next`.
template <class S> void series_append(S*& head, S*& tail, S* s) {
    s->next = nullptr;
    if (head == nullptr)
        head = s;
    else
        tail->next = s;
    tail = s;
}

// Deletes every record of a list and clears its head.
template <class S> void series_free(S*& head) {
    while (head != nullptr) {
        S* next = head->next;
        delete head;
        head = next;
    }
}

// The first record whose whole name equals `name`, trailing blanks, TABs and CRs of both
// aside; null when none.
template <class S> S* series_find(S* head, const std::string& name) {
    std::string_view want = input_util::trim_name_end(name);
    for (S* s = head; s != nullptr; s = s->next)
        if (input_util::trim_name_end(s->name) == want) return s;
    return nullptr;
}

// Opens a series file and reads it block by block with `read_block` until it returns 0, then
// prints `count_fmt` with the number of blocks read and the name; a file that does not open
// prints `missing_fmt` with the name only (the run goes on).
void series_read_file(const std::string& file_name, int (*read_block)(gFILE&),
                      const char* missing_fmt, const char* count_fmt);

// Fills x and v from data lines with parse(line, &x, &v) (true when the line is good).
// Returns 0 when every line is good and x never decreases, k for a bad line k (1-based) and
// -k when line k's x lies below the previous one.
template <class P>
int series_fill(const std::vector<std::string>& data, std::vector<double>& x,
                std::vector<double>& v, P parse) {
    x.resize(data.size());
    v.resize(data.size());
    for (size_t k = 0; k < data.size(); ++k) {
        const int line = static_cast<int>(k) + 1;
        if (!parse(data[k], &x[k], &v[k])) return line;
        if (k > 0 && x[k] < x[k - 1]) return -line;
    }
    return 0;
}

// True when `line` begins with `keyword` (case-sensitive, at column 1).
bool series_line_begins(std::string_view line, std::string_view keyword);

// Reads lines until one begins with `start_kw`; false when the file ends first.
bool series_find_block(gFILE& file, std::string_view start_kw);

// Reads the next line into `line`; false (and `line` empty) at the end of the file.
bool series_next_line(gFILE& file, std::string& line);

// Collects the lines after the current position up to one beginning with `end_kw` (consumed)
// or the end of the file.
void series_collect_data(gFILE& file, std::string_view end_kw, std::vector<std::string>& out);

// Parses the leading tokens of `line` (blank, TAB, comma or CR separated) as `nints`
// integers then `nreals` reals; true when all are there and whole numbers. Later tokens are
// not looked at.
bool series_parse_line(std::string_view line, int nints, int* ints, int nreals, double* reals);

// Index i of the first interval [x[i], x[i+1]] that holds v, for non-decreasing x of `count`
// entries with x[0] < v < x[count-1]; `hint` is tried first and never changes the answer.
// Returns -1 when no interval holds v (possible only for entries out of order).
int series_first_interval(const std::vector<double>& x, int count, double v, int hint);
