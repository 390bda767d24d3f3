// Final maps and hot starts: the maximum-flood maps, the closing records of the map datasets,
// the channel, groundwater, overland and soil-moisture hot starts, the adjusted-elevation and
// saturated-source maps, the QRZ hydrograph rewrite and the lateral-sediment table. The last
// step of the end-of-run output.
#pragma once

class main_var_struct;

// Writes everything above that the run asked for. A groundwater hot start, adjusted elevation
// or saturated-source map that cannot be opened prints its message, reports code 4000 and
// ends the step; the other files are skipped when they cannot be opened.
void main_final_maps(const main_var_struct* var);
