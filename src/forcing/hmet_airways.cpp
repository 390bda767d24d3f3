// Surface Airways weather files: one line per element and day, read a day at a time and
// delivered hour by hour.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_state.h"
#include "forcing/hmet.h"
#include "forcing/hmet_formats.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_view.h"

namespace {

// Lines longer than this are refused by the scan.
constexpr size_t line_max = 790;
// The missing value of the plain elements; sky cover is missing from 99900 on.
constexpr int missing = 99999;
constexpr int sky_missing_from = 99900;
constexpr int speed_missing = 999;

// Pressure in thousandths of an inch of mercury, x this / 1000, in mbar (29920 is 1013.25).
constexpr double thousandths_inhg_to_mbar = 33.86530748663101;

// The elements, in the order of the count line.
enum element { DR, GR, PR, RH, TM, TS, WI, ELEMENTS };
const char* const element_codes[ELEMENTS] = {"DR", "GR", "PR", "RH", "TM", "TS", "WI"};

int element_of(const std::string& code) {
    for (int e = 0; e < ELEMENTS; ++e)
        if (code.compare(0, 2, element_codes[e]) == 0) return e;
    return -1;
}

// The slot rows an element's value goes to (the second only for the split elements).
int first_row(int e) {
    static const int rows[ELEMENTS] = {HMET_DAY_DIRECT,  HMET_DAY_GLOBAL, HMET_DAY_PRES,
                                       HMET_DAY_RH,      HMET_DAY_TEMP,   HMET_DAY_TOTAL_SKY,
                                       HMET_DAY_WIND_DIR};
    return rows[e];
}
int second_row(int e) {
    return e == TS ? HMET_DAY_OPAQUE_SKY : (e == WI ? HMET_DAY_WIND_SPEED : -1);
}

struct airways_line {
    std::string code;
    int element = -1;
    int year = 0, month = 0, day = 0, count = 0;
    int value[HMET_DAY_VALUES + 1] = {};
};

// Cuts a line; false after a stop (a field that is no number, a bad date or too many values).
// The date fields touch one another, so only the values must stand apart from their groups'
// other characters.
bool parse(main_var_struct* var, const da_line& line, airways_line& a) {
    const std::string& s = line.text;
    const int at = var->forcing->hmet_reader.line;
    a.code = hmet_columns(s, 12, 15);
    a.element = element_of(a.code);
    if (!hmet_column_int(var, s, at, 18, 21, false, &a.year) ||
        !hmet_column_int(var, s, at, 22, 23, false, &a.month) ||
        !hmet_column_int(var, s, at, 26, 27, false, &a.day) ||
        !hmet_column_int(var, s, at, 28, 30, false, &a.count))
        return false;
    if (!hmet_check_date(var, at, a.year, a.month, a.day, 0, 0, 0)) return false;
    if (a.count < 0 || a.count > HMET_DAY_VALUES) {
        raise_error(ERR_STOP, forcing_msg::kHmetNcdcTooManyValues, var->forcing->hmet_file, at,
                    a.count, HMET_DAY_VALUES);
        return false;
    }
    if (a.element < 0) return true; // passed over
    for (int k = 1; k <= a.count; ++k) {
        const int col = 31 + 12 * (k - 1) + 5;
        if (!hmet_column_int(var, s, at, col, col + 4, true, &a.value[k])) return false;
    }
    return true;
}

// Splits value k of an element and repairs it: the parts that go to the element's slot rows.
// False when the value was missing and nothing earlier could take its place.
bool split(forcing_state& f, int e, int k, int v, int* first, int* second) {
    auto& r = f.hmet_reader;
    int& n = f.hmet_repaired;
    switch (e) {
    case TS: {
        // The opaque part is what the day delivers. A missing cover keeps the slot's own, the
        // same hour of the day before; an hour that has had none yet takes the last opaque
        // cover read, so a gap early in the first day does not stop the run.
        const bool gone = v >= sky_missing_from && v <= missing;
        *first = v / 100;
        *second = v - 100 * (v / 100);
        hmet_repair(n, *first, gone, r.last_sky);
        if (!gone) {
            r.last_opaque = {*second, true};
            return true;
        }
        if (r.day_had[HMET_DAY_OPAQUE_SKY][k]) {
            *second = r.day[HMET_DAY_OPAQUE_SKY][k];
            return true;
        }
        *second = r.last_opaque.value;
        return r.last_opaque.had;
    }
    case WI:
        *first = v / 1000;
        *second = v - 1000 * (v / 1000);
        return hmet_repair(n, *second, *second == speed_missing, r.last_wind);
    case PR:
        *first = v;
        return hmet_repair(n, *first, v == missing, r.last_pres);
    default: { // DR, GR, TM, RH keep the last good value of the same slot
        hmet_slot<int> slot{r.day[first_row(e)][k], r.day_had[first_row(e)][k]};
        *first = v;
        return hmet_repair(n, *first, v == missing, slot);
    }
    }
}

void put(hmet_reader_state& r, int e, int count, const int* first, const int* second,
         const bool* had) {
    r.day_given[first_row(e)] = true;
    for (int k = 1; k <= count; ++k) {
        r.day[first_row(e)][k] = first[k];
        r.day_had[first_row(e)][k] = had[k];
        if (second_row(e) >= 0) {
            r.day[second_row(e)][k] = second[k];
            r.day_had[second_row(e)][k] = had[k];
        }
    }
    if (e == DR) r.direct_seen = 1;
    if (e == GR) r.global_seen = 1;
}

// Reads the next day block: 1 with a block, 0 at the end of the data, -1 after a stop.
int read_day(main_var_struct* var) {
    auto& f = *var->forcing;
    auto& r = f.hmet_reader;
    r.direct_seen = r.global_seen = 0;
    for (bool& given : r.day_given)
        given = false;
    bool have = false;
    int first[HMET_DAY_VALUES + 1] = {};
    int second[HMET_DAY_VALUES + 1] = {};
    bool had[HMET_DAY_VALUES + 1] = {};
    if (r.overbite) {
        r.overbite = 0;
        have = true;
        r.day_year = r.tomorrow_year;
        r.day_month = r.tomorrow_month;
        r.day_day = r.tomorrow_day;
        r.day_line = r.tomorrow_line;
        const int e = element_of(r.tomorrow_type);
        if (e >= 0)
            put(r, e, r.tomorrow_numper, r.tomorrow_values[0], r.tomorrow_values[1],
                r.tomorrow_had);
    }
    da_line line;
    while (hmet_next_line(r, var->forcing->hmet_fp, line)) {
        airways_line a;
        if (!parse(var, line, a)) return -1;
        if (!have) {
            have = true;
            r.day_year = a.year;
            r.day_month = a.month;
            r.day_day = a.day;
            r.day_line = r.line;
        }
        // A day's element given a second time starts a block of its own, so that a day written
        // twice is delivered twice and the hourly step sees its hours repeat.
        const bool today = a.year == r.day_year && a.month == r.day_month && a.day == r.day_day &&
                           (a.element < 0 || !r.day_given[first_row(a.element)]);
        if (today && a.element < 0) continue;
        if (today) {
            for (int k = 1; k <= a.count; ++k)
                had[k] = split(f, a.element, k, a.value[k], &first[k], &second[k]);
            put(r, a.element, a.count, first, second, had);
            continue;
        }
        // The first line of the next day: held, repaired now, applied with its day.
        r.overbite = 1;
        std::snprintf(r.tomorrow_type, sizeof r.tomorrow_type, "%s", a.code.substr(0, 2).c_str());
        r.tomorrow_numper = a.element < 0 ? 0 : a.count;
        r.tomorrow_year = a.year;
        r.tomorrow_month = a.month;
        r.tomorrow_day = a.day;
        r.tomorrow_line = r.line;
        for (int k = 1; k <= r.tomorrow_numper; ++k)
            r.tomorrow_had[k] = split(f, a.element, k, a.value[k], &r.tomorrow_values[0][k],
                                      &r.tomorrow_values[1][k]);
        break;
    }
    return have ? 1 : 0;
}

void reset_day(hmet_reader_state& r) {
    r.day_hour = 0;
    r.overbite = 0;
    r.direct_seen = r.global_seen = 0;
}

} // namespace

int hmet_airways_scan(main_var_struct* var) {
    auto& f = *var->forcing;
    auto& r = f.hmet_reader;
    f.hmet_record_count = 0;
    int counts[ELEMENTS] = {};
    long lines = 0;
    std::string previous_code;
    int previous_day = 0;
    da_line line;
    while (hmet_next_line(r, var->forcing->hmet_fp, line)) {
        if (line.text.size() > line_max) {
            raise_error(ERR_STOP,
                        forcing_msg::kHmetNcdcLineTooLong +
                            err_format(forcing_msg::kHmetFileIs, var->forcing->hmet_file));
            return 1;
        }
        airways_line a;
        a.code = hmet_columns(line.text, 12, 15);
        if (lines > 0 && a.code == previous_code) break;
        if (!parse(var, line, a)) return 1;
        ++lines;
        if (lines == 1) {
            f.hmet_start_year = a.year;
            f.hmet_start_month = a.month;
            f.hmet_start_day = a.day;
            f.hmet_first_year = a.year;
            f.hmet_first_month = a.month;
            f.hmet_first_day = a.day;
            f.hmet_first_hour = f.hmet_start_hour;
        }
        f.hmet_end_year = a.year;
        f.hmet_end_month = a.month;
        f.hmet_end_day = a.day;
        if (lines == 1 || a.day != previous_day) f.hmet_record_count += HMET_DAY_VALUES;
        if (a.element >= 0) ++counts[a.element];
        previous_code = a.code;
        previous_day = a.day;
    }
    if (!var->super_quiet) std::printf(forcing_msg::kHmetNcdcEnd, lines);
    std::printf("%s", forcing_msg::kHmetNcdcCountHead);
    std::printf(forcing_msg::kHmetNcdcCounts, counts[DR], counts[GR], counts[PR], counts[RH],
                counts[TM], counts[TS], counts[WI]);
    const char* mismatch = nullptr;
    if (counts[RH] != counts[TM])
        mismatch = forcing_msg::kHmetNcdcRhMismatch;
    else if (counts[TS] != counts[TM])
        mismatch = forcing_msg::kHmetNcdcTsMismatch;
    else if (counts[WI] != counts[TM])
        mismatch = forcing_msg::kHmetNcdcWiMismatch;
    if (mismatch != nullptr) {
        raise_error(ERR_STOP,
                    mismatch + err_format(forcing_msg::kHmetFileIs, var->forcing->hmet_file));
        return 1;
    }
    std::rewind(var->forcing->hmet_fp);
    r.line = 0;
    reset_day(r);
    return 0;
}

int hmet_airways_record(main_var_struct* var) {
    auto& f = *var->forcing;
    auto& r = f.hmet_reader;
    if (r.day_hour == 0 && read_day(var) != 1) return -1;
    const int h = r.day_hour;
    const int s = h + 1;
    const auto value = [&r, s](int row) { return r.day[row][s]; };
    const auto gone = [&r, s](int row) { return !r.day_had[row][s]; };
    const double direct = value(HMET_DAY_DIRECT) / 10.0;
    const double global = value(HMET_DAY_GLOBAL) / 10.0;
    const double fahrenheit = value(HMET_DAY_TEMP);
    const double celsius = (fahrenheit - 32) * hmet_fahrenheit_to_celsius;
    const double inhg = value(HMET_DAY_PRES);
    const double mbar = inhg * thousandths_inhg_to_mbar / 1000.0;
    const double knots = value(HMET_DAY_WIND_SPEED);
    const double ms = knots * hmet_knots_to_ms;
    const double rh = value(HMET_DAY_RH), sky = value(HMET_DAY_OPAQUE_SKY);
    const hmet_place at{r.day_year, r.day_month, r.day_day, h};
    if (!hmet_check_value(var, at, HMET_CHECK_PRES, gone(HMET_DAY_PRES), inhg, mbar) ||
        !hmet_check_value(var, at, HMET_CHECK_RH, gone(HMET_DAY_RH), rh, rh) ||
        !hmet_check_value(var, at, HMET_CHECK_CLOUD, gone(HMET_DAY_OPAQUE_SKY), sky, sky) ||
        !hmet_check_value(var, at, HMET_CHECK_WIND, gone(HMET_DAY_WIND_SPEED), knots, ms) ||
        (r.direct_seen &&
         !hmet_check_value(var, at, HMET_CHECK_DIRECT, gone(HMET_DAY_DIRECT), direct, direct)) ||
        (r.global_seen &&
         !hmet_check_value(var, at, HMET_CHECK_GLOBAL, gone(HMET_DAY_GLOBAL), global, global)) ||
        !hmet_check_value(var, at, HMET_CHECK_TEMP, gone(HMET_DAY_TEMP), fahrenheit, celsius))
        return -1;

    // A day with both radiation values splits the global one into its beam and the rest; with
    // the global value alone all of it counts as diffuse, with the direct alone none does.
    f.hmet_direct = r.direct_seen ? direct : 0.0;
    if (r.global_seen)
        f.hmet_diffuse = r.direct_seen ? hmet_diffuse_from(global, direct) : global;
    else
        f.hmet_diffuse = 0.0;
    f.hmet_cloud_cover = sky;
    f.hmet_temper = celsius;
    f.hmet_rh = rh;
    f.hmet_pres = mbar;
    f.hmet_vel = ms;
    hmet_set_date(var, false, r.day_year, r.day_month, r.day_day, h);
    r.record_line = r.day_line;
    r.day_hour = (h + 1) % HMET_DAY_VALUES;
    return 0;
}
