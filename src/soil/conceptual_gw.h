// Conceptual groundwater model: the basin record of its slow and fast reservoirs.
// Read at start-up by the conceptual groundwater reader and advanced by its loop step.
#pragma once

// Depths in mm over the basin, rates per step. All zero when constructed.
struct congw_params {
    double slow_max = 0.0;          // capacity of the slow reservoir
    double fast_max = 0.0;          // capacity of the fast reservoir
    double slow_rate = 0.0;         // fraction of the slow content released per step
    double fast_rate = 0.0;         // fraction of the fast content released per step
    double slow_content = 0.0;      // content of the slow reservoir
    double fast_content = 0.0;      // content of the fast reservoir
    double underflow_percent = 0.0; // read and bounded, used by no step
    double outflow = 0.0;           // outflow of the last step (slow + fast)
};

class gFILE;
class main_var_struct;
struct da_line;

// Card number of the line's first word in the conceptual groundwater file (0 header, 1-7
// values, 8 unknown or empty); takes the word off the line.
int dqGetCGWCard(da_line& line);
// Reads the file (opened) into `rec` and bounds it; 1 when the run may go on, 0 after a stop.
int read_conceptual_gw_params(gFILE& file, congw_params* rec);
// Upslope contributing area (m2) of every watershed cell into `upslope_area`, also written
// to "upslope.out" in the working folder; 0 after a stop.
int calc_upslope_area(const double* elev, int* const* mask, double* upslope_area, int rows,
                      int cols, double gridsize);
// One reservoir step on recharge R (mm): writes the slow and fast outflows (mm).
void conceptual_groundwater(double R, congw_params* rec, double* qs, double* qf);
// Start-up: reads the conceptual groundwater file of the project and the upslope areas.
void Read_Conceptual_GW(main_var_struct* var);
// Loop: one hourly reservoir step on the infiltration since the last one.
void mainloop_conceptual_groundwater(main_var_struct* var);
