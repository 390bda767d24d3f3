/*
 * Gathers the per-cell flags and map pointers that the infiltration methods test from the channel,
 * overland, snow and soil views of the run state. A method can then read one value struct instead
 * of the run state. infil_cells_of copies the lake part first, then the boundary, snow, frost and
 * permafrost fields. The copied pointers still refer to the run state's arrays, so the struct is
 * only valid while those arrays are. The file also holds the cell-order sum and the convergence
 * stop that the methods share.
 */
#include "soil/infil_cells.h"

#include <cstdio>

#include "channel/channel_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "snow/permafrost_links.h"
#include "snow/snow_options.h"
#include "snow/snow_view.h"
#include "soil/soil_messages.h"
#include "soil/soil_state.h"

lake_cells lake_cells_of(const main_var_struct* var) {
    lake_cells c;
    c.lakes_present = chan_view(var)->lakes_present;
    c.lake_mask = chan_view(var)->lake_mask;
    c.overland_lake_map = var->overland_opts->overland_lake_map;
    c.oland_lake_new = overland_view(var)->oland_lake_new;
    return c;
}

infil_cells infil_cells_of(const main_var_struct* var) {
    infil_cells c;
    // Assigning through the base reference fills only the lake fields; the rest keep their
    // defaults until they are set below.
    static_cast<lake_cells&>(c) = lake_cells_of(var);
    c.ov_boundary = overland_view(var)->sw.ov_boundary;
    c.boundary_type = overland_view(var)->boundary_type;
    c.gridsize = var->gridsize;
    c.long_term = var->long_term;
    c.snow_no_infiltrate = var->snow_opts->snow_no_infiltrate;
    c.snow_no_infil_cell = snow_view(var)->snow_no_infil_cell;
    c.cfgi_flag = snow_view(var)->sw.cfgi_flag;
    c.CFGI = snow_view(var)->CFGI;
    c.cfgi_index = snow_view(var)->sw.cfgi_index;
    c.gtfsm = snow_view(var)->sw.gtfsm;
    c.SE = snow_view(var)->SE;
    // Only the three-layer soil has layer maps to the permafrost nodes: the other Green-Ampt
    // soils take no frost from the permafrost model.
    c.gipl =
        (var->snow_opts->permafrost_gipl == 1 || var->snow_opts->multi_layer_infil_gipl == 1) &&
        input_view(var)->inf_layered_soil == 1;
    c.soiltype = var->soil->soiltype;
    c.fr_lq_wat = var->soil->fr_lq_wat;
    c.perma_tem = snow_view(var)->perma_tem;
    c.permaf_mask = snow_view(var)->permaf_mask;
    c.GIPL_soiltype = snow_view(var)->GIPL_soiltype;
    c.node_fromGIPL = var->soil->node_fromGIPL;
    c.perma_soil = &snow_view(var)->perma_soil;
    return c;
}

double infil_cells::permafrost_k(int i, double K, int k) const {
    // The result is whatever the permafrost linkage returns for layer k of cell i, given the
    // cell's soil and ice maps.
    return GIPLthermal_hydroconductivity_linkage_multiGA(i, soiltype, fr_lq_wat, perma_tem, K,
                                                         permaf_mask, GIPL_soiltype, node_fromGIPL,
                                                         perma_soil, k);
}

double sum_in_cell_order(const double* v, int n) {
    // A plain serial loop: a threaded reduction would add in an order that depends on the thread
    // count.
    double s = 0.0;
    for (int i = 1; i <= n; ++i)
        s += v[i];
    return s;
}

bool stop_if_not_converged(const char* method, int cell) {
    // Cell 0 is the methods' all-converged result, so nothing is raised.
    if (cell == 0) return false;
    raise_error(ERR_STOP, soil_msg::kNoConvergence, method, INFIL_MAX_ITERATIONS, cell);
    return true;
}
