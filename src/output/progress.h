// Event peak and progress line: the running peak of the outlet discharge (and, in
// calibration runs, of every hydrograph location) kept for the event reports, and the line
// printed on standard output after every routing step, with the optional periodic flush and
// the extreme channel depths and discharges. Called by the per-run driver on every pass of
// the time loop: the peak after the channel step, the progress line after channel transport.
#pragma once

class main_var_struct;

// Raises the event's outlet peak (with its calendar date and model time) and, in calibration
// runs, the location peaks.
void mainloop_trap_hyd_peak(const main_var_struct* var);
// Prints the progress line after a routing step; flushes standard output every
// FLUSH_BUFFER due steps when asked; prints the STREAM_INFO channel extremes.
void mainloop_screen_output(const main_var_struct* var);
