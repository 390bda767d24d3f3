// Lake take-over and release of stream nodes.
#include "channel/lake_takeover.h"

#include <cmath>
#include <cstdio>

#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "channel/channel_messages.h"
#include "framework/errors.h"
#include "framework/run_state.h"

namespace {

// Halvings of a released node's depth before it is released dry.
constexpr int kMaxFitHalvings = 60;

int stop_with_error() {
    raise_stop();
    main_err(&errptr);
    return -1;
}

// Sums the share of each stream node's length that lies in lake cells.
void flooded_fractions(main_var_struct* var) {
    for (int link = 1; link <= var->links; ++link)
        if (!is_lake_or_structure(var->ltype[link]))
            for (int n = 1; n <= var->og_nx1[link]; ++n)
                var->pct_flooded[n][link] = 0.0;
    for (int s = 1; s <= var->streamcells; ++s)
        for (int k = 1; k <= var->gst_ncellsingrid[s]; ++k) {
            const int link = var->gst_link[s][k], node = var->gst_node[s][k];
            if (is_lake_or_structure(var->ltype[link])) continue;
            if (var->lake_mask[var->gst_gnum[s][k]] <= 0) continue;
            double& p = var->pct_flooded[node][link];
            p += var->gst_pct[s][k];
            if (p > 1.001) std::printf(channel_msg::kCaptureProblem, node, link, p);
        }
}

bool fully_in_lake(double p) { return 0.999 < p && p < 1.001; }

void take_node(main_var_struct* var, int link, int n, int L) {
    var->status_node[n][link] = 1;
    const double v = var->chan_dx[link] * var->area[n][link];
    var->lake_volume[L] += v;
    var->lake_in_dv[L] += v;
    if (var->chan_con_trans && var->chan_node_mass != nullptr) {
        const int i = n + link * var->node_dim;
        for (int c = 1; c <= var->num_constituents; ++c) {
            var->lake_chan_exchange_mass[c][L] += var->chan_node_mass[c][i];
            var->chan_node_mass[c][i] = 0.0;
            var->chan_conc.rows[c][i] = 0.0;
        }
    }
    var->area[n][link] = var->qp[n][link] = var->yp[n][link] = var->chan_depth[n][link] = 0.0;
    var->nx[link] -= 1;
    std::printf(channel_msg::kNodeTaken, n, link, var->lake_elev[L], var->dslink[link],
                var->nx[link]);
    if (var->nx[link] == 0) {
        std::printf(channel_msg::kLinkTaken, link);
        set_flooded_flag(&var->ltype[link]);
        var->lake2link[link] = L;
    }
}

// Depth a released node starts from before it is fitted to the lake.
double release_depth(main_var_struct* var, int link, int n, int L) {
    double y = var->chan_depth[n][link];
    if (var->lake_volume[L] <= 1e-16) return 0.0;
    const double d = var->lake_elev[L] - var->bel[n][link];
    if (d >= 0.0) return d;
    // The lake surface lies below the node's bed: start from the water above the node.
    if (n > 1) {
        if (var->chan_depth[n - 1][link] > 0.0)
            y = (var->yp[n - 1][link] - var->bel[n][link]) / 2.0;
    } else if (var->ndep[link] == 0) {
        y = 0.0;
    } else {
        double sum = 0.0;
        for (int k = 1; k <= var->ndep[link]; ++k) {
            const int u = var->uslinks[link][k];
            sum += is_lake_or_flooded(var->ltype[u]) ? var->lake_elev[var->lake2link[u]]
                                                     : var->yp[var->nx[u]][u];
        }
        y = (sum / var->ndep[link] - var->bel[1][link]) / 2.0;
    }
    return y < 0.0 ? 0.0 : y;
}

int release_node(main_var_struct* var, int link, int n, int L) {
    var->status_node[n][link] = 0;
    if (var->nx[link] < var->og_nx1[link]) {
        var->nx[link] += 1;
        if (var->nx[link] == 1) {
            var->lake2link[link] = 0;
            clear_flooded_flag(&var->ltype[link]);
            const int d = var->dslink[link];
            std::printf(channel_msg::kLinkReleased, link, var->lake_elev[var->lake2link[d]], d,
                        var->nx[link]);
        }
    }
    double& y = var->chan_depth[n][link];
    y = release_depth(var, link, n, L);
    if (std::isnan(y)) {
        std::printf(channel_msg::kDepthNaN, link, n);
        return stop_with_error();
    }
    if (var->lake_volume[L] < 0.0) {
        std::printf(channel_msg::kLakeVolumeNegative, L, var->lake_volume[L], n, link);
        return stop_with_error();
    }
    // The node takes at most half of the lake's water.
    const double dx = var->chan_dx[link];
    for (int halvings = 0;; ++halvings) {
        if (halvings == kMaxFitHalvings) y = 0.0;
        var->yp[n][link] = y + var->bel[n][link];
        ex_section_all(var, EX_STAGE_TO_AREA);
        if (dx * var->area[n][link] <= var->lake_volume[L] / 2.0 || y == 0.0) break;
        y /= 2.0;
    }
    const double v = dx * var->area[n][link];
    var->lake_volume[L] -= v;
    var->lake_out_dv[L] += v;
    if (var->chan_con_trans && var->chan_node_mass != nullptr) {
        const int i = n + link * var->node_dim;
        for (int c = 1; c <= var->num_constituents; ++c) {
            const double conc = var->lake_conc[c][L];
            var->chan_conc.rows[c][i] = conc;
            var->chan_node_mass[c][i] = var->area[n][link] * conc * dx;
            var->lake_chan_exchange_mass[c][L] -= var->chan_node_mass[c][i];
        }
    }
    const int nx = var->nx[link], d = var->dslink[link];
    std::printf(channel_msg::kNodeReleased, nx, link, var->bel[nx][link], var->chan_depth[nx][link],
                var->lake_elev[var->lake2link[d]], d, nx, var->og_nx1[link]);
    return 0;
}

} // namespace

int lake_takeover(main_var_struct* var) {
    if (var->chan_con_trans)
        for (int L = 1; L <= var->num_lakes; ++L)
            var->lake_volume_last_chan[L] = var->lake_volume[L];
    flooded_fractions(var);
    int* lt = var->ltype;

    // Take-over, from the downstream end of each link; the outlet link is never taken.
    for (int link = var->links - 1; link >= 1; --link) {
        if (is_structure_lake_or_flooded(lt[link])) continue;
        const int d = var->dslink[link];
        const int L = var->lake2link[d];
        if (L <= 0) continue;
        for (int node = var->nx[link]; node >= 1; --node) {
            if (!fully_in_lake(var->pct_flooded[node][link]) || var->status_node[node][link] != 0)
                continue;
            const bool below_taken =
                node == var->nx[link]
                    ? var->status_node[1][d] == 1 || is_lake_or_flooded(lt[d])
                    : var->status_node[node + 1][link] == 1;
            if (below_taken) take_node(var, link, node, L);
        }
    }

    // Release, from the upstream end of the taken stretch.
    for (int link = 1; link <= var->links - 1; ++link) {
        if (is_lake_or_structure(lt[link])) continue;
        if (is_flooded_stream(lt[link]) && var->pct_flooded[1][link] > 1e-16) continue;
        const int L = var->nx[link] > 0 ? var->lake2link[var->dslink[link]] : var->lake2link[link];
        if (L <= 0) continue;
        const int last = var->og_nx1[link];
        for (int node = var->nx[link] + 1; node <= last; ++node) {
            if (var->status_node[node][link] != 1 || var->pct_flooded[node][link] != 0.0) continue;
            if (node > 1 && var->status_node[node - 1][link] == 1) continue;
            if (release_node(var, link, node, L) != 0) return -1;
        }
    }
    return 0;
}
