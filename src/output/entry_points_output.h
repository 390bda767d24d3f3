// Entry points of the output steps that the start-up chain and the time loop call before their
// modules exist. Each does nothing; a project that asks for such an output is refused at
// start-up (run/unbuilt.h).
#pragma once

class main_var_struct;

// Start-up: constituent datasets.
void main_write_open_constituentdatasets(main_var_struct* var);
// Loop: nothing to do.
void mainloop_do_win_graphics(main_var_struct* var);
// Event report: the constituent balances of the event.
void report_constituent_summaries(main_var_struct* var);
// Event report: the sediment summaries of the event.
void report_sediment_summaries(main_var_struct* var);
// End of the run: the constituents' final stores.
void finish_constituent_prepare(main_var_struct* var);
// End of the run: the sediment summary and the bed-elevation file; false when a file could
// not be opened (the end-of-run output stops).
bool finish_sediment_summary(main_var_struct* var);
// End of the run: the constituent transport summaries.
void finish_constituent_summaries(main_var_struct* var);
