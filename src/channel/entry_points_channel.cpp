#include "channel/entry_points_channel.h"

void chan_event_end_bed(main_var_struct*) {}
