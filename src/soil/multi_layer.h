// Three-layer Green-Ampt infiltration: one wetting front moving down through the layers of
// the cell's soil record with the harmonic-mean conductivity of the wetted layers; and the
// moisture of the soil-constituent layers for the three-layer and the other methods. Called by
// the infiltration step (INF_LAYERED_SOIL runs) and by the soil constituent step.
#pragma once

#include "overland/soil_cells.h"
#include "soil/infil_cells.h"
#include "soil/layered.h"

class main_var_struct;

// One step of dt seconds for all cells: lowers the ponds (m) through overland's handle `pond`,
// raises infdep (m) and wetdep (cm, depth of the front), sets fav (cm/h). Layer moistures THETA_ML
// [cell][1..3]. Head-boundary takes are added to *bound_in_total (m3); `booked` is a work vector of
// n + 1 entries. Returns the lowest cell whose iteration did not converge, 0 when all did.
int inf_gna_multi(int n, double dt, const int* soiltype, double* infdep, double* fav,
                  ov_soil_cells pond, double* wetdep, const layered* soil_layers,
                  int area_reduction, const double* area_redux, double** THETA_ML,
                  const infil_cells& cells, double* bound_in_total, double* booked);
// Moisture theta[cell][1..nlayers] and saturated moisture saturated[cell][..] of the constituent
// layers (thicknesses layer_thickness[1..3] in m) of one cell of a three-layer run, from its
// accounting water Ws1_L1, Ws1_L2 (cm) and the water table.
void multi_theta(int cell, const double* Ws1_L1, const double* Ws1_L2, const double* elevgw,
                 const double* elev, const double* layer_thickness, int water_table,
                 const layered* soil_layers, const int* soiltype, int nlayers, double** theta,
                 double** saturated);
// Fills THETA[cell][1..con_soil_layers] for every cell: the redistribution layer moisture, or the
// cell's reported moisture for the other methods.
void update_GAR_soil_moisture_in_layers(main_var_struct* var);
