// Channel network input: the channel input file (card CHANNEL_INPUT) with its links, nodes,
// link-type words, geometry, cross-sections, structures, point sources, pumps and lakes, and
// the grid-stream file (card STREAM_CELL) that ties stream nodes to grid cells. The channel
// set-up calls read_chan_input once per run; the lake block and pump cards have their own
// modules, and the output-location checks run after the location files are read.
#pragma once

#include <string>
#include <vector>
#include "input/input_view.h"
#include "input/options.h"

class gFILE;
class main_var_struct;
struct da_line;

// Reads the channel input file `chan` (named `var->channel_opts->channel_input`) and, when
// `var->chan->gst_active`, the grid-stream file `gst` (named
// `var->channel_opts->stream_cell_file`) into the run state, with the lake block and initial lake
// state when the file holds lakes. Returns 1 when some lake carries an MLAKE card, else 0; a
// failure leaves its code in the error record.
int read_chan_input(gFILE& chan, gFILE& gst, main_var_struct* var);

// Checks the links and nodes of the hydrograph and sedigraph location files (when read)
// against the network: link in 1..links, node in 1..nx of its link. False (code 4000) when
// one lies outside.
bool chan_check_output_locations(main_var_struct* var);
