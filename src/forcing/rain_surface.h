// Rain to the surface: every overland step while an event's rain runs, passes the cells'
// rain through the canopy and puts it where it belongs (channel lake, overland lake,
// head-boundary loss, BMP storage, snowpack or the cell's water depth), keeping the event
// and run rain volumes. Loop step of the per-run driver, after the rain distribution.
#pragma once

class main_var_struct;

// Loop step: acts when the overland clock is due and an event's rain is under way.
void mainloop_rain_to_overland(main_var_struct* var);
// Event start: the event's rain volumes (`rain_vol`, `event_lake_precip_vol`) start from zero.
// Called by the event start's balance reset (run/event_start.cpp).
void rain_balance_event_start(main_var_struct* var);
// The rain onto lake L since the channel constituent sources last took it (`lake_precip_vol`)
// has been booked by them: the lake's volume starts again from zero.
void rain_lake_volume_taken(main_var_struct* var, int L);
// The rain onto each of the nl lakes that the channel constituent sources take
// (`lake_precip_vol`), sized by their set-up.
void rain_lake_volume_alloc(main_var_struct* var, int nl);
// The cells' rain rates `ri` (mm/h), made once by the run's per-cell allocation between the
// overland depths and the rest of overland's arrays.
void rain_rates_alloc(main_var_struct* var);
