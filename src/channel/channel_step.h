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
// What the outputs hand the channel:
// - the calibration locations' peaks (`qp_loc`) rise to the discharge of this step at their
//   nodes (the screen output's step, in calibration runs);
void chan_note_location_peaks(main_var_struct* var);
// - the Sacramento model's outflow delivered to the channels joins the run's groundwater inflow
//   (`tot_gw_to_river_flux`; the end of the run's Sacramento summary);
void chan_book_sac_handover(main_var_struct* var);
// - the nodes of link l that a channel lake covers (all of a flooded stream's, those beyond the
//   lake's edge of the others) take the lake's level and no discharge (the channel hot-start
//   files at the end of the run).
void chan_level_lake_nodes(main_var_struct* var, int l, double level);
