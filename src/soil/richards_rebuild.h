// The Richards columns after a groundwater step: each column is rebuilt to end at the new water
// table, its moisture carried over, and the water the rebuild hands to the saturated zone (or
// takes from it) reported, so that the groundwater step can book it.
#pragma once

#include "soil/layered.h"
#include "soil/retention.h"
#include "soil/richards_setup.h"

class main_var_struct;

// One cell's column state that the rebuild reads and changes; elevations in m.
struct rich_rebuild_cell {
    int numcells = 0;  // bottom node, the first saturated one
    int yes_exfil = 0; // 1 in the one-node state (table at or above the surface)
    int gwbound = 0;   // groundwater boundary code; 2 and 5 hold a fixed head
    double elev = 0.0, elevgw = 0.0, bottom_elev = 0.0;
};

// Rebuilds column c (soil s with node counts `nodes`) to end at k.elevgw. node_dim is the last
// node the arrays hold; DZold and THETAold are work vectors of node_dim + 1 entries. Returns the
// exchange (cm): positive when the column released water to the saturated zone, so that the
// water of nodes 1..N - 1 before minus after equals it.
double update_unsat(const rich_column& c, const layered& s, const rich_soil_nodes& nodes,
                    rich_rebuild_cell& k, double aquifer_delta_z, int option, int node_dim,
                    double* DZold, double* THETAold);

// The same for cell i of the run, writing gw_unsat_exchange[i]; the groundwater step calls it
// for every cell with its work vectors.
void update_unsat(main_var_struct* var, int i, double* DZold, double* THETAold);
