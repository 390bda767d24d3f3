// Clocks of the snow folder's processes: the permafrost heat model (GIPL), which runs at its
// own step or on the infiltration clock. The event start (run/event_start.cpp) restarts it
// after every other process.
#pragma once

class main_var_struct;

// Event start, with permafrost: the step count back to 1; with its own step the permafrost
// model moves the infiltration clock to now, otherwise it takes the infiltration clock.
void gipl_clock_event_start(main_var_struct* var);
