// Pieces shared by the time-series and elevation-series modules: scanning a file for a
// keyword-delimited block, strict parsing of data lines and the bracketing-interval search.
// Called by timeseries.cpp and elevseries.cpp only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class gFILE;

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
