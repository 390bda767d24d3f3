// Named time series: read from time-series files (card TIME_SERIES_FILE) and from the dated
// tables of XY boundary files, kept in one list for the run in reading order, found by name
// and evaluated at a model time by linear interpolation. The project reader fills the list;
// boundary, structure, well and source steps evaluate it, some from OpenMP worker threads.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "framework/deep_ptr.h"

class gFILE;
class main_var_struct;

// One series; created by tsCreateEmptyTimeSeries and owned by the list.
struct ts_struct {
    std::vector<double> times;  // entry times, Julian days (model time once anchored), 0-based
    std::vector<double> values; // entry values, in the user's units
    int relative = 0;           // 1: times count from the simulation start until anchored
    deep_ptr<ts_struct> next;   // next series of the list
    std::string name;           // the series name, whole
    int count = 0;              // number of entries
    // Interval of the last lookup, where the next search starts. Shared by the threads that
    // evaluate the series; any value gives the same result, so relaxed access is enough, and a
    // series read-only to its reader still moves it.
    mutable std::atomic<int> last_index{0};
};

// One entry of the mapping table's time-series index table.
struct ts_index_entry {
    int index = 0;
    ts_struct* series = nullptr; // null when no series had the registered name
    ts_index_entry* next = nullptr;
};

// Head of the list of all series, in reading order.
extern ts_struct* ts_listhead;
// Head of the index table, newest entry first.
extern ts_index_entry* ts_table_listhead;

// Reads every block of a time-series file; a file that does not open is reported, not fatal.
void tsReadTSFile(const std::string& file_name);
// Reads the next block of an open file into a new series; 1 when one was read, else 0.
int tsReadTSFromFile(gFILE& file);
// Creates an empty series at the tail of the list.
ts_struct* tsCreateEmptyTimeSeries();
// Appends a series at the tail of the list.
void tsAddTSToList(ts_struct* series);
// Frees every series and empties the list and the index table.
void tsDestroyTheList();
// Keyword of a line: 0 "KORVE_TS", 1 "RELATIVE", 2 "ABSOLUTE", 3 "END_TS", 4 other.
int tsReadCard(const std::string& line);
// Parses a data line (year month day hour minute value); 1 when it holds those six numbers.
int tsAddDateTimeValLine(const std::string& line, double* time, double* value, int relative);
// Reads five integers (year month day hour minute) from the stream; the time, or -1.
double tsReadDateTime(gFILE& file, int relative);
// The first series whose whole name (trailing blanks, TABs and CRs aside) is `name`; or null.
ts_struct* tsPointerFromName(const std::string& name);
// The value of a series at time t (Julian days); safe to call from several threads at once.
double tsValFromTime(double t, const ts_struct* series);
// The interval index of t in a series (0 before the first entry, count-1 after the last).
int tsIndexFromTime(double t, const ts_struct* series);
// Integral over (t - dt, t] of the series (dt in days) times `factor`.
double tsIntegrateOverTime(double t, double dt, const ts_struct* series, double factor);
// Anchors every relative series at the simulation start (Julian days, must be a real time).
void tsUpdateRelativeTimes(double start_julian);
// Registers a series under a mapping-table index (newest registration wins).
void tsAddTableIndex(int index, const std::string& name);
// The value at time t of the series registered under `index`.
double tsValFromTimeIndex(int index, double t);
// Reads the dated table of an XY boundary file into n new series named "<base>_%04d". Lines
// are read whole; a line without a date and exactly n values stops the run, naming the file
// line (the table's first line is line `first_line` of the file).
ts_struct* tsReadTSTable_From_XYFILE(gFILE& file, int n, const std::string& base,
                                     int first_line = 1);
// Start-up step: places the relative series at the run's real start `start_julian` (Julian
// days, from the driver's start rule; the record's `now` may not hold it yet).
void main_timeseries_init(main_var_struct* var, double start_julian);
