#include "channel/entry_points_channel.h"

void Read_Old_Streams(main_var_struct*) {}
void Read_New_Streams(main_var_struct*) {}
void main_channel_init(main_var_struct*) {}
void mainloop_channel_routing(main_var_struct*) {}
void mainloop_channel_point_inputs(main_var_struct*) {}
void chan_event_end_bed(main_var_struct*) {}
void chan_event_start(main_var_struct*, int) {}
void lake_calcs(main_var_struct*) {}
