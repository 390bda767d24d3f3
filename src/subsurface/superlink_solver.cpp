/*
 * Runs one step of the storm-sewer network. The first call opens the flow file, sizes the solver
 * and sets the start state. Each call books the inlet, drain and tile inflows once, then splits
 * the step into Courant-limited sub-steps. Every sub-step reduces each superlink, solves the
 * superjunction heads, back-substitutes, limits outflows, moves the end-half water, hands outlet
 * water to channel nodes or cells and stores the volumes. Boundary superjunction Q_junc is held as
 * a volume during the sub-steps and becomes a rate again before the call's line is written.
 */
#include "subsurface/superlink_solver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "channel/channel_view.h"
#include "framework/coupling.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "overland/cell_water.h"
#include "overland/overland_view.h"
#include "subsurface/drains.h"
#include "subsurface/inlets.h"
#include "subsurface/sewer_network.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "subsurface/superlink_internal.h"

namespace {

namespace msg = subsurface_msg;

constexpr double kNoLimit = 100000.0; // s: Courant limit when no pipe sets one

} // namespace

using namespace superlink_detail;

// Rows are the widest computational pipe count + 2, so node indices 1..N+1 of every superlink fit
// with row 0 unused. Links and junctions are taken as at least 1, so an empty network still gets
// arrays of one column.
void superlink_alloc(superlink_solver& s, const sewer_network& net) {
    // Starting at 1 gives at least three rows even when the network has no superlinks.
    int widest = 1;
    for (int l = 1; l <= net.links; ++l)
        widest = std::max(widest, net.superlink_cnodes[l]);
    const int R = widest + 2, L = std::max(net.links, 1), J = std::max(net.junctions, 1);
    s.rows = R;
    s.links = net.links;
    s.junctions = net.junctions;
    for (fixed_array_2d<double>* p :
         {&s.Q, &s.ldepth, &s.A, &s.wet_per, &s.top_width, &s.hyd_R, &s.l_veloc, &s.n_veloc,
          &s.C, &s.Ac,     &s.a, &s.b,       &s.c,         &s.P,     &s.E,       &s.D,
          &s.T, &s.U,      &s.V, &s.W,       &s.O,         &s.X,     &s.Y,       &s.Z})
        p->alloc(R, L, "superlink solver");
    for (fixed_array_1d<double>* p :
         {&s.Q_us, &s.Q_ds, &s.ds_A, &s.us_gam, &s.us_kap, &s.us_mu, &s.ds_gam, &s.ds_kap, &s.ds_mu,
          &s.Dstar, &s.us_alpha, &s.us_beta, &s.us_chi, &s.ds_alpha, &s.ds_beta, &s.ds_chi})
        p->alloc(L, "superlink solver");
    for (fixed_array_1d<double>* p : {&s.bound_junc_head, &s.Q_junc_in, &s.G, &s.bb, &s.x, &s.scale,
                                      &s.in_beta, &s.in_chi, &s.out_alpha, &s.out_chi,
                                      &s.junc_in, &s.junc_out, &s.junc_keep})
        p->alloc(J, "superjunction solver");
    // The sparse path frees the dense matrices and the dense path frees the sparse set-up;
    // `compare` keeps both, since it solves each system both ways.
    s.path = solve_path_for(net.junctions);
    // A pattern KLU cannot order (no memory) leaves the dense LU to solve the network.
    if (s.path != superlink_solve_path::dense && !superlink_sparse_setup(s.sparse, net))
        s.path = superlink_solve_path::dense;
    if (s.path == superlink_solve_path::sparse) {
        // The sparse path never needs the two J x J matrices; a singular system that it hands
        // to the dense LU allocates the one that LU works in.
        s.F.reset();
        s.aa.reset();
    } else {
        if (s.path == superlink_solve_path::dense) superlink_sparse_free(s.sparse);
        s.F.alloc(J, J, "F");
        s.aa.alloc(J, J, "aa");
    }
    s.indx.alloc(J, "indx");
    s.node_water.alloc(R, L, "superlink solver");
    s.junc_water.alloc(J, "superjunction solver");
    for (fixed_array_1d<double>* p :
         {&s.us_end_water, &s.ds_end_water, &s.us_end_out, &s.ds_end_out})
        p->alloc(L, "superlink solver");
    s.us_own.alloc(L, "superlink solver");
    s.ds_own.alloc(L, "superlink solver");
    // J + 1 entries, so junction numbers 1..J index directly.
    s.junc_ends.assign(static_cast<size_t>(J) + 1, {});
    // Each superlink is listed twice: at its upstream junction tagged 1 and at its downstream
    // junction tagged 0.
    for (int l = 1; l <= net.links; ++l) {
        s.junc_ends[static_cast<size_t>(net.us_junc[l])].emplace_back(l, 1);
        s.junc_ends[static_cast<size_t>(net.ds_junc[l])].emplace_back(l, 0);
    }
}

// Returns dt unless dt_c is a real limit (above 1e-8) shorter than dt. A limit under ddt_min is
// raised to ddt_min, or to dt when dt is already that short. Examples with ddt_min 1: dt 60, dt_c
// 5 gives 5; dt_c 0.3 gives 1; dt 0.5, dt_c 0.3 gives 0.5.
double superlink_substep(double dt, double dt_c, double ddt_min) {
    double step = dt;
    if (dt_c > 1e-8 && dt_c < dt) {
        step = dt_c;
        if (dt_c < ddt_min) step = dt <= ddt_min ? dt : ddt_min;
    }
    return step;
}

// Example: dt 10, step 4.5. At t 0, the 5.5 left is not under 2.25, so 4.5. At t 4.5, 10 - 9 = 1
// is under 2.25, so the last sub-step is 5.5 and no 1 s sliver follows.
double superlink_step_length(double dt, double t, double step) {
    // A remainder shorter than half a sub-step joins the last one.
    return dt - (t + step) < 0.5 * step ? dt - t : step;
}

// Takes the smallest positive dx / (gravity wave speed + |velocity|) over every computational
// pipe. A zero denominator gives an infinite or NaN value, which fails the test and sets no limit.
double superlink_courant(const superlink_solver& s, const sewer_network& net) {
    double dt_c = kNoLimit;
    for (int l = 1; l <= net.links; ++l)
        for (int n = 1; n <= net.superlink_cnodes[l]; ++n) {
            const double v = net.dxc[n][l] * 1.0 /
                             (std::sqrt(kGravity * s.ldepth[n][l]) + std::fabs(s.n_veloc[n][l]));
            if (v > 1e-8 && v < dt_c) dt_c = v;
        }
    return dt_c;
}

// The upstream and downstream inverts are copied from the end nodes. An end at a boundary
// superjunction starts out holding its own water (us_own, ds_own).
void superlink_start(superlink_solver& s, sewer_network& net) {
    for (int j = 1; j <= net.junctions; ++j) {
        net.Q_junc[j] = 0.0;
        if (net.bound[j]) s.bound_junc_head[j] = net.junc_bottom[j];
        net.sjunc_head[j] = net.junc_bottom[j];
    }
    for (int l = 1; l <= net.links; ++l) {
        const int N = net.superlink_cnodes[l];
        s.Q_us[l] = s.Q_ds[l] = 0.0;
        net.us_Zinv[l] = net.slink_node_Zinv[1][l];
        net.ds_Zinv[l] = net.slink_node_Zinv[N + 1][l];
        for (int n = 1; n <= N + 1; ++n) {
            s.A[n][l] = 0.0;
            net.slink_node_depth[n][l] = kDepthFloor;
            s.l_veloc[n][l] = s.n_veloc[n][l] = 0.0;
            s.top_width[n][l] = 0.0;
            net.Q_node[n][l] = 0.0;
            s.Q[n][l] = 0.0;
            s.C[n][l] = 1.0;
            s.node_water[n][l] = 0.0;
        }
        s.us_end_water[l] = s.ds_end_water[l] = s.us_end_out[l] = s.ds_end_out[l] = 0.0;
        s.us_own[l] = net.bound[net.us_junc[l]];
        s.ds_own[l] = net.bound[net.ds_junc[l]];
    }
    for (int j = 1; j <= net.junctions; ++j)
        s.junc_water[j] = 0.0;
}

namespace {

// Books an inlet's exchange with cell `cell` (volume > 0 taken, < 0 released); a release
// also goes to `released_to` (the superjunction that books it).
void book_inlet(main_var_struct* var, superlink_solver& s, int cell, double volume,
                double& released_to, bool counts_inflow) {
    // Only cell numbers above 0 get booked to a cell; the network totals are booked either way.
    subsurface_state& sub = *var->subsurface;
    // Volumes down to -1e-16 count as taken, so rounding noise raises no release flag.
    if (volume >= -1e-16) {
        if (counts_inflow) s.inflow_vol += volume;
        if (cell > 0) sub.ov_superlink_vol[cell] += volume;
        s.taken_vol += volume;
    } else {
        s.outflow_vol += -volume;
        released_to += -volume;
        if (cell > 0) sub.ov_superlink_vol[cell] += volume;
        sub.superlink_to_ov_flag = 1;
    }
}

// Inflows of the step: inlets of superjunctions and nodes, drain outlets, leaky pipes.
void superlink_inflows(main_var_struct* var, superlink_solver& s, sewer_network& net, double dt) {
    // Superjunction inlets set Q_junc as a rate, then drain and tile inflows are added to it.
    // Interior nodes 2..N get their own inlet rates. End nodes 1 and N+1 get none, since their
    // water arrives through the superjunctions.
    subsurface_state& sub = *var->subsurface;
    const int release = var->subsurface_opts->high_head_release;
    const double* h = overland_view(var)->h;
    const drain_var_struct* dr =
        var->subsurface_opts->storm_drain ? var->subsurface->drain_vars.get() : nullptr;
    for (int j = 1; j <= net.junctions; ++j) {
        const int cell = net.superlink_junc_gnum[j];
        const inlet_take t = inlet_flow(net.inlet_type[0][j], release, net.sjunc_head[j],
                                        net.ground_elev[j], net.As_sjunc[j], dt, h, cell, s.dx2,
                                        net.grate_sidelength_junc[j], net.grate_dia_sjunc[j]);
        inlet_apply(var, cell, t);
        net.Q_junc[j] = t.rate;
        // Junction inflow is counted later, through Q_junc, so that drain and tile water count
        // too; node inflow is counted here.
        book_inlet(var, s, cell, t.volume, sub.superlink_q_to_cell[j], false);
        if (dr != nullptr && dr->q_to_superlink != nullptr)
            net.Q_junc[j] += dr->q_to_superlink[j] / dt;
    }
    // The tile water has left the aquifer already: a surcharged junction takes it too, rather
    // than let it vanish.
    if (sub.tile_exchange_flag && net.superlink_tile_flow != nullptr)
        for (int l = 1; l <= net.links; ++l) {
            const int u = net.us_junc[l];
            // Tile flow of all nnodes nodes of the superlink goes to its upstream superjunction.
            for (int n = 1; n <= net.nnodes[l]; ++n)
                net.Q_junc[u] += net.superlink_tile_flow[n][l];
        }
    for (int j = 1; j <= net.junctions; ++j) {
        // Q_junc_in keeps the rate before the outlets subtract from Q_junc and before boundary
        // rates are turned into volumes.
        s.Q_junc_in[j] = net.Q_junc[j];
        // Only junctions whose inlet code is below OUTLET_TO_OVERLAND, and only positive rates,
        // add to the network's inflow.
        if (net.inlet_type[0][j] < OUTLET_TO_OVERLAND && net.Q_junc[j] > 0.0)
            s.inflow_vol += net.Q_junc[j] * dt;
    }
    for (int l = 1; l <= net.links; ++l) {
        const int N = net.superlink_cnodes[l];
        net.Q_node[1][l] = 0.0;
        for (int n = 2; n <= N; ++n) {
            const int cell = net.superlink_node_gnum[n][l];
            const inlet_take t =
                inlet_flow(net.inlet_type[n][l], release,
                           net.slink_node_Zinv[n][l] + net.slink_node_depth[n][l],
                           net.node_ground_elev[n][l], net.As[n][l], dt, h, cell, s.dx2,
                           net.grate_sidelength_node[n][l], net.grate_dia_node[n][l]);
            inlet_apply(var, cell, t);
            net.Q_node[n][l] = t.rate;
            // A node's release is booked to the cell total of its superlink's downstream
            // superjunction.
            book_inlet(var, s, cell, t.volume, sub.superlink_q_to_cell[net.ds_junc[l]], true);
        }
        net.Q_node[N + 1][l] = 0.0;
    }
}

// The two lines of an outlet whose flow is not a number, naming junction j and `where`.
std::string outlet_lines(const char* first, int j, long where) {
    return err_format(first, static_cast<long>(j), where) + msg::kSewerCheckNetwork;
}

} // namespace

// Channel outlets are handled before overland outlets. For each, every superlink whose downstream
// superjunction has that code hands on its ds_end_out. A negative value only prints the message
// lines to standard output and moves nothing.
int superlink_outlets(main_var_struct* var, superlink_solver& s, sewer_network& net,
                      double* handed) {
    subsurface_state& sub = *var->subsurface;
    const channel_state& ch = *chan_view(var);
    coupling_record& cpl = *var->coupling;
    for (const int code : {OUTLET_TO_CHANNEL, OUTLET_TO_OVERLAND}) {
        for (int l = 1; l <= net.links; ++l) {
            const int j = net.ds_junc[l];
            if (net.inlet_type[0][j] != code) continue;
            // What left the pipe's outlet end: its flow less what its outer half kept.
            const double v = s.ds_end_out[l];
            const bool channel = code == OUTLET_TO_CHANNEL;
            // For a channel outlet, `where` flattens the channel link and node into link *
            // node_dim + node; for an overland outlet, it is the cell number.
            const long where =
                channel ? static_cast<long>(cpl.sewer_outlet_link[j]) * ch.node_dim +
                              cpl.sewer_outlet_node[j]
                        : net.superlink_junc_gnum[j];
            if (std::isnan(v)) {
                raise_error(ERR_STOP, outlet_lines(channel ? msg::kSewerToChannelNaN
                                                           : msg::kSewerToCellNaN,
                                                   j, where));
                return -1;
            }
            // Any nonzero end flow raises the overland flag, even when the volume handed on is
            // negative.
            if (!channel && std::fabs(s.Q_ds[l]) > 1e-8) sub.superlink_to_ov_flag = 1;
            if (v < 0.0) {
                const std::string text = outlet_lines(
                    channel ? msg::kSewerToChannelNegative : msg::kSewerToCellNegative, j, where);
                std::fputs(text.c_str(), stdout);
                continue;
            }
            if (channel) {
                cpl.sewer_to_chan[j] += v;
                s.to_channel_vol += v;
                if (s.Q_ds[l] > 1e-8) cpl.sewer_to_chan_flag = 1;
            } else {
                const int cell = net.superlink_junc_gnum[j];
                // The volume reaches the cell as a depth, volume over cell area.
                ov_take_sewer_outflow(var, cell, v / s.dx2);
                sub.superlink_q_to_cell[j] += v;
                sub.ov_superlink_vol[cell] -= v;
            }
            s.outflow_vol += v;
            // Q_junc is a volume during the sub-steps for boundary codes, so subtracting m3 here
            // matches it.
            net.Q_junc[j] -= v;
            *handed += v;
        }
    }
    return 0;
}

namespace {

// What the boundary superjunctions took in over a sub-step of dt s (m3).
double boundary_inflow(const superlink_solver& s, const sewer_network& net, double dt) {
    double v = 0.0;
    for (int l = 1; l <= net.links; ++l) {
        if (net.bound[net.ds_junc[l]]) v += s.ds_end_out[l];
        if (net.bound[net.us_junc[l]]) v += s.us_end_out[l];
    }
    for (int j = 1; j <= net.junctions; ++j)
        if (net.bound[j]) v += s.Q_junc_in[j] * dt;
    return v;
}

// Appends the call's line to the flow file; a failed write stops the run.
int flow_line(superlink_solver& s, int call, double dt) {
    // The two rates are the call's volumes divided by the whole step dt, not by a sub-step.
    if (std::fprintf(s.flow_fp, msg::kSewerFlowLine, call, s.inflow_vol, s.outflow_vol,
                     s.inflow_vol / dt, s.outflow_vol / dt) < 0 ||
        std::fflush(s.flow_fp) != 0) {
        raise_error(ERR_STOP, "%s\n", msg::kSewerFlowFile);
        return -1;
    }
    return 0;
}

} // namespace

int superlink(main_var_struct* var, int call, double dt) {
    subsurface_state& sub = *var->subsurface;
    sewer_network& net = sub.sewer;
    superlink_solver& s = sub.superlink;
    // The flow file is opened before allocation, so a failure returns -9 with nothing sized or
    // solved.
    if (call == 0) {
        s.dx2 = var->gridsize * var->gridsize;
        s.ddt_min = 1.0;
        if (!s.flow_fp.open("superlink_flows.out", "w") ||
            std::fputs(msg::kSewerFlowHeader, s.flow_fp) < 0) {
            raise_error(ERR_STOP, "%s\n", msg::kSewerFlowFile); // the network is never solved unset
            return -9;
        }
    }
    // Allocation happens once, at the first call that finds the solver unsized.
    if (s.A == nullptr || s.rows == 0) superlink_alloc(s, net);
    // The stop flag may have been raised by the allocation; no step runs then.
    if (errptr.stop) return -1;
    if (call == 0) superlink_start(s, net);
    // The initial volume is taken at call 1, after the first call's start state and step.
    if (call == 1)
        var->subsurface->superlink_init_vol = superlink_pipe_volume(s, net) +
                                              superlink_manhole_volume(s, net) +
                                              superlink_end_half_volume(s, net);

    var->coupling->sewer_to_chan_flag = 0;
    sub.superlink_to_ov_flag = 0;
    s.inflow_vol = s.outflow_vol = s.to_channel_vol = 0.0;
    s.substeps = 0;
    // Call 0 gets no Courant limit; superlink_substep then returns dt, one sub-step.
    const double dt_c = call > 0 ? superlink_courant(s, net) : 0.0;
    s.last_dt_c = dt_c;
    superlink_inflows(var, s, net, dt);
    // A boundary superjunction's Q_junc gathers volumes over the sub-steps (what it took in,
    // less what its outlets handed on); it becomes a mean rate again at the step's end.
    for (int j = 1; j <= net.junctions; ++j)
        if (net.inlet_type[0][j] > INLET_CAPTURE_ALL) net.Q_junc[j] *= dt;

    double step = superlink_substep(dt, dt_c, s.ddt_min);
    double t = 0.0;
    while (t < dt - 1e-16) {
        // The order of stages matters. The reductions feed assembly, the heads feed
        // back-substitution, the limited flows feed the end halves, and their ds_end_out feeds the
        // outlets and boundary_inflow before the store books the sub-step.
        step = superlink_step_length(dt, t, step);
        t += step;
        ++s.substeps;
        for (int l = 1; l <= net.links; ++l)
            if (superlink_reduce(s, net, l, step) != 0) return -1;
        superlink_assemble(s, net, step);
        if (superlink_solve_heads(s, net) != 0) return -1;
        for (int l = 1; l <= net.links; ++l)
            superlink_back_substitute(s, net, l);
        superlink_limit_outflows(s, net, step);
        superlink_end_halves(s, net, step);
        double handed = 0.0;
        if (superlink_outlets(var, s, net, &handed) != 0) return -1;
        s.boundary_out_vol += boundary_inflow(s, net, step) - handed;
        superlink_store(s, net, step);
    }
    // Interior nodes and the end halves that hold their own water make up the pipe water.
    const double nodes = superlink_pipe_volume(s, net), ends = superlink_end_half_volume(s, net);
    var->subsurface->final_drain_vol = nodes + superlink_manhole_volume(s, net) + ends;
    // The water in the pipes keeps a dry long-term network awake; what a superjunction holds
    // below them (a sump) cannot leave it and does not. The end pipes' halves are in the pipes.
    s.pipe_vol = nodes + ends;
    for (int j = 1; j <= net.junctions; ++j) {
        if (net.bound[j]) continue;
        // Ends whose water the superjunction holds add the outer-half water found at that
        // superjunction's head.
        for (const std::pair<int, int>& e : s.junc_ends[static_cast<size_t>(j)]) {
            if (!junction_holds(s, e)) continue;
            double water = 0.0, top = 0.0;
            end_half(net, e, net.sjunc_head[j], &water, &top);
            s.pipe_vol += water;
        }
    }
    // Dividing by the whole dt makes the summed sub-step volumes a mean rate.
    for (int j = 1; j <= net.junctions; ++j)
        if (net.inlet_type[0][j] > INLET_CAPTURE_ALL) net.Q_junc[j] /= dt;
    // The call's result is the flow line's: 0, or -1 when the write or flush fails.
    return flow_line(s, call, dt);
}
