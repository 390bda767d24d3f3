// Closing the run's files: every output and input file the run state holds, called by the
// per-run driver after the end-of-run output (or the error analyzers), and the end of the
// graphics: the screen streams flushed and the plot window closed. After the closing no output
// of the run is written.
#pragma once

class main_var_struct;

// Closes every file of the run state, its sediment options and its map datasets (handles that
// were never opened or are already closed are left as they are), and detaches the error
// reporter from the run's summary file.
void main_close_all_files(main_var_struct* var);
// Flushes standard output, then standard error, and closes the plot window with its display
// connection (every run opens its own, and a server accepts only so many).
void main_endgraphics(main_var_struct* var);
