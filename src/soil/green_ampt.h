// Green-Ampt infiltration of ponded water, one step for all cells. Called by the
// infiltration step for GREEN_AMPT runs.
#pragma once

#include "overland/soil_cells.h"
#include "soil/infil_cells.h"

// One step of dt seconds: lowers the ponds (m) through overland's handle `pond`, raises infdep (m)
// by the depth taken and sets fav (cm/h). Conductivity ks_map in m/s, capillary head hc_map in m.
// SFM and booked are work vectors of n + 1 entries; what head-boundary cells take is added to
// *bound_in_total (m3). Returns the lowest cell whose iteration did not converge, 0 when all did.
int inf_gna(int n, double dt, ov_soil_cells pond, const double* thi, double* infdep, double* fav,
            const double* ks_map, const double* hc_map, const double* phi_map, int area_reduction,
            const double* area_redux, const infil_cells& cells, double* bound_in_total, double* SFM,
            double* booked);
