// The four weather formats behind read_hmet and the line and date helpers they share. Only
// the weather reader's own files include this header.
#pragma once

#include <string>

#include "forcing/hmet.h"

class gFILE;
class main_var_struct;
struct da_line;

// Conversions of the weather units: deg F to deg C after subtracting 32, QTA and gridded
// pressure (inches of mercury) to mbar, knots to m/s.
inline constexpr double hmet_fahrenheit_to_celsius = 0.5555555555555556;
inline constexpr double hmet_standard_pressure_mbar = 1013.25;
inline constexpr double hmet_standard_pressure_inhg = 29.92;
inline constexpr double hmet_knots_to_ms = 0.514444;

// The quantities that a weather record carries, for the checks of what the air can hold.
enum hmet_check_quantity {
    HMET_CHECK_PRES,    // mbar
    HMET_CHECK_RH,      // percent
    HMET_CHECK_CLOUD,   // tenths
    HMET_CHECK_WIND,    // m/s
    HMET_CHECK_DIRECT,  // W/m2
    HMET_CHECK_GLOBAL,  // W/m2
    HMET_CHECK_DIFFUSE, // W/m2
    HMET_CHECK_TEMP     // deg C
};

// Where a weather value stands: the date and hour of its record, and for a gridded hour the
// grid's file and the value's row and column in it (from 1, row 1 the northern row).
struct hmet_place {
    int year = 0, month = 0, day = 0, hour = 0;
    const char* grid = nullptr;
    int row = 0, col = 0;
};

// Checks a weather value as the repairs leave it: `missing` when they had no earlier value to
// take; `as_read` in the file's own unit, `value` in the unit of the check. False after the
// Error line naming the file, the date and hour and the value, and the stop.
bool hmet_check_value(main_var_struct* var, const hmet_place& at, hmet_check_quantity q,
                      bool missing, double as_read, double value);

// Diffuse radiation as global less direct. Records may give a direct beam above the global
// value; the diffuse part of such an hour is none rather than a loss of energy.
inline double hmet_diffuse_from(double global, double direct) {
    const double d = global - direct;
    return d > 0.0 ? d : 0.0;
}

// The repair of a missing value: it takes the slot's value (the slot stores value x scale as
// its own type, the value comes back / scale) and counts the repair in `repaired`; a good
// value refreshes the slot. False when the value was missing and the slot had none to give.
template <class V, class S>
bool hmet_repair(int& repaired, V& value, bool missing, hmet_slot<S>& slot, double scale = 1.0) {
    if (!missing) {
        slot.value = static_cast<S>(value * scale);
        slot.had = true;
        return true;
    }
    ++repaired;
    value = static_cast<V>(slot.value / scale);
    return slot.had;
}

// Reads the next line that is not blank, counting every line read in `r.line`; false at the
// end of the file.
bool hmet_next_line(hmet_reader_state& r, gFILE& file, da_line& line);
// Columns `from` to `to` of `line` (counted from 1, both included), cut short at its end.
std::string hmet_columns(const std::string& line, int from, int to);
// Columns `from` to `to` (from 1, both included) of line `at` of the weather file as one
// number taken whole: blank columns, a word that is no number (or, for the int form, no whole
// number) or one beyond a double or an int stop the run. With `alone`, neither column beside
// the field may carry on its number (a digit, a sign or a point there means a value written a
// column off). False after the Error line naming the file, the line and the columns.
bool hmet_column_double(main_var_struct* var, const std::string& line, int at, int from, int to,
                        bool alone, double* value);
bool hmet_column_int(main_var_struct* var, const std::string& line, int at, int from, int to,
                     bool alone, int* value);
// True when month, day and hour make a date of the file; otherwise prints the file, line and
// date, stops the run and returns false.
bool hmet_check_date(main_var_struct* var, int line, int year, int month, int day, int hour,
                     int first_hour, int last_hour);
// Prints the name of the weather file after a format message.
void hmet_print_file(main_var_struct* var);
// Puts a date into the start date fields of the forcing state (and the end fields when
// `end` is set).
void hmet_set_date(main_var_struct* var, bool end, int year, int month, int day, int hour);

// The scan of a format of dated records: `next` gives the next record's date (year, month,
// day, hour) with 1, 0 at the end of the file, -1 after a stop. Sets the first and last dates
// and the count, prints `end_message` with the count unless it is null, rewinds the file.
// 0, or -1 after a stop.
int hmet_scan_dates(main_var_struct* var, int (*next)(main_var_struct*, int* date),
                    const char* end_message);

int hmet_airways_scan(main_var_struct* var);
int hmet_airways_record(main_var_struct* var);
int hmet_ascii_scan(main_var_struct* var);
int hmet_ascii_record(main_var_struct* var);
