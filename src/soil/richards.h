// Richards-equation infiltration in vertical soil columns: the start-up reader that builds the
// columns, the solver the infiltration step and the long-term event start call, and the solve
// of one column over an interval, which the solver runs for every cell.
#pragma once

#include "soil/retention.h"

class main_var_struct;

// Run-wide settings of the solver (cards RICHARDS_*, WATER_TABLE, LONG_TERM).
struct rich_options {
    double weight = 1.0;        // arithmetic interface weight of the upper node
    double dtheta_max = 0.0025; // largest moisture change per sub-step
    int k_option = 2;           // 1 arithmetic, 2 geometric interface conductivity
    int c_option = RICH_BROOKS;
    int upper_option = 1; // top face when ponded: 2 fixed 1 cm/h, otherwise surface saturated
    int iter_max = 1;     // least Picard passes of a sub-step
    int water_table = 0;  // the bottom node is the saturated node at the water table
    int long_term = 0;    // evaporation and root withdrawal act
};

// Work vectors of one column solve, each with the node dimension + 1 entries. THETAITER holds
// the moisture the face fluxes of the last pass leave.
struct rich_work {
    double *KRINTER, *A, *B, *C, *D, *PHEADOLD, *THETAOLD, *PHEADITER, *THETAITER;
};

// What one cell's solve reads and changes besides its column. Depths in m, rates in cm/h, the
// bottom flux totals in cm.
struct rich_cell {
    double h = 0.0;           // ponded depth
    double fav = 0.0;         // rate through the surface in the last sub-step (negative up)
    double infdep = 0.0;      // depth that went down through the surface
    double inf_rich = 0.0;    // the column's net exchange through the surface and the roots
    double bottomfav = 0.0;   // flux into the bottom node (cm)
    double gwrechage = 0.0;   // the same, for the recharge maps (cm)
    double DIRECT_EVAP = 0.0; // evaporation from the pond (cm)
    double dtr = 0.0;         // sub-step carried to the next call (h)
    int bound_type = 1;       // 1 flux, 2 ponded head, 3 saturated surface without a pond
    int numcells = 0;
    int yes_exfil = 0;
    bool head_boundary = false;                   // an overland head boundary holds h
    double ri = 0.0, pot_et = 0.0, pot_aet = 0.0; // rain rate; ET rates in cm/s
    double root_depth = 0.0;                      // m
    // Frost of a permafrost cell: lowers the column's refreshed conductivities (null: none).
    void (*frost)(void* ctx, int cell) = nullptr;
    void* frost_ctx = nullptr;
    int cell = 0;
    // Results of the call.
    double evap = 0.0;     // evaporated depth: pond evaporation and root withdrawal (m)
    double bound_in = 0.0; // depth the head boundary supplied (m; negative: took)
    double exfil = 0.0;    // depth that rose through the surface onto the pond (m)
    int substeps = 0;      // sub-steps taken
    bool failed = false;   // the passes did not converge even on the shortest sub-step
};

// Advances one column over `hours`.
void richards_column(const rich_column& c, const rich_work& w, const rich_options& o, rich_cell& k,
                     double hours);

// Reads the Richards soil table and builds every cell's column; nothing unless INF_RICHARDS.
void Read_Richards(main_var_struct* var);
// Advances every column over dt seconds; returns the evaporated depth summed over cells (m).
double richards_solver(main_var_struct* var, double dt);
