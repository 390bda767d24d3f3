#include "subsurface/drain_step.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_view.h"
#include "overland/pipe_inlets.h"
#include "quality/quality_view.h"
#include "soil/soil_view.h"
#include "subsurface/drains.h"
#include "subsurface/inlets.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "subsurface/tile_exchange.h"

namespace {

namespace msg = subsurface_msg;

constexpr double kJunctionWet = 1e-8; // m of ponded water before a junction inlet takes any
constexpr double kNodeWet = 1e-16;    // m, the same for the inlets along a link
constexpr double kTiny = 1e-16;
constexpr double kFlowing = 1e-8; // m3 (outlet volume) or m3/s (junction flow)

int drain_nan(const char* line, const char* check, int j, int where, const char* file) {
    std::printf(line, static_cast<long>(j), static_cast<long>(where));
    std::fputs(check, stdout);
    report_error(ERR_FATAL_DRAIN_NAN, "", file);
    return -1;
}

// The drain volumes of the step of dt s: with high-head release the drain step books all it
// delivered, otherwise the channel step books the channel's share and this step the cells' at
// outlets. The channel's share is this step's outflow: `q_to_channel` holds what the channel
// has not routed yet, also from earlier drain steps when the channel steps less often.
void book_junctions(drain_var_struct& d, int release, double dt) {
    for (int j = 1; j <= d.junctions; ++j) {
        if (release && d.inlet_type[0][j] == OUTLET_TO_CHANNEL) {
            d.drain_to_chan_vol += d.Q_junc[j] * dt;
            d.total_drain_to_chan_vol += d.Q_junc[j] * dt;
        }
        if (release || d.inlet_type[0][j] == OUTLET_TO_OVERLAND) {
            d.drain_to_ov_vol += d.q_to_cell[j];
            d.total_drain_to_ov_vol += d.q_to_cell[j];
        }
        d.q_to_cell[j] = 0.0;
    }
}

// No water moves and none is coming: in a long-term run the drains follow the overland clock.
bool drains_rest(const main_var_struct* var, const drain_var_struct& d) {
    if (!var->long_term || soil_view(var)->wet_period != 0 ||
        overland_view(var)->ov_flow_present != 0 || var->raining != 0 || d.drain_gw_active != 0)
        return false;
    for (int j = 1; j <= d.junctions; ++j)
        if (d.Q_junc[j] > kFlowing) return false;
    return true;
}

} // namespace

int drain(main_var_struct* var, drain_var_struct& d, double dt, double gridsize, int node_dim,
          const char* network_file) {
    const double A = gridsize * gridsize;
    const double* h = overland_view(var)->h;
    const int J = d.junctions, L = d.links;
    double dv = 0.0;
    // Inlets at the junctions. Drain inlets never release: the network holds no water.
    for (int j = 1; j <= J; ++j) {
        d.Q_junc[j] = 0.0;
        const int cell = d.drain_junc_gnum[j];
        if (cell < 1 || !(h[cell] > kJunctionWet)) continue;
        const inlet_take t =
            inlet_flow(d.inlet_type[0][j], 0, d.junc_head[j], d.ground_elev[j], d.As_sjunc[j], dt,
                       h, cell, A, d.grate_sidelength_junc[j], d.grate_dia_sjunc[j]);
        inlet_apply(var, cell, t);
        d.Q_junc[j] = t.rate;
        dv = t.volume;
        d.ov_superlink_vol[cell] += dv;
        if (dv < -kTiny) {
            d.q_to_cell[j] -= dv;
            d.drain_to_cells_flag = 1;
        }
    }
    // Groundwater of the leaky pipes, at the link's upstream junction.
    if (d.drain_gw_active && d.drain_tile_flow != nullptr)
        for (int k = 1; k <= L; ++k)
            for (int p = 1; p <= d.nnodes[k]; ++p) {
                d.Q_junc[d.us_junc[k]] += d.drain_tile_flow[p][k];
                d.drain_tile_flow[p][k] = 0.0;
            }
    // Inlets along the links, also at the link's upstream junction.
    for (int k = 1; k <= L; ++k) {
        d.Q_node[1][k] = 0.0;
        for (int m = 2; m <= d.nnodes[k]; ++m) {
            d.Q_node[m][k] = 0.0;
            const int cell = d.superlink_node_gnum[m][k];
            if (cell < 1 || !(h[cell] > kNodeWet)) continue;
            const inlet_take t = inlet_flow(d.inlet_type[m][k], 0,
                                            d.slink_node_Zinv[m][k] + d.slink_node_depth[m][k],
                                            d.node_ground_elev[m][k], d.As[m][k], dt, h, cell, A,
                                            d.grate_sidelength_node[m][k], d.grate_dia_node[m][k]);
            inlet_apply(var, cell, t);
            d.Q_node[m][k] = t.rate;
            dv = t.volume;
            d.ov_superlink_vol[cell] += dv;
            if (dv < -kTiny) {
                d.drain_to_cells_flag = 1;
                d.q_to_cell[d.ds_junc[k]] -= dv;
            }
            d.Q_junc[d.us_junc[k]] += d.Q_node[m][k];
        }
    }
    // Down the links: the set-up checked that every link comes after those feeding it.
    for (int k = 1; k <= L; ++k) {
        const int u = d.us_junc[k];
        d.Q_junc[d.ds_junc[k]] += d.Q_junc[u];
        const int code = d.inlet_type[0][u];
        if (code != OUTLET_TO_CHANNEL && code != OUTLET_TO_OVERLAND) d.Q_junc[u] = 0.0;
    }
    // The outlets.
    for (int j = 1; j <= J; ++j) {
        const int code = d.inlet_type[0][j];
        const double V = d.Q_junc[j] * dt;
        if (code == OUTLET_TO_CHANNEL) {
            d.q_to_channel[j] += V;
            if (V > kFlowing) d.drain_to_chan_flag = 1;
            if (V < -kFlowing) {
                std::printf(msg::kDrainChanNegative, static_cast<long>(j),
                            static_cast<long>(d.chan_con_link[j]) * node_dim + d.chan_con_node[j]);
                std::fputs(msg::kDrainCheck, stdout);
            }
        } else if (code == OUTLET_TO_OVERLAND) {
            const int cell = d.drain_junc_gnum[j];
            if (std::isnan(V))
                return drain_nan(msg::kDrainCellNaN, msg::kDrainCheckNaN, j, cell, network_file);
            if (V < 0.0) {
                std::printf(msg::kDrainCellNegative, static_cast<long>(j), static_cast<long>(cell));
                std::fputs(msg::kDrainCheck, stdout);
                continue;
            }
            // The cell's intake stays whole in ov_superlink_vol: netting the delivery against
            // it would book the delivered water both as leaving and as never having entered.
            ov_take_pipe_outflow(var, cell, V / A);
            d.q_to_cell[j] += V;
            if (V > kTiny) d.drain_to_cells_flag = 1;
        } else if (code == OUTLET_TO_SUPERLINK) {
            const int s = d.superlink_junc != nullptr ? d.superlink_junc[j] : 0;
            if (std::isnan(V))
                return drain_nan(msg::kDrainSewerNaN, msg::kDrainCheckBoth, j, s, network_file);
            if (s >= 1) d.q_to_superlink[s] += V;
        }
    }
    return 0;
}

void drain_tile_inflow(main_var_struct* var, drain_var_struct& d) {
    tile_exchange_view v = tile_view_of(var, d);
    v.node_depth = d.slink_node_depth.get();
    v.node_gnum = d.superlink_node_gnum.get();
    v.tile_flow = d.drain_tile_flow.get();
    v.Q_tile_grid = d.drain_Q_tile_grid.get();
    d.drain_gw_active = gw_tile_exchange(v);
}

step_report mainloop_drains(main_var_struct* var) {
    if (!var->subsurface_opts->storm_drain || var->subsurface->drain_vars == nullptr) return {};
    subsurface_state& sub = *var->subsurface;
    if (!sub.drain_clock.due(var->now, var->time_tol)) return {};
    drain_var_struct& d = *var->subsurface->drain_vars;
    const double dt = (var->now - sub.drain_clock.last) * 86400.0;
    if (!(dt > 0.0)) {
        // The first pass of an event run has no elapsed time: rates over it would divide by 0.
        sub.drain_clock.ran(var->now);
        return {};
    }

    if (d.leaky) {
        d.drain_gw_active = 0;
        if (var->subsurface_opts->water_table) {
            drain_tile_inflow(var, d);
            if (errptr.stop) return {};
            for (int i = 1; i <= var->num_cells; ++i) {
                const double v = d.drain_Q_tile_grid[i] * dt;
                sub.vol_tile_grid[i] += v;
                d.gw_to_drain_vol += v;
                d.total_gw_to_drain_vol += v;
                d.drain_Q_tile_grid[i] = 0.0;
            }
        }
    }

    d.drain_to_cells_flag = d.drain_to_chan_flag = 0;
    if (drain(var, d, dt, var->gridsize, chan_view(var)->node_dim,
              var->subsurface_opts->storm_drain_file.c_str()) != 0)
        return {};
    book_junctions(d, var->subsurface_opts->high_head_release, dt);
    for (int i = 1; i <= var->num_cells; ++i) {
        if (d.ov_superlink_vol[i] > kTiny) {
            d.ov_to_drain_vol += d.ov_superlink_vol[i];
            d.total_ov_to_drain_vol += d.ov_superlink_vol[i];
        }
        d.ov_superlink_vol[i] = 0.0;
    }
    sub.drain_clock.ran(var->now);

    step_report report;
    const bool to_cells = d.drain_to_cells_flag == 1 && soil_view(var)->wet_period == 0;
    report.note(step_report::pipes_to_cells, to_cells);
    report.note(step_report::pipes_to_channels,
                d.drain_to_chan_flag == 1 && chan_view(var)->chan_active == 0);
    // Water handed to resting cells starts a wet period after the step, and drains do not rest
    // in a wet period: the overland clock they would follow is not read then.
    if (!to_cells && drains_rest(var, d)) {
        sub.drain_clock.set_step(overland_view(var)->clock.dt);
        sub.drain_clock.next = overland_view(var)->clock.next;
    }
    return report;
}

void book_drain_outlets(main_var_struct* var) {
    drain_var_struct* d = var->subsurface->drain_vars.get();
    if (d == nullptr || d->q_to_channel == nullptr) return;
    const bool release = var->subsurface_opts->high_head_release == 1;
    double sum = 0.0;
    for (int j = 1; j <= d->junctions; ++j) {
        if (!release && d->inlet_type[0][j] == OUTLET_TO_CHANNEL) sum += d->q_to_channel[j];
        d->q_to_channel[j] = 0.0;
    }
    d->drain_to_chan_vol += sum;
    d->total_drain_to_chan_vol += sum;
}
