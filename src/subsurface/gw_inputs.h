// Groundwater start-up input: the water-table and aquifer-bottom maps. Called by the
// infiltration reader after the soil parameters, before the Richards soil reader.
#pragma once

class main_var_struct;

// With WATER_TABLE reads the water-table map into `elevgw` and allocates `exfiltrate`; with
// GW_SIMULATION reads the aquifer bottom (not built yet: reads nothing, and both cards are
// refused at start-up, run/unbuilt.h).
void Read_GW1(main_var_struct* var);
