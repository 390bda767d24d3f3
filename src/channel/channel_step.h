// The channel step of the time loop: exchange with the cells, channel lakes, the outlet head
// boundary, routing, the bookings of the water that sewers, drains, point inputs, lakes and the
// aquifer exchanged with the channel, the flood maxima and the sediment exchange. Called by the
// run's channel row on every pass; acts when its clock is due and reports whether it took a
// step, after which the run moves the channel clock on (chan_clock_after_step).
#pragma once

class main_var_struct;
struct channel_state;

// Loop: the channel step; true when it took a whole step (not on a step stopped by an error,
// nor when its clock is not due or the channels are not routed).
bool mainloop_channel_routing(main_var_struct* var);
// Keeps in chan.yp_max_flood the highest water-surface elevation of every node 1..nx[link].
void FindMaxStreamDepth(channel_state& chan);
// Whether the step keeps the nodes' highest water surface (`yp_max_flood`): output's
// FLOOD_STREAM asks for it, from output's derivation of its switches.
void chan_keep_flood_maximum(main_var_struct* var, int on);
// Adds every lake's step inflow and outflow to the run totals and clears them. Returns 1 when
// some lake's entry was above 1e-16 before it was cleared (`volume_test`: outflow counts only
// from a lake holding more than 1e-8 m3).
int chan_book_lakes(main_var_struct* var, bool in_or_out, bool volume_test);
// What the overland step moved into and out of the channel lakes goes to the run totals, and
// lake_ov_exchange is raised when it moved anything; at the step's start (`step_start`) the flag
// is lowered first. Called by the overland step (overland/routing.cpp) before and after it routes.
void chan_book_overland_exchange(main_var_struct* var, bool step_start);
// Event start: the lakes' exchange with the overland (`ov_to_lake_vol`, `ov_from_lake_vol`)
// starts from zero. Called by the event start's balance reset (run/event_start.cpp).
void chan_lake_balance_event_start(main_var_struct* var);

// What the run's own steps and the aquifer's step change in the channels' state, at the point
// of their step where they change it:
// - no cross-section table has been exceeded yet in the event (the event start);
void chan_xsec_event_start(main_var_struct* var);
// - the channel sediment routing asked for on the project's cards, noted before the channel
//   input file is read (the run's start-up);
void chan_note_sed_request(main_var_struct* var);
// - the idle channels' exchange with the aquifer, of status `status` (chan_exchange_with_aquifer:
//   1 the stream gains, 2 it only loses), and then the idle lakes' (their booking, the bed exchange
//   over dt seconds, their booking again): false after an error of the exchange;
bool chan_idle_aquifer_exchange(main_var_struct* var, int status, double dt);
// - idle channels that only lose: a node loses at most the water it holds (its grid-stream
//   entries' losses scaled down, booked into the exchange volumes with constituents), and its
//   area follows over dt seconds; false at the first node left with a negative area, (n, l).
bool chan_idle_losses(main_var_struct* var, double dt, int& n_bad, int& l_bad);
// - the stream-aquifer exchange volume q (m3, out of the aquifer) of a stream cell, or of a
//   lake cell when `lake`, into the channels' or lakes' run totals, and q_event, the part no
//   event report has counted yet, into the event's (the groundwater step's tally); as a gain
//   when it leaves the aquifer, otherwise as a loss;
void chan_book_gw_exchange(main_var_struct* var, bool lake, double q, double q_event);
// - the same, into the event's totals only (the end of an event).
void chan_book_gw_event_exchange(main_var_struct* var, bool lake, double q_event);

// The calibration locations' peak and volume arrays (`qp_loc`, `vol_loc`, 0..n), made again
// for a run that optimises (the rain reader's set-up of its optimisation output).
void chan_calib_locations_alloc(main_var_struct* var, int n);
// Event start of a calibration: the peaks and volumes of locations 1..count start from zero.
void chan_calib_locations_event_start(main_var_struct* var, int count);

// The channel's end of an event, before its balance is written: the channel lakes step once more
// (lake_calcs), and their exchange with the overland since their last update is booked
// (chan_book_lakes).
void chan_event_end(main_var_struct* var);
// The channel's end of the run, before the run's summary: the Sacramento model's outflow
// delivered to the channels joins the run's groundwater inflow (`tot_gw_to_river_flux`).
void chan_run_end(main_var_struct* var);

// The calibration locations' peaks (`qp_loc`) rise to the discharge of this step at their nodes
// (the run's peak row, in a discharge calibration with locations); nothing without explicit
// channels.
void chan_note_location_peaks(main_var_struct* var);
