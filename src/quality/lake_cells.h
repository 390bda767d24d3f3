// What a cell brings of sediment and constituents when a channel lake takes it over: its
// suspended sediment joins the lake. Called by the channel lake step (channel/lake_step) for each
// cell it takes, after the cell's water has joined the lake.
#pragma once

class main_var_struct;

// The suspended sediment of cell c joins lake `lake`; its sand also settles on the cell.
void sed_cell_into_lake(main_var_struct* var, int c, int lake);
