// The aquifer side of a channel lake's extent: the boundary code of a cell that a lake takes in
// or lets go, which the channel's lake input and lake step set through this verb.
#pragma once

class main_var_struct;

// Gives cell c the aquifer boundary code `bound`. Called by the channel where a lake takes the
// cell in (a lake cell's code) or lets it go (the cell's code before the lake came).
void gw_take_lake_bound(main_var_struct* var, int c, int bound);
