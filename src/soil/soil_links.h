// Weights with which the grid-stream entries of the channel receive the outflow of the
// Sacramento and conceptual groundwater models. Called once by the channel set-up, after the
// grid-stream tables exist.
#pragma once

class main_var_struct;

// Sacramento weights: the entry's share of channel length times its cell's topographic index
// (1 without TOPO_INDEX), scaled to a sum of 1.
void Setup_Sacramento_Links(main_var_struct* var);
// Conceptual groundwater weights: each link's strip area over its node count, times the
// entry's share, scaled to a sum of 1.
void Setup_conceptual_gw_Links(main_var_struct* var);
