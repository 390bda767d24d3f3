// Closing output's files: every output file output's state holds, called by the run's closing
// table with each folder's own (run/startup_order), and the end of the graphics: the screen
// streams flushed and the plot window closed. After the closing no output of the run is
// written.
#pragma once

class main_var_struct;

// Closes output's files, its datasets and its XY files (handles that were never opened or are
// already closed are left as they are).
void output_close_files(const main_var_struct* var);
// Flushes standard output, then standard error, and closes the plot window with its display
// connection (every run opens its own, and a server accepts only so many).
void main_endgraphics(const main_var_struct* var);
