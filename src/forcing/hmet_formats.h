// The four weather formats behind read_hmet and the line and date helpers they share. Only
// the weather reader's own files include this header.
#pragma once

#include <string>

class gFILE;
class main_var_struct;
struct da_line;
struct hmet_reader_state;

// Conversions of the weather units: deg F to deg C after subtracting 32, QTA and gridded
// pressure (inches of mercury) to mbar, knots to m/s.
inline constexpr double hmet_fahrenheit_to_celsius = 0.5555555555555556;
inline constexpr double hmet_standard_pressure_mbar = 1013.25;
inline constexpr double hmet_standard_pressure_inhg = 29.92;
inline constexpr double hmet_knots_to_ms = 0.514444;

// Reads the next line that is not blank, counting every line read in `r.line`; false at the
// end of the file.
bool hmet_next_line(hmet_reader_state& r, gFILE& file, da_line& line);
// Columns `from` to `to` of `line` (counted from 1, both included), cut short at its end.
std::string hmet_columns(const std::string& line, int from, int to);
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
