// What a cell brings of sediment and constituents when a channel lake takes it over (its
// suspended sediment and its constituent mass join the lake), and the lake's concentrations once
// its volume has changed. Called by the channel lake step (channel/lake_step) for each cell it
// takes, after the cell's water has joined the lake, and for each lake it has updated.
#pragma once

class main_var_struct;

// The suspended sediment of cell c joins lake `lake`; its sand also settles on the cell.
void sed_cell_into_lake(main_var_struct* var, int c, int lake);

// The constituent mass of cell c joins lake `lake` (booked as the lake's overland inflow); the
// cell keeps none.
void con_cell_into_lake(main_var_struct* var, int c, int lake);

// The concentrations of lake `lake` for its new volume `vol` (m3); none at or below `tiny`.
void con_lake_volume(main_var_struct* var, int lake, double vol, double tiny);
