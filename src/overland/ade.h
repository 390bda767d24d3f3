// The ADE and ADE-PC overland schemes: alternating-direction sweeps that move the water
// standing on the cells across their faces once per overland step, ADE with stability-
// controlled sub-steps, ADE-PC with a predictor and a corrector pass per direction. The
// overland routing step is their only caller.
#pragma once

#include <vector>

class main_var_struct;

// Sweep directions: X crosses the face with the right-hand neighbour, Y the face with the
// neighbour below.
enum ov_direction : int { OV_DIR_X = 1, OV_DIR_Y = 2 };

// Stability control and work space of the schemes, owned by the run state, so that every run
// starts afresh and nothing is allocated inside a step once the first step has sized it.
struct ade_state {
    bool ready = false;                // set up for this run
    double stab_factor = 1.0;          // stability factor of the ADE opening test and passes
    int stab_factor_count = 0;         // opening choices in a row that found every ratio below 0.5
    double dtt_last = 0.0;             // last sub-step (s) before trimming to the remainder
    int loopbreak = 0;                 // worst pass status of the current sub-step
    bool rough_exp_any = false;        // some cell has a roughness depth exponent
    long long substeps = 0;            // sub-steps started in the run (an ADE-PC step counts one)
    std::vector<double> oland_lake_dv; // m3 booked into each overland lake in the step
    std::vector<double> oland_room;    // m3 each overland lake may give in the step
    std::vector<double> partial;       // per-block sums of the parallel passes
    std::vector<double> flow_coef;     // dx / n per cell for the step, 1..num_cells
    std::vector<int> lake_cells;       // cells of channel and overland lakes in the step
    std::vector<int> row_start;        // first cell of each grid row with cells, then n + 1
    std::vector<double> row_part;      // per-row sums of the row-by-row sub-step
    std::vector<double> give_share;    // snow routing: share of its faces' loss a cell can give
    // Cells per row when the cells fill a rectangle, numbered row by row, so that every
    // neighbour is found by index arithmetic (the neighbour tables agree); 0 otherwise.
    int rect_cols = 0;
    std::vector<double> row_buf;   // per-thread face discharges of the rows in work (rectangle)
    std::vector<double> tail_rows; // the Y faces of each chunk's last row (rectangle)
    std::vector<int> chunk_rows;   // the first row of each chunk, and the row count (rectangle)
    bool means_done = false;       // the last sub-step left the step's mean discharges in q
    // The step's retention and roughness are the same on every cell of a rectangle: the
    // retention depth and dx / n, for the ADE sub-step (ade_rows_rect).
    bool uniform = false;
    double uniform_ret = 0.0, uniform_coef = 0.0;
};

// Routes one overland step of dt seconds by ADE (overtype 2) or ADE-PC (overtype 3).
// Returns the volume (m3) that left through the outlet cell, or -1 after a fatal error
// (code 4000 raised through the error record). ADE without lakes leaves the step's mean face
// discharges (face volume / dt) in qx and qy. entry_cell, where the caller has just scanned the
// depths: the first cell whose depth is negative or not a number (num_cells + 1 for none);
// 0: the scheme scans for itself.
double route_overland_ADEPC(main_var_struct* var, double dt, int entry_cell = 0);

// Face discharges (m3/s) of every cell towards its right-hand neighbour (OV_DIR_X) or its
// neighbour below (OV_DIR_Y), from the depths `depth` and the roughness in ov_mann_exp;
// writes q[1..num_cells].
void FLOWXY(main_var_struct* var, int dir, const double* depth, double* q);

// Test setting: the widest instruction set the ADE row kernels may use from now on (0 the
// plain one, 1 AVX2, 2 AVX-512, where the processor has it; -1, the default, the widest it
// has). Every level gives the same bits.
void ade_kernel_level(int level);
