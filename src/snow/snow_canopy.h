// Snow held in the canopy: the start-up reader of its per-cell table. Called by the
// infiltration reader when card SNOW_CANOPY_INTERCEPT is on.
#pragma once

class main_var_struct;

// Reads the SNOW_CANOPY_INTERCEPTION table into the canopy snow arrays (not built yet: reads
// nothing, and the card is refused at start-up, run/unbuilt.h).
void Read_Snow_Canopy(main_var_struct* var);
