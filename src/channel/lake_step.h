// Channel lakes during the run: converts each lake's volume into a water-surface elevation
// and area (rating table or level pool over its cells), takes overland cells into a rising
// lake and releases them from a falling one in search-list order, evaporates hourly from the
// lakes, and fills the depth grid of lake cells for the maps. Called by the channel step, the
// evapotranspiration step, the end-of-event balance and the map writer.
#pragma once

class main_var_struct;

// The lake step for all lakes: level, area and cells from the volume change since the last
// step. A rating value outside its table or a lake meeting another lake's cell stops the run
// (code 4000, raised after the parallel loop).
void lake_calcs(main_var_struct* var);
// Evaporates one hour from every lake (wind hmet_vel in m/s, air temperature hmet_temper in
// deg C, relative humidity hmet_rh in percent), adds the total to lake_evap_vol, then runs
// lake_calcs.
void lake_evap(main_var_struct* var, double hmet_vel, double hmet_temper, double hmet_rh);
// Depth grid for the maps: out[cell] = h[cell], and on lake cells the lake level above the
// ground.
void GetAllDepths(main_var_struct* var, double* out);
// Saturation vapour pressure (mb) at air temperature t (deg C).
double sat_vapor_pressure(double t);
// Rain v (m3) on a cell of channel lake `lake` goes into the lake (its volume and the run's
// lake inflow). Called by the rain step, cell by cell.
void chan_lake_take_rain(main_var_struct* var, int lake, double v);
