// Clocks of the subsurface processes: groundwater, subsurface drains and the storm sewer. The
// event start (run/event_start.cpp) restarts them on the overland clock, with the averages
// and exchange totals that start again with them.
#pragma once

class main_var_struct;

// Event start of groundwater: the overland step, at the latest one overland step after the
// overland clock's next step; the channel nodes' averaged river flow (av_qriv) cleared.
void gw_event_start(main_var_struct* var);
// Event start of the pipes: the event's exchange totals of storm sewer, drains and
// groundwater cleared; the sewer and drain clocks on the overland clock.
void pipe_event_start(main_var_struct* var);
