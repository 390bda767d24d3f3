// The groundwater step of the time loop: on its own clock it applies the XY head boundaries,
// books the stream and lake exchange of the past interval, runs the saturated-zone solver
// coupled to the Richards columns or to the soil-moisture accounting zone, keeps the
// groundwater totals, starts a wet period when groundwater reaches the surface between events
// and, while the channels are idle, applies the stream- and lake-aquifer exchange itself.
#pragma once

#include "framework/step_report.h"

class main_var_struct;

// Loop: one groundwater step when its clock is due (not in snow calibration runs); reports
// exfiltration onto a dry surface and a gaining stream that starts the resting channels.
step_report mainloop_groundwater(main_var_struct* var);
// End of run: the stream and lake exchange booked since the last groundwater step, which no
// step will take in any more, into the exchange totals and the aquifer.
void gw_book_pending_exchange(main_var_struct* var);
// Event end: the stream and lake exchange booked since the last groundwater step into the
// event's totals (the channels and lakes already show it); the next step's tally books only
// what follows.
void gw_book_event_exchange(main_var_struct* var);
// Event start: the stream exchange booked since the last groundwater step belongs to no event;
// the event's totals, which start at 0, leave it out.
void gw_exchange_event_start(main_var_struct* var);
// Start-up: a groundwater simulation with neither Richards infiltration nor soil-moisture
// accounting keeps its heads; says so once.
void gw_warn_static_heads(main_var_struct* var);
// Event start: what the columns' bottoms passed before the event still waits in bottomfav for
// the next groundwater step, whose booking must count only the event's part; the event's sum
// of it starts below zero by that much.
void gw_recharge_event_start(main_var_struct* var);

// What the soil's infiltration and Richards set-ups and steps change in the aquifer's state:
// - a cell of the run may exfiltrate, which the groundwater step then watches for;
void gw_note_exfiltration(main_var_struct* var);
// - cell i starts the run without recharge;
void gw_clear_recharge(main_var_struct* var, int i);
// - the exchange of cell i's rebuilt Richards column with the aquifer;
void gw_take_unsat_exchange(main_var_struct* var, int i, double exchange);
// - the aquifer bottom of cell i goes down by `depth` (m), room for a falling water table.
void gw_lower_bottom(main_var_struct* var, int i, double depth);

// The subsurface's end of an event, before its balance is written: the stream and lake exchange
// into the event's totals (gw_book_event_exchange), the soil's downward flux still in bottomfav
// into the event's recharge sum (with soil-moisture accounting or Richards columns), and the
// sewer's water at the event's start as the drains' initial volume.
void subsurface_event_end(main_var_struct* var);
// The subsurface's end of the run, before the run's summary: gw_book_pending_exchange.
void subsurface_run_end(main_var_struct* var);
// Once the groundwater-exchange series has written its average, the exchange volumes of its
// listed nodes start again from zero (the run's hydrograph row).
void gw_restart_exchange_volumes(main_var_struct* var);
