/*
 * Reads the drain pipe network, maps its junctions and link nodes to grid cells, and checks that
 * the drain step can route it. Read_Drain_Pipe_Network always creates the drain record; with storm
 * drains on, it reads the network and grid-pipe files, checks sewer outlets and allocates the
 * junction and node arrays. Setup_Drain_Info then runs drain_setup, which needs that record.
 * drain_setup ties outlets to channel nodes or sewer junctions, builds the channel outlet lists,
 * and rejects outlets at a link's head, shared heads, misordered links, dead ends and loops.
 */
#include <cstdio>
#include <memory>
#include <vector>

#include "channel/channel_view.h"
#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "subsurface/drains.h"
#include "subsurface/inlets.h"
#include "subsurface/sewer_network.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

namespace {

namespace msg = subsurface_msg;

// Codes of junctions where water leaves the drain network; the dead-end check accepts only these
// as the end of a path.
bool is_outlet(int code) {
    return code == OUTLET_TO_SUPERLINK || code == OUTLET_TO_OVERLAND || code == OUTLET_TO_CHANNEL;
}

// Raises a stopping error headed by the invalid-network line, with up to three integers filled
// into format, and returns -1 so a caller can return it directly.
int invalid(const char* format, int a, int b = 0, int c = 0) {
    raise_error(ERR_STOP, std::string(msg::kDrainInvalid) + "\n" + err_format(format, a, b, c));
    return -1;
}

// The drain outlets into the storm sewer each name one of its junctions.
int check_sewer_outlets(const main_var_struct* var, const drain_var_struct& net) {
    // With the storm sewer off the count is 0, so any drain outlet into the sewer is rejected.
    const int sewer_junctions =
        var->subsurface_opts->storm_sewer ? var->subsurface->sewer.junctions : 0;
    for (int j = 1; j <= net.junctions; ++j) {
        if (net.inlet_type[0][j] != OUTLET_TO_SUPERLINK) continue;
        const int s = net.junct_i[j];
        if (s < 1 || s > sewer_junctions) {
            raise_error(ERR_STOP, msg::kDrainToNoSewer, j, s, sewer_junctions);
            return -1;
        }
    }
    return 0;
}

} // namespace

const drain_var_struct& drain_record(const main_var_struct* var) {
    // When no record exists, a default-constructed static one is returned, so readers get a
    // reference rather than a null.
    static const drain_var_struct empty;
    const drain_var_struct* d = var->subsurface->drain_vars.get();
    return d != nullptr ? *d : empty;
}

int read_drains(FILE* file, FILE* gpi, const pipe_read_setup& setup, drain_var_struct& net) {
    return read_pipe_network(file, gpi, setup, net);
}

void drain_output_header(FILE* fp, const drain_var_struct& net, int cfs, int long_term) {
    std::fputs(cfs ? msg::kDrainOutCfs : msg::kDrainOutCms, fp);
    std::fputs(long_term ? msg::kDrainOutDate : msg::kDrainOutElapsed, fp);
    for (int j = 1; j <= net.junctions; ++j) {
        const int code = net.inlet_type[0][j];
        if (code == OUTLET_TO_OVERLAND) std::fprintf(fp, msg::kDrainOutOverland, j);
        if (code == OUTLET_TO_CHANNEL) std::fprintf(fp, msg::kDrainOutChannel, j);
        if (code == OUTLET_TO_SUPERLINK) std::fprintf(fp, msg::kDrainOutSewer, j);
        // Columns of narrow junction numbers are padded to line up with the rows.
        if (code > 10) {
            if (j < 1000) std::fputc(' ', fp);
            if (j < 100) std::fputc(' ', fp);
            if (j < 10) std::fputc(' ', fp);
        }
    }
    std::fputc('\n', fp);
}

void Read_Drain_Pipe_Network(main_var_struct* var) {
    // The record is made before the option test, so with drains off it stays empty but not null.
    var->subsurface->drain_vars = std::make_unique<drain_var_struct>();
    if (var->subsurface_opts->storm_drain != 1) return;
    drain_var_struct& net = *var->subsurface->drain_vars;
    subsurface_state& sub = *var->subsurface;
    // Without the network file nothing is read or allocated, and the record stays empty.
    if (!sub.storm_drain_fp.open(var->subsurface_opts->storm_drain_file, "r")) {
        report_error(ERR_OPEN_FILE, "non superlink drain pipe input file",
                     var->subsurface_opts->storm_drain_file);
        return;
    }
    // A missing grid-pipe file only prints a message; reading goes on with it unopened.
    if (!sub.drain_grid_pipe_fp.open(var->subsurface_opts->drain_grid_pipe_file, "r"))
        pipe_say(msg::kNoDrainGridPipeFile);
    pipe_read_setup setup;
    setup.kind = pipe_net_kind::drain;
    setup.net_name = var->subsurface_opts->storm_drain_file.c_str();
    setup.gpi_name = var->subsurface_opts->drain_grid_pipe_file.c_str();
    setup.mask = var->mask;
    setup.rows = var->rows;
    setup.cols = var->cols;
    const int rc = read_drains(sub.storm_drain_fp, sub.drain_grid_pipe_fp, setup, net);
    sub.storm_drain_fp.close();
    sub.drain_grid_pipe_fp.close();
    // A failed read or sewer check returns before any array is allocated.
    if (rc != 0 || check_sewer_outlets(var, net) != 0) return;

    const int n = var->num_cells, J = net.junctions, L = net.links;
    if (net.leaky) {
        // Leaky pipes exchange water with groundwater. The cell tile volume lives in the
        // subsurface state and is allocated once. The tile flow has max_nodes + 2 rows per link.
        sub.vol_tile_grid.alloc_once(n, "vol_tile_grid");
        sub.tile_drains = 1;
        net.drain_tile_flow.alloc(net.max_nodes + 2, L, "drain_tile_flow");
        net.drain_Q_tile_grid.alloc(n, "drain_Q_tile_grid");
        net.drain_vol_tile_grid.alloc(n, "drain_vol_tile_grid");
    }
    net.junc_head.alloc(J, "junc_head");
    net.Q_junc.alloc(J, "Q_junc");
    net.slink_node_depth.alloc(net.node_rows, L, "slink_node_depth");
    net.Q_node.alloc(net.node_rows, L, "Q_node");
    net.drain_junc_gnum.alloc(J, "drain_junc_gnum");
    net.superlink_node_gnum.alloc(net.node_rows, L, "superlink_node_gnum");
    if (errptr.stop) return;
    // A drain outlet into the storm sewer takes the cell of its storm-sewer junction (set-up).
    for (int j = 1; j <= J; ++j) {
        // For a channel outlet, junct_i and junct_j are link and node (drain_setup reads them so),
        // and gst_cell_of turns them into a cell. For other junctions they are row and column.
        // Sewer outlets get their cell in drain_setup.
        const int code = net.inlet_type[0][j], i = net.junct_i[j], c = net.junct_j[j];
        if (code == OUTLET_TO_CHANNEL)
            net.drain_junc_gnum[j] = gst_cell_of(var, i, c);
        else if (code != OUTLET_TO_SUPERLINK)
            net.drain_junc_gnum[j] = var->mask[i][c];
    }
    // Each link maps nnodes + 1 node points to cells, so node_rows must be at least that.
    for (int k = 1; k <= L; ++k)
        for (int m = 1; m <= net.nnodes[k] + 1; ++m)
            net.superlink_node_gnum[m][k] = var->mask[net.node_i[m][k]][net.node_j[m][k]];
    // Only process 0 prints the counts, and not when super_quiet is set.
    if (var->super_quiet == 0 && my_process_id() == 0) std::printf(msg::kDrainRead, J, L);
}

int drain_setup(main_var_struct* var) {
    drain_var_struct& net = *var->subsurface->drain_vars;
    const int J = net.junctions, L = net.links;
    const bool sewer = var->subsurface_opts->storm_sewer != 0;
    net.chan_con_node.alloc(J, "chan_con_node");
    net.chan_con_link.alloc(J, "chan_con_link");
    net.q_to_channel.alloc(J, "q_to_channel");
    net.q_to_cell.alloc(J, "q_to_cell");
    net.ov_superlink_vol.alloc(var->num_cells, "ov_superlink_vol");
    if (sewer) {
        const int S = var->subsurface->sewer.junctions;
        net.q_to_superlink.alloc(S, "q_to_superlink");
        net.superlink_junc.alloc(J, "superlink_junc");
        net.superlink_drain_junc.alloc(S, "superlink_drain_junc");
    }
    if (errptr.stop) return -1;

    int chan_outlets = 0, ov_outlets = 0;
    for (int j = 1; j <= J; ++j) {
        const int code = net.inlet_type[0][j];
        if (code == OUTLET_TO_CHANNEL) {
            const int link = net.junct_i[j], node = net.junct_j[j];
            net.chan_con_node[j] = node;
            net.chan_con_link[j] = link;
            if (pipe_outlet_on_channel(var, "Drain", j, link, node, msg::kDrainOutletNode,
                                       msg::kDrainOutletLink, msg::kDrainOutletCheck) != 0)
                return -1;
            ++chan_outlets;
        } else if (code == OUTLET_TO_SUPERLINK && sewer) {
            const int s = net.junct_i[j];
            net.superlink_junc[j] = s;
            // superlink_drain_junc maps a sewer junction back to the drain outlet that names it.
            net.superlink_drain_junc[s] = j;
            net.drain_junc_gnum[j] = var->subsurface->sewer.superlink_junc_gnum[s];
        } else if (code == OUTLET_TO_OVERLAND) {
            ++ov_outlets;
        }
    }
    net.chan_outlets = chan_outlets;
    net.outlet_chan_node.alloc(chan_outlets, "outlet_chan_node");
    net.outlet_chan_link.alloc(chan_outlets, "outlet_chan_link");
    net.outlet_junc.alloc(chan_outlets, "outlet_junc");
    // A second pass fills 1-based lists in junction order: channel outlets at junctions 3 and 7
    // give outlet_junc[1] = 3 and outlet_junc[2] = 7.
    for (int j = 1, o = 0; j <= J; ++j)
        if (net.inlet_type[0][j] == OUTLET_TO_CHANNEL) {
            ++o;
            net.outlet_chan_node[o] = net.chan_con_node[j];
            net.outlet_chan_link[o] = net.chan_con_link[j];
            net.outlet_junc[o] = j;
        }

    for (int k = 1; k <= L; ++k) {
        const int u = net.us_junc[k], d = net.ds_junc[k];
        // A link's head cannot be an outlet, since the drain step would pass the outlet's flow on
        // down the link.
        const int code = net.inlet_type[0][u];
        if (code == OUTLET_TO_CHANNEL) return invalid(msg::kDrainUpChannel, u);
        if (code == OUTLET_TO_OVERLAND) return invalid(msg::kDrainUpOverland, u);
        if (code == OUTLET_TO_SUPERLINK) return invalid(msg::kDrainUpSewer, u);
        // A downstream number below the upstream one only prints a warning.
        if (d < u) {
            std::printf(msg::kDrainJunctionOrder, k, u, d);
            pipe_say(msg::kDrainJunctionsIncrease);
        }
        for (int m = 1; m < k; ++m) {
            if (u == net.us_junc[m]) return invalid(msg::kDrainSharedUpstream, u);
            // A link draining into the head of an earlier link is refused. The drain step adds
            // link flows in index order, so that flow would arrive after the earlier link had
            // already passed its head on.
            if (d == net.us_junc[m]) {
                raise_error(ERR_STOP, std::string(msg::kDrainInvalid) + "\n" +
                                          err_format(msg::kDrainLinkOrder, k) +
                                          msg::kDrainLinksIncrease + "\n");
                return -1;
            }
        }
    }
    // A junction that takes water must pass it on: the drain step clears every junction's flow
    // each step, so water left at a dead end would be lost.
    std::vector<unsigned char> upstream(static_cast<std::size_t>(J) + 1, 0);
    std::vector<unsigned char> entered(static_cast<std::size_t>(J) + 1, 0);
    for (int k = 1; k <= L; ++k) {
        upstream[net.us_junc[k]] = 1;
        entered[net.ds_junc[k]] = 1;
    }
    for (int j = 1; j <= J; ++j) {
        const int code = net.inlet_type[0][j];
        // A junction takes water when a link enters it or when its code is an inlet from 1 to
        // INLET_CAPTURE_ALL.
        const bool takes = entered[j] || (code >= 1 && code <= INLET_CAPTURE_ALL);
        if (takes && !is_outlet(code) && !upstream[j]) return invalid(msg::kDrainDeadEnd, j);
    }
    // Each junction drains through at most one link; a path that does not end within J links
    // goes round a loop, and the water in it never reaches an outlet.
    std::vector<int> out_link(static_cast<std::size_t>(J) + 1, 0);
    for (int k = 1; k <= L; ++k)
        out_link[net.us_junc[k]] = k;
    for (int k = 1; k <= L; ++k) {
        int j = net.us_junc[k];
        // Follows outgoing links for up to J + 1 steps; a path that still has a link to follow
        // after that repeats a junction.
        for (int step = 0; step <= J && out_link[j] != 0; ++step)
            j = net.ds_junc[out_link[j]];
        if (out_link[j] != 0) return invalid(msg::kDrainLoop, k, net.us_junc[k], net.ds_junc[k]);
    }
    std::printf(msg::kDrainOutlets, chan_outlets, ov_outlets);
    // The tile inflow reads the aquifer bottom, which only groundwater or Richards reads in.
    if (net.leaky && var->subsurface_opts->water_table &&
        (var->subsurface->bottom_elev == nullptr || var->subsurface->elevgw == nullptr)) {
        raise_error(ERR_STOP, "%s", msg::kTileNeedsAquifer);
        return -1;
    }
    return 0;
}

void Setup_Drain_Info(main_var_struct* var) {
    // Runs only when drains are on and the record exists; drain_setup's return code is not passed
    // on.
    if (var->subsurface_opts->storm_drain == 0 || var->subsurface->drain_vars == nullptr) return;
    drain_setup(var);
}
