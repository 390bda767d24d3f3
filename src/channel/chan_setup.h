// Channel set-up at the start of a run: places the network on the grid (old-style link map,
// channel input and grid-stream files), reads the channel hot start, builds the grid-stream
// exchange arrays and the two start-up diagnostics, and brings the network to its starting
// hydraulic state with the outlet head boundary and the point inputs. The input step calls
// the two readers, the initialisation chain calls main_channel_init; the channel step uses
// the head-boundary update.
#pragma once

class main_var_struct;
class xy_input;
struct channel_state;

// Old-style map of stream cells (card LINKS) into con_link, for the conceptual models.
void Read_Old_Streams(main_var_struct* var);
// Channel network and everything built on it (arrays, hot start, locations, grid-stream
// arrays, "short_links.out" and "bad_thalweg.out").
void Read_New_Streams(main_var_struct* var);
// Starting water surface of every stream node from the channel hot-start file: one line
// "node link elevation [area]" per node, in link and node order. A line naming another node,
// a short line, or a line count other than the node count stops the run (code 4000).
void Read_Channel_Hotstart(main_var_struct* var);
// Node-spacing check of the stream links and the grid-stream exchange arrays.
void Setup_GST_Info(main_var_struct* var);
// Writes "short_links.out": the links with one computational node.
void check_short_links(const channel_state& chan);
// Writes "bad_thalweg.out": grid-stream entries whose node bed lies above its cell's ground
// `elev` (m, per cell).
void check_bad_thalweg(const channel_state& chan, const double* elev);
// Start-up: the outlet depth and overbank limit taken from the cards, outlet head boundary,
// hydraulic state and initial volume of the network, point inputs, channel cells for erosion.
void main_channel_init(main_var_struct* var);
// Matches every stream point of the XY boundary input `xy` that names no link and node to the
// nearest pair of computational nodes (midpoint distance) of a stream link of `chan` (its
// nodes nx1, link types, and node coordinates lnx, lny in map units), printing each match.
void chan_match_xy_streams(xy_input& xy, const channel_state& chan);
// Sets the outlet node's water surface to its bed plus bound_depth (from the BOUND_TS series
// at `now` when one is given). Returns 0.
int main_update_stream_head_bound(main_var_struct* var);
