// The overland routing step of the time loop: checks the depths it is handed, routes one
// overland step by the scheme OVERTYPE selects, keeps the flood-depth maximum, books the
// outlet and the channel-lake exchanges, runs overland erosion and moves the overland clock,
// in long-term runs over dry periods to the next rain event. Called once per loop pass.
#pragma once

#include "framework/step_report.h"

class main_var_struct;

// The overland step; acts only when the overland clock is due. Reports an event run over or,
// long-term, a dry period to jump.
step_report mainloop_overland_routing(main_var_struct* var);
// Overland erosion of one step of dt seconds and its booking, both quality's (soil_erode, then
// sed_step_booked: each cell's net deposition into ov_qsvol, and into the elevation with
// ADJUST_ELEV; the step's eroded and deposited volumes cleared unless the sediment-bound
// constituents consume them).
void erode(main_var_struct* var, double dt);
// max_depth[i] := depth[i] where depth[i] is larger, for i = 1..n.
void FindMaxGridDepth(const double* depth, double* max_depth, int n);
// Whether the cells' flood-depth maximum (`h_max_flood`) is made and kept: output's FLOOD_GRID
// map asks for it, from output's derivation of its switches.
void ov_keep_flood_maximum(main_var_struct* var, int on);

// The outlet's discharge (`q_outlet`, m3/s) and volume (`discharge_vol_sum` over the event,
// `tot_discharge_vol` over the run) are the overland's; the channel step, whose outlet it is
// when the channels are routed, hands them here.
void ov_outlet_discharge(main_var_struct* var, double q);
void ov_book_outlet_volume(main_var_struct* var, double vol);
// Run start (the run's time-step set-up): no discharge at the outlet yet.
void ov_outlet_run_start(main_var_struct* var);
// Event start (the event start's balance reset): the event's outlet volume and initial surface
// volume start from zero.
void ov_surface_event_start(main_var_struct* var);
// The water found on the surface as the event starts (m3), measured by the event start: kept
// as the event's initial volume; true when it is more than 1e-6 m3 (and so the event's start
// volume too).
bool ov_book_initial_surface(main_var_struct* var, double volume);
