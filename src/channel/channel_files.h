// The files the channel state holds: opened by its openers at their places in the file opening
// (input/openfiles, where the run installs them) and closed at the end of every run (called by
// output's closing of the run's files).
#pragma once

class main_var_struct;

// Opens the grid-stream connectivity file (explicit channel routing, or the channel mesh, with
// the grid-stream tables built); one that cannot be opened stops the run.
void chan_open_grid_stream(main_var_struct* var);
// Opens the channel input file (explicit channel routing); one that cannot be opened stops the
// run.
void chan_open_input(main_var_struct* var);
// Opens the channel hot starts to read (READ_CHAN_HOTSTART or EXPLIC_HOTSTART): a depth file that
// cannot be opened stops the run; the discharge file is opened when it is there.
void chan_open_hotstart(main_var_struct* var);
// Closes every file handle of the channel state (handles never opened or already closed are left
// as they are).
void chan_close_files(main_var_struct* var);
