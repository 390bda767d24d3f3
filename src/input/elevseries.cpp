/*
 * Keeps named elevation series in one run-wide list, each read from a KORVE_ES … END_ES block and
 * appended at the tail, and a separate index table that maps integers to series of that list. Both
 * evaluators share one lookup that holds the end values and either steps (rule) or interpolates
 * (rating) between breakpoints. Series must be read before names are resolved, because
 * elAddTableIndex looks its series up when it is called.
 */
#include "input/elevseries.h"

#include <cmath>
#include <cstdio>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/text.h"
#include "input/input_messages.h"
#include "input/input_util.h"
#include "input/series_io.h"

using namespace input_util;

elv_struct* elv_listhead = nullptr;
elv_index_entry* elv_table_listhead = nullptr;

namespace {

elv_struct* elv_listtail = nullptr;

// Both lookups: the common checks, the held first and last values, then in the first interval
// holding x the lower breakpoint's value (rule) or the linear interpolation (rating).
double lookup(double x, const elv_struct* es, bool rule) {
    if (es == nullptr) {
        stop_run(input_msg::kEsNoSeries);
        return 0.0;
    }
    if (es->count <= 0) {
        stop_run(format(input_msg::kEsNoEntries, es->name.c_str()));
        return 0.0;
    }
    const int n = es->count;
    // A single breakpoint, or x at or below the first elevation, gives the first value, and x at
    // or above the last gives the last, so the interval search only sees x strictly inside.
    if (n == 1 || x <= es->elevs[0]) return es->values[0];
    if (x >= es->elevs[n - 1]) return es->values[n - 1];
    int i = series_first_interval(es->elevs, n, x, -1);
    // When no interval is found despite the end checks, the run is not stopped; the message is
    // printed and 0 is returned.
    if (i < 0) {
        print(format(input_msg::kEsMessedUp, es->name.c_str()));
        return 0.0;
    }
    if (rule) return es->values[i];
    // Example: elevations 10 and 20 with values 0 and 100 and x = 15 give f = 0.5 and 50; the rule
    // branch above gives 0.
    double f = (x - es->elevs[i]) / (es->elevs[i + 1] - es->elevs[i]);
    return es->values[i] * (1.0 - f) + es->values[i + 1] * f;
}

} // namespace

elv_struct* elCreateEmptyElevSeries() {
    elv_struct* es = new elv_struct;
    elAddESToList(es);
    return es;
}

void elAddESToList(elv_struct* series) {
    series_append(elv_listhead, elv_listtail, series);
}

void elDestroyTheList() {
    series_free(elv_listhead);
    // Clearing the tail keeps a later append from linking onto a freed series.
    elv_listtail = nullptr;
    series_free(elv_table_listhead);
}

int elReadCard(const std::string& line) {
    if (series_line_begins(line, "KORVE_ES")) return 0;
    if (series_line_begins(line, "END_ES")) return 3;
    return 4;
}

int elAddElevValLine(const std::string& line, double* elev, double* value) {
    double v[2];
    // A value beyond a double ("1e999") or NaN is no point of a series.
    if (!series_parse_line(line, 0, nullptr, 2, v) || !std::isfinite(v[0]) || !std::isfinite(v[1]))
        return 0;
    *elev = v[0];
    *value = v[1];
    return 1;
}

int elReadESFromFile(gFILE& file) {
    if (!series_find_block(file, "KORVE_ES")) return 0;
    auto es = new elv_struct;
    std::string text;
    series_next_line(file, text);
    da_line line(text);
    daReadString(line, es->name);
    daRemoveQuote(es->name);

    std::vector<std::string> data;
    series_collect_data(file, "END_ES", data);
    es->count = static_cast<int>(data.size());
    int bad =
        series_fill(data, es->elevs, es->values, [](const std::string& l, double* x, double* v) {
            return elAddElevValLine(l, x, v) != 0;
        });
    // A positive result names the bad data line, and a negative one, negated, is where the
    // elevation order fails; either way the series is freed and not listed.
    if (bad != 0) {
        const char* file_name = file.get_file_name().c_str();
        stop_run(bad > 0 ? format(input_msg::kEsBadLine, bad, es->name.c_str(), file_name)
                         : format(input_msg::kEsOrder, es->name.c_str(), file_name, -bad));
        delete es;
        return 0;
    }
    elAddESToList(es);
    return 1;
}

void elReadESFile(const std::string& file_name) {
    series_read_file(file_name, elReadESFromFile, input_msg::kEsFileNotFound,
                     input_msg::kEsFileCount);
}

elv_struct* elPointerFromName(const std::string& name) {
    return series_find(elv_listhead, name);
}

double elValFromElev(double x, const elv_struct* es) {
    return lookup(x, es, false);
}

double elValFromElev_rating(double x, const elv_struct* es) {
    return lookup(x, es, false);
}

double elValFromElev_rule(double x, const elv_struct* es) {
    return lookup(x, es, true);
}

void elAddTableIndex(int index, const std::string& name) {
    auto e = new elv_index_entry;
    e->index = index;
    // The name is resolved now, so a series read later is not found, and a null series makes any
    // lookup through this index stop the run.
    e->series = elPointerFromName(name);
    e->next = elv_table_listhead;
    elv_table_listhead = e;
}

double elValFromElevIndex(int index, double x) {
    for (elv_index_entry* e = elv_table_listhead; e != nullptr; e = e->next)
        if (e->index == index) return elValFromElev(x, e->series);
    stop_run(input_msg::kEsUnknownIndex);
    return 0.0;
}
