// The soil at the start of an event: a long-term Richards run catches up its columns, the soil
// models' event totals and every cell's infiltration state start again, the redistribution
// method restarts its wetting fronts and the three-layer method takes its layer contents from
// the soil stores; in long-term runs they set the initial soil-water content of the event
// report and book the cells' downward flux and direct evaporation. Called by the event start
// (run/event_start.cpp), in the order its table of calls gives.
#pragma once

class main_var_struct;

// Long-term Richards run after its first pass: the columns advanced over the time since the
// last infiltration step, their evaporation and infiltration booked, the clock moved on.
void richards_event_catch_up(main_var_struct* var);
// Event totals of the Richards columns and of the Sacramento stores (storage in m3).
void soil_models_event_start(main_var_struct* var);
// Infiltration state of every cell (depths, wetting fronts, Richards boundaries and volumes),
// with the infiltration step (inf_dt) of the event start.
void infil_event_start(main_var_struct* var);
// Event start of Green-Ampt with redistribution: fronts cleared, start moisture per cell.
void redist_event_start(main_var_struct* var);
// A resting redistribution profile armed again in the middle of an event (overland point
// sources keep infiltration at the base step): fronts cleared, start moisture per cell, the
// cells' downward flux and direct evaporation booked. Nothing when the profile is active.
void redist_rearm(main_var_struct* var);
// Event start of the three-layer soil in long-term runs: layer contents from the stores.
void layered_soil_event_start(main_var_struct* var);
// A wet period that water reaching a dry surface starts between events: redistribution
// restarts its wetting fronts from the accounting stores, the three-layer soil takes its layer
// contents from them, and the cells' direct evaporation is booked. Called by the run's
// scheduler when the wet period starts, with soil-moisture accounting.
void soil_wet_period_start(main_var_struct* var);
// The soil's terms of the run's balance (soil_state) are booked by the soil's own steps; these
// book what other steps hand the soil:
// - no water has exfiltrated yet (the run's time-step set-up);
void soil_balance_run_start(main_var_struct* var);
// - a volume (m3) that left the soil's bottom into the aquifer (the groundwater step).
void soil_book_drainage(main_var_struct* var, double vol);

// The soil's end of an event, before its balance is written (with soil-moisture accounting or
// Richards columns): without an aquifer to take it, the downward flux still in bottomfav leaves
// the soil's bottom; in long-term runs the cells' direct evaporation is taken, summed in
// `event_direct_evap_taken` (m3) and booked.
void soil_event_end(main_var_struct* var);
// The soil's end of the run, before the run's summary: a long-term run books the direct
// evaporation its cells still hold, the downward flux no aquifer took leaves the soil, the
// hot-start map read is closed (a hot start written next may take its name), and the Sacramento
// model gives its totals (sac_run_totals).
void soil_run_end(main_var_struct* var);

// What the run's own steps and the aquifer's step change in the soil's state, at the point of
// their step where they change it.
// - the run's event bookkeeping that the soil keeps: an event running or not (the time-step
//   set-up and the end of an event) and the infiltration steps counted in the event (the
//   time-step set-up and the event start);
void soil_set_event_running(main_var_struct* var, int running);
void soil_set_event_inf_steps(main_var_struct* var, int steps);
// - the initial moisture read from the exchange file for the next event (run/tpx): at least
//   0.1, a cell above its porosity set just below it;
void soil_limit_exchange_moisture(main_var_struct* var);
// - a cell's Richards step (dtr, days) held to at most `cap` (the aquifer's Richards step);
void soil_cap_column_step(main_var_struct* var, int i, double cap);
// - a cell's bottom flux (bottomfav), booked by the aquifer, cleared;
void soil_clear_bottom_flux(main_var_struct* var, int i);
// - a cell's column exchange x (cm into the aquifer) that the aquifer's Richards sub-step took
//   from the rebuilt column, added to its bottom flux;
void soil_add_bottom_flux(main_var_struct* var, int i, double x);
// - the exfiltration of one cell whose head the aquifer holds, taken by the aquifer's tally,
//   cleared; and that of every cell, once the aquifer's solve and its tally have taken all of it;
void soil_clear_exfiltration(main_var_struct* var, int i);
void soil_clear_exfiltration(main_var_struct* var);
// - a volume (m3) the aquifer handed the soil's columns or zone in this event;
void soil_book_gw_to_unsat(main_var_struct* var, double vol);
// - the accounting zone of cell i following the water table (depths and water in cm): the
//   zone's depth; the band from `from` down to `to` filled at field capacity (fc1 above `top`,
//   layer 1's bottom, fc2 below), the water filled returned; the layers set to w1 and w2, the
//   water that left returned; the zone emptied; exfiltration flagged (1) or not (0);
void soil_set_zone_depth(main_var_struct* var, int i, double depth);
double soil_zone_fill(main_var_struct* var, int i, double top, double fc1, double fc2,
                      double from, double to);
double soil_zone_set(main_var_struct* var, int i, double w1, double w2);
void soil_zone_empty(main_var_struct* var, int i);
void soil_set_exfil(main_var_struct* var, int i, int exfil);
// - water w (cm) leaving the zone's bottom (entering when negative), into bottomfav and, when
//   `recharge_map`, the recharge map (the overland BMPs' drainage too, without the map).
void soil_zone_drain(main_var_struct* var, int i, double w, bool recharge_map);
// - the cells' exfiltration (exfiltrate), kept when it exists, made when a water table is read
//   (subsurface's Read_GW1).
void soil_alloc_exfiltration(main_var_struct* var);

// What the overland flow hands the soil:
// - its arrays made (n cells): the soil's yes_exfil, which it shares, made with them;
void soil_alloc_surface_exchange(main_var_struct* var, int n);
// A long-term run makes the cells' direct evaporation [cell] among the snow's arrays (at that
// point of the allocation order, which the allocation messages follow); the soil makes it, once.
void soil_alloc_direct_evap(main_var_struct* var);

// What the rain and weather steps hand the soil at the point of their step where it changes:
// - the hour's actual evaporation over the cells outside lakes (`aet_rate`, cm), which the
//   Sacramento model takes as its evaporation (the hourly evapotranspiration report);
void soil_take_aet_rate(main_var_struct* var, double rate);
// - with Richards columns, each cell's soil moisture of the hourly report (`theta_all`) becomes
//   its top node's water content, lake cells kept as they are (the hourly report).
void soil_theta_all_from_columns(main_var_struct* var);
