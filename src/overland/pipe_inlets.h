// What the pipe networks' inlets and outlets (subsurface/inlets, run by the drain and
// storm-sewer steps) do to the water on a cell: an inlet takes ponded water from its cell or,
// with high-head release, lets water out onto it, and a drain outlet onto a cell adds its water
// there. The network reads the cell's depth through overland's view and calls these verbs with
// the amount, junction by junction within its step, so the depths change in the network's order.
// An inlet that takes all of a cell's water empties it (overland/cell_water, `ov_empty_cell`).
#pragma once

class main_var_struct;

// An inlet of a pipe network takes `depth` m of water from cell c (lets it out onto the cell
// when negative).
void ov_take_inlet_water(main_var_struct* var, int c, double depth);
// A drain outlet onto cell c adds `depth` m of water to it.
void ov_take_pipe_outflow(main_var_struct* var, int c, double depth);
