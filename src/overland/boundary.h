// Overland boundary conditions: the boundary codes of the OVERLAND_BOUNDARY table
// (`boundary_type` per cell) with their values and rating curves, read once at start-up, and
// the loop step that applies them to the cell depths every overland step, before the BMPs and
// the routing, and then runs the overland pumps. The overland schemes, the low spots and the
// rain step test the specified-head codes, whose depths only this step sets.
#pragma once

#include <climits>
#include <cmath>
#include <string>

struct elv_struct;
class main_var_struct;

enum ov_boundary_code : int {
    OV_BOUND_NONE = 0,
    OV_BOUND_NORMAL_DEPTH = 1,
    OV_BOUND_FIXED_STAGE = 2,
    OV_BOUND_TS_STAGE = 3,
    OV_BOUND_TS_FLUX_CFS = 4,
    OV_BOUND_TS_FLUX_CMS = 5,
    OV_BOUND_RATING_EXCHANGE = 6,
    OV_BOUND_RATING_OUTFLOW = 7,
    OV_BOUND_XY_INTERP = 8,
    OV_BOUND_XY_SERIES = 9,
    OV_BOUND_RATING_RECEIVER = 99,
};

// True for the specified-head codes 2, 3, 8 and 9.
inline bool ov_is_head_boundary(int code) {
    return code == OV_BOUND_FIXED_STAGE || code == OV_BOUND_TS_STAGE ||
           code == OV_BOUND_XY_INTERP || code == OV_BOUND_XY_SERIES;
}

// Integer part of a table value (a code, a rule, an index), held within the int range so that
// no value of a file can overflow the conversion; not-a-number reads as 0.
inline int table_int_part(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}

// Rating curve of a cell with code 6 or 7: discharge (m3/s) against head or depth (m).
struct ov_hydr_element {
    const elv_struct* elev_series = nullptr; // null for a cell without a rating curve
};

// Start-up reader, when OV_BOUNDARY is on: codes and values from the OVERLAND_BOUNDARY table
// (and the XY overland input), the rating curves of codes 6 and 7. Errors stop the run.
void Read_OV_Boundary(main_var_struct* var);
// Creates the num_cells + 1 rating-curve records in *records and gives each code 6 and 7 cell
// the elevation series its RATINGCURVES row names; 1 on success, 0 after an error.
int ReadOvHydroStructMasterTable(const std::string& file, ov_hydr_element** records,
                                 const int* boundary_type, const double* boundary_val,
                                 int num_cells);
// Builds the boundary cell list and the ADE flag of the overland state from boundary_type,
// once per run (the reader clears it); a no-op when built.
void ov_boundary_index(main_var_struct* var);
// Loop step, when the overland clock is due: the boundary conditions, then the overland pumps.
void mainloop_ov_boundary(main_var_struct* var);
// Event start: the boundaries' event volumes cleared and their run totals copied as the
// event's start. Called by the event start (run/event_start.cpp).
void ov_boundary_event_start(main_var_struct* var);
// The run totals of the slope and head boundaries copied as the event's start, whatever the
// cards (the event's first reset, before ov_boundary_event_start; run/event_start.cpp).
void ov_boundary_totals_event_start(main_var_struct* var);
// boundary_temp of every cell at time `now` (Julian days): the slope or stage of codes 1 and
// 2, the series value of codes 3 to 5, else 0. A series index the table lacks stops the run.
void SetOverlandBoundaryValues(int num_cells, const double* boundary_val, const int* boundary_type,
                               double* boundary_temp, double now);
// Applies every boundary code to the depths and channel-lake volumes over a step of dt
// seconds on cells of size dx (m), and adds the step's volumes to the run totals.
void DoOverlandBoundaryConditions(main_var_struct* var, double dt, double dx, double now);
