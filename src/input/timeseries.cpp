/*
 * Keeps every named series of the run in one linked list, filled from the blocks of time-series
 * files and from the dated tables of XY files, and evaluates a series at a time by linear
 * interpolation between entries. A relative series holds times measured from the all-zero date
 * until tsUpdateRelativeTimes adds the simulation start, so anchoring has to happen after reading
 * and before any evaluation. Lookups may run on OpenMP threads: they share each series' last_index
 * hint through relaxed atomics and raise errors inside a named critical section. A second list
 * maps mapping-table indices to series, newest first.
 */
#include "input/timeseries.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "framework/calendar.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "input/input_messages.h"
#include "input/input_util.h"
#include "input/series_io.h"

using namespace input_util;

ts_struct* ts_listhead = nullptr;
ts_index_entry* ts_table_listhead = nullptr;

namespace {

// Tail of the series list, passed with the head to series_append; tsDestroyTheList resets it
// together with the head.
ts_struct* ts_listtail = nullptr;

// Julian time of the all-zero date: relative entries count from it until anchored.
constexpr double kRelativeOrigin = 1721028.5;

// Code 4000 raised from any thread: the error record has no lock of its own.
void stop_locked(const std::string& text) {
#pragma omp critical(korve_error_record)
    stop_run(text);
}

// The whole-line name of a block: white space trimmed, then one pair of quotes removed.
std::string name_from_line(std::string_view line) {
    std::string_view s = trim(line);
    if (!s.empty() && s.front() == '"') s.remove_prefix(1);
    if (!s.empty() && s.back() == '"') s.remove_suffix(1);
    return std::string(s);
}

// f holds year, month, day, hour and minute, with seconds 0; a relative date is shifted so that
// the all-zero date gives time 0.
double date_to_time(const int* f, int relative) {
    double t = greg_2_jul(f[0], f[1], f[2], f[3], f[4], 0.0);
    return relative ? t - kRelativeOrigin : t;
}

// Common checks of the lookups; true when the series can be searched.
bool series_usable(const ts_struct* ts) {
    if (ts == nullptr) {
        stop_locked(input_msg::kTsNoSeries);
        return false;
    }
    // A series with no entries has no values[0] to hold, so it is reported instead of read.
    if (ts->count <= 0) {
        stop_locked(format(input_msg::kTsNoEntries, ts->name.c_str()));
        return false;
    }
    return true;
}

// Interval of t strictly inside the series' range; -1 (reported) when out of order.
int interval_of(double t, const ts_struct* ts) {
    // The hint only speeds up the search; a lookup whose order check fails is printed but does not
    // stop the run, and callers fall back to 0.
    int hint = ts->last_index.load(std::memory_order_relaxed);
    int i = series_first_interval(ts->times, ts->count, t, hint);
    if (i < 0) {
#pragma omp critical(korve_error_record)
        print(format(input_msg::kTsMessedUp, ts->name.c_str()));
    }
    return i;
}

} // namespace

ts_struct* tsCreateEmptyTimeSeries() {
    ts_struct* ts = new ts_struct;
    tsAddTSToList(ts);
    return ts;
}

void tsAddTSToList(ts_struct* series) {
    series_append(ts_listhead, ts_listtail, series);
}

void tsDestroyTheList() {
    series_free(ts_listhead);
    ts_listtail = nullptr;
    series_free(ts_table_listhead);
}

int tsReadCard(const std::string& line) {
    if (series_line_begins(line, "KORVE_TS")) return 0;
    if (series_line_begins(line, "RELATIVE")) return 1;
    if (series_line_begins(line, "ABSOLUTE")) return 2;
    if (series_line_begins(line, "END_TS")) return 3;
    return 4;
}

int tsAddDateTimeValLine(const std::string& line, double* time, double* value, int relative) {
    int f[5];
    double v;
    // A value beyond a double ("1e999") or NaN is no value of a series.
    if (!series_parse_line(line, 5, f, 1, &v) || !std::isfinite(v)) return 0;
    *time = date_to_time(f, relative);
    *value = v;
    return 1;
}

double tsReadDateTime(gFILE& file, int relative) {
    if (file.get_fp() == nullptr) return -1;
    // Five whole numbers: a word that is no int (a fraction, "1e3", a letter) is no date.
    word_stream in(file.get_fp());
    int f[5];
    for (int& v : f)
        if (check_int_word(in.next(), INT_MIN, INT_MAX, &v) != read_fault::none) return -1;
    return date_to_time(f, relative);
}

int tsReadTSFromFile(gFILE& file) {
    if (!series_find_block(file, "KORVE_TS")) return 0;
    std::string line;
    auto ts = new ts_struct;
    series_next_line(file, line);
    ts->name = name_from_line(line);
    series_next_line(file, line);
    // Any line other than RELATIVE, including ABSOLUTE or an unexpected line, makes the series
    // absolute.
    ts->relative = (tsReadCard(line) == 1) ? 1 : 0;

    std::vector<std::string> data;
    series_collect_data(file, "END_TS", data);
    ts->count = static_cast<int>(data.size());
    int bad =
        series_fill(data, ts->times, ts->values, [&](const std::string& l, double* t, double* v) {
            return tsAddDateTimeValLine(l, t, v, ts->relative) != 0;
        });
    // A positive result is passed to kTsBadLine as the failing line; a negative one is negated and
    // passed to kTsOrder.
    if (bad != 0) {
        const char* file_name = file.get_file_name().c_str();
        stop_run(bad > 0 ? format(input_msg::kTsBadLine, bad, ts->name.c_str(), file_name)
                         : format(input_msg::kTsOrder, ts->name.c_str(), file_name, -bad));
        // The series is not on the list yet, so it is freed here rather than by tsDestroyTheList.
        delete ts;
        return 0;
    }
    tsAddTSToList(ts);
    print(format(input_msg::kTsSeriesRead, ts->name.c_str()));
    return 1;
}

void tsReadTSFile(const std::string& file_name) {
    series_read_file(file_name, tsReadTSFromFile, input_msg::kTsFileNotFound,
                     input_msg::kTsFileCount);
}

ts_struct* tsPointerFromName(const std::string& name) {
    return series_find(ts_listhead, name);
}

double tsValFromTime(double t, const ts_struct* ts) {
    if (!series_usable(ts)) return 0.0;
    const int n = ts->count;
    // Values are held flat outside the range. Example inside it: times 10 and 20, values 1 and 3,
    // t = 15 gives i = 0, f = 0.5 and a value of 2.
    if (n == 1 || t <= ts->times[0]) return ts->values[0];
    if (t >= ts->times[n - 1]) return ts->values[n - 1];
    int i = interval_of(t, ts);
    if (i < 0) return 0.0;
    // Storing the interval lets the next call near this time start its search here.
    ts->last_index.store(i, std::memory_order_relaxed);
    double f = (t - ts->times[i]) / (ts->times[i + 1] - ts->times[i]);
    return ts->values[i] * (1.0 - f) + ts->values[i + 1] * f;
}

int tsIndexFromTime(double t, const ts_struct* ts) {
    if (!series_usable(ts)) return -1;
    const int n = ts->count;
    // With a single entry, every t meets one of these two tests, so interval_of never runs on a
    // series without an interval.
    if (t <= ts->times[0]) return 0;
    if (t >= ts->times[n - 1]) return n - 1;
    int i = interval_of(t, ts);
    // An interval found out of order is reported as index 0.
    return i < 0 ? 0 : i;
}

double tsIntegrateOverTime(double t, double dt, const ts_struct* ts, double factor) {
    if (!series_usable(ts)) return 0.0;
    // Trapezoids over the start, every entry strictly inside the span and the end; entries
    // before the span's start are never used, so the held first value covers a start that
    // lies before the first entry.
    double a = t - dt;
    // Example: entries (0, 0) and (10, 10), t = 10, dt = 10 give a = 0. Neither entry lies
    // strictly inside (0, 10), so the sum is 10 x 0.5 x (0 + 10) = 50, which is then multiplied by
    // factor.
    double prev_t = a, prev_v = tsValFromTime(a, ts), sum = 0.0;
    for (int k = 0; k < ts->count; ++k) {
        if (ts->times[k] <= a || ts->times[k] >= t) continue;
        sum += (ts->times[k] - prev_t) * 0.5 * (prev_v + ts->values[k]);
        prev_t = ts->times[k];
        prev_v = ts->values[k];
    }
    sum += (t - prev_t) * 0.5 * (prev_v + tsValFromTime(t, ts));
    return factor * sum;
}

void tsUpdateRelativeTimes(double start_julian) {
    for (ts_struct* ts = ts_listhead; ts != nullptr; ts = ts->next) {
        if (!ts->relative) continue;
        // Every series is checked before any is shifted, so a missing start leaves all times
        // untouched; the negated test also rejects a NaN start.
        if (!(start_julian > 0.0)) {
            stop_run(format(input_msg::kTsNoStart, ts->name.c_str()));
            return;
        }
    }
    for (ts_struct* ts = ts_listhead; ts != nullptr; ts = ts->next)
        if (ts->relative)
            for (double& x : ts->times)
                x += start_julian;
}

void tsAddTableIndex(int index, const std::string& name) {
    print(format(input_msg::kTsAdding, name.c_str()));
    auto e = new ts_index_entry;
    e->index = index;
    // The name is resolved once, at registration, so a series read later is not found; a null
    // entry then stops the run with kTsNoSeries when evaluated.
    e->series = tsPointerFromName(name);
    print(e->series ? input_msg::kTsAddOk : input_msg::kTsAddFail);
    // Entries are pushed on the front, so the first match in tsValFromTimeIndex is the newest
    // registration.
    e->next = ts_table_listhead;
    ts_table_listhead = e;
}

double tsValFromTimeIndex(int index, double t) {
    for (ts_index_entry* e = ts_table_listhead; e != nullptr; e = e->next)
        if (e->index == index) return tsValFromTime(t, e->series);
    // An index with no registration stops the run, and the value falls back to 0.
    stop_locked(format(input_msg::kTsUnknownIndex, index));
    return 0.0;
}

ts_struct* tsReadTSTable_From_XYFILE(gFILE& file, int n, const std::string& base, int first_line) {
    if (n <= 0) return nullptr;
    FILE* fp = file.get_fp();
    const std::string& fname = file.get_file_name();
    // One pass over the table; the file is left at the line that ended it.
    std::vector<double> times, values;
    std::vector<int> date(5);
    std::vector<double> row(static_cast<size_t>(n));
    std::string line;
    // Position before the line about to be read, so the line that ends the table can be put back
    // for the caller.
    long at = fp ? std::ftell(fp) : -1;
    int lines = 0;
    while (series_next_line(file, line)) {
        // The table ends at END_TS, at an empty line or at a line that does not begin with a
        // digit.
        if (series_line_begins(line, "END_TS") || line.empty() || line[0] < '0' || line[0] > '9') {
            if (at >= 0) {
                std::clearerr(fp);
                std::fseek(fp, at, SEEK_SET);
            }
            break;
        }
        ++lines;
        std::string_view rest = line;
        // After the date and n values parse, skipping 5 + n words must leave nothing behind.
        bool ok = series_parse_line(line, 5, date.data(), n, row.data());
        if (ok) {
            // Exactly n values: a longer line belongs to a table of more points.
            for (int k = 0; k < 5 + n; ++k)
                next_token(rest, is_series_sep);
            ok = next_token(rest, is_series_sep).empty();
        }
        if (!ok) {
            stop_run(format(input_msg::kTsXyBadLine, first_line + lines - 1, fname.c_str(), n));
            return nullptr;
        }
        // A depth, head or discharge of NaN or infinity would reach the cells it is applied to.
        for (int k = 0; k < n; ++k) {
            if (std::isfinite(row[static_cast<size_t>(k)])) continue;
            // The bad word is located by skipping the five date words and the k values before it.
            std::string_view words = line;
            for (int w = 0; w < 5 + k; ++w)
                next_token(words, is_series_sep);
            report_read_fault(read_fault::not_finite,
                              read_place{fname, first_line + lines - 1}, "value",
                              next_token(words, is_series_sep), -DBL_MAX, DBL_MAX);
            return nullptr;
        }
        double t = date_to_time(date.data(), 0);
        // Equal times are accepted; only a time earlier than the previous row stops the run.
        if (!times.empty() && t < times.back()) {
            stop_run(format(input_msg::kTsXyOrder, fname.c_str(), first_line + lines - 1));
            return nullptr;
        }
        times.push_back(t);
        // Rows are stored flat, n values each, so series k later takes values[r x n + k].
        values.insert(values.end(), row.begin(), row.end());
        at = std::ftell(fp);
    }
    // At most 100 characters of base are kept, and the names run from base_0000 upward in column
    // order.
    std::string stem = base.substr(0, 100);
    ts_struct* first = nullptr;
    for (int k = 0; k < n; ++k) {
        // Each series is appended at the list's tail, so first is followed by the table's other
        // series in column order.
        ts_struct* ts = tsCreateEmptyTimeSeries();
        if (k == 0) first = ts;
        ts->name = format("%s_%04d", stem.c_str(), k);
        // A table without rows yields series of count 0, which the lookups then report as having
        // no entries.
        ts->count = lines;
        ts->times = times;
        ts->values.resize(static_cast<size_t>(lines));
        for (int r = 0; r < lines; ++r)
            ts->values[r] = values[static_cast<size_t>(r) * n + k];
    }
    return first;
}

void main_timeseries_init(main_var_struct*, double start_julian) {
    // The variable record is not used; only start_julian anchors the relative series.
    tsUpdateRelativeTimes(start_julian);
}
