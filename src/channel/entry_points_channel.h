// Entry points of the channel readers and steps that the start-up chain, the time loop and the
// event steps call before their modules exist. Each does nothing; a project that switches
// channel routing on is refused at start-up (framework/unbuilt.h).
#pragma once

class main_var_struct;

// Old-style links map of stream cells.
void Read_Old_Streams(main_var_struct* var);
// Channel network and its per-node arrays.
void Read_New_Streams(main_var_struct* var);
// Start-up: point inputs, outlet boundary, initial channel state.
void main_channel_init(main_var_struct* var);
// Loop: the channel step.
void mainloop_channel_routing(main_var_struct* var);
// Loop: next channel point-input record.
void mainloop_channel_point_inputs(main_var_struct* var);
// End of an event with channel sediment routing: breakpoint sections and erodible trapezoid
// beds follow the event's erosion and deposition.
void chan_event_end_bed(main_var_struct* var);
// Event start: with `reset` a dry channel (qp, yp at the bed, qlat, the outlet head
// boundary), then the sections recomputed and the initial lake and channel volumes and masses.
void chan_event_start(main_var_struct* var, int reset);
// Channel lakes: levels and extents from their volumes, the water moved between them and the
// overland in lake_in_dv and lake_out_dv.
void lake_calcs(main_var_struct* var);
