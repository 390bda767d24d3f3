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
// - the cells' downward flux still in bottomfav (cell area A, m2) leaves the soil's bottom, and
//   bottomfav is cleared (the end-of-event balance and the end of the run, when no aquifer
//   takes it);
void soil_book_pending_drainage(main_var_struct* var, double A);
// - a volume (m3) that left the soil's bottom into the aquifer (the groundwater step);
void soil_book_drainage(main_var_struct* var, double vol);
// - the cells' direct evaporation still in DIRECT_EVAP, which stays (the end of a long-term
//   run);
void soil_book_direct_evap(main_var_struct* var, double A);
// - an event's direct evaporation (m3) summed by the end-of-event balance.
void soil_book_event_direct_evap(main_var_struct* var, double vol);
// What the outputs take from the soil:
// - the direct evaporation (cm) cell i gathered since it was last taken, which then starts
//   from zero (the end-of-event balance of a long-term run);
double soil_take_direct_evap(main_var_struct* var, int i);
// - the recharge of every cell since the last map time (cm), formed in place of the cumulative
//   value noted then (gwrechargecalc); null when the run keeps no recharge;
const double* soil_recharge_since_map(main_var_struct* var);
// - once that map is written, the cumulative recharge noted for the next one.
void soil_recharge_map_done(main_var_struct* var);
