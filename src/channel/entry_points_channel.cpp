#include "channel/entry_points_channel.h"

void chan_event_end_bed(main_var_struct*) {}
void chan_event_start(main_var_struct*, int) {}
