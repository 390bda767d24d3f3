// Green-Ampt infiltration with redistribution: between rain pulses the wetting profile of a
// cell redistributes, and a new front can form above a redistributing one. Called by the
// infiltration step for INF_REDIST runs; the layer moisture for the soil constituents is
// called by the constituent step and the layer-moisture update.
#pragma once

#include "overland/soil_cells.h"
#include "soil/bc_powers.h"
#include "soil/infil_cells.h"

// Per-cell state of the method (1-based arrays); see the run state for each field.
struct redist_state {
    double* teta_n;     // moisture behind the upper front
    double* surf;       // moisture reported for the surface
    double* vinf_n;     // infiltrated depth that formed the redistributing profile (m)
    double* infdep;     // cumulative infiltrated depth of the wetting period (m)
    int* iter_n;        // step of the last redistribution, 0 before any
    int* iter_pond_1;   // step of the first ponding of the period, 0 before any
    int* iter_i_less_k; // last step of the opening run of supply below the conductivity
    int* no_wat_prof;   // 0 one profile; 1 a new front absorbed the old; 2 new front above old
    double* fav;        // rate of the step, cm/h
};

// Cell parameters of the method: conductivity (m/s), capillary head (m), porosity, pore-size
// index, residual moisture, initial moisture.
struct redist_soil {
    const double* ks_map;
    const double* hc_map;
    const double* phi_map;
    const double* lam_map;
    const double* thr_map;
    const double* thi;
};

// One step of dt seconds for all cells; `step` is the redistribution step of the event (1 at its
// start). Lowers the ponds (m) through overland's handle `pond`;
// head-boundary takes are added to *bound_in_total (m3); `booked` is a work vector of n + 1
// entries; `pw` keeps the cells' powers for the run (made on the first call).
void INF_REDIST(int n, double dt, int step, const redist_state& st, const redist_soil& soil,
                ov_soil_cells pond, const int* yes_exfil, int area_reduction,
                const double* area_redux, const infil_cells& cells, double* bound_in_total,
                double* booked, bc_powers& pw);
// Moisture of constituent layer `layer` (1..3 of `nlayers`) of `cell` from the accounting state:
// depths top_layer_depth, soil_moist_depth, mixing_layer_depth in cm, Ws1_L1 and Ws1_L2 in cm
// of water, layer_thickness in m.
double GAR_theta(int cell, int layer, int nlayers, const double* Ws1_L1, const double* Ws1_L2,
                 double top_layer_depth, const double* phi_map, double soil_moist_depth,
                 double mixing_layer_depth, const double* elevgw, const double* elev,
                 const double* layer_thickness, int water_table);
