// The grid-stream file: the stream cells, and for each the channel nodes it exchanges with
// and the share of each node's length lying in it. Called by the channel input reader.
#pragma once

#include "framework/gfile.h"
#include "input/input_view.h"

class main_var_struct;

// Reads the grid-stream file `gst` (named `var->channel_opts->stream_cell_file`) into the run
// state's grid-stream tables; false (error record set) for a malformed file.
bool read_grid_stream_file(gFILE& gst, main_var_struct* var);
