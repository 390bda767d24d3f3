/*
 * Reads the storm-sewer network at start-up, splits each superlink's pipes into computational
 * pipes, and finds the grid cell of each junction and node. Read_Superlink opens both files and
 * hands them to read_superlink. read_superlink reads the shared pipe format, sizes the solver
 * arrays by junction, link and node-row counts, and either divides every superlink or copies its
 * input lengths. Division shifts node rows upward and records in otc_node and otc_pipe where each
 * input node and pipe now sits. Setup_Superlink_Info then sizes the channel exchange buffers and
 * checks the outlets and output locations against the channel.
 */
#include "subsurface/sewer_network.h"

#include <algorithm>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/linktype.h"
#include "framework/coupling.h"
#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "subsurface/inlets.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

namespace {

namespace msg = subsurface_msg;

// The eight fields of a node, moved from row `from` to row `to` of superlink k.
void move_node(sewer_network& n, int from, int to, int k) {
    // Copies one row at a time, so callers open a gap by moving rows from the top down; the source
    // row keeps its values until something overwrites it.
    n.node_ground_elev[to][k] = n.node_ground_elev[from][k];
    n.slink_node_Zinv[to][k] = n.slink_node_Zinv[from][k];
    n.As[to][k] = n.As[from][k];
    n.inlet_type[to][k] = n.inlet_type[from][k];
    n.node_i[to][k] = n.node_i[from][k];
    n.node_j[to][k] = n.node_j[from][k];
    n.grate_sidelength_node[to][k] = n.grate_sidelength_node[from][k];
    n.grate_dia_node[to][k] = n.grate_dia_node[from][k];
}

// A node added by division: ground and invert given, no inlet, no cell.
void added_node(sewer_network& n, int row, int k, double ground, double invert) {
    // Row and column 0 and an inlet code of 0 mean the node adds nothing to sewer_open_inlets;
    // only ground and invert, interpolated by the caller, carry information.
    n.node_ground_elev[row][k] = ground;
    n.slink_node_Zinv[row][k] = invert;
    n.As[row][k] = 0.0;
    n.inlet_type[row][k] = 0;
    n.node_i[row][k] = n.node_j[row][k] = 0;
    n.grate_sidelength_node[row][k] = n.grate_dia_node[row][k] = 0.0;
}

// Pipe `to` of superlink k takes the section, roughness and leakage of pipe `from`.
void copy_pipe(sewer_network& n, int from, int to, int k) {
    // Node fields are left alone; division calls this so every piece of a split pipe keeps the
    // parent pipe's section, roughness and leakage.
    n.sec_type[to][k] = n.sec_type[from][k];
    n.diameter[to][k] = n.diameter[from][k];
    n.width[to][k] = n.width[from][k];
    n.S0[to][k] = n.S0[from][k];
    n.M_n[to][k] = n.M_n[from][k];
    n.pipe_conductivity[to][k] = n.pipe_conductivity[from][k];
    n.drain_spacing[to][k] = n.drain_spacing[from][k];
    n.drain_multiplier[to][k] = n.drain_multiplier[from][k];
}

// Splits a superlink of one input pipe into four or six computational pipes. The end length e
// grows with the pipe: 10 above 400 m, 2 above 200 m, otherwise 1. A pipe of 100 m gives e=1 and
// lengths 1, 24.5, 24.5, 24.5, 24.5, 1.
void divide_single(sewer_network& n, int k) {
    const double P = n.dx[1][k];
    const double e = P / 4.0 > 100.0 ? 10.0 : P / 4.0 > 50.0 ? 2.0 : 1.0;
    int count = 4;
    // A pipe shorter than 6e becomes four equal pieces, e.g. P=5 with e=1 gives four pieces of
    // 1.25 m.
    if (P < 6.0 * e) {
        for (int p = 1; p <= 4; ++p)
            n.dxc[p][k] = P / 4.0;
    } else {
        count = 6;
        n.dxc[1][k] = n.dxc[6][k] = e;
        for (int p = 2; p <= 5; ++p)
            n.dxc[p][k] = (P - 2.0 * e) / 4.0;
    }
    // Input node 1 stays first and input node 2 becomes the last computational node; the single
    // input pipe maps to computational pipe 1.
    n.otc_node[1][k] = 1;
    n.otc_node[2][k] = count + 1;
    n.otc_pipe[1][k] = n.otc_pipe[2][k] = 1;
    for (int p = 2; p <= count; ++p)
        copy_pipe(n, 1, p, k);
    n.superlink_cnodes[k] = count;
    // This branch raises max_nodes and dim to the new count; the tile-flow arrays are later sized
    // from max_nodes.
    if (n.max_nodes < count) n.max_nodes = count;
    if (n.dim < n.max_nodes) n.dim = n.max_nodes;
    // The end values are read before the move and the loop, because the loop overwrites row 2 with
    // the first added node.
    const double G1 = n.node_ground_elev[1][k], G2 = n.node_ground_elev[2][k];
    const double Z1 = n.slink_node_Zinv[1][k], Z2 = n.slink_node_Zinv[2][k];
    move_node(n, 2, count + 1, k);
    double s = 0.0;
    // s is the distance from node 1 to node m, so ground and invert fall linearly between the
    // ends: with P=100 and e=1, node 2 sits 1% of the way down.
    for (int m = 2; m <= count; ++m) {
        s += n.dxc[m - 1][k];
        added_node(n, m, k, G1 - (G1 - G2) * s / P, Z1 - (Z1 - Z2) * s / P);
    }
}

// Splits a chain of np input pipes only at its ends, adding at most one node near each end. The
// end length is 5% of the total, held between 1 and 10 m. For three 100 m pipes e=10: the first
// split gives 10, 90, 100, 100, and the last gives 10, 90, 100, 90, 10, five computational pipes.
void divide_chain(sewer_network& n, int k) {
    const int np = n.nnodes[k];
    double T = 0.0;
    for (int p = 1; p <= np; ++p) {
        n.dxc[p][k] = n.dx[p][k];
        n.otc_node[p][k] = p;
        n.otc_pipe[p][k] = p;
        T += n.dx[p][k];
    }
    n.otc_node[np + 1][k] = np + 1;
    double e = std::clamp(0.05 * T, 1.0, 10.0);
    // Capping e at the first and last pipe lengths means a split, which needs a pipe longer than
    // 2e, always leaves both pieces at least e long.
    e = std::min({e, n.dx[1][k], n.dx[np][k]});
    int count = np;
    const double first = n.dx[1][k];
    if (first > 2.0 * e) {
        // Rows move from the top down so no node is overwritten before it is copied, which frees
        // row 2.
        for (int m = np + 1; m >= 2; --m)
            move_node(n, m, m + 1, k);
        for (int m = 2; m <= np + 1; ++m)
            n.otc_node[m][k] = m + 1;
        // Row 3 now holds the old node 2, so the new node is interpolated e metres along the first
        // pipe between node 1 and that node.
        const double G1 = n.node_ground_elev[1][k], G3 = n.node_ground_elev[3][k];
        const double Z1 = n.slink_node_Zinv[1][k], Z3 = n.slink_node_Zinv[3][k];
        added_node(n, 2, k, G1 - (G1 - G3) * e / first, Z1 - (Z1 - Z3) * e / first);
        for (int p = np + 1; p >= 3; --p)
            n.dxc[p][k] = n.dx[p - 1][k];
        n.dxc[1][k] = e;
        n.dxc[2][k] = first - e;
        // Also downward, so pipe 1's properties end up in both halves and every later pipe shifts
        // up by one; input pipe 1 still maps to the first half.
        for (int p = np + 1; p >= 2; --p)
            copy_pipe(n, p - 1, p, k);
        for (int p = 2; p <= np + 1; ++p)
            n.otc_pipe[p][k] = p + 1;
        count = np + 1;
        std::printf(msg::kFirstNodeFar, k, e);
        std::printf(msg::kNodeAdded, e);
    }
    // Read after the first split, so the last pipe is at index count, which is np or np+1.
    const double last = n.dxc[count][k];
    if (last > 2.0 * e) {
        // Only the end node moves; the new node sits e metres upstream of it, interpolated from
        // the downstream end, and the last pipe loses e of its length.
        move_node(n, count + 1, count + 2, k);
        n.otc_node[np + 1][k] = count + 2;
        const double Gu = n.node_ground_elev[count][k], Gd = n.node_ground_elev[count + 2][k];
        const double Zu = n.slink_node_Zinv[count][k], Zd = n.slink_node_Zinv[count + 2][k];
        added_node(n, count + 1, k, Gd + (Gu - Gd) * e / last, Zd + (Zu - Zd) * e / last);
        n.dxc[count + 1][k] = e;
        n.dxc[count][k] -= e;
        copy_pipe(n, count, count + 1, k);
        count += 1;
        std::printf(msg::kLastNodeFar, k, e);
        std::printf(msg::kNodeAdded, e);
    }
    // Unlike divide_single, this leaves max_nodes and dim as read.
    n.superlink_cnodes[k] = count;
}

bool on_screen(const main_var_struct* var) {
    // Screen output only when quiet mode is off and on process 0, so a parallel run prints once.
    return var->super_quiet == 0 && my_process_id() == 0;
}

} // namespace

void superlink_divide(sewer_network& net, int k) {
    if (net.nnodes[k] == 1)
        divide_single(net, k);
    else
        divide_chain(net, k);
}

// Returns the reader's code on failure, -1 when an allocation stopped the run, 0 otherwise. The
// arrays are sized from counts the read sets, so they follow read_pipe_network.
int read_superlink(FILE* file, FILE* gpi, const pipe_read_setup& setup, sewer_network& net) {
    net.superlink_c_opt = setup.c_opt;
    const int rc = read_pipe_network(file, gpi, setup, net);
    if (rc != 0) return rc;
    const int J = net.junctions, L = net.links, R = net.node_rows;
    net.bound.alloc(J, "bound");
    net.sjunc_head.alloc(J, "sjunc_head");
    net.Q_junc.alloc(J, "Q_junc");
    net.us_Zinv.alloc(L, "us_Zinv");
    net.ds_Zinv.alloc(L, "ds_Zinv");
    net.superlink_cnodes.alloc(L, "superlink_cnodes");
    net.slink_node_depth.alloc(R, L, "slink_node_depth");
    net.Q_node.alloc(R, L, "Q_node");
    net.otc_node.alloc(R, L, "otc_node");
    net.otc_pipe.alloc(R, L, "otc_pipe");
    net.dxc.alloc(R, L, "dxc");
    if (errptr.stop) return -1;
    for (int j = 1; j <= J; ++j)
        net.bound[j] = net.inlet_type[0][j] >= 11 ? 1 : 0;
    for (int k = 1; k <= L; ++k) {
        if (net.superlink_c_opt) {
            superlink_divide(net, k);
        } else {
            // Without division each input pipe is its own computational pipe with its input
            // length; otc_node and otc_pipe are not filled here.
            net.superlink_cnodes[k] = net.nnodes[k];
            for (int p = 1; p <= net.nnodes[k]; ++p)
                net.dxc[p][k] = net.dx[p][k];
        }
    }
    if (net.superlink_c_opt) net.dim += 1;
    return 0;
}

void pipe_say(const char* text) {
    std::printf("%s\n", text);
}

int pipe_outlet_on_channel(const main_var_struct* var, const char* network, int j, int link,
                           int node, const char* node_msg, const char* link_msg,
                           const char* check_msg) {
    // Both zero fields are printed before the single stop, so one report names each missing field.
    if (node == 0) std::printf(node_msg, j);
    if (link == 0) std::printf(link_msg, j);
    if (node == 0 || link == 0) {
        raise_error(ERR_STOP, "%s\n%s\n", check_msg, msg::kOutletOnStreamArcs);
        return -1;
    }
    const channel_state& ch = *chan_view(var);
    // A null nx counts as out of range, so no outlet passes without the channel's node table.
    if (link < 1 || link > ch.links || ch.nx == nullptr || node < 1 || node > ch.nx[link]) {
        raise_error(ERR_STOP, msg::kOutletNoChannelNode, network, j, link, node);
        return -1;
    }
    // The channel routes lake and structure links as a whole, never node by node: water
    // handed to one of their nodes would reach no volume.
    if (ch.ltype != nullptr && is_lake_or_structure(ch.ltype[link])) {
        raise_error(ERR_STOP, msg::kOutletOnLakeOrStructure, network, j, link);
        return -1;
    }
    return 0;
}

// Scans every entry of every stream cell without stopping early, so when several match the last
// one wins; 0 when nothing matches or the table is absent.
int gst_cell_of(const main_var_struct* var, int link, int node) {
    const channel_state& ch = *chan_view(var);
    int cell = 0;
    if (ch.gst_ncellsingrid == nullptr) return 0;
    for (int c = 1; c <= ch.streamcells; ++c)
        for (int e = 1; e <= ch.gst_ncellsingrid[c]; ++e)
            if (ch.gst_link[c][e] == link && ch.gst_node[c][e] == node) cell = ch.gst_gnum[c][e];
    return cell;
}

void Read_Superlink(main_var_struct* var) {
    subsurface_state& sub = *var->subsurface;
    // Cleared first, so a run without a sewer, or one whose file fails to open, leaves the sewer
    // idle.
    sub.superlink_active = 0;
    if (var->subsurface_opts->storm_sewer != 1) return;
    sewer_network& net = sub.sewer;
    if (!sub.storm_sewer_fp.open(var->subsurface_opts->storm_sewer_file, "r")) {
        report_error(ERR_OPEN_FILE, "superlink input file", var->subsurface_opts->storm_sewer_file);
        return;
    }
    // The grid-pipe file is optional: a failed open only prints a note and the read goes on.
    if (!sub.grid_pipe_fp.open(var->subsurface_opts->grid_pipe_file, "r"))
        pipe_say(msg::kNoGridPipeFile);
    pipe_read_setup setup;
    setup.kind = pipe_net_kind::sewer;
    setup.c_opt = var->subsurface_opts->superlink_c_opt;
    setup.net_name = var->subsurface_opts->storm_sewer_file.c_str();
    setup.gpi_name = var->subsurface_opts->grid_pipe_file.c_str();
    setup.mask = var->mask;
    setup.rows = var->rows;
    setup.cols = var->cols;
    const int rc = read_superlink(sub.storm_sewer_fp, sub.grid_pipe_fp, setup, net);
    // Both files are closed whether or not the read succeeded.
    sub.storm_sewer_fp.close();
    sub.grid_pipe_fp.close();
    if (rc != 0) return;

    const int n = var->num_cells;
    if (net.leaky) {
        // Only leaky pipes exchange with groundwater, so only they get the tile-flow arrays per
        // node row and per cell.
        net.superlink_tile_flow.alloc(net.max_nodes + 2, net.links, "superlink_tile_flow");
        sub.Q_tile_grid.alloc(n, "Q_tile_grid");
        sub.vol_tile_grid.alloc(n, "vol_tile_grid");
        sub.tilerecharge_to_gw.alloc(n, "tilerecharge_to_gw");
    }
    if (on_screen(var)) std::printf(msg::kSewerRead, net.junctions, net.links);
    // Large networks only print a notice; nothing limits their size.
    if (net.junctions > 10000) pipe_say(msg::kManyJunctions);
    if (net.max_nodes > 10000) pipe_say(msg::kManyNodes);
    if (net.links > 10000) pipe_say(msg::kManyLinks);

    net.superlink_junc_gnum.alloc(net.junctions, "superlink_junc_gnum");
    for (int j = 1; j <= net.junctions; ++j) {
        const int i = net.junct_i[j], c = net.junct_j[j];
        // An outlet into the channel stores a channel link and node in its row and column fields,
        // so its cell comes from the grid-stream table; every other junction reads the grid mask
        // at its row and column.
        net.superlink_junc_gnum[j] =
            net.inlet_type[0][j] == OUTLET_TO_CHANNEL ? gst_cell_of(var, i, c) : var->mask[i][c];
    }
    net.superlink_node_gnum.alloc(net.node_rows, net.links, "superlink_node_gnum");
    // Rows run to cnodes+1, covering every computational node including the downstream end.
    for (int k = 1; k <= net.links; ++k)
        for (int m = 1; m <= net.superlink_cnodes[k] + 1; ++m)
            net.superlink_node_gnum[m][k] = var->mask[net.node_i[m][k]][net.node_j[m][k]];
}

namespace {

// The junctions and nodes whose flows the location series write lie in the network; the
// tile inflow has the aquifer bottom it reads. Each failure prints its line and stops.
bool sewer_check_setup(main_var_struct* var) {
    const sewer_network& net = var->subsurface->sewer;
    const input_state& in = *input_view(var);
    // The null checks in the loop condition skip a list that was never read.
    for (int i = 1; in.sjunc != nullptr && i <= in.num_superlink_junc_locations; ++i)
        if (in.sjunc[i] < 1 || in.sjunc[i] > net.junctions) {
            raise_error(ERR_STOP, msg::kSewerJuncLocation, i,
                        var->subsurface_opts->superlink_junc_location_file.c_str(), in.sjunc[i],
                        net.junctions);
            return false;
        }
    for (int i = 1;
         in.sl_link != nullptr && in.sl_node != nullptr && i <= in.num_superlink_node_locations;
         ++i) {
        const int l = in.sl_link[i], n = in.sl_node[i];
        const char* file = var->subsurface_opts->superlink_node_location_file.c_str();
        if (l < 1 || l > net.links) {
            raise_error(ERR_STOP, msg::kSewerLinkLocation, i, file, l, net.links);
            return false;
        }
        // Node indices here count input nodes, so the bound is nnodes+1 rather than the
        // computational count.
        if (n < 1 || n > net.nnodes[l] + 1) {
            raise_error(ERR_STOP, msg::kSewerNodeLocation, i, file, n, l, net.nnodes[l] + 1);
            return false;
        }
    }
    // The aquifer bottom and groundwater heads are required only for leaky pipes under a water
    // table.
    if (net.leaky && var->subsurface_opts->water_table &&
        (var->subsurface->bottom_elev == nullptr || var->subsurface->elevgw == nullptr)) {
        raise_error(ERR_STOP, "%s", msg::kSewerTileNeedsAquifer);
        return false;
    }
    return true;
}

} // namespace

// Reads the channel's dimensions and network to size and check the outlet links, so the channel
// state must already exist.
void Setup_Superlink_Info(main_var_struct* var) {
    if (var->subsurface_opts->storm_sewer == 0) return;
    subsurface_state& sub = *var->subsurface;
    const channel_state& ch = *chan_view(var);
    const sewer_network& net = sub.sewer;
    const int J = net.junctions;
    sub.chan_heads_to_superlink.alloc(J, "chan_heads_to_superlink");
    sub.superlink_q_to_cell.alloc(J, "superlink_q_to_cell");
    sub.ov_superlink_vol.alloc(var->num_cells, "ov_superlink_vol");
    // A flat buffer over every link and node index from 0: 3 links and 5 nodes give 4×6=24
    // entries.
    sub.chan_superlink_vol.alloc((ch.link_dim + 1) * (ch.node_dim + 1), "chan_superlink_vol");
    coupling_record& cpl = *var->coupling;
    cpl.sewer_junctions = J;
    cpl.sewer_to_chan.alloc(J, "superlink_q_to_channel");
    cpl.sewer_outlet_node.alloc(J, "superlink_chan_con_node");
    cpl.sewer_outlet_link.alloc(J, "superlink_chan_con_link");
    if (errptr.stop) return;
    for (int j = 1; j <= J; ++j) {
        if (net.inlet_type[0][j] != OUTLET_TO_CHANNEL) continue;
        const int link = net.junct_i[j], node = net.junct_j[j];
        // Link and node are recorded before the check, so a failing junction still has them in the
        // coupling record.
        cpl.sewer_outlet_node[j] = node;
        cpl.sewer_outlet_link[j] = link;
        // The first bad outlet ends the setup, and the location checks do not run.
        if (pipe_outlet_on_channel(var, "Superlink", j, link, node, msg::kSewerOutletNode,
                                   msg::kSewerOutletLink, msg::kSewerOutletCheck) != 0)
            return;
    }
    sewer_check_setup(var);
}
