// Named elevation series: tables of water-surface elevations and values read from
// elevation-series files (card ELEV_SERIES_FILE), kept in one list for the run, found by
// name and evaluated as rating curves (linear) or rule curves (steps). The project reader
// fills the list; pumps, hydraulic structures and overland boundaries evaluate it.
#pragma once

#include <string>
#include <vector>

#include "framework/deep_ptr.h"

class gFILE;

// One series; created by elCreateEmptyElevSeries and owned by the list.
struct elv_struct {
    std::vector<double> elevs;  // breakpoint elevations (m), non-decreasing, 0-based
    std::vector<double> values; // values at the breakpoints
    deep_ptr<elv_struct> next;  // next series of the list
    std::string name;           // the series name, whole
    int count = 0;              // number of breakpoints
};

// One entry of the elevation-series index table.
struct elv_index_entry {
    int index = 0;
    elv_struct* series = nullptr;
    elv_index_entry* next = nullptr;
};

// Head of the list of all series, in reading order.
extern elv_struct* elv_listhead;
// Head of the index table, newest entry first.
extern elv_index_entry* elv_table_listhead;

// Reads every block of an elevation-series file; a file that does not open is reported only.
void elReadESFile(const std::string& file_name);
// Reads the next block of an open file into a new series; 1 when one was read, else 0.
int elReadESFromFile(gFILE& file);
// Creates an empty series at the tail of the list.
elv_struct* elCreateEmptyElevSeries();
// Appends a series at the tail of the list.
void elAddESToList(elv_struct* series);
// Frees every series and empties the list and the index table.
void elDestroyTheList();
// Keyword of a line: 0 "KORVE_ES", 3 "END_ES", 4 any other line.
int elReadCard(const std::string& line);
// Parses a data line (elevation value); 1 when it holds those two numbers.
int elAddElevValLine(const std::string& line, double* elev, double* value);
// The first series whose whole name (trailing blanks, TABs and CRs aside) is `name`; or null.
elv_struct* elPointerFromName(const std::string& name);
// Rating: linear interpolation between breakpoints, held beyond the first and last.
double elValFromElev(double x, const elv_struct* series);
// The same as elValFromElev.
double elValFromElev_rating(double x, const elv_struct* series);
// Rule: the value of the lower breakpoint of the first interval that holds x.
double elValFromElev_rule(double x, const elv_struct* series);
// Registers a series under an index (newest registration wins).
void elAddTableIndex(int index, const std::string& name);
// elValFromElev of the series registered under `index`.
double elValFromElevIndex(int index, double x);
