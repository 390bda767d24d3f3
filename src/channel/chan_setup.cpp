/*
 * Sets up the channel network at the start of a run and brings it to its starting state.
 * Read_New_Streams drives the input step: it reads the channel input, checks the network,
 * allocates the per-node arrays (node_dim by link_dim), reads the hot start, sets up quality and
 * locations, then builds the grid-stream arrays and writes two diagnostic files. main_channel_init
 * runs later and needs yp and chan_depth to exist. Every step shares var->chan and the global
 * errptr, and each step returns early once errptr.stop is set, so a failed step leaves the later
 * arrays unallocated.
 */
#include "channel/chan_setup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "channel/chan_alloc.h"
#include "channel/chan_input.h"
#include "channel/chan_lines.h"
#include "channel/chan_point_input.h"
#include "channel/channel_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/hydraulic_structures.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/input_util.h"
#include "input/locations.h"
#include "input/options.h"
#include "input/setup_books.h"
#include "input/timeseries.h"
#include "input/xy_input.h"
#include "quality/chan_con_setup.h"
#include "quality/chan_sed_setup.h"
#include "quality/con_setup.h"
#include "quality/nutrient_startup.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "quality/sediment_input.h"
#include "soil/soil_links.h"
#include "soil/soil_options.h"
#include "subsurface/river_books.h"
#include "subsurface/subsurface_files.h"
#include "subsurface/subsurface_view.h"

namespace {

// Node spacings (m) below this are no channel.
constexpr double kMinNodeSpacing = 0.0001;
// Depths (m) above this count as water in the channel.
constexpr double kWetDepth = 1e-16;
// Distance of a stream input point matched to no node pair, map units.
constexpr double kNoDistance = 999999.99;

// Screen messages are printed only when neither super_quiet nor toolbox_mode is set.
bool screen_ok(const main_var_struct* var) {
    return !var->super_quiet && !var->toolbox_mode;
}

// Cuts a hot-start line into its node, link, elevation and optional area, each of which must
// be a number as a whole; the number of values read (words past the fourth are not read), or
// -1 after the Error line of a word that is no such number.
int parse_hotstart_line(const std::string& text, const read_place& at, int* node, int* link,
                        double* wse, double* area) {
    // more() peeks at the next word without using it, because `after` is thrown away. A missing
    // value therefore ends the count instead of failing. For example, "3 1 102.5" returns 3 and
    // leaves *area untouched.
    da_line line(text);
    auto more = [&line] {
        std::size_t after = 0;
        return !peek_word(line, &after).empty();
    };
    if (!more()) return 0;
    if (!read_checked_int(line, at, "node number", node)) return -1;
    if (!more()) return 1;
    if (!read_checked_int(line, at, "link number", link)) return -1;
    if (!more()) return 2;
    if (!read_checked_double(line, at, "water-surface elevation", wse)) return -1;
    if (!more()) return 3;
    return read_checked_double(line, at, "flow area", area) ? 4 : -1;
}

// An empty string also counts as blank, because find_first_not_of returns npos on it.
bool blank(const std::string& s) {
    return s.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The network as the CONNECT cards give it: one card per link, upstream lists that agree with
// the downstream links, one outlet on the last link, and no loop. A network that fails routes
// water in circles or strands it, so the first fault met stops the run, naming its line.
bool check_network_topology(const channel_state& chan, const char* file) {
    const int links = chan.links;
    // With no connect_line array there are no CONNECT records to check, so the network passes.
    if (chan.connect_line == nullptr) return true;
    for (int l = 1; l <= links; ++l) {
        // A zero line means no CONNECT card was seen for link l. There is no line to name, so the
        // file and link go to raise_error directly.
        if (chan.connect_line[l] == 0) {
            raise_error(ERR_STOP, channel_msg::kConnectMissing, file, l);
            return false;
        }
        // connect_again holds the line of a repeated card for link l, and the message gives both
        // lines.
        if (chan.connect_again[l] != 0)
            return chan_line_error(file, chan.connect_again[l], channel_msg::kConnectTwice, l,
                                   chan.connect_line[l]);
    }
    for (int l = 1; l <= links; ++l) {
        for (int k = 1; k <= chan.ndep[l]; ++k) {
            const int up = chan.uslinks[l][k];
            // Every upstream link listed for l must name l as its downstream link.
            if (chan.dslink[up] != l)
                return chan_line_error(file, chan.connect_line[l], channel_msg::kUpstreamDisagrees,
                                       l, up, up, chan.dslink[up]);
            // This compares the entry only against earlier entries of the same list, which catches
            // a link listed twice.
            for (int j = 1; j < k; ++j)
                if (chan.uslinks[l][j] == up)
                    return chan_line_error(file, chan.connect_line[l], channel_msg::kUpstreamTwice,
                                           l, up);
        }
        const int down = chan.dslink[l];
        // A downstream link of 0 marks an outlet, and only the last link may have it.
        if (down == 0) {
            if (l != links)
                return chan_line_error(file, chan.connect_line[l], channel_msg::kOutletNotLast, l,
                                       links);
            continue;
        }
        bool listed = false;
        // This is the reverse check: l must appear in the upstream list of its downstream link.
        for (int k = 1; k <= chan.ndep[down]; ++k)
            listed = listed || chan.uslinks[down][k] == l;
        if (!listed)
            return chan_line_error(file, chan.connect_line[l], channel_msg::kDownstreamUnlisted, l,
                                   down);
    }
    // The loop above allows an outlet only on the last link, so this check makes sure that the
    // last link is one. Without it, a network with no outlet at all would pass.
    if (links >= 1 && chan.dslink[links] != 0)
        return chan_line_error(file, chan.connect_line[links], channel_msg::kLastNotOutlet, links,
                               chan.dslink[links]);
    // With one outlet, a link whose downstream path does not reach it within `links` steps
    // lies on a loop or above one.
    for (int l = 1; l <= links; ++l) {
        // The walk follows dslink for at most `links` steps. With links=3 and 1→2→3→0, link 1
        // reaches 0 in three steps. With 1→2 and 2→1, `at` never reaches 0, and the link where the
        // walk stops, which lies on the loop, is reported.
        int at = l;
        for (int step = 0; step < links && at != 0; ++step)
            at = chan.dslink[at];
        if (at != 0)
            return chan_line_error(file, chan.connect_line[at], channel_msg::kNetworkLoop, at);
    }
    return true;
}

} // namespace

void Read_Old_Streams(main_var_struct* var) {
    // The old link map is read only for explicit channel routing combined with conceptual
    // groundwater.
    if (!(input_view(var)->chan_explic == 1 && var->soil_opts->conceptual_gw)) return;
    // Both arrays are sized by the number of active cells, not by the grid.
    var->chan->con_node.alloc(var->num_cells, "con_node");
    var->chan->con_link.alloc(var->num_cells, "con_link");
    if (!var->chan->links_fp.open(var->channel_opts->links_file, "r")) {
        raise_error(ERR_STOP, channel_msg::kLinkFileOpen, var->channel_opts->links_file.c_str());
        return;
    }
    std::printf(channel_msg::kReadingLinkMap, var->channel_opts->links_file.c_str());
    // The map is read into the shared var->data grid, which is overwritten here.
    read_grass_map(var->chan->links_fp, var->channel_opts->links_file, MAPREAD_GRID, &var->north,
                   &var->south, &var->east, &var->west, &var->map_rows, &var->map_cols, var->data,
                   nullptr, nullptr, nullptr, var->rows, var->cols, var->toolbox_mode);
    var->chan->links_fp.close();
    // A failed map read stops here, after the file is closed.
    if (errptr.stop) return;
    // k counts active (mask) cells in row-major order, so con_link is indexed by that cell number.
    int k = 0;
    for (int i = 1; i <= var->rows; ++i)
        for (int j = 1; j <= var->cols; ++j) {
            if (var->mask[i][j] == 0) continue;
            ++k;
            const int link = var->data[i][j];
            // A link of 0 means the cell has no stream; it is stored but not printed. Only a
            // negative link stops the run.
            if (link < 0) {
                raise_error(ERR_STOP, channel_msg::kConLinkRange,
                            var->channel_opts->links_file.c_str(), k, link);
                return;
            }
            var->chan->con_link[k] = link;
            if (link > 0) std::printf(channel_msg::kConLink, k, link);
        }
}

void Read_Channel_Hotstart(main_var_struct* var) {
    if (!var->chan->read_chan_hotstart) return;
    // The file name is kept for the error messages below.
    const std::string file = var->chan->read_chan_hotstart_depth_fp.get_file_name();
    // All lines are read at once so that blank lines can be skipped and a file that runs long or
    // short can be measured.
    const std::vector<std::string> lines = chan_read_lines(var->chan->read_chan_hotstart_depth_fp);
    size_t next = 0; // index of the next line to read
    int nodes = 0;
    for (int l = 1; l <= var->chan->links; ++l) {
        // Lakes and structures have no lines in the hot-start file, so the expected order covers
        // stream nodes only.
        if (is_lake_or_structure(var->chan->ltype[l])) continue;
        for (int k = 1; k <= var->chan->nx[l]; ++k) {
            ++nodes;
            while (next < lines.size() && blank(lines[next]))
                ++next;
            // Running out of lines is reported at the line just past the end of the file.
            if (next >= lines.size()) {
                chan_line_error(file.c_str(), static_cast<int>(lines.size()) + 1,
                                channel_msg::kHotstartEnds, k, l);
                return;
            }
            const int line_no = static_cast<int>(next) + 1;
            int node = 0, link = 0;
            double wse = 0.0, area = 0.0;
            const int got = parse_hotstart_line(lines[next++], read_place{file, line_no}, &node,
                                                &link, &wse, &area);
            // A negative count means parse_hotstart_line has already reported the bad word.
            if (got < 0) return;
            if (got < 3) {
                chan_line_error(file.c_str(), line_no, "%s", channel_msg::kHotstartShort);
                return;
            }
            // Lines must come in link order, then node order. For link l, a line naming any other
            // node or link stops the run rather than being placed where it names.
            if (node != k || link != l) {
                chan_line_error(file.c_str(), line_no, channel_msg::kHotstartNode, node, link, k,
                                l);
                return;
            }
            var->chan->yp[k][l] = wse;
            // The flow area is taken only from a four-value line; otherwise area keeps the value
            // it was allocated with.
            if (got == 4) var->chan->area[k][l] = area;
            // Depth is the surface minus the bed. With wse 100.2 and bel 100.5 the depth is −0.3,
            // so the surface is lowered to the bed and the depth becomes 0.
            var->chan->chan_depth[k][l] = var->chan->yp[k][l] - var->chan->bel[k][l];
            if (var->chan->chan_depth[k][l] < 0.0) {
                var->chan->yp[k][l] = var->chan->bel[k][l];
                var->chan->chan_depth[k][l] = 0.0;
            }
            // One wet node is enough to mark the channel active.
            if (var->chan->chan_depth[k][l] > kWetDepth) var->chan->chan_active = 1;
        }
    }
    // Trailing blank lines are allowed; any other line left over means the file has more lines
    // than stream nodes.
    while (next < lines.size() && blank(lines[next]))
        ++next;
    if (next < lines.size())
        chan_line_error(file.c_str(), static_cast<int>(next) + 1, channel_msg::kHotstartLong,
                        nodes);
}

void Setup_GST_Info(main_var_struct* var) {
    // The grid-stream arrays exist only when grid-stream exchange is on.
    if (!var->chan->gst_active) return;
    for (int l = 1; l <= var->chan->links; ++l) {
        if (is_lake_or_structure(var->chan->ltype[l])) continue;
        // Stream links with a spacing under 0.0001 m stop the run before any array is built.
        if (var->chan->chan_dx[l] < kMinNodeSpacing) {
            raise_error(ERR_STOP, channel_msg::kNodeSpacing, var->chan->chan_dx[l], l);
            return;
        }
    }
    // One row per stream cell and one column per grid-stream entry, up to gst_maxnodes.
    const int rows = var->chan->streamcells, cols = var->chan->gst_maxnodes;
    var->chan->gst_qlat.alloc(rows, cols, "gst_qlat");
    // River exchange arrays are built only when groundwater, stream loss or channel contaminant
    // transport uses them.
    if (subsurface_view(var)->gw_simulation || var->chan->stream_loss ||
        quality_view(var)->chan_con_trans) {
        var->chan->gst_qriv.alloc(rows, cols, "gst_qriv");
        var->chan->gst_qriv_vol.alloc(rows, cols, "gst_qriv_vol");
        // gst_Vp is indexed by node and link, unlike the per-cell arrays above.
        var->chan->gst_Vp.alloc(var->chan->node_dim, var->chan->link_dim, "gst_Vp");
    }
    // The lake exchange array is indexed by cell.
    if (var->chan->lakes_present && var->chan->lake_gw_exchange)
        var->chan->gst_qlake.alloc(var->num_cells, "gst_qlake");
}

void check_short_links(const channel_state& chan) {
    const int links = chan.links;
    const int* nx = chan.nx;
    gFILE out;
    // If the file cannot be opened, the check is skipped with no error.
    if (!out.open(channel_msg::kShortLinksFile, "w")) return;
    std::fputs(channel_msg::kShortLinksHead, out);
    for (int l = 1; l <= links; ++l)
        if (nx[l] == 1) std::fprintf(out, channel_msg::kShortLinksRow, l);
    out.close();
}

void check_bad_thalweg(const channel_state& chan, const double* elev) {
    const int streamcells = chan.streamcells;
    const int* gst_ncellsingrid = chan.gst_ncellsingrid;
    const int* const* gst_gnum = chan.gst_gnum;
    const int* const* gst_link = chan.gst_link;
    const int* const* gst_node = chan.gst_node;
    const double* const* bel = chan.bel;
    gFILE out;
    if (!out.open(channel_msg::kBadThalwegFile, "w")) return;
    std::fputs(channel_msg::kBadThalwegHead, out);
    // Each stream cell can hold several entries, gst_ncellsingrid[i] of them. Each entry names a
    // link, a node and a grid cell.
    for (int i = 1; i <= streamcells; ++i)
        for (int j = 1; j <= gst_ncellsingrid[i]; ++j) {
            const int link = gst_link[i][j], node = gst_node[i][j], cell = gst_gnum[i][j];
            // For example, a bed at 101.0 over a cell at 100.4 writes a row; equal heights are not
            // written.
            if (bel[node][link] > elev[cell])
                std::fprintf(out, channel_msg::kBadThalwegRow, link, node, bel[node][link], cell,
                             elev[cell]);
        }
    out.close();
}

void Read_New_Streams(main_var_struct* var) {
    // Without explicit channel routing there is no network to read.
    if (!input_view(var)->chan_explic) return;
    if (screen_ok(var))
        std::printf(channel_msg::kReadingChannelInput, var->channel_opts->channel_input.c_str());
    if (summary_stream())
        std::fprintf(summary_stream(), channel_msg::kReadingChannelInput,
                     var->channel_opts->channel_input.c_str());

    var->chan->sed_flag_saved = input_view(var)->chan_sed_routing;
    // read_chan_input also returns whether lakes exchange water with groundwater.
    var->chan->lake_gw_exchange =
        read_chan_input(var->chan->channel_input_fp, var->chan->stream_cell_fp, var);
    // This checks errptr.code rather than stop, so any error raised by the reader ends the set-up.
    if (errptr.code != 0) return;
    if (!check_network_topology(*var->chan, var->channel_opts->channel_input.c_str())) return;
    // A structure that would lose or invent water at its junction is refused before the run.
    if (!check_structure_links(var)) return;

    const int nd = var->chan->node_dim, ld = var->chan->link_dim;
    var->chan->yp_max_flood.alloc(nd, ld, "yp_max_flood");
    if (var->chan->chan_sed_routing_requested == 1) input_set_chan_sed_routing(var, 1);
    // Channel sediment routing under sediment scheme 2 also turns on channel contaminant
    // transport.
    if (input_view(var)->chan_sed_routing == 1 && quality_view(var)->sed_scheme == 2)
        quality_set_chan_con_trans(var, 1);
    Setup_Channel_Sediment(var);
    if (errptr.stop) return;

    if (var->chan->lakes_present) {
        // The starting volumes of all lakes are summed into init_perennial_lake_vol.
        for (int l = 1; l <= var->chan->num_lakes; ++l)
            var->chan->init_perennial_lake_vol += var->chan->lake_volume[l];
        if (subsurface_view(var)->gw_simulation && subsurface_view(var)->gwbound != nullptr) {
            // A per-cell copy of the groundwater boundary types is taken while lakes are present.
            // alloc_once allocates it only if it is not already there.
            var->chan->og_gwbound_type.alloc_once(var->num_cells, "og_gwbound_type");
            for (int c = 1; c <= var->num_cells; ++c)
                var->chan->og_gwbound_type[c] = subsurface_view(var)->gwbound[c];
        }
    }

    // These arrays must exist before Read_Channel_Hotstart, which writes chan_depth and area.
    var->chan->chan_depth.alloc(nd, ld, "chan_depth");
    var->chan->area.alloc(nd, ld, "area");
    var->chan->area_old.alloc(nd, ld, "area_old");
    var->chan->conv.alloc(nd, ld, "conv");
    var->chan->dconv.alloc(nd, ld, "dconv");
    var->chan->stdummy.alloc(nd, ld, "stdummy");
    var->chan->topw.alloc(nd, ld, "topw");
    if (errptr.stop) return;
    Read_Channel_Hotstart(var);
    if (errptr.stop) return;
    // The stream holder's species arrays become the nutrient rows of the channel arrays.
    if (var->quality_opts->nutrients) ntr_chan_holders(var);
    Setup_Channel_Contaminants(var);
    if (errptr.stop) return;
    if (var->quality_opts->nutrients) ntr_chan_startup(var);
    if (errptr.code != 0 || errptr.stop) return;

    xy_input& xy = var->options->xy_input;
    // Only XY stream points are matched, and only once the node coordinates are read.
    if (xy.do_st()) chan_match_xy_streams(xy, *var->chan);

    // River exchange is needed for stream loss or channel contaminant transport.
    if (var->chan->stream_loss || quality_view(var)->chan_con_trans) {
        var->chan->qriv.alloc(nd, ld, "qriv");
        gw_alloc_river_exchange(var, nd, ld);
    }
    if (var->chan->lakes_present && var->chan->lake_gw_exchange)
        gw_alloc_lake_exchange(var, var->num_cells);

    if (var->chan->sed_flag_saved == 0) input_set_chan_sed_routing(var, 0);
    Read_Hydrograph_Locations(var);
    subsurface_read_gwflux_locations(var);
    Read_celldepdis_Locations(var);
    sed_read_locations(var);
    subsurface_read_sewer_locations(var);
    // The location readers may only set errptr.stop. chan_check_output_locations then checks the
    // locations they read.
    if (errptr.stop || !chan_check_output_locations(var)) return;

    // Sinks are allocated only when point sources are given.
    if (var->chan->stream_pointsource != nullptr) chan_alloc_sinks(var);
    var->chan->con_vect.alloc(nd, ld, "con_vect");
    var->chan->qlat.alloc(nd, ld, "qlat");
    if (!var->toolbox_mode) std::fputs(channel_msg::kSettingUpGst, stdout);
    Setup_GST_Info(var);
    if (errptr.stop) return;
    if (screen_ok(var)) std::fputs(channel_msg::kDone, stdout);

    // short_links.out is written on every run with a network; bad_thalweg.out only with
    // grid-stream exchange.
    check_short_links(*var->chan);
    if (var->chan->gst_active) check_bad_thalweg(*var->chan, var->elev);
    Setup_Sacramento_Links(var);
    if (errptr.stop) return;
    Setup_conceptual_gw_Links(var);
}

void chan_match_xy_streams(xy_input& xy, const channel_state& chan) {
    const int links = chan.links;
    const int* nx1 = chan.nx1;
    const int* ltype = chan.ltype;
    const double* const* nx = chan.lnx;
    const double* const* ny = chan.lny;
    input_util::print(channel_msg::kXyMatchHead);
    for (int p = 0; p < xy.num_st; ++p) {
        tslinknodeholder& s = xy.stpts[p];
        // Points that already name a link and node keep them.
        if (s.fixed) continue;
        // If no stream link has two nodes, link and node stay 0 and the printed distance is this
        // value.
        double best = kNoDistance;
        int link = 0, node = 0;
        for (int i = 1; i <= links; ++i) {
            if (!is_stream(ltype[i]) || nx1[i] < 2) continue;
            for (int j = 1; j <= nx1[i] - 1; ++j) {
                // The midpoint of nodes j and j+1 is compared, and node j is recorded. Strict <
                // keeps the first pair found when distances tie.
                const double mx = (nx[j][i] + nx[j + 1][i]) / 2.0;
                const double my = (ny[j][i] + ny[j + 1][i]) / 2.0;
                const double d = dist(mx, my, s.x, s.y);
                if (d < best) {
                    best = d;
                    link = i;
                    node = j;
                }
            }
        }
        s.link = link;
        s.node = node;
        input_util::print(input_util::format(channel_msg::kXyMatch, p, best, link, node));
    }
    input_util::print("\n");
}

int main_update_stream_head_bound(main_var_struct* var) {
    // When a series is given, its value at the current time replaces bound_depth.
    if (var->channel_opts->bound_ts_given == 1)
        var->chan->bound_depth = tsValFromTime(var->now, var->chan->bound_ts_ptr);
    // The outlet is the last node of the last link, which the topology check requires to be the
    // outlet.
    const int l = var->chan->links, k = var->chan->nx[l];
    var->chan->yp[k][l] = var->chan->bel[k][l] + var->chan->bound_depth;
    var->chan->chan_depth[k][l] = var->chan->bound_depth;
    return 0;
}

void main_channel_init(main_var_struct* var) {
    // The outlet's held depth starts from the card; a BOUND_TS series then moves it.
    var->chan->bound_depth = var->channel_opts->bound_depth;
    // The card value replaces overbank_max_dv only when it was given.
    if (var->channel_opts->overbank_max_dv_given == 1)
        var->chan->overbank_max_dv = var->channel_opts->overbank_max_dv;
    // Without a network (no channel routing) there is nothing to start.
    const bool network =
        var->chan->links > 0 && var->chan->yp != nullptr && var->chan->chan_depth != nullptr;
    if (var->channel_opts->head_bound && network) {
        if (var->channel_opts->bound_ts_given) {
            // An unknown series name stops the run, naming the series in errptr.name.
            var->chan->bound_ts_ptr = tsPointerFromName(var->channel_opts->bound_ts);
            if (var->chan->bound_ts_ptr == nullptr) {
                errptr.name = var->channel_opts->bound_ts;
                raise_error(ERR_STREAM_HEAD_SERIES);
                return;
            }
        }
        if (main_update_stream_head_bound(var) < 0) return;
        // A held outlet depth makes the channel active even when the hot start left it dry.
        var->chan->chan_active = 1;
    }
    if (input_view(var)->chan_explic && network) {
        // Areas are computed from the starting stages before the volume is summed.
        ex_section_all(var, EX_STAGE_TO_AREA);
        if (errptr.stop) return;
        for (int l = 1; l <= var->chan->links; ++l) {
            // Structure, lake and flooded links add no volume.
            if (!is_not_structure_lake_or_flooded(var->chan->ltype[l])) continue;
            for (int k = 1; k <= var->chan->nx[l]; ++k)
                var->chan->run_init_chan_vol += var->chan->chan_dx[l] * var->chan->area[k][l];
        }
        chan_con_init_masses(var);
    }
    if (!var->channel_opts->chan_point_input_file.empty() && network) {
        chan_point_input_init(var);
        if (errptr.stop) return;
    }
    // Channel cells for erosion are marked only when grid-stream entries exist.
    if (var->chan->gst_active && input_view(var)->sed_flags.soil_erosion &&
        var->chan->gst_gnum != nullptr) {
        // The array is allocated only if it does not exist yet; cells already set to 1 stay set.
        if (var->chan->channel_cells == nullptr)
            var->chan->channel_cells.alloc_once(var->num_cells, "channel_cells");
        for (int i = 1; i <= var->chan->streamcells; ++i)
            for (int j = 1; j <= var->chan->gst_ncellsingrid[i]; ++j)
                var->chan->channel_cells[var->chan->gst_gnum[i][j]] = 1;
    }
}
