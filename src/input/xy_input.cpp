// Readers of the XY boundary input files: cell-form and coordinate-form dated tables, the
// stream hydrograph file and the keyed stream file.
#include "input/xy_input.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/size_limits.h"
#include "framework/text.h"
#include "input/input_messages.h"
#include "input/input_util.h"
#include "input/timeseries.h"

using namespace input_util;

namespace {

constexpr int kSeriesNameMax = 149; // longest series name of a keyed record

enum class xy_form { cell, coordinate };

// What distinguishes the table readers: the keyword, the form and the texts of the messages.
struct xy_kind {
    const char* keyword;
    xy_form form;
    bool any_case_word; // header: first word equal in any case (else exact keyword prefix)
    std::string msg_open, msg_type, msg_no_points;
};

xy_kind table_kind(const char* role, const char* keyword, xy_form form) {
    return {keyword,
            form,
            false,
            format(input_msg::kXyOpen, role),
            format(input_msg::kXyType, role, keyword),
            format(input_msg::kXyNoPoints, role)};
}

// Reads the next line whole, counting lines.
bool next_line(gFILE& f, da_line& line, int& line_no) {
    if (daGetWholeLine(line, f) == 0) return false;
    ++line_no;
    return true;
}

// Prints a message and the line naming where it was met, and stops the run.
void stop_at(const std::string& msg, const std::string& file, int line) {
    stop_run(msg + (line > 0 ? format(input_msg::kXyWhere, file.c_str(), line)
                             : format(input_msg::kXyWhereFile, file.c_str())));
}

// True when the line begins with the keyword as a whole word.
bool header_word(const std::string& line, std::string_view keyword) {
    if (line.compare(0, keyword.size(), keyword) != 0) return false;
    if (line.size() == keyword.size()) return true;
    const char c = line[keyword.size()];
    return c == ' ' || c == '\t' || c == '\r';
}

// The values of a point line: `labels` words, then exactly n numbers (integers when `ints`).
bool point_values(const std::string& line, int labels, int n, bool ints, std::vector<double>& out) {
    std::string_view rest = line;
    for (int k = 0; k < labels; ++k)
        if (next_token(rest, is_series_sep).empty()) return false;
    out.assign(static_cast<size_t>(n), 0.0);
    for (int k = 0; k < n; ++k) {
        std::string_view tok = next_token(rest, is_series_sep);
        int iv = 0;
        double& v = out[static_cast<size_t>(k)];
        if (ints ? !whole_int(tok, iv) : !whole_double(tok, v) || !std::isfinite(v)) return false;
        if (ints) out[static_cast<size_t>(k)] = iv;
    }
    return next_token(rest, is_series_sep).empty();
}

// The points of a table file: values of line 3 (cells or x) and line 4 (y), and the series.
struct xy_table {
    std::vector<double> a, b;
    int line_a = 0; // file line of the values in a
    ts_struct* first = nullptr;
};

// Reads a table file of kind k: count and first-series member set as the file says. Returns
// the number of points read (0 after the no-points warning or a stop).
int read_table(const std::string& name, const xy_kind& k, int& count, ts_struct*& first,
               xy_table& t) {
    gFILE f;
    if (!f.open(name.c_str(), "r")) {
        stop_at(k.msg_open, name, 0);
        return 0;
    }
    const std::string& fname = f.get_file_name();
    da_line line;
    int line_no = 0;
    const bool header =
        next_line(f, line, line_no) &&
        (k.any_case_word ? cmp(line.text, k.keyword, false) : header_word(line.text, k.keyword));
    if (!header) {
        f.close();
        stop_at(k.msg_type, name, 1);
        return 0;
    }
    int n = 0;
    if (next_line(f, line, line_no)) {
        // The count must be a whole number of 0 or more: a word or a negative count is not
        // read as no points.
        std::size_t after = 0;
        const std::string_view word = peek_word(line, &after);
        if (!word.empty() &&
            !checked_int_word(word, read_place{fname, line_no}, "point count", &n, 0, INT_MAX)) {
            count = 0;
            first = nullptr;
            return 0;
        }
    }
    count = n;
    first = nullptr;
    if (n < 1) {
        print(k.msg_no_points);
        return 0;
    }
    if (n > SERIES_COUNT_MAX) {
        stop_at(format(input_msg::kXyTooManyPoints, fname.c_str(), n, SERIES_COUNT_MAX), fname,
                line_no);
        count = 0;
        return 0;
    }
    const bool cells = k.form == xy_form::cell;
    const int labels = cells ? 2 : 1;
    const char* label_text = cells ? input_msg::kXyTwoLabels : input_msg::kXyOneLabel;
    const char* value_text = cells ? input_msg::kXyCellNumbers : input_msg::kXyCoordinates;
    for (std::vector<double>* out : {&t.a, &t.b}) {
        if (cells && out == &t.b) break;
        const bool got = next_line(f, line, line_no);
        if (!got || !point_values(line.text, labels, n, cells, *out)) {
            stop_at(format(input_msg::kXyValueCount, line_no + (got ? 0 : 1), fname.c_str(),
                           label_text, n, value_text),
                    fname, line_no + (got ? 0 : 1));
            count = 0;
            return 0;
        }
        if (out == &t.a) t.line_a = line_no;
    }
    t.first = tsReadTSTable_From_XYFILE(f, n, k.keyword, line_no + 1);
    if (errptr.stop || t.first == nullptr) {
        count = 0;
        return 0;
    }
    first = t.first;
    return n;
}

// The i-th series of a run of consecutive series starting at `first`.
ts_struct* nth_series(ts_struct* first, int i) {
    ts_struct* s = first;
    for (int k = 0; k < i && s != nullptr; ++k)
        s = s->next;
    return s;
}

// Reads a cell-form or coordinate-form file into tspointholder points.
void read_points(const std::string& name, const xy_kind& k, ts_struct*& first,
                 flex_array_1d<tspointholder>& pts, int& count) {
    xy_table t;
    const int n = read_table(name, k, count, first, t);
    if (n <= 0) return;
    pts.add_cells(n);
    for (int i = 0; i < n; ++i) {
        tspointholder& p = pts[i];
        p = tspointholder();
        if (k.form == xy_form::cell) {
            p.cell = static_cast<int>(t.a[static_cast<size_t>(i)]);
        } else {
            p.x = t.a[static_cast<size_t>(i)];
            p.y = t.b[static_cast<size_t>(i)];
        }
        p.series = nth_series(t.first, i);
        p.file = name;
        p.line = t.line_a;
    }
}

bool same_word(std::string_view a, std::string_view b) {
    return cmp(a, b, false);
}

} // namespace

xy_input::xy_input() {
    ovpts.set_name("xy_input::ovpts");
    gwpts.set_name("xy_input::gwpts");
    stpts.set_name("xy_input::stpts");
    gwInterpSrcPts.set_name("xy_input::gwInterpSrcPts");
    ovInterpSrcPts.set_name("xy_input::ovInterpSrcPts");
    gwInterpPts.set_name("xy_input::gwInterpPts");
    ovInterpPts.set_name("xy_input::ovInterpPts");
    for (auto* a : {&ovpts, &gwpts, &gwInterpSrcPts, &ovInterpSrcPts})
        a->set_start_at_zero(true);
    stpts.set_start_at_zero(true);
    gwInterpPts.set_start_at_zero(true);
    ovInterpPts.set_start_at_zero(true);
}

void xy_input::readovts(const std::string& file) {
    read_points(file, table_kind("overland", "XY_OV_DEPTH", xy_form::cell), ovts, ovpts, num_ov);
}

void xy_input::readgwts(const std::string& file) {
    read_points(file, table_kind("groundwater", "XY_GW_HEAD", xy_form::cell), gwts, gwpts, num_gw);
}

void xy_input::readovtsinterp(const std::string& file) {
    read_points(file, table_kind("overland", "XY_OV_DEPTH_INTERP", xy_form::coordinate), ovts,
                ovInterpSrcPts, num_ov_interp);
}

void xy_input::readgwtsinterp(const std::string& file) {
    read_points(file, table_kind("groundwater", "XY_GW_HEAD_INTERP", xy_form::coordinate), gwts,
                gwInterpSrcPts, num_gw_interp);
}

void xy_input::readstts(const std::string& file) {
    const xy_kind k{"XY_STREAM_HYDROGRAPHS", xy_form::coordinate,  true,
                    input_msg::kXyStOpen,    input_msg::kXyStType, input_msg::kXyStNoPoints};
    xy_table t;
    const int n = read_table(file, k, num_st, stts, t);
    if (n <= 0) return;
    stpts.add_cells(n);
    for (int i = 0; i < n; ++i) {
        tslinknodeholder& p = stpts[i];
        p = tslinknodeholder();
        p.x = t.a[static_cast<size_t>(i)];
        p.y = t.b[static_cast<size_t>(i)];
        p.series = nth_series(t.first, i);
    }
}

int xy_input::translate_card(da_line& line) {
    std::string word;
    if (daReadString(line, word) == 0) return 0;
    static const char* const words[] = {"KORVE_XY_ST_BDY_TS", "KORVE_TS", "XY",
                                        "LINKNODE",           "END_TS",   "TIMESERIES"};
    for (int k = 0; k < 6; ++k)
        if (same_word(word, words[k])) return k + 1;
    return 0;
}

void xy_input::readst_KORVEts(const std::string& file) {
    gFILE f;
    if (!f.open(file.c_str(), "r")) {
        stop_at(input_msg::kXyStOpen, file, 0);
        return;
    }
    const std::string fname = f.get_file_name();
    std::vector<std::string> lines;
    da_line line;
    int line_no = 0;
    while (next_line(f, line, line_no))
        lines.push_back(line.text);
    f.close();
    if (lines.empty() || !same_word(lines[0], "KORVE_XY_ST_BDY_TS")) {
        stop_at(input_msg::kXyKeyedHeader, fname, 1);
        return;
    }
    int records = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        da_line l(lines[i]);
        if (translate_card(l) == 2) ++records;
    }
    const int base = stpts.get_num_cells();
    stpts.add_cells(records);
    // Record r fills point base + r; END_TS lines beyond the records are passed over.
    int r = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        da_line l(lines[i]);
        const int code = translate_card(l);
        if (code == 5) {
            ++r;
            continue;
        }
        if (r >= records || code < 3) continue;
        tslinknodeholder& p = stpts[base + r];
        const read_place at{fname, static_cast<int>(i) + 1};
        if (code == 3) {
            if (!read_checked_double(l, at, "x coordinate", &p.x) ||
                !read_checked_double(l, at, "y coordinate", &p.y))
                return;
        } else if (code == 4) {
            if (!read_checked_int(l, at, "link number", &p.link) ||
                !read_checked_int(l, at, "node number", &p.node))
                return;
            p.fixed = true;
        } else if (code == 6) {
            std::string name;
            daReadString(l, name);
            const int at = static_cast<int>(i) + 1;
            if (static_cast<int>(name.size()) > kSeriesNameMax) {
                stop_run(format(input_msg::kXyLongName, at, fname.c_str(), kSeriesNameMax));
                return;
            }
            p.series = tsPointerFromName(name);
            if (p.series == nullptr) print(format(input_msg::kXyNoSeries, name.c_str()));
        }
    }
}
