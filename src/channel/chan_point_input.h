// Channel point inputs: given discharges (m3/s) and constituent concentrations put into
// chosen channel nodes, replaced by dated value sets of the point-input file (card
// CHAN_POINT_INPUT). The channel start-up opens the file and reads its head and first date;
// the loop step reads every set whose date has come. The routing scheme adds chan_point_Q.
#pragma once

class gFILE;
class main_var_struct;

// Opens the point-input file, allocates the point arrays and reads the head (start-up). A
// file that cannot be opened or ends early stops the run (code 4000).
void chan_point_input_init(main_var_struct* var);
// Reads NUMPT, the POINT records (values in force from the start) and NRPDS, then the first
// INPUT date into the run state's pending date. Returns 1 when a date is pending, 0 when no
// dated set follows (or after a failed card search, error record set), -1 when the file ends
// early. Every point must lie on a node of a stream link.
int read_chan_point_input_data(gFILE& file, main_var_struct* var);
// Reads one value set (all points), then, unless it was the last (chan_point_sets_read has
// reached NRPDS: returns 0), the next INPUT date (returns 1). -1 when the file ends; -2 after
// a malformed record (message printed, error record set).
int update_chan_point_input(gFILE& file, main_var_struct* var);
// Allocates the sinks' tallies of every node (once per run).
void chan_alloc_sinks(main_var_struct* var);
// Loop: applies every value set whose date has come, in file order (the last one holds).
void mainloop_channel_point_inputs(main_var_struct* var);
