/*
 * Reads hourly weather files in the QTA and SAMSON layouts into the forcing state, and hands the
 * ASCII and airways layouts to their own readers. read_hmet is the entry point: while
 * hmet_read_count is 1 it scans the whole file once, recording the first and last dates and the
 * record count before rewinding, and on later calls it reads one record. Each record is repaired
 * from the reader's kept values, range-checked and stored in the hmet_* fields. hmet_reader.line
 * counts file lines across all calls so that every stop names the right line. The last functions
 * map a cell of a coarser weather grid to row and column indices of a raster.
 */
#include "forcing/hmet.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_state.h"
#include "forcing/hmet_formats.h"
#include "framework/calendar.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_view.h"

namespace {

// Fields of a QTA line.
constexpr int qta_fields = 11;
// The value every QTA field but pressure and the radiation uses for a missing value.
constexpr double qta_missing = 999.0;

// The values as the line gives them, before any repair or unit change; pres is in the unit of
// hmet_standard_pressure_inhg, temp in deg F and wind in the unit hmet_knots_to_ms converts from.
struct qta_line {
    int year = 0, month = 0, day = 0, hour = 0;
    double pres = 0.0;
    double rh = 0.0, sky = 0.0, wind = 0.0, temp = 0.0;
    double direct = 0.0, global = 0.0;
};

// Reads a QTA line as its eleven words, each taken whole, so that no word is ever read as
// part of another field. The date fields are whole numbers; the others are read as the
// numbers they are written (a temperature of 58.1 is 58.1 deg F). Returns 0 for a line of
// eleven such words, else the number (from 1) of the first word that is missing, is no such
// number (letters, "5O", "inf", a fraction in a date) or is one too many.
int qta_parse(const da_line& line, qta_line& q) {
    // Word k goes to dates[k] for the first four words and to values[k - 4] for the rest.
    int* const dates[4] = {&q.year, &q.month, &q.day, &q.hour};
    double* const values[qta_fields - 4] = {&q.pres, &q.rh,     &q.sky,   &q.wind,
                                            &q.temp, &q.direct, &q.global};
    const std::string_view text = line.rest_view();
    std::size_t at = 0;
    for (int k = 0;; ++k) {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        // At the end of the text, exactly eleven words gives 0 and fewer gives the number of the
        // first missing word; a nine-word line ends with k = 9 and returns 10.
        if (at == text.size()) return k == qta_fields ? 0 : k + 1;
        // A twelfth word is reported as word 12.
        if (k == qta_fields) return k + 1;
        std::size_t end = at;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
            ++end;
        const std::string_view word = text.substr(at, end - at);
        // The limits span the whole type, so a fault here means the word is not a number of that
        // kind, not that its value is too large or too small for the field.
        const read_fault fault = k < 4 ? check_int_word(word, INT_MIN, INT_MAX, dates[k])
                                       : check_double_word(word, -DBL_MAX, DBL_MAX, values[k - 4]);
        if (fault != read_fault::none) return k + 1;
        at = end;
    }
}

// fields is zero-based, so qta_next passes bad - 1 and the message shows the same one-based word
// number that qta_parse found.
void qta_format_error(main_var_struct* var, int line, int fields) {
    raise_error(ERR_STOP, err_format(forcing_msg::kHmetQtaProblem, line, fields + 1) +
                              forcing_msg::kHmetQtaCheckFormat + forcing_msg::kHmetQtaFormat +
                              err_format(forcing_msg::kHmetFileIs, var->forcing->hmet_file));
}

// Reads the next QTA line; 1 with a line, 0 at the end of the file, -1 after a stop.
int qta_next(main_var_struct* var, qta_line& q) {
    auto& r = var->forcing->hmet_reader;
    da_line line;
    if (!hmet_next_line(r, var->forcing->hmet_fp, line)) return 0;
    const int bad = qta_parse(line, q);
    if (bad != 0) {
        qta_format_error(var, r.line, bad - 1);
        return -1;
    }
    // QTA hours may run from 0 to 24.
    if (!hmet_check_date(var, r.line, q.year, q.month, q.day, q.hour, 0, 24)) return -1;
    return 1;
}

int qta_scan(main_var_struct* var) {
    // In super-quiet and toolbox runs the count of lines read is not printed.
    const bool quiet = var->super_quiet || var->toolbox_mode;
    // The lambda captures nothing, so it converts to the plain function pointer that
    // hmet_scan_dates takes; the date is copied even when nothing was read, and hmet_scan_dates
    // uses it only when got is 1.
    auto next = [](main_var_struct* v, int* date) {
        qta_line q;
        const int got = qta_next(v, q);
        date[0] = q.year;
        date[1] = q.month;
        date[2] = q.day;
        date[3] = q.hour;
        return got;
    };
    return hmet_scan_dates(var, next, quiet ? nullptr : forcing_msg::kHmetQtaEnd);
}

// Returns qta_fields on success and -1 at the end of the file or after a stop. The hour h, from 0
// to 24 after hmet_check_date, indexes the per-hour slots.
int qta_record(main_var_struct* var) {
    auto& f = *var->forcing;
    auto& r = f.hmet_reader;
    qta_line q;
    if (qta_next(var, q) != 1) return -1;
    const int h = q.hour;
    int& n = f.hmet_repaired;
    // Each hmet_repair call gets the shared repair counter, the value, whether the value counts as
    // missing, and a kept value: per hour for radiation, humidity and temperature, a single one
    // for the rest. Its result is negated into hmet_check_value's missing flag, so false stops the
    // run as a missing value.
    const bool direct = hmet_repair(n, q.direct, q.direct > 9999.9, r.direct_slot[h]);
    const bool global = hmet_repair(n, q.global, q.global > 9999.9, r.global_slot[h]);
    const bool pres = hmet_repair(n, q.pres, q.pres == 999.0, r.last_pres, 1000.0);
    const bool rh = hmet_repair(n, q.rh, q.rh == qta_missing, r.qta_rh_slot[h]);
    const bool sky = hmet_repair(n, q.sky, q.sky == qta_missing, r.qta_sky);
    const bool wind = hmet_repair(n, q.wind, q.wind == qta_missing, r.qta_wind);
    const bool temp = hmet_repair(n, q.temp, q.temp == qta_missing, r.qta_temp_slot[h]);

    // Conversion follows repair, so a repaired value is converted too; a pressure equal to
    // hmet_standard_pressure_inhg becomes exactly hmet_standard_pressure_mbar.
    const double mbar = hmet_standard_pressure_mbar * q.pres / hmet_standard_pressure_inhg;
    const double celsius = (q.temp - 32) * hmet_fahrenheit_to_celsius;
    const double ms = q.wind * hmet_knots_to_ms;
    const hmet_place at{q.year, q.month, q.day, q.hour};
    // The checks run in this order and stop at the first failure, so only one quantity is
    // reported; the value as read goes along for the message and the converted value is the one
    // tested.
    if (!hmet_check_value(var, at, HMET_CHECK_PRES, !pres, q.pres, mbar) ||
        !hmet_check_value(var, at, HMET_CHECK_RH, !rh, q.rh, q.rh) ||
        !hmet_check_value(var, at, HMET_CHECK_CLOUD, !sky, q.sky, q.sky) ||
        !hmet_check_value(var, at, HMET_CHECK_WIND, !wind, q.wind, ms) ||
        !hmet_check_value(var, at, HMET_CHECK_DIRECT, !direct, q.direct, q.direct) ||
        !hmet_check_value(var, at, HMET_CHECK_GLOBAL, !global, q.global, q.global) ||
        !hmet_check_value(var, at, HMET_CHECK_TEMP, !temp, q.temp, celsius))
        return -1;

    f.hmet_direct = q.direct;
    // QTA has no diffuse field, so diffuse radiation is derived from global and direct.
    f.hmet_diffuse = hmet_diffuse_from(q.global, q.direct);
    f.hmet_cloud_cover = q.sky;
    f.hmet_temper = celsius;
    f.hmet_rh = q.rh;
    f.hmet_pres = mbar;
    f.hmet_vel = ms;
    // With end false this overwrites the start date, so after the scan the start date follows the
    // record just read.
    hmet_set_date(var, false, q.year, q.month, q.day, q.hour);
    // Remembers the file line of the record now stored.
    r.record_line = r.line;
    return qta_fields;
}

// ---- SAMSON ---------------------------------------------------------------------------------

constexpr int samson_line_max = 799;

struct samson_line {
    int year = 0, month = 0, day = 0, hour = 0;
    int direct = 0, diffuse = 0, sky = 0, rh = 0, pres = 0;
    double temp = 0.0, wind = 0.0;
};

// Cuts the fields of a data line (at most its first 799 characters count), each a number
// standing alone in its columns; false after a stop.
bool samson_parse(main_var_struct* var, const da_line& line, int at, samson_line& d) {
    // At most the first 799 characters are kept, and substr keeps a shorter line whole.
    const std::string s = line.text.substr(0, samson_line_max);
    struct int_field {
        int from, to;
        int* value;
    };
    // Columns are one-based and inclusive; the year takes the two columns 2 and 3.
    const int_field ints[] = {{2, 3, &d.year},      {5, 6, &d.month},    {8, 9, &d.day},
                              {11, 12, &d.hour},    {34, 37, &d.direct}, {42, 45, &d.diffuse},
                              {50, 51, &d.sky},     {68, 70, &d.rh},     {72, 75, &d.pres}};
    // With alone true, a field whose digits touch a number character in the next column stops the
    // run.
    for (const auto& f : ints)
        if (!hmet_column_int(var, s, at, f.from, f.to, true, f.value)) return false;
    if (!hmet_column_double(var, s, at, 56, 60, true, &d.temp) ||
        !hmet_column_double(var, s, at, 80, 85, true, &d.wind))
        return false;
    // Two-digit years are taken as 19xx: 61 becomes 1961, while a year of 100 or more is kept.
    if (d.year < 100) d.year += 1900;
    return true;
}

// Reads the next data line; 1 with a line, 0 at the end of the file, -1 after a stop.
int samson_next(main_var_struct* var, samson_line& d) {
    auto& r = var->forcing->hmet_reader;
    da_line line;
    if (!hmet_next_line(r, var->forcing->hmet_fp, line)) return 0;
    if (!samson_parse(var, line, r.line, d)) return -1;
    // SAMSON hours run from 1 to 24, unlike QTA's 0 to 24.
    if (!hmet_check_date(var, r.line, d.year, d.month, d.day, d.hour, 1, 24)) return -1;
    return 1;
}

// Reads the two header lines; the first gives the station's name and place. False after a stop.
bool samson_header(main_var_struct* var) {
    // A header line that is absent is skipped without error. The station name is cut from columns
    // 8 to 29 and truncated to fit its buffer. The latitude of 39 degrees with 45 minutes becomes
    // 39.75.
    auto& f = *var->forcing;
    da_line line;
    if (daGetWholeLine(line, var->forcing->hmet_fp)) {
        ++f.hmet_reader.line;
        const std::string name = hmet_columns(line.text, 8, 29);
        std::snprintf(f.hmet_station_name, sizeof f.hmet_station_name, "%s", name.c_str());
        int lat = 0, lat_min = 0, lon = 0, lon_min = 0;
        const int at = f.hmet_reader.line;
        if (!hmet_column_int(var, line.text, at, 40, 41, true, &lat) ||
            !hmet_column_int(var, line.text, at, 43, 44, true, &lat_min) ||
            !hmet_column_int(var, line.text, at, 48, 50, true, &lon) ||
            !hmet_column_int(var, line.text, at, 52, 53, true, &lon_min))
            return false;
        f.hmet_station_lat = lat + lat_min / 60.0;
        f.hmet_station_lon = lon + lon_min / 60.0;
    }
    // The second header line is only counted.
    if (daGetWholeLine(line, var->forcing->hmet_fp)) ++f.hmet_reader.line;
    return true;
}

// The dates given to the scan are rolled from hour 24 to hour 0 of the next day, so the first and
// end dates use hours 0 to 23. Because the scan rewinds the file, yes_read_SAMSON_head makes the
// first samson_record call skip both header lines again.
int samson_scan(main_var_struct* var) {
    auto& r = var->forcing->hmet_reader;
    if (!samson_header(var)) return -1;
    auto next = [](main_var_struct* v, int* date) {
        samson_line d;
        const int got = samson_next(v, d);
        hmet_roll_hour_24(&d.year, &d.month, &d.day, &d.hour);
        date[0] = d.year;
        date[1] = d.month;
        date[2] = d.day;
        date[3] = d.hour;
        return got;
    };
    if (hmet_scan_dates(var, next, nullptr) != 0) return -1;
    r.samson_delivered = 0;
    r.yes_read_SAMSON_head = 1;
    return 0;
}

// Returns 1 on success, not a field count as qta_record does, and -1 at the end or after a stop.
int samson_record(main_var_struct* var) {
    auto& f = *var->forcing;
    auto& r = f.hmet_reader;
    if (r.yes_read_SAMSON_head) {
        da_line skip;
        for (int i = 0; i < 2; ++i)
            if (daGetWholeLine(skip, var->forcing->hmet_fp)) ++r.line;
        r.yes_read_SAMSON_head = 0;
    }
    // No more records are delivered than the scan counted.
    if (r.samson_delivered >= f.hmet_record_count) return -1;
    samson_line d;
    if (samson_next(var, d) != 1) return -1;
    ++r.samson_delivered;
    // The hour, checked to be 1 to 24, becomes a slot index from 0 to 23.
    const int s = d.hour - 1;
    int& n = f.hmet_repaired;
    const bool direct = hmet_repair(n, d.direct, d.direct == 9999, r.direct_islot[s]);
    const bool diffuse = hmet_repair(n, d.diffuse, d.diffuse == 9999, r.global_islot[s]);
    const bool sky = hmet_repair(n, d.sky, d.sky == 99, r.last_sky);
    // A temperature counts as missing when ten times its value truncates to 9999.
    const bool temp =
        hmet_repair(n, d.temp, static_cast<int>(d.temp * 10.0) == 9999, r.temp_slot[s], 10.0);
    const bool rh = hmet_repair(n, d.rh, d.rh == 999, r.rh_slot[s]);
    const bool pres = hmet_repair(n, d.pres, d.pres == 9999, r.last_pres);
    // Wind counts as missing when its whole part is 99 or 9999, so 99.5 is missing too.
    const int whole_wind = static_cast<int>(d.wind);
    const bool wind =
        hmet_repair(n, d.wind, whole_wind == 99 || whole_wind == 9999, r.last_wind, 100.0);

    // The stored date is rolled the same way as in the scan, while d.hour stays 1 to 24 for the
    // slot index above.
    int y = d.year, m = d.month, day = d.day, h = d.hour;
    hmet_roll_hour_24(&y, &m, &day, &h);
    const hmet_place at{y, m, day, h};
    if (!hmet_check_value(var, at, HMET_CHECK_PRES, !pres, d.pres, d.pres) ||
        !hmet_check_value(var, at, HMET_CHECK_RH, !rh, d.rh, d.rh) ||
        !hmet_check_value(var, at, HMET_CHECK_CLOUD, !sky, d.sky, d.sky) ||
        !hmet_check_value(var, at, HMET_CHECK_WIND, !wind, d.wind, d.wind) ||
        !hmet_check_value(var, at, HMET_CHECK_DIRECT, !direct, d.direct, d.direct) ||
        !hmet_check_value(var, at, HMET_CHECK_DIFFUSE, !diffuse, d.diffuse, d.diffuse) ||
        !hmet_check_value(var, at, HMET_CHECK_TEMP, !temp, d.temp, d.temp))
        return -1;

    // SAMSON values are stored as read with no unit conversion, and diffuse comes from the file.
    f.hmet_direct = d.direct;
    f.hmet_diffuse = d.diffuse;
    f.hmet_cloud_cover = d.sky;
    f.hmet_temper = d.temp;
    f.hmet_rh = d.rh;
    f.hmet_pres = d.pres;
    f.hmet_vel = d.wind;
    hmet_set_date(var, false, y, m, day, h);
    r.record_line = r.line;
    return 1;
}

} // namespace

// ---- Helpers shared by the formats -----------------------------------------------------------

bool hmet_next_line(hmet_reader_state& r, gFILE& file, da_line& line) {
    // Lines holding only spaces, tabs or carriage returns are skipped but still counted, so r.line
    // stays the file's line number; false only at the end of the file.
    while (daGetWholeLine(line, file)) {
        ++r.line;
        if (line.text.find_first_not_of(" \t\r") != std::string::npos) return true;
    }
    return false;
}

// One-based, inclusive columns. It is empty when from lies past the line, and short when the line
// ends inside the field: "ABCDE" with columns 4 to 8 gives "DE".
std::string hmet_columns(const std::string& line, int from, int to) {
    const size_t start = static_cast<size_t>(from - 1);
    if (start >= line.size()) return {};
    return line.substr(start, static_cast<size_t>(to - from + 1));
}

namespace {

// Characters that, next to a field, mean a number runs across the field's edge.
bool part_of_number(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '+' || c == '.';
}

// The field of columns from..to as its one word, or the stop; `whole` asks for an int.
bool column_word(main_var_struct* var, const std::string& line, int at, int from, int to,
                 bool alone, bool whole, double* d, int* i) {
    const char* file = var->forcing->hmet_file;
    const std::string field = hmet_columns(line, from, to);
    // Only spaces are trimmed; a field of all spaces becomes the empty word.
    const std::size_t b = field.find_first_not_of(' ');
    const std::size_t e = field.find_last_not_of(' ');
    const std::string word = b == std::string::npos ? "" : field.substr(b, e - b + 1);
    const read_fault fault = whole ? check_int_word(word, INT_MIN, INT_MAX, i)
                                   : check_double_word(word, -DBL_MAX, DBL_MAX, d);
    if (fault != read_fault::none) {
        // kind picks the message's description: 2 for a value that is not finite or out of range,
        // else 1 when a whole number was asked for and 0 for any number.
        const int kind = fault == read_fault::not_finite || fault == read_fault::out_of_range ? 2
                         : whole                                                             ? 1
                                                                                             : 0;
        raise_error(ERR_STOP, forcing_msg::kHmetColumnNotNumber, file, at, from, to,
                    field.c_str(), forcing_msg::kHmetColumnKind[kind]);
        return false;
    }
    if (!alone) return true;
    const std::size_t before = static_cast<std::size_t>(from - 2);
    const std::size_t after = static_cast<std::size_t>(to);
    int beside = 0;
    // Only a side where the word touches the field's edge is checked. With from 5 and the word
    // starting in column 5, a '-' in column 4 makes beside 4; from >= 2 keeps from - 2 from
    // wrapping.
    if (from >= 2 && b == 0 && before < line.size() && part_of_number(line[before]))
        beside = from - 1;
    else if (e + 1 == field.size() && after < line.size() && part_of_number(line[after]))
        beside = to + 1;
    if (beside == 0) return true;
    // The message shows columns from - 2 through to + 2, clipped at both ends of the line.
    const std::size_t first = static_cast<std::size_t>(from > 2 ? from - 3 : 0);
    const std::string around = line.substr(first, static_cast<std::size_t>(to + 2) - first);
    raise_error(ERR_STOP, forcing_msg::kHmetColumnRunsOn, file, at, from, to, beside,
                around.c_str());
    return false;
}

} // namespace

bool hmet_column_double(main_var_struct* var, const std::string& line, int at, int from, int to,
                        bool alone, double* value) {
    // The output of the other type is never read.
    int unused = 0;
    return column_word(var, line, at, from, to, alone, false, value, &unused);
}

bool hmet_column_int(main_var_struct* var, const std::string& line, int at, int from, int to,
                     bool alone, int* value) {
    double unused = 0.0;
    return column_word(var, line, at, from, to, alone, true, &unused, value);
}

// Only month, day and hour ranges are checked: the year is not, and day 31 passes in any month.
bool hmet_check_date(main_var_struct* var, int line, int year, int month, int day, int hour,
                     int first_hour, int last_hour) {
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= first_hour &&
        hour <= last_hour)
        return true;
    raise_error(ERR_STOP, forcing_msg::kHmetBadDate, var->forcing->hmet_file, line, year, month,
                day, hour);
    return false;
}

bool hmet_check_value(main_var_struct* var, const hmet_place& at, hmet_check_quantity q,
                      bool missing, double as_read, double value) {
    // Both tables are indexed by q, so their eight entries must follow hmet_check_quantity's
    // order.
    static constexpr double lowest[] = {300.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -90.0};
    static constexpr double highest[] = {1100.0, 100.0, 10.0, DBL_MAX, DBL_MAX,
                                         DBL_MAX, DBL_MAX, 60.0};
    const char* what = forcing_msg::kHmetQuantity[q];
    const char* file = var->forcing->hmet_file;
    // A missing value is reported before any range test, naming the grid cell when at.grid is set
    // and the file otherwise.
    if (missing) {
        if (at.grid != nullptr)
            raise_error(ERR_STOP, forcing_msg::kHmetGridValueMissing, at.grid, at.row, at.col,
                        at.year, at.month, at.day, at.hour, what);
        else
            raise_error(ERR_STOP, forcing_msg::kHmetValueMissing, file, at.year, at.month, at.day,
                        at.hour, what);
        return false;
    }
    // Both bounds are inclusive; a NaN fails both comparisons and is reported as out of range.
    if (value >= lowest[q] && value <= highest[q]) return true;
    char read[40], converted[48];
    std::snprintf(read, sizeof read, "%.10g", as_read);
    std::snprintf(converted, sizeof converted, "%.6g %s", value, forcing_msg::kHmetQuantityUnit[q]);
    const char* range = forcing_msg::kHmetQuantityRange[q];
    if (at.grid != nullptr)
        raise_error(ERR_STOP, forcing_msg::kHmetGridValueOutOfRange, at.grid, at.row, at.col,
                    at.year, at.month, at.day, at.hour, what, read, converted, range);
    else
        raise_error(ERR_STOP, forcing_msg::kHmetValueOutOfRange, file, at.year, at.month, at.day,
                    at.hour, what, read, converted, range);
    return false;
}

void hmet_print_file(main_var_struct* var) {
    std::printf(forcing_msg::kHmetFileIs, var->forcing->hmet_file);
}

// The first date read becomes both the start and the first_* date, and each later date overwrites
// the end, so the end is the date of the last line and not necessarily the latest. A stop returns
// -1 before the count is set or the file is rewound. On success the file is rewound and the line
// count reset, so records are read again from the top.
int hmet_scan_dates(main_var_struct* var, int (*next)(main_var_struct*, int* date),
                    const char* end_message) {
    auto& f = *var->forcing;
    int count = 0, got = 0;
    int date[4] = {};
    while ((got = next(var, date)) == 1) {
        if (count == 0) {
            hmet_set_date(var, false, date[0], date[1], date[2], date[3]);
            f.hmet_first_year = date[0];
            f.hmet_first_month = date[1];
            f.hmet_first_day = date[2];
            f.hmet_first_hour = date[3];
        }
        hmet_set_date(var, true, date[0], date[1], date[2], date[3]);
        ++count;
    }
    if (got < 0) return -1;
    if (end_message != nullptr) std::printf(end_message, count);
    f.hmet_record_count = count;
    std::rewind(var->forcing->hmet_fp);
    f.hmet_reader.line = 0;
    return 0;
}

void hmet_set_date(main_var_struct* var, bool end, int year, int month, int day, int hour) {
    auto& f = *var->forcing;
    if (end) {
        f.hmet_end_year = year;
        f.hmet_end_month = month;
        f.hmet_end_day = day;
        f.hmet_end_hour = hour;
    } else {
        f.hmet_start_year = year;
        f.hmet_start_month = month;
        f.hmet_start_day = day;
        f.hmet_start_hour = hour;
    }
}

// Hour 24 becomes hour 0 of the next day: 2000-02-28 24 gives 2000-02-29 0, and 1999-12-31 24
// gives 2000-01-01 0. The leap test is every fourth year and writes days_month[2], and a month out
// of range also moves on to the next month.
void hmet_roll_hour_24(int* year, int* month, int* day, int* hour) {
    if (*hour != 24) return;
    *hour = 0;
    *day += 1;
    if (*month == 2) days_month[2] = (*year % 4 == 0) ? 29 : 28;
    if (*month < 1 || *month > 12 || *day > days_month[*month]) {
        *day = 1;
        *month += 1;
        if (*month > 12) {
            *month = 1;
            *year += 1;
        }
    }
}

// A count of 1 selects the whole-file scan and any other count reads one record. When several
// format flags are set, the first match in each chain wins, and the two chains test airways and
// SAMSON in different orders.
int read_hmet(main_var_struct* var) {
    const forcing_state* in = var->forcing.get();
    const bool scan = var->forcing->hmet_read_count == 1;
    if (scan) var->forcing->hmet_reader.line = 0;
    if (!scan) {
        if (in->hmet_qta) return qta_record(var);
        if (in->hmet_ascii) return hmet_ascii_record(var);
        if (in->hmet_samson) return samson_record(var);
        if (in->hmet_surfaways) return hmet_airways_record(var);
        return -1;
    }
    int result = -1;
    if (in->hmet_qta)
        result = qta_scan(var);
    else if (in->hmet_ascii)
        result = hmet_ascii_scan(var);
    else if (in->hmet_surfaways)
        result = hmet_airways_scan(var);
    else if (in->hmet_samson)
        result = samson_scan(var);
    // A long-term run cannot start without one hour of weather.
    if (result == 0 && var->forcing->hmet_record_count <= 0) {
        // With no records, the stop is raised, and an airways-only file returns 1 where other
        // files return -1.
        raise_error(ERR_STOP, forcing_msg::kHmetNoRecords, var->forcing->hmet_file);
        return in->hmet_surfaways && !in->hmet_qta && !in->hmet_ascii ? 1 : -1;
    }
    return result;
}

// ---- Grid mapping of the gridded format --------------------------------------------------------

namespace {

// Row and column are one-based from the grid's north-west corner, and rows go south: row 2, col 3
// with gridsize 10, west 0 and north 100 gives x 25 and y 85.
void cell_centre(int row, int col, double north, double west, double gridsize, double* x,
                 double* y) {
    *x = west + (col - 1) * gridsize + gridsize / 2.0;
    *y = north - gridsize / 2.0 - (row - 1) * gridsize;
}

// Returns an index clamped to 0 through count - 1; negative positions and NaN give 0.
int limited(double position, int count) {
    // Far beyond the grid the integer part would not fit an int: limit the double first.
    if (!(position >= 0.0)) return 0;
    if (position >= count) return count - 1;
    return static_cast<int>(position);
}

} // namespace

// Only x is used, so north is passed as 0. An x of 25 with xllcorner 0, cellsize 10 and 5 columns
// gives index 2.
int X_from_I(int row, int col, double west, double gridsize, int, int, double xllcorner,
             double cellsize, int ncols) {
    double x = 0.0, y = 0.0;
    cell_centre(row, col, 0.0, west, gridsize, &x, &y);
    return limited((x - xllcorner) / cellsize, ncols);
}

// Rows are counted down from the raster's top edge at yllcorner + nrows * cellsize: a y of 85 with
// yllcorner 0, cellsize 10 and 10 rows gives (100 - 85) / 10 = 1.5, hence row 1.
int Y_from_J(int row, int col, double north, double gridsize, int, int, double yllcorner,
             double cellsize, int nrows) {
    double x = 0.0, y = 0.0;
    cell_centre(row, col, north, 0.0, gridsize, &x, &y);
    return limited((yllcorner + nrows * cellsize - y) / cellsize, nrows);
}

// Returns the larger of the x and y gaps between the grid cell's centre and the raster position,
// comparing absolute values; negative indices give 0. A gap above 1.3 cells prints a warning but
// does not stop the run.
double Check_XY_Error(int row, int col, double north, double west, double gridsize, int, int,
                      double yllcorner, double xllcorner, double cellsize, int xi, int yj,
                      int nrows, int) {
    if (xi < 0 || yj < 0) return 0.0;
    double x = 0.0, y = 0.0;
    cell_centre(row, col, north, west, gridsize, &x, &y);
    const double ex = std::fabs(std::fabs(x) - std::fabs(xi * cellsize + xllcorner));
    const double ey =
        std::fabs(std::fabs(y) - std::fabs(yj * cellsize - yllcorner - (nrows - 1) * cellsize));
    if (ex > 1.3 * cellsize) std::printf("%s", forcing_msg::kHmetXError);
    if (ey > 1.3 * cellsize) std::printf("%s", forcing_msg::kHmetYError);
    return ex > ey ? ex : ey;
}
