#include "input/elevseries.h"

#include <cstdio>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/text.h"
#include "input/input_util.h"
#include "input/series_io.h"

using namespace input_util;

elv_struct* elv_listhead = nullptr;
elv_index_entry* elv_table_listhead = nullptr;

namespace {

elv_struct* elv_listtail = nullptr;

// Message texts of this module.
constexpr const char* kMsgFileNotFound = "Error: Elevation series file not found [%s]\n";
constexpr const char* kMsgFileCount = "%d elevation series read from file %s\n";
constexpr const char* kMsgNoSeries =
    "Error: attempting to extract a value from an elevation series that does not exist.\n";
constexpr const char* kMsgNoEntries =
    "Error: attempting to extract a value from an elevation series [%s] with no entries.\n";
constexpr const char* kMsgMessedUp =
    "Error: something is really messed up with your elevation series [%s].\n";
constexpr const char* kMsgUnknownIndex =
    "Error: attempting to extract a value from an unknown elevation series in the elevation "
    "series table.    Check the mapping table file (.cmt).\n";
constexpr const char* kMsgBadLine = "Error: data line %d of elevation series [%s] in file %s "
                                    "does not hold an elevation and a value.\n";
constexpr const char* kMsgOrder = "Error: the elevations of elevation series [%s] in file %s are "
                                  "not in increasing order (data line %d).\n";

// Interval of x for both lookups after the common checks; -2 when a value was already
// decided (`held`), -1 after an error.
int locate(double x, elv_struct* es, double& held) {
    held = 0.0;
    if (es == nullptr) {
        stop_run(kMsgNoSeries);
        return -1;
    }
    if (es->count <= 0) {
        stop_run(format(kMsgNoEntries, es->name.c_str()));
        return -1;
    }
    const int n = es->count;
    if (n == 1 || x <= es->elevs[0]) {
        held = es->values[0];
        return -2;
    }
    if (x >= es->elevs[n - 1]) {
        held = es->values[n - 1];
        return -2;
    }
    int i = series_first_interval(es->elevs, n, x, -1);
    if (i < 0) print(format(kMsgMessedUp, es->name.c_str()));
    return i;
}

} // namespace

elv_struct* elCreateEmptyElevSeries() {
    elv_struct* es = new elv_struct;
    elAddESToList(es);
    return es;
}

void elAddESToList(elv_struct* series) {
    series->next = nullptr;
    if (elv_listhead == nullptr) {
        elv_listhead = series;
    } else {
        if (elv_listtail == nullptr)
            for (elv_listtail = elv_listhead; elv_listtail->next; elv_listtail = elv_listtail->next) {
            }
        elv_listtail->next = series;
    }
    elv_listtail = series;
}

void elDestroyTheList() {
    while (elv_listhead != nullptr) {
        elv_struct* next = elv_listhead->next;
        delete elv_listhead;
        elv_listhead = next;
    }
    elv_listtail = nullptr;
    while (elv_table_listhead != nullptr) {
        elv_index_entry* next = elv_table_listhead->next;
        delete elv_table_listhead;
        elv_table_listhead = next;
    }
}

int elReadCard(const std::string& line) {
    if (series_line_begins(line, "KORVE_ES")) return 0;
    if (series_line_begins(line, "END_ES")) return 3;
    return 4;
}

int elAddElevValLine(const std::string& line, double* elev, double* value) {
    double v[2];
    if (!series_parse_line(line, 0, nullptr, 2, v)) return 0;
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
    es->elevs.resize(data.size());
    es->values.resize(data.size());
    for (int k = 0; k < es->count; ++k) {
        if (!elAddElevValLine(data[k], &es->elevs[k], &es->values[k])) {
            stop_run(format(kMsgBadLine, k + 1, es->name.c_str(), file.get_file_name().c_str()));
            delete es;
            return 0;
        }
        if (k > 0 && es->elevs[k] < es->elevs[k - 1]) {
            stop_run(format(kMsgOrder, es->name.c_str(), file.get_file_name().c_str(), k + 1));
            delete es;
            return 0;
        }
    }
    elAddESToList(es);
    return 1;
}

void elReadESFile(const std::string& file_name) {
    gFILE file;
    std::string name = file_name;
    if (!file.open(name, "r")) {
        print(format(kMsgFileNotFound, file_name.c_str()));
        return;
    }
    int n = 0;
    while (errptr.stop == 0 && elReadESFromFile(file))
        ++n;
    print(format(kMsgFileCount, n, file_name.c_str()));
    file.close();
}

elv_struct* elPointerFromName(const std::string& name) {
    std::string_view want = trim_name_end(name);
    for (elv_struct* es = elv_listhead; es != nullptr; es = es->next)
        if (trim_name_end(es->name) == want) return es;
    return nullptr;
}

double elValFromElev(double x, elv_struct* es) {
    double held;
    int i = locate(x, es, held);
    if (i == -2) return held;
    if (i < 0) return 0.0;
    double f = (x - es->elevs[i]) / (es->elevs[i + 1] - es->elevs[i]);
    return es->values[i] * (1.0 - f) + es->values[i + 1] * f;
}

double elValFromElev_rating(double x, elv_struct* es) { return elValFromElev(x, es); }

double elValFromElev_rule(double x, elv_struct* es) {
    double held;
    int i = locate(x, es, held);
    if (i == -2) return held;
    if (i < 0) return 0.0;
    return es->values[i];
}

void elAddTableIndex(int index, const std::string& name) {
    auto e = new elv_index_entry;
    e->index = index;
    e->series = elPointerFromName(name);
    e->next = elv_table_listhead;
    elv_table_listhead = e;
}

double elValFromElevIndex(int index, double x) {
    for (elv_index_entry* e = elv_table_listhead; e != nullptr; e = e->next)
        if (e->index == index) return elValFromElev(x, e->series);
    stop_run(kMsgUnknownIndex);
    return 0.0;
}
