// Clocks of the soil processes: infiltration and soil-moisture accounting. The event start
// restarts them on the overland clock (run/event_start.cpp), the infiltration clock first,
// since the soil-moisture clock and the groundwater clock read its step.
#pragma once

class main_var_struct;

// Event start: infiltration takes the overland step and acts no later than one overland step
// after the overland clock's next step.
void infil_clock_event_start(main_var_struct* var);
// Event start: soil-moisture accounting takes the infiltration clock, and with soil
// constituents so does their clock.
void sm_clock_event_start(main_var_struct* var);
