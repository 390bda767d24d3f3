// Radar rainfall: the geometry of the radar grid, the map from model cells to radar
// cells and the current radar values. Embedded in the run state as `radar`; filled by
// the rainfall set-up and copied onto the per-cell rain rate each rain period.
#pragma once

class radar_container {
  public:
    radar_container() = default;
    // Releases the two arrays the container made itself; `ri` is left to the run state.
    ~radar_container();
    radar_container(const radar_container&) = delete;
    radar_container& operator=(const radar_container&) = delete;

    int model_cols = 0;       // columns of the model grid (last map header read)
    int model_rows = 0;       // rows of the model grid
    double model_west = 0.0;  // west edge of the model grid, m
    double model_north = 0.0; // north edge of the model grid, m
    double model_dx = 0.0;    // model cell size, m
    double* ri = nullptr;     // the run state's per-cell rain rate: borrowed, never released here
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
    // both from 0, row 0 at the north (made with l_alloc)
    int* korve_to_precip = nullptr;
    // radar values of the current grid, nrows x ncols, row 0 first (made with d_alloc)
    double* precip_data = nullptr;
};
