// Hourly weather files: the one reader of the four weather formats (QTA lines, SAMSON fixed
// columns, Surface Airways element lines and hourly ESRI ASCII grids). Called once by the
// rainfall and weather set-up to scan the file, then once per weather hour by the hourly
// weather step to deliver the next record, with missing values repaired from earlier hours.
#pragma once

#include "framework/fixed_array.h"

class main_var_struct;

// Hour slots of the repairs: index 0..25 (QTA hours 0-24, SAMSON hours 1-24 at hour - 1).
inline constexpr int HMET_HOUR_SLOTS = 26;
// Values of one Surface Airways line: at most one per hour of its day, slots 1..24.
inline constexpr int HMET_DAY_VALUES = 24;
// Longest stem of a gridded ASCII weather hour, characters.
inline constexpr int HMET_STEM_MAX = 207;
// The quantities of the gridded ASCII format that are repaired cell by cell.
enum hmet_grid_quantity {
    HMET_GRID_CLOUD,
    HMET_GRID_PRES,
    HMET_GRID_RH,
    HMET_GRID_TEMP,
    HMET_GRID_DIRECT,
    HMET_GRID_GLOBAL,
    HMET_GRID_WIND,
    HMET_GRID_QUANTITIES
};
// The Surface Airways day slots, one row per element part.
enum hmet_day_row {
    HMET_DAY_DIRECT,
    HMET_DAY_GLOBAL,
    HMET_DAY_PRES,
    HMET_DAY_RH,
    HMET_DAY_TEMP,
    HMET_DAY_TOTAL_SKY,
    HMET_DAY_OPAQUE_SKY,
    HMET_DAY_WIND_DIR,
    HMET_DAY_WIND_SPEED,
    HMET_DAY_ROWS
};

// A repair slot: the last good value of a quantity, and whether one has been read yet (a
// missing value in the first hours may have no earlier value to take).
template <class T> struct hmet_slot {
    T value{};
    bool had = false;
};

// What the reader keeps between its calls within one run: the repair slots, the position in
// the file and the day block of the Surface Airways format. Part of the forcing state, so it
// starts at zero in every run.
struct hmet_reader_state {
    int line = 0; // lines of the weather file read since the last rewind
    // line of the record last delivered (of a Surface Airways day, the day's first line), for
    // the hourly step's messages
    int record_line = 0;

    // Repair slots: the last good value of each quantity, per hour or single.
    hmet_slot<double> direct_slot[HMET_HOUR_SLOTS] = {}; // QTA direct radiation per hour
    hmet_slot<double> global_slot[HMET_HOUR_SLOTS] = {}; // QTA global radiation per hour
    hmet_slot<int> temp_slot[HMET_HOUR_SLOTS] = {};      // SAMSON temperature per hour, tenths
    hmet_slot<int> rh_slot[HMET_HOUR_SLOTS] = {};        // SAMSON relative humidity per hour
    hmet_slot<int> direct_islot[HMET_HOUR_SLOTS] = {};   // SAMSON direct radiation per hour
    hmet_slot<int> global_islot[HMET_HOUR_SLOTS] = {};   // SAMSON diffuse radiation per hour
    hmet_slot<int> last_pres; // QTA: inches of mercury x 1000; SAMSON, Surface Airways: as read
    hmet_slot<int> last_sky;  // SAMSON sky cover; Surface Airways total cover
    hmet_slot<int> last_wind; // SAMSON m/s x 100; Surface Airways knots
    hmet_slot<int> last_opaque; // Surface Airways opaque sky cover, the last one read
    // QTA humidity, sky cover, wind and temperature, as written (they may carry decimals).
    hmet_slot<double> qta_rh_slot[HMET_HOUR_SLOTS] = {};
    hmet_slot<double> qta_temp_slot[HMET_HOUR_SLOTS] = {};
    hmet_slot<double> qta_sky, qta_wind;

    // SAMSON
    int samson_delivered = 0;     // data lines delivered since the scan
    int yes_read_SAMSON_head = 0; // the next record read skips the two header lines first

    // Surface Airways: the day block being delivered
    int day_hour = 0; // hour (0-23) of the block to deliver next; 0 reads a new block
    int day_year = 0, day_month = 0, day_day = 0;
    int day_line = 0;                                 // the block's first line
    bool day_given[HMET_DAY_ROWS] = {};               // the block has had a line of the row
    int day[HMET_DAY_ROWS][HMET_DAY_VALUES + 1] = {}; // value k of the day in slot k
    bool day_had[HMET_DAY_ROWS][HMET_DAY_VALUES + 1] = {}; // slot k holds a value to deliver
    int direct_seen = 0;                              // direct radiation given for this day
    int global_seen = 0;                              // global radiation given for this day
    int overbite = 0;                                 // the first line of the next day is held
    char tomorrow_type[3] = {};
    int tomorrow_numper = 0;
    int tomorrow_year = 0, tomorrow_month = 0, tomorrow_day = 0;
    int tomorrow_line = 0;
    int tomorrow_values[2][HMET_DAY_VALUES + 1] = {}; // the held line's values (two parts)
    bool tomorrow_had[HMET_DAY_VALUES + 1] = {};      // the held line's value k is not missing

    // Gridded ASCII: the previous hour's grid value of each quantity per cell (not a number
    // until a value has been read), and one grid.
    fixed_array_1d<double> previous[HMET_GRID_QUANTITIES];
    fixed_array_1d<double> grid;
    long long grid_capacity = 0;
};

// Scans the weather file (read counter 1) or delivers its next record into the forcing state.
// Scan: 0, or -1 (QTA, ASCII) or 1 (Surface Airways) after an error that stops the run.
// Record: -1 at the end of the data or after an error that stops the run, else the items read.
int read_hmet(main_var_struct* var);

// A weather date at hour 24 becomes hour 0 of the next day (February has 29 days in years
// divisible by 4).
void hmet_roll_hour_24(int* year, int* month, int* day, int* hour);

// ESRI ASCII column (from 0) holding the centre of watershed column `col` (from 1), limited to
// 0..ncols-1; `row` and the watershed size are not used.
int X_from_I(int row, int col, double west, double gridsize, int map_cols, int map_rows,
             double xllcorner, double cellsize, int ncols);
// ESRI ASCII row (from 0, the northern row 0) holding the centre of watershed row `row`.
int Y_from_J(int row, int col, double north, double gridsize, int map_cols, int map_rows,
             double yllcorner, double cellsize, int nrows);
// Distance between a cell centre and the grid corner it was mapped to, the larger of x and
// y; prints a line when either exceeds 1.3 cell sizes.
double Check_XY_Error(int row, int col, double north, double west, double gridsize, int map_cols,
                      int map_rows, double yllcorner, double xllcorner, double cellsize, int xi,
                      int yj, int nrows, int ncols);
