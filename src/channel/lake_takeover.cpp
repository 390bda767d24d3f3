// Lake take-over and release of stream nodes.
#include "channel/lake_takeover.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/channel_state.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "quality/quality_view.h"

namespace {

// Halvings of a released node's depth before it is released dry.
constexpr int kMaxFitHalvings = 60;

// Raises the stop with the text of `format` and reports it at once.
template <class... A> int stop_with_error(const char* format, A... a) {
    // The stop carries the formatted message and main_err reports it at once. The -1 goes back
    // through release_node to lake_takeover, which returns -1 in turn.
    raise_error(ERR_STOP, err_format(format, a...));
    main_err(&errptr);
    return -1;
}

// Sums the share of each stream node's length that lies in lake cells.
void flooded_fractions(main_var_struct* var) {
    // Only stream links are cleared, and the sums below skip lake and structure links too.
    // Clearing runs up to og_nx1, so nodes already taken (beyond the current nx) are reset as
    // well.
    for (int link = 1; link <= var->chan->links; ++link)
        if (!is_lake_or_structure(var->chan->ltype[link]))
            for (int n = 1; n <= var->chan->og_nx1[link]; ++n)
                var->chan->pct_flooded[n][link] = 0.0;
    // Each grid-stream entry whose cell belongs to a lake (lake_mask > 0) adds its length share
    // gst_pct to its node. Shares 0.4 and 0.6 from two lake cells sum to 1, so that node lies
    // wholly in the lake.
    for (int s = 1; s <= var->chan->streamcells; ++s)
        for (int k = 1; k <= var->chan->gst_ncellsingrid[s]; ++k) {
            const int link = var->chan->gst_link[s][k], node = var->chan->gst_node[s][k];
            if (is_lake_or_structure(var->chan->ltype[link])) continue;
            if (var->chan->lake_mask[var->chan->gst_gnum[s][k]] <= 0) continue;
            double& p = var->chan->pct_flooded[node][link];
            p += var->chan->gst_pct[s][k];
            // A sum above 1.001 means one node's shares exceed its whole length; it is printed and
            // kept as it is.
            if (p > 1.001) std::printf(channel_msg::kCaptureProblem, node, link, p);
        }
}

// This band absorbs rounding in the floating-point shares, so 0.9995 counts as wholly in the lake.
bool fully_in_lake(double p) { return 0.999 < p && p < 1.001; }

// The node's water (chan_dx times flow area) and its constituent mass move into lake L. The node's
// hydraulic state is zeroed and the link's routed length nx shrinks by one.
void take_node(main_var_struct* var, int link, int n, int L) {
    var->chan->status_node[n][link] = 1;
    const double v = var->chan->chan_dx[link] * var->chan->area[n][link];
    var->chan->lake_volume[L] += v;
    var->chan->lake_in_dv[L] += v;
    if (quality_view(var)->chan_con_trans && var->chan->chan_node_mass != nullptr) {
        const int i = n + link * var->chan->node_dim;
        for (int c = 1; c <= quality_view(var)->num_constituents; ++c) {
            var->chan->lake_chan_exchange_mass[c][L] += var->chan->chan_node_mass[c][i];
            var->chan->chan_node_mass[c][i] = 0.0;
            var->chan->chan_conc.data()[c][i] = 0.0;
        }
    }
    var->chan->area[n][link] = var->chan->qp[n][link] = var->chan->yp[n][link] =
        var->chan->chan_depth[n][link] = 0.0;
    var->chan->nx[link] -= 1;
    std::printf(channel_msg::kNodeTaken, n, link, var->chan->lake_elev[L], var->chan->dslink[link],
                var->chan->nx[link]);
    // At nx == 0 the whole link is flooded, and lake2link ties it to L; release_node and
    // release_depth read that entry later.
    if (var->chan->nx[link] == 0) {
        std::printf(channel_msg::kLinkTaken, link);
        set_flooded_flag(&var->chan->ltype[link]);
        var->chan->lake2link[link] = L;
    }
}

// Depth a released node starts from before it is fitted to the lake.
double release_depth(main_var_struct* var, int link, int n, int L) {
    // The current depth is kept only when n > 1 and the node upstream is dry.
    double y = var->chan->chan_depth[n][link];
    if (var->chan->lake_volume[L] <= 1e-16) return 0.0;
    const double d = var->chan->lake_elev[L] - var->chan->bel[n][link];
    // A surface at or above the bed gives the lake's depth there: a level of 12.5 over a bed at
    // 11.0 gives 1.5.
    if (d >= 0.0) return d;
    // The lake surface lies below the node's bed: start from the water above the node.
    if (n > 1) {
        if (var->chan->chan_depth[n - 1][link] > 0.0)
            y = (var->chan->yp[n - 1][link] - var->chan->bel[n][link]) / 2.0;
    } else if (var->chan->ndep[link] == 0) {
        y = 0.0;
    } else {
        // For a link's first node, the start is half the height of the mean upstream level above
        // the bed. A lake or flooded upstream link gives its lake's level; a stream link gives the
        // stage of its last routed node. Levels 10 and 12 over a bed at 9 give (11 - 9) / 2 = 1.
        double sum = 0.0;
        for (int k = 1; k <= var->chan->ndep[link]; ++k) {
            const int u = var->chan->uslinks[link][k];
            sum += is_lake_or_flooded(var->chan->ltype[u])
                       ? var->chan->lake_elev[var->chan->lake2link[u]]
                       : var->chan->yp[var->chan->nx[u]][u];
        }
        y = (sum / var->chan->ndep[link] - var->chan->bel[1][link]) / 2.0;
    }
    return y < 0.0 ? 0.0 : y;
}

int release_node(main_var_struct* var, int link, int n, int L) {
    var->chan->status_node[n][link] = 0;
    // nx grows only up to og_nx1. When it returns to 1, the link is no longer flooded and its
    // lake2link entry is cleared.
    if (var->chan->nx[link] < var->chan->og_nx1[link]) {
        var->chan->nx[link] += 1;
        if (var->chan->nx[link] == 1) {
            var->chan->lake2link[link] = 0;
            clear_flooded_flag(&var->chan->ltype[link]);
            const int d = var->chan->dslink[link];
            std::printf(channel_msg::kLinkReleased, link,
                        var->chan->lake_elev[var->chan->lake2link[d]], d, var->chan->nx[link]);
        }
    }
    double& y = var->chan->chan_depth[n][link];
    y = release_depth(var, link, n, L);
    if (std::isnan(y)) {
        return stop_with_error(channel_msg::kDepthNaN, link, n);
    }
    if (var->chan->lake_volume[L] < 0.0) {
        return stop_with_error(channel_msg::kLakeVolumeNegative, L, var->chan->lake_volume[L], n,
                               link);
    }
    // The node takes at most half of the lake's water.
    const double dx = var->chan->chan_dx[link];
    // The trial depth is halved until the node holds at most half the lake. With 100 m3 in the
    // lake, dx 10 and an area of 8 m2, the 80 m3 exceeds 50, so y is halved. After kMaxFitHalvings
    // the depth is forced to 0, which ends the loop.
    for (int halvings = 0;; ++halvings) {
        if (halvings == kMaxFitHalvings) y = 0.0;
        var->chan->yp[n][link] = y + var->chan->bel[n][link];
        ex_section_all(var, EX_STAGE_TO_AREA);
        if (dx * var->chan->area[n][link] <= var->chan->lake_volume[L] / 2.0 || y == 0.0) break;
        y /= 2.0;
    }
    // Only the volume the node finally holds leaves the lake and is booked as lake outflow.
    const double v = dx * var->chan->area[n][link];
    var->chan->lake_volume[L] -= v;
    var->chan->lake_out_dv[L] += v;
    if (quality_view(var)->chan_con_trans && var->chan->chan_node_mass != nullptr) {
        const int i = n + link * var->chan->node_dim;
        for (int c = 1; c <= quality_view(var)->num_constituents; ++c) {
            // The released node takes the lake's concentration. Its mass, area times concentration
            // times dx, is taken out of the exchange account.
            const double conc = quality_view(var)->lake_conc[c][L];
            var->chan->chan_conc.data()[c][i] = conc;
            var->chan->chan_node_mass[c][i] = var->chan->area[n][link] * conc * dx;
            var->chan->lake_chan_exchange_mass[c][L] -= var->chan->chan_node_mass[c][i];
        }
    }
    const int nx = var->chan->nx[link], d = var->chan->dslink[link];
    std::printf(channel_msg::kNodeReleased, nx, link, var->chan->bel[nx][link],
                var->chan->chan_depth[nx][link], var->chan->lake_elev[var->chan->lake2link[d]], d,
                nx, var->chan->og_nx1[link]);
    return 0;
}

} // namespace

int lake_takeover(main_var_struct* var) {
    if (quality_view(var)->chan_con_trans)
        for (int L = 1; L <= var->chan->num_lakes; ++L)
            var->chan->lake_volume_last_chan[L] = var->chan->lake_volume[L];
    flooded_fractions(var);
    int* lt = var->chan->ltype;

    // Take-over, from the downstream end of each link; the outlet link is never taken.
    for (int link = var->chan->links - 1; link >= 1; --link) {
        if (is_structure_lake_or_flooded(lt[link])) continue;
        const int d = var->chan->dslink[link];
        const int L = var->chan->lake2link[d];
        // A zero lake2link entry means the downstream link is not tied to a lake.
        if (L <= 0) continue;
        for (int node = var->chan->nx[link]; node >= 1; --node) {
            if (!fully_in_lake(var->chan->pct_flooded[node][link]) ||
                var->chan->status_node[node][link] != 0)
                continue;
            const bool below_taken =
                node == var->chan->nx[link]
                    ? var->chan->status_node[1][d] == 1 || is_lake_or_flooded(lt[d])
                    : var->chan->status_node[node + 1][link] == 1;
            if (below_taken) take_node(var, link, node, L);
        }
    }

    // Release, from the upstream end of the taken stretch.
    for (int link = 1; link <= var->chan->links - 1; ++link) {
        if (is_lake_or_structure(lt[link])) continue;
        // A flooded link whose first node still lies partly in a lake stays flooded.
        if (is_flooded_stream(lt[link]) && var->chan->pct_flooded[1][link] > 1e-16) continue;
        // A link with routed nodes looks to its downstream link's lake; a wholly taken link holds
        // its own lake number.
        const int L = var->chan->nx[link] > 0 ? var->chan->lake2link[var->chan->dslink[link]]
                                              : var->chan->lake2link[link];
        if (L <= 0) continue;
        const int last = var->chan->og_nx1[link];
        for (int node = var->chan->nx[link] + 1; node <= last; ++node) {
            if (var->chan->status_node[node][link] != 1 ||
                var->chan->pct_flooded[node][link] != 0.0)
                continue;
            // A node is released only after its upstream neighbour has been. Each release raises
            // nx, so release moves downstream one node at a time through the stretch.
            if (node > 1 && var->chan->status_node[node - 1][link] == 1) continue;
            // The first failure ends the call, and later links are not visited.
            if (release_node(var, link, node, L) != 0) return -1;
        }
    }
    return 0;
}
