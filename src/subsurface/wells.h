// Wells of the groundwater model: the WELL_TABLE of the mapping table with its index map, read
// once per run into a process-wide list of one record per well cell, and the per-cell pumping
// rates that the saturated-zone solver takes at the start of every groundwater step. The
// run-state record's destructor and the end-of-program clean-up empty the list.
#pragma once

#include <cstdio>
#include <string>

// One well: a constant rate or a rate that follows a mapping-table time series.
struct well_struct {
    int cell = 0;      // the table ID while in the table list, the cell number once placed
    int ts_flag = 0;   // 0: constant `rate`; otherwise the rate follows series `ts_index`
    double rate = 0.0; // constant rate, m3/s, positive when pumping out
    int ts_index = 0;  // mapping-table series number
    well_struct* next = nullptr;
    // Copies every member of `w`.
    void copy(const well_struct& w) { *this = w; }
};

// Reads the WELL_TABLE section of mapping table `file` and its index map (grid of rows x cols,
// `mask` the numbered watershed mask) and builds the well list. False after errors 64, 65 or
// 66 (reported); a well ID missing from the table is reported (code 4000) and the others are
// still built.
bool ReadWellMasterTable(const std::string& file, double* north, double* south, double* east,
                         double* west, int* map_rows, int* map_cols, int** mask, int rows, int cols,
                         FILE* summary, int toolbox_mode);
// Pushes a table row on the table list.
void wlAddWellFromTable(int id, int ts_flag, double rate, int ts_index);
// Pushes `w` at the head of the list `head`.
void wlAddWellToList(well_struct** head, well_struct* w);
// One well per non-zero ID of ids[1..rows][1..cols] inside the mask; then frees the table list.
void wlConvertWellsFromTableToMap(int** ids, int** mask, int rows, int cols);
// Copies the table record of `id` into a new well of cell `cell`; false when the table has no
// such ID (the message names grid row and column).
bool wlMakeRealWell(int id, int cell, int row, int col);
// qwell[cell] = current rate of every well / cell_size^2 (m/s); time in Julian days.
void wlUpdateWellFlux(double* qwell, int n, double time, double cell_size);
// The first well of the list (null when empty), for the tests and the summaries.
const well_struct* wlFirstWell();
// Deletes every record of the table list and leaves it empty.
void wlDestroyTempWellList();
// Deletes every well of the process-wide list and leaves it empty.
void wlDestroyWellList();
