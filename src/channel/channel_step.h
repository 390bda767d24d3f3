// The channel step of the time loop: exchange with the cells, channel lakes, the outlet head
// boundary, routing, the bookings of the water that sewers, drains, point inputs, lakes and the
// aquifer exchanged with the channel, the flood maxima and the sediment exchange; then the
// channel clock moves on (chan_clock). Called by the driver on every pass; acts when its clock
// is due.
#pragma once

class main_var_struct;
struct channel_state;

// Loop: the channel step.
void mainloop_channel_routing(main_var_struct* var);
// Keeps in chan.yp_max_flood the highest water-surface elevation of every node 1..nx[link].
void FindMaxStreamDepth(channel_state& chan);
// Adds every lake's step inflow and outflow to the run totals and clears them. Returns 1 when
// some lake's entry was above 1e-16 before it was cleared (`volume_test`: outflow counts only
// from a lake holding more than 1e-8 m3).
int chan_book_lakes(main_var_struct* var, bool in_or_out, bool volume_test);
// Event start: the lakes' exchange with the overland (`ov_to_lake_vol`, `ov_from_lake_vol`)
// starts from zero. Called by the event start's balance reset (run/event_start.cpp).
void chan_lake_balance_event_start(main_var_struct* var);
// The calibration locations' peak and volume arrays (`qp_loc`, `vol_loc`, 0..n), made again
// for a run that optimises (the rain reader's set-up of its optimisation output).
void chan_calib_locations_alloc(main_var_struct* var, int n);
// Event start of a calibration: the peaks and volumes of locations 1..count start from zero.
void chan_calib_locations_event_start(main_var_struct* var, int count);
