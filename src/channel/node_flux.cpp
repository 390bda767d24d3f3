// Node discharges and the flow-area update of the channel network.
#include "channel/node_flux.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/hydraulic_structures.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "framework/coupling.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "subsurface/drains.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// Prints an empty line and then the message lines, and stops the run after the step.
template <std::size_t N> int outlet_failure(const char* const (&lines)[N]) {
    std::string text = "\n";
    for (const char* l : lines)
        text += std::string(l) + "\n";
    raise_error(ERR_STOP, text);
    main_err(&errptr);
    return -1;
}

// Diffusive-wave discharge between two water surfaces: the conveyance of the upstream side.
inline double manning_q(double slope, double conv_up, double conv_down) {
    return slope >= 0.0 ? conv_up * std::sqrt(slope) : -conv_down * std::sqrt(-slope);
}

// What each lake gives the first node of a stream link below it: its water surface stands
// upstream of that node as the surface of a node one spacing above would, through that node's
// own section at the lake's depth over its bed. Nothing flows while the lake lies at or below
// the node's surface (or its bed), nothing flows back into the lake, and a lake never gives
// more than it holds. The release is kept in the lake link's own slot, so that the node below
// and the lake's booking take the same volume once.
void lake_releases(main_var_struct* var, double** q_out, double dt_sub) {
    if (!var->chan->lakes_present || var->chan->lake_volume == nullptr) return;
    const channel_state& ch = *var->chan;
    for (int link = 1; link <= ch.links; ++link) {
        const int d = lake_outlet_stream(ch, link);
        if (d == 0) continue;
        const int L = ch.lake2link[link];
        const double level = ch.lake_elev[L];
        const double bed = ch.bel[1][d];
        const double surface = ch.chan_depth[1][d] + bed;
        double q = 0.0;
        if (level > surface && level > bed) {
            const double S = (level - surface) / ch.chan_dx[d];
            q = section_conveyance(ch, 1, d, level - bed) * std::sqrt(S);
            if (dt_sub > 0.0) q = std::min(q, std::max(ch.lake_volume[L], 0.0) / dt_sub);
        }
        q_out[1][link] = q;
    }
}

} // namespace

int lake_outlet_stream(const channel_state& ch, int link) {
    if (link < 1 || link > ch.links || !is_lake(ch.ltype[link]) || ch.lake2link[link] < 1) return 0;
    const int d = ch.dslink[link];
    if (d < 1 || d > ch.links || !is_not_structure_lake_or_flooded(ch.ltype[d]) || ch.nx[d] < 1)
        return 0;
    return d;
}

int update_flux(main_var_struct* var, double** q_out, double** area, double dt_sub, double now,
                double step_len) {
    const int links = var->chan->links;
    const int* lt = var->chan->ltype;
    double** conv = var->chan->conv;
    auto w = [var](int n, int l) { return var->chan->chan_depth[n][l] + var->chan->bel[n][l]; };

    // Structure links first, so that a stream always takes the discharge of this evaluation
    // from the structure below it, whatever the numbering.
    for (int link = 1; link <= links; ++link)
        if (is_structure(lt[link]))
            structure_link_flow(var, link, q_out, area, dt_sub, step_len, now);
    lake_releases(var, q_out, dt_sub);

    for (int link = links; link >= 1; --link) {
        if (is_lake_or_flooded(lt[link]) || is_structure(lt[link])) continue;
        const int n = var->chan->nx[link];
        const double dx = var->chan->chan_dx[link];
        if (link != links) {
            const int d = var->chan->dslink[link];
            const int t = lt[d];
            if (is_stream(t) && !is_flooded_stream(t)) {
                const double S = (w(n, link) - w(1, d)) / ((var->chan->chan_dx[d] + dx) / 2.0);
                q_out[n][link] = manning_q(S, conv[n][link], conv[1][d]);
            } else if (is_structure(t)) {
                q_out[n][link] = q_out[1][d];
            } else if (is_lake_or_flooded(t)) {
                const double S =
                    (w(n, link) - var->chan->lake_elev[var->chan->lake2link[d]]) / (2.0 * dx);
                q_out[n][link] = S > 0.0 ? conv[n][link] * std::sqrt(S) : 0.0; // never out of a lake
            }
        }
        for (int node = n - 1; node >= 1; --node) {
            const double S = (w(node, link) - w(node + 1, link)) / dx;
            q_out[node][link] = manning_q(S, conv[node][link], conv[node + 1][link]);
        }
    }

    const int n = var->chan->nx[links];
    const double dx = var->chan->chan_dx[links];
    if (var->channel_opts->head_bound == 0) {
        if (n < 2) return outlet_failure(channel_msg::kOutletFewNodes);
        const double S0 = (var->chan->bel[n - 1][links] - var->chan->bel[n][links]) / dx;
        if (S0 < 0.0) return outlet_failure(channel_msg::kOutletNegativeSlope);
        q_out[n][links] = conv[n][links] * std::sqrt(S0);
    } else {
        // The held outlet passes on what reaches it. A one-node outlet link receives from the
        // links above it (or the first-order inflow) rather than from a node of its own.
        double in = 0.0;
        if (n >= 2) {
            in = q_out[n - 1][links];
        } else if (var->chan->ndep[links] == 0) {
            in = var->channel_opts->first_order_chan_q;
        } else {
            for (int k = 1; k <= var->chan->ndep[links]; ++k) {
                const int u = var->chan->uslinks[links][k];
                if (is_lake(lt[u]))
                    in += q_out[1][u];
                else if (!is_flooded_stream(lt[u]))
                    in += q_out[var->chan->nx[u]][u];
            }
        }
        double q = in + dx * var->chan->qlat[n][links];
        if (var->chan->stream_loss) q += dx * var->chan->qriv[n][links];
        if (var->chan->chan_point_inputs)
            q += var->chan->chan_point_Q[n + links * var->chan->node_dim];
        q_out[n][links] = q;
    }
    return 0;
}

double update_areas(main_var_struct* var, double** q, double** area, double dt_sub, double now,
                    double step_len, double* sewer_vol, double* outflow_vol, double* point_in_vol,
                    double* point_out_vol) {
    const double dt = dt_sub;
    const int links = var->chan->links;
    const int* lt = var->chan->ltype;
    const double share = step_len > 0.0 ? dt / step_len : 1.0;
    const drain_var_struct* dr =
        var->subsurface_opts->storm_drain ? subsurface_view(var)->drain_vars.get() : nullptr;
    double inflow = 0.0, outsum = 0.0, sewer = 0.0, p_in = 0.0, p_out = 0.0;
    auto point = [&](double v) { (v >= 0.0 ? p_in : p_out) += v; };

    for (int link = 1; link <= links; ++link) {
        if (is_structure_lake_or_flooded(lt[link])) continue;
        const double dx = var->chan->chan_dx[link];
        for (int node = 1; node <= var->chan->nx[link]; ++node) {
            const double V = dx * area[node][link];
            const double Lt = dx * var->chan->qlat[node][link] * dt;
            if (Lt > 0.0)
                inflow += Lt;
            else
                outsum += Lt;
            const bool held =
                var->channel_opts->head_bound == 1 && link == links && node == var->chan->nx[links];
            double dV = Lt;
            if (held) {
                // The held outlet sends the lateral, exchange and point inflows straight out
                // (update_flux adds them to its discharge); only the other sources stay.
                dV = 0.0;
                if (node == 1 && var->chan->ndep[link] == 0)
                    point(var->channel_opts->first_order_chan_q * dt);
            } else if (node == 1 && var->chan->ndep[link] == 0) {
                dV += (var->channel_opts->first_order_chan_q - q[1][link]) * dt;
                point(var->channel_opts->first_order_chan_q * dt);
            } else if (node == 1) {
                for (int k = 1; k <= var->chan->ndep[link]; ++k) {
                    const int u = var->chan->uslinks[link][k];
                    if (is_lake(lt[u]))
                        dV += q[1][u] * dt; // the lake's release
                    else if (!is_flooded_stream(lt[u]))
                        dV += q[var->chan->nx[u]][u] * dt;
                }
                dV -= q[1][link] * dt;
            } else {
                dV += (q[node - 1][link] - q[node][link]) * dt;
            }
            // Sinks are served last, from what the node then holds.
            double sink = 0.0, file_sink = 0.0;
            if (var->chan->chan_point_inputs && !held) {
                const double v = var->chan->chan_point_Q[node + link * var->chan->node_dim] * dt;
                if (v < 0.0)
                    file_sink = v;
                else
                    dV += v;
            }
            if (var->subsurface_opts->storm_sewer)
                for (int j = 1; j <= var->coupling->sewer_junctions; ++j)
                    if (var->coupling->sewer_outlet_node[j] == node &&
                        var->coupling->sewer_outlet_link[j] == link &&
                        std::fabs(var->coupling->sewer_to_chan[j]) > 1e-16) {
                        const double v = var->coupling->sewer_to_chan[j] * share;
                        dV += v;
                        sewer += v;
                    }
            if (dr != nullptr)
                for (int k = 1; k <= dr->chan_outlets; ++k)
                    if (dr->outlet_chan_node[k] == node && dr->outlet_chan_link[k] == link &&
                        std::fabs(dr->q_to_channel[dr->outlet_junc[k]]) > 1e-16)
                        dV += dr->q_to_channel[dr->outlet_junc[k]] * share;
            if (var->chan->stream_pointsource != nullptr &&
                var->chan->stream_pointsource[node][link] != nullptr) {
                const double v = tsValFromTime(now, var->chan->stream_pointsource[node][link]) * dt;
                if (v < 0.0) {
                    sink = v;
                } else {
                    dV += v;
                    point(v);
                }
            }
            if (file_sink < 0.0 || sink < 0.0) {
                const double asked = file_sink + sink;
                const double taken = -std::min(-asked, std::max(V + dV, 0.0));
                dV += taken;
                // The series' share is booked here; the point-input file's at its full rate
                // by the channel step, so its unmet part is booked back here.
                const double series_taken = asked < 0.0 ? taken * (sink / asked) : 0.0;
                point(series_taken);
                point(taken - series_taken - file_sink);
                if (var->chan->sink_asked != nullptr) {
                    var->chan->sink_asked[node][link] = asked;
                    var->chan->sink_taken[node][link] = taken;
                }
            } else if (var->chan->sink_asked != nullptr) {
                var->chan->sink_asked[node][link] = 0.0;
                var->chan->sink_taken[node][link] = 0.0;
            }
            if (var->chan->stream_loss && !held) {
                double& qr = var->chan->qriv[node][link];
                // A loss that would empty the node takes only what the node holds.
                if (qr * dt * dx + V + dV < 0.0 && qr < 0.0)
                    qr = dV >= 0.0 ? -V / (dx * dt) : -(V + dV) / (dx * dt);
                dV += qr * dt * dx;
            }
            area[node][link] = (V + dV) / dx;
        }
    }
    *sewer_vol = sewer;
    *outflow_vol += outsum;
    if (point_in_vol != nullptr) *point_in_vol = p_in;
    if (point_out_vol != nullptr) *point_out_vol = p_out;
    return inflow;
}
