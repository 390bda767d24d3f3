// Overland lakes: groups of cells holding one level water surface each. The start-up chain
// reads the lake map and the lake file; the overland schemes, the rain and the low spots book
// what reaches or leaves a lake into its step volume; once per pass the overland-lake step
// turns that volume into a new level, spreading the lake onto lower neighbours or
// withdrawing it from the cells it had flooded.
#pragma once

#include <vector>

class gFILE;
class main_var_struct;

// One record per lake number 1..num_oland_lakes (record 0 unused), made by the overland-lake
// reader; the run state owns the array (`oland_lakes`).
struct lk {
    double wse = 0.0;       // current water-surface elevation, m
    double init_wse = 0.0;  // initial water-surface elevation; the level never falls below it
    double volume = 0.0;    // lake volume, m3
    double step_dvol = 0.0; // volume gained (+) or lost (-) since the last overland-lake step, m3
    double step_rain = 0.0; // of step_dvol, the rain already booked as lake inflow, m3
    int cell_count = 0;     // number of cells of the lake
};

// Work lists of the extent computation, kept for the run so that a step allocates nothing
// once they have grown to the largest lake edge met.
struct olake_work {
    std::vector<double> key; // sort keys of the candidates
    std::vector<int> cell;   // candidate cells, moved with their keys
    std::vector<int> order;  // index permutation of the sort
    std::vector<double> tmp_key;
    std::vector<int> tmp_cell;
};

// Start-up reader: the lake map, the lake records and the lake file, with the check that no
// lake cell lies above its lake's initial level. Does nothing unless overland lakes are on.
void Read_Overland_Lakes(main_var_struct* var);
// Reads the open lake file (mode 1) into `wse` and `init_wse` of records 1..count; `name`
// names the file in messages. Returns 1, or 0 after a failure (message printed, run stopped).
int read_lake_data(gFILE& file, int mode, int count, lk* lakes, const char* name = "");
// Removes the leading blanks and the first word of `line`; 0 when that word is LAKE in any
// case, 1 otherwise.
int dqGetLakeCard(char* line);
// Loop step: when water reached or left a lake since the last step, new levels and extents.
void mainloop_overland_lakes(main_var_struct* var);
// Event start: no lake waits for a new extent until rain or routing reaches one. Called by
// the event start (run/event_start.cpp).
void ov_lakes_event_start(main_var_struct* var);
// New level and extent of every lake from its step volume. Each lake's volume change, less the
// rain already booked as inflow (`step_rain`), goes into *in_vol when positive and into
// *out_vol when negative, so that the lakes' start volume plus the inflow total less the
// outflow total is what they hold. A rising lake takes in no cell that it would have to fall
// below its initial level to fill. When a lake is asked for more than it holds above its
// initial level, or its change is too small to move its level, the water it cannot give or
// take goes into *cleanup (m3, positive = created). False after a failure that stopped the
// run. `mask`, `rows` and `cols` are not needed: cells are reached through the neighbour
// arrays.
bool olake_extent(int** mask, double dx, double* elev, double* h, int* abovecon, int* belowcon,
                  int* leftcon, int* rightcon, int num_lakes, int* lake_mask, int* lake_new,
                  lk* lakes, int dike_map, int* dike_mask, double* in_vol, double* out_vol,
                  int num_cells, int rows, int cols, double* cleanup, olake_work* work = nullptr);
// Water (m3) each lake 1..num_lakes may give in the routing of a step, into room[1..]: what its
// current cells hold above its initial level, which it never falls below, and what reached it
// since the last overland-lake step (`step_dvol`). The overland schemes close a face that
// would take more from a lake than is left of this.
void olake_room(int num_cells, const int* lake_new, const double* elev, double dx, int num_lakes,
                const lk* lakes, double* room);
// Sorts a[1..n] ascending and moves b[1..n] with it; equal keys are ordered by b.
void sort2(int n, double* a, int* b);

// The rain step's verbs for the overland lakes:
// - before the step's cells, no lake has taken rain yet (`step_dvol`, `step_rain` cleared);
void ov_lakes_rain_step_start(main_var_struct* var);
// - rain v (m3) on a cell of overland lake `lake` goes into the lake: its step volume and the
//   rain in it, the run's inflow into overland lakes, and the lakes' step is due.
void ov_lake_take_rain(main_var_struct* var, int lake, double v);
