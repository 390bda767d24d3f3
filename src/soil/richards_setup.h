// Start-up of the Richards columns: the soil table in its two forms (the plain soil file and
// the Richards table of the mapping-table file), the node count of every cell's column, and
// the column set-up (soil parameters, initial moisture and heads, water-table equilibrium).
// Called by Read_Richards, which the infiltration reader runs after the groundwater inputs.
#pragma once

#include <string>

#include "soil/layered.h"
#include "soil/retention.h"
#include "soil/soil_tables.h"

class gFILE;
class main_var_struct;

// Node counts of a soil from its layer thicknesses and spacings: num1 and num2 are the last
// nodes of layers 1 and 2, num3 the column's bottom node (one less with a water table).
struct rich_soil_nodes {
    int num1 = 0, num2 = 0, num3 = 0;
};
rich_soil_nodes rich_nodes_of(const layered& s, int water_table);

// Reads n soils of the plain form (a whitespace-separated stream: count, an ignored integer,
// then per soil its ID, in long-term runs four evapotranspiration values, and three layer lines
// of 10 (Brooks-Corey) or 12 (Haverkamp) values) into soil_layers, marking each in `seen`.
// Returns the count, or -1 after a message naming the file and the soil.
int rich_read_plain_table(gFILE& file, int option, int long_term, layered* soil_layers,
                          soil_seen& seen);
// The same for the rows of the mapping-table form, from the line after the table card: the
// NUM_IDS line, an ignored line, the header line, then per soil three lines, the first with
// the soil ID at its start and the layer-1 values from character offset 87.
int rich_read_mapping_rows(gFILE& file, int option, layered* soil_layers, soil_seen& seen);

// Bottom node of a cell's column from its soil's num3: without a water table num3 itself; with
// one, the nodes down to the aquifer bottom (elevations in m, aquifer_delta_z the aquifer node
// thickness in m) plus nine reserve nodes. `numtot` gets the count before the reserve.
int rich_cell_nodes(int num3, const layered& s, int water_table, double elev, double bottom_elev,
                    double aquifer_delta_z, int& numtot);

// The column arrays of cell i.
rich_column rich_column_of(main_var_struct* var, int i);
// Cell i's column after the groundwater step moved its water table: KHEAD and WATCAP of its
// n nodes again, by Brooks-Corey (option 1) or Haverkamp.
void rich_refresh_column(main_var_struct* var, int i, int n, int option);

// The soil hot start's moisture on node 1 of cell i's column (the only node it carries): the
// node's head follows from it through the retention relation (a saturated node keeps a head
// at or above 0), the ghost node above matches it as at set-up, and the node's conductivity
// and capacity are refreshed.
void rich_hot_start_top(main_var_struct* var, int i, double theta);

// Builds the column of every cell from the soil records, the node counts and, with a water
// table, elevgw and bottom_elev; writes the two initial-volume lines to the summary file. False
// after a message when a cell's water table lies below its deepest node.
bool initialize_rich(main_var_struct* var);

// The soil's side of the links between the Richards columns and the permafrost columns: the
// liquid-water fractions and the way back from the permafrost nodes, m soil nodes a cell
// (called by the permafrost set-up, which also sizes its own conductivities).
void rich_alloc_gipl_links(main_var_struct* var, int m);
// The permafrost start-up makes the map from each cell's soil nodes to its `gipl_nodes`
// permafrost nodes (node_toGIPL), which the soil's column set-ups fill.
void rich_alloc_gipl_node_map(main_var_struct* var, int gipl_nodes);
// The frost of cell `cell`'s permafrost nodes lowers its Richards conductivities, keeping the
// unfrozen ones (the Richards step's and the groundwater step's hook; `ctx` is the run state).
void rich_gipl_frost(void* ctx, int cell);
// The conductivity diagnostics of the last permafrost cell, after a pass of rich_gipl_frost.
void rich_gipl_frost_diag(main_var_struct* var);
