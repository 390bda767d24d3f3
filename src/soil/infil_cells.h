// What the infiltration methods need to know about a cell besides its soil: whether it lies
// in a lake or holds an overland head boundary, and whether snow or frozen ground shuts its
// surface. Built from the run state by the infiltration step and passed to every method.
#pragma once

#include "framework/threads.h"

class main_var_struct;
struct permalayered;

// Cell count from which the methods' cell loops run on threads (the heavy loops' size); below
// it the thread start-up costs more than the loop.
inline const int& INFIL_PARALLEL_MIN = kParallelHeavy;

// Most Newton iterations a cell's infiltration may take; a cell that needs more stops the run.
inline constexpr int INFIL_MAX_ITERATIONS = 100;

// The lake cells the soil leaves out, read-only: other folders that pass over the lakes as the
// soil does (the hourly soil report) read them here without a hold on the soil's arrays.
struct lake_cells {
    int lakes_present = 0;
    const int* lake_mask = nullptr; // channel-lake number per cell, 0 outside
    int overland_lake_map = 0;
    const int* oland_lake_new = nullptr; // overland-lake number per cell, 0 outside

    bool in_channel_lake(int i) const { return lakes_present && lake_mask[i] > 0; }
    bool in_overland_lake(int i) const { return overland_lake_map && oland_lake_new[i] > 0; }
};

struct infil_cells : lake_cells {
    int ov_boundary = 0;
    const int* boundary_type = nullptr;
    double gridsize = 0.0; // m

    // Snow and frozen ground, acting in long-term runs.
    int long_term = 0;
    int snow_no_infiltrate = 0;
    const int* snow_no_infil_cell = nullptr; // 1 for a snow-covered cell that takes nothing
    int cfgi_flag = 0;
    const double* CFGI = nullptr; // frozen-ground index per cell
    double cfgi_index = 0.0;      // index above which a cell takes nothing
    int gtfsm = 0;
    const double* SE = nullptr; // liquid fraction of the soil water per cell

    // Permafrost coupling of the three-layer soil (cards PERMAFROST_GIPL, MULTI_LAYER_INFIL_GIPL).
    int gipl = 0;
    int* soiltype = nullptr;
    double** fr_lq_wat = nullptr;
    const double* const* perma_tem = nullptr;
    const int* permaf_mask = nullptr;
    const int* GIPL_soiltype = nullptr;
    int** node_fromGIPL = nullptr;
    const permalayered* perma_soil = nullptr;

    // Head boundaries (types 2, 3, 9) hold their depth; what crosses the soil is booked there.
    bool head_boundary(int i) const {
        return ov_boundary &&
               (boundary_type[i] == 2 || boundary_type[i] == 3 || boundary_type[i] == 9);
    }
    // A long-term cell under snow (with SNOW_NO_INFILTRATE) or frozen beyond the index.
    bool shut(int i) const {
        return long_term && ((snow_no_infiltrate && snow_no_infil_cell[i] == 1) ||
                             (cfgi_flag && CFGI[i] > cfgi_index));
    }
    // Conductivity K (cm/h) of three-layer soil layer k of cell i lowered by its ice.
    double permafrost_k(int i, double K, int k) const;
};

// The lake cells of the run.
lake_cells lake_cells_of(const main_var_struct* var);
// The cell classes of the run, for the soil's own methods.
infil_cells infil_cells_of(const main_var_struct* var);
// Sum of v[1..n] in cell order, so that totals do not depend on the thread count.
double sum_in_cell_order(const double* v, int n);
// Stops the run: the infiltration of `cell` by `method` did not converge (cell 0: all did).
// Returns true when it stopped.
bool stop_if_not_converged(const char* method, int cell);
