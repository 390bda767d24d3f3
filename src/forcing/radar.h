// Radar rainfall: the geometry of the radar grid, the map from model cells to radar
// cells and the current radar values. Embedded in the run state as `radar`; filled by
// the rainfall set-up and the rain-file reader, and copied onto the per-cell rain rate
// by the rain distribution at each rain period of a radar event.
#pragma once

#include "framework/deep_ptr.h"
#include "framework/fixed_array.h"

class main_var_struct;

class radar_container {
  public:
    radar_container() = default;
    radar_container(const radar_container&) = delete;
    radar_container& operator=(const radar_container&) = delete;

    int model_cols = 0;       // columns of the model grid (last map header read)
    int model_rows = 0;       // rows of the model grid
    double model_west = 0.0;  // west edge of the model grid, m
    double model_north = 0.0; // north edge of the model grid, m
    double model_dx = 0.0;    // model cell size, m
    deep_ptr<double> ri;      // forcing's per-cell rain rate `ri`: borrowed, never released here
    int num_cells = 0;        // number of active model cells
    int ncols = 0;            // columns of the radar grid
    int nrows = 0;            // rows of the radar grid
    double xllcorner = 0.0;   // x of the radar grid's lower-left corner, m
    double yllcorner = 0.0;   // y of the radar grid's lower-left corner, m
    double cellsize = 0.0;    // radar cell size, m
    double nodata = 0.0;      // no-data value of the radar grid
    double radar_west = 0.0;  // west edge of the radar grid (= xllcorner)
    double radar_north = 0.0; // north edge of the radar grid (yllcorner + nrows x cellsize)
    // [cell 1..num_cells] radar cell under each model cell centre: row x ncols + column,
    // both from 0, row 0 at the north
    fixed_array_1d<int> korve_to_precip;
    // radar values of the current grid, nrows x ncols, row 0 first
    fixed_array_1d<double> precip_data;
};

// Reads the six header lines of a radar grid file (ESRI ASCII) into the container and
// resizes `precip_data` when the grid size changed. 0, or -1 when the file cannot be opened,
// a header value cannot be read or the grid is beyond GRID_SIDE_MAX or GRID_CELLS_MAX (the
// container is then left as it was).
int ReadRadarHeader(radar_container* radar, const char* file);
// Copies the model grid, the rain-rate array and the cell count into the container and
// makes the cell-to-radar map.
void SetupKORVEDataForRadar(radar_container* radar, main_var_struct* var);
// Maps every active model cell to the radar cell under its centre, using the header of
// `file`. A failure prints its line and stops the run.
void SetupRadarMapping(const char* file, radar_container* radar, int** mask);
// Reads the grid of one rain period into `precip_data`, in mm/h (inches/h converted unless
// radar_mm). 0, or -1 after a printed failure (cannot open, size differs, value unreadable).
int ReadRadarPrecip(const char* file, radar_container* radar, int radar_mm);
// Copies the current radar values onto the cells' rain rates; false after a printed
// failure (a cell mapped outside the grid).
bool PutRadarPrecipToGrid(radar_container* radar);
// Centre of model cell (row, col), both from 1: x = west + (col - 0.5) dx, y = north - (row - 0.5)
// dx.
void XYfromIJ(double north, double west, int row, int col, double* x, double* y, double dx);
// Radar cell (row, col), both from 0, under point (x, y); 0 for a point north or west of the grid.
void IJfromXY(double radar_north, double radar_west, double x, double y, int* row, int* col,
              double cellsize);
// Prints the line reporting a radar grid header that cannot be read.
void print_radar_header_error(const char* file);
