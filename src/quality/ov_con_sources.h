// Overland constituent sources and sinks: precipitation, infiltration, uptake from the
// surface soil, first-order decay and the exit at the outlet (or the exchange with the
// channels), each on its own clock, gathered into pending stores per cell; and the release of
// those stores into the cells, spread over the interval each was gathered in. Called by the
// source step (mainloop_ov_source_term) and by the transport step for every cell.
#pragma once

#include "framework/step_report.h"

class main_var_struct;

// The share of pending mass P that a transport step of dt seconds releases from a store
// gathered over T seconds: all of it when dt reaches T (within half a second), else P dt / T.
double time_check(double dt, double T, double P);
// Releases the pending stores of constituent i in cell j into the transport step of dt
// seconds and books them in the last-step arrays; returns the net source rate (g/s). A sink
// that would take the cell below zero is cut to leave exactly nothing.
double ov_source_dmdt(main_var_struct* var, int i, int j, double dt);

// The single sources, for constituent i over an interval of dt seconds (exposed for tests).
void precip_source(main_var_struct* var, int i, double dt);
void inf_source(main_var_struct* var, int i);
void ov_first_order_uptake_source(main_var_struct* var, int i, double dt);
void ov_first_order_decay_source(main_var_struct* var, int i, double dt);
void ov_chan_lat_source(main_var_struct* var, int i);

// Releases now the mass that the cells still owe the channels for the water the channel step
// took from them after the last transport step (the channel has booked it already), so that
// both ledgers hold the same handover when a balance is written. A release that would take a
// cell below zero is cut and keeps its rest pending.
void ov_con_release_channel_handover(main_var_struct* var);

// Loop: the overland point-source water; reports the point sources due.
step_report mainloop_ov_contam_pointsource(main_var_struct* var);
// Loop: the overland constituent sources and sinks.
void mainloop_ov_source_term(main_var_struct* var);
