/*
 * Turns the channel and lake constituent processes into per-step mass rates for the transport.
 * mainloop_chan_source_term runs each process on its own process_clock. When a clock is due, it
 * adds that process's mass for the elapsed interval to a pending array in quality_state and
 * records the interval in seconds. chan_source_dmdt and lake_source_dmdt then release a
 * time-proportional share of each pending mass and cap losses so a node or lake cannot go below
 * empty. They add what was released to the step totals and return the net rate in mass per second.
 * Pending mass that is not released carries over to later transport steps.
 */
#include "quality/chan_con_sources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/con_handover.h"
#include "channel/linktype.h"
#include "forcing/forcing_view.h"
#include "forcing/rain_surface.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/con_handover.h"
#include "overland/overland_view.h"
#include "quality/ov_con_sources.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// Masses, volumes and pending amounts no larger than this count as zero.
constexpr double kTiny = 1e-16;
constexpr double kDaySeconds = 86400.0;
// These are the gwbound values a cell must carry to exchange with a stream or a lake when
// groundwater is simulated.
constexpr int kGwBoundStream = 4;
constexpr int kGwBoundLake = 7;

// The interval since a clock last fired (s), and the clock moved on to `next`.
double fire(process_clock& c, double now, double next) {
    // Clock times are in days. Example: last = 1.0 and now = 1.25 give 21600 s.
    const double interval = (now - c.last) * kDaySeconds;
    c.last = now;
    c.next = next;
    return interval;
}

// Releases a signed share `s` of `pending` against the mass still available R: a loss that
// would take R below zero is cut to R. The pending mass loses what was released; with
// `drop_rest` a cut empties it.
double release_signed(double s, double& R, double& pending, bool drop_rest) {
    if (s < 0.0 && R + s < 0.0) {
        s = -R;
        R = 0.0;
        pending = drop_rest ? 0.0 : pending - s;
        return s;
    }
    if (s < 0.0) R += s;
    pending -= s;
    return s;
}

// Releases a positive loss `s` (a decay or an exit) against R: at most R.
double release_loss(double s, double& R, double& pending, bool drop_rest) {
    // Example: R = 2, s = 3 and pending = 3 release 2 and empty R, leaving pending at 1, or at 0
    // with drop_rest.
    if (s > 0.0 && s > R) {
        s = R;
        R = 0.0;
        pending = drop_rest ? 0.0 : pending - s;
        return s;
    }
    R -= s;
    pending -= s;
    return s;
}

// Without groundwater simulation every cell exchanges. With it, only cells whose gwbound equals
// kind exchange, and none do when gwbound is null.
bool gw_cell_counts(const main_var_struct* var, int cell, int kind) {
    if (!subsurface_view(var)->gw_simulation) return true;
    const int* b = subsurface_view(var)->gwbound;
    return b != nullptr && b[cell] == kind;
}

} // namespace

// Pro-rates a pending mass over the part of its interval T (s) that this step covers; the second
// argument is unused. Example: dt = 30, T = 120 and pending 8 return 2. When dt reaches T, or
// falls short of it by no more than tol, the whole pending mass is returned.
double chan_time_check(double dt, double, double tol, double T, double pending) {
    if (dt < T && T - dt > tol) return pending * dt / T;
    return pending;
}

// Works like chan_time_check, with T taken as the seconds since `last`, which is given in days.
double lake_time_check(double dt, double now, double tol, double last, double pending) {
    return chan_time_check(dt, now, tol, (now - last) * kDaySeconds, pending);
}

// Adds this interval's first-order decay of constituent i to the lake and node pending decay
// masses, running over the links from last to first.
void chan_first_order_decay_source(main_var_struct* var, int i, double dt) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    for (int l = ch.links; l >= 1; --l) {
        const int w = ch.ltype[l];
        if (is_structure(w)) continue;
        // Lake decay uses the lake's whole volume and current concentration; lakes then fail the
        // node test below and take no node decay.
        if (is_lake(w) && ch.lakes_present && q.lake_decay_mass != nullptr) {
            const int L = ch.lake2link[l];
            if (L >= 1)
                q.lake_decay_mass[i][L] +=
                    ch.lake_volume[L] * q.lake_conc[i][L] * q.lake_decay_coef[i][L] * dt;
        }
        if (!is_not_structure_lake_or_flooded(w)) continue;
        for (int n = ch.nx[l]; n >= 1; --n) {
            if (ch.area[n][l] < 0.0 || ch.area_old[n][l] < 0.0)
                std::fputs(quality_msg::kAreaNegative, stdout);
            // Takes the smaller of the new and old flow areas, so decay never acts on more water
            // than the node held at either end. Example: dx 100 with areas 3 and 2 gives V = 200.
            const double V = ch.chan_dx[l] * std::min(ch.area[n][l], ch.area_old[n][l]);
            if (V < kTiny) continue;
            const int x = n + l * ch.node_dim;
            double& m = q.chan_mass[i][x];
            // The decay is added as a positive pending loss, which chan_source_dmdt releases
            // later.
            m += ch.chan_conc.data()[i][x] * V * q.chan_decay_coef[i][x] * dt;
            if (m < 0.0) std::fputs(quality_msg::kDecayNegative, stdout);
        }
    }
}

// Adds the stream-groundwater exchange mass of constituent i. With a water table it uses the
// per-cell exchange volumes. A positive volume, flowing into the channel, carries the groundwater
// concentration, or zero when there is none. A negative volume carries the channel's
// concentration.
void chan_gw_contam_exchange(main_var_struct* var, int i, double dt) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const double* conc = ch.chan_conc.data()[i];
    if (var->subsurface_opts->water_table) {
        const double* gw = var->quality->gw_con_conc[i];
        for (int r = 1; r <= ch.streamcells; ++r)
            for (int s = 1; s <= ch.gst_ncellsingrid[r]; ++s) {
                const int l = ch.gst_link[r][s], n = ch.gst_node[r][s], c = ch.gst_gnum[r][s];
                if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
                if (!gw_cell_counts(var, c, kGwBoundStream)) continue;
                const int x = n + l * ch.node_dim;
                const double V = ch.gst_qriv_vol[r][s];
                q.chan_gw_mass[i][x] += V * (V >= 0.0 ? (gw != nullptr ? gw[c] : 0.0) : conc[x]);
            }
        return;
    }
    // Without a water table, the exchange is qriv × dt at the channel concentration whatever its
    // sign.
    for (int l = 1; l <= ch.links; ++l) {
        if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
        for (int n = 1; n <= ch.nx[l]; ++n) {
            const int x = n + l * ch.node_dim;
            q.chan_gw_mass[i][x] += conc[x] * ch.qriv[n][l] * dt;
        }
    }
}

// Only lakes with calc_loss set exchange. Each lake cell adds its volume at the groundwater
// concentration when flowing in and at the lake's when flowing out.
void lake_gw_source(main_var_struct* var, int i) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const double* gw = var->quality->gw_con_conc[i];
    for (int L = 1; L <= ch.num_lakes; ++L) {
        if (ch.calc_loss == nullptr || ch.calc_loss[L] == 0) continue;
        for (int k = 1; k <= ch.lake_cells[L]; ++k) {
            const int c = var->mask[ch.lake_search[L][1][k]][ch.lake_search[L][2][k]];
            if (!gw_cell_counts(var, c, kGwBoundLake)) continue;
            const double V = ch.lake_gw_vol[c];
            q.lake_gw_mass[i][L] +=
                V * (V > 0.0 ? (gw != nullptr ? gw[c] : 0.0) : q.lake_conc[i][L]);
            // A cell's volume is marked taken only after the last constituent, so every
            // constituent from 1 to num_constituents sees it.
            if (i == q.num_constituents) chan_lake_gw_vol_taken(var, c);
        }
    }
}

void lake_precip_source(main_var_struct* var, int i) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const double* vol = forcing_view(var)->lake_precip_vol;
    for (int L = 1; L <= ch.num_lakes; ++L) {
        q.lake_precip_mass[i][L] += q.precip_conc[i] * vol[L];
        // As with groundwater, the lake's rain volume is marked taken only after the last
        // constituent has used it.
        if (i == q.num_constituents) rain_lake_volume_taken(var, L);
    }
}

// Returns the net mass rate per second of constituent i at a node for a step of dt. The sources
// are applied in a fixed order against R, the mass still available, so each loss is capped by what
// the earlier sources left; changing the order changes which losses get cut.
double chan_source_dmdt(main_var_struct* var, int i, int node, double dt, bool outlet) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const double now = var->now, tol = var->time_tol;
    const double M = ch.chan_node_mass[i][node];
    double R = M;
    double P = 0.0, X = 0.0, L = 0.0, G = 0.0, D = 0.0, K = 0.0;
    if (ch.chan_point_inputs && ch.chan_point_mass_flux != nullptr) {
        P = ch.chan_point_mass_flux[i][node];
        // A point withdrawal larger than the node mass is cut to that mass; for example, M = 4 and
        // P = -6 give P = -4. The point flux gets no time share.
        if (R + P < 0.0) {
            P = -R;
            R = 0.0;
        } else {
            R += P;
        }
        chan_point_mass_taken(var, i, node, P);
        q.chan_point_dmt[i] += P;
    }
    // The exit loss applies only at the outlet node and only while pending exit mass is left.
    if (outlet && std::fabs(q.chan_exit_mass[i]) > kTiny) {
        double& pending = q.chan_exit_mass[i];
        X = release_loss(chan_time_check(dt, now, tol, q.chan_outlet_dt, pending), R, pending,
                         false);
        q.chan_qout_dmt[i] += X;
    }
    double& lat = q.chan_qlat_mass[i][node];
    if (std::fabs(lat) > kTiny) {
        // The overland already gave this mass up: a cut keeps the rest pending.
        L = release_signed(chan_time_check(dt, now, tol, q.ov_chan_src_dt, lat), R, lat, false);
        q.chan_qlat_dmt[i] += L;
    }
    if (chan_view(var)->stream_loss) {
        double& pending = q.chan_gw_mass[i][node];
        // When a groundwater loss is cut, the rest of it is dropped rather than kept pending.
        G = release_signed(chan_time_check(dt, now, tol, q.chan_gw_dt, pending), R, pending, true);
        q.chan_gw_dmt[i] += G;
    }
    if (q.contam_table && q.constituent_type[i] == CON_CONTAMINANT) {
        double& pending = q.chan_mass[i][node];
        // A decay loss cut to the available mass drops its rest as well.
        D = release_loss(chan_time_check(dt, now, tol, q.chan_decay_dt, pending), R, pending, true);
        q.chan_decay_dmt[i] += D;
    }
    if (q.constituent_type[i] == CON_NUTRIENT) {
        double& pending = q.chan_kvl_source[i][node];
        K = release_signed(chan_time_check(dt, now, tol, q.chan_kinetics_dt, pending), R, pending,
                           false);
        // Kinetic losses go into the outgoing total as positive amounts and gains into the
        // incoming total; the signed net goes to chan_kvl_dmt.
        if (K < 0.0)
            q.chan_kvl_dmt_out[i] -= K;
        else
            q.chan_kvl_dmt_in[i] += K;
        q.chan_kvl_dmt[i] += K;
    }
    double S = 0.0;
    if (q.chan_node_sed_source_mass != nullptr) {
        // The re-partitioning asks for its change at once; a loss the node cannot give waits.
        double& pending = q.chan_node_sed_source_mass[i][node];
        if (std::fabs(pending) > kTiny) S = release_signed(pending, R, pending, false);
        q.chan_sed_dmt[i] += S;
    }
    double rate = (-X - D + L + G + K + P + S) / dt;
    // Keeps the node from going below empty. Example: M = 10, dt = 60 and a net of -15 give a rate
    // of -10/60.
    if (rate * dt + M < 0.0) rate = -M / dt;
    return rate;
}

// Returns the net mass rate per second of constituent i in a lake. Each pending mass is shared out
// by the time since its own clock last fired, and the pending mass is lowered by what was taken.
double lake_source_dmdt(main_var_struct* var, int i, int lake, double dt) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const double now = var->now, tol = var->time_tol;
    auto take = [&](double& pending, double last) {
        const double s = lake_time_check(dt, now, tol, last, pending);
        pending -= s;
        return s;
    };
    const double con_last = q.chan_con_clock.last;
    // Rain is shared out by the channel constituent clock, the clock on which lake_precip_source
    // adds it.
    const double rain = take(q.lake_precip_mass[i][lake], con_last);
    double gw = 0.0, decay = 0.0, kin = 0.0;
    if (ch.lake_gw_exchange) gw = take(q.lake_gw_mass[i][lake], q.chan_gw_clock.last);
    if (q.contam_table && q.constituent_type[i] == CON_CONTAMINANT)
        decay = take(q.lake_decay_mass[i][lake], q.chan_decay_clock.last);
    if (q.constituent_type[i] == CON_NUTRIENT)
        kin = take(q.lake_kvl_source[i][lake], q.chan_kinetics_clock.last);
    const double ov = take(q.lake_ov_inflow_mass[i][lake], q.ov_con_clock.last);
    // The exchange the lake take-over left waiting is the channel's: taken through its verb.
    double exch = lake_time_check(dt, now, tol, con_last, ch.lake_chan_exchange_mass[i][lake]);
    chan_lake_exchange_mass_taken(var, i, lake, exch);
    // The attached source is taken whole and cleared, with no time share.
    double sed = 0.0;
    if (q.lake_sed_contam_source != nullptr) {
        sed = q.lake_sed_contam_source[i][lake];
        q.lake_sed_contam_source[i][lake] = 0.0;
    }
    // What would take the lake below empty: first the decay is cut (and forgotten), then the
    // signed exchanges give back their rest to their pending masses.
    double short_of = -(q.lake_mass[i][lake] + rain - decay + ov + gw + exch + kin + sed);
    if (short_of > 0.0) {
        const double cut = std::min(decay, short_of);
        decay -= cut;
        short_of -= cut;
        if (cut > 0.0) q.lake_decay_mass[i][lake] = 0.0;
        if (short_of > 0.0 && exch < 0.0) {
            const double back = std::min(-exch, short_of);
            exch += back;
            // The share given back returns to the channel through the same handover call, as a
            // positive amount.
            chan_lake_exchange_mass_taken(var, i, lake, back);
            short_of -= back;
        }
        // Next, negative groundwater, kinetic and attached parts give back in that order. Without
        // the attached array, sed is zero and is skipped.
        for (auto [part, pending] :
             {std::pair<double*, double*>{&gw, &q.lake_gw_mass[i][lake]},
              {&kin, &q.lake_kvl_source[i][lake]},
              {&sed, q.lake_sed_contam_source ? &q.lake_sed_contam_source[i][lake] : &sed}}) {
            if (short_of <= 0.0 || *part >= 0.0) continue;
            const double back = std::min(-*part, short_of);
            *part += back;
            *pending -= back;
            short_of -= back;
        }
    }
    q.lake_precip_dmt[i] += rain;
    q.lake_gw_dmt[i] += gw;
    q.lake_decay_dmt[i] += decay;
    q.lake_kvl_dmt[i] += kin;
    q.lake_ov_inflow_dmt[i] += ov;
    q.lake_chan_exchange_dmt[i] += exch;
    if (q.lake_sed_contam_dmt != nullptr) q.lake_sed_contam_dmt[i] += sed;
    // The step totals above record the amounts after the cuts.
    return (rain - decay + ov + gw + exch + kin + sed) / dt;
}

// Each process adds pending mass only when its own clock is due, so a process can run at a coarser
// interval than the transport.
void mainloop_chan_source_term(main_var_struct* var) {
    if (!quality_view(var)->chan_con_trans || var->quality->chan_mass == nullptr) return;
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const double now = var->now, tol = var->time_tol;
    const int nc = q.num_constituents;
    const double factor = quality_view(var)->kinetics_timestep_factor;
    if (q.contam_table && q.chan_decay_clock.due(now, tol)) {
        const double dt = (now - q.chan_decay_clock.last) * kDaySeconds;
        for (int i = 1; i <= nc; ++i)
            if (q.constituent_type[i] == CON_CONTAMINANT) chan_first_order_decay_source(var, i, dt);
        // The decay clock next fires kinetics_timestep_factor channel steps later; the kinetics
        // clock below does the same.
        q.chan_decay_dt = fire(q.chan_decay_clock, now, now + factor * ch.clock.dt_days);
    }
    if (var->quality_opts->nutrients && q.chan_kinetics_clock.due(now, tol)) {
        const double days = now - q.chan_kinetics_clock.last;
        if (q.nutr) {
            // update_hmet runs before the stream and lake kinetics, which use the same elapsed
            // days.
            q.nutr->update_hmet(var, days);
            q.nutr->st.kinetics(days);
            if (ch.lakes_present) q.nutr->lk.kinetics(days);
        }
        q.chan_kinetics_dt = fire(q.chan_kinetics_clock, now, now + factor * ch.clock.dt_days);
    }
    // The overland-channel exchange of the routing just made, so that its mass joins the
    // channel in the same transport step as its water (a step later, the channel ran short of
    // mass while the inflow rose and over while it fell). The cells' concentrations are those
    // of the water the routing took.
    if (quality_view(var)->ov_con_trans && q.chan_con_clock.due(now, tol)) {
        for (int i = 1; i <= nc; ++i)
            ov_chan_lat_source(var, i);
        chan_lateral_volumes_taken(var);
        // Records the lateral interval without firing chan_con_clock, so the lake precipitation
        // check below sees the same due state.
        q.ov_chan_src_dt = (now - q.chan_con_clock.last) * kDaySeconds;
    }
    if (q.chan_outlet_clock.due(now, tol)) {
        // The water the routing sent out at the outlet (chan_out_vol) leaves inside the
        // transport step, with the concentration the outlet node has while it leaves; taken
        // here at the node's last concentration, water leaving a node that was dry took no
        // mass.
        ov_exit_vol_taken(var);
        // The outlet clock next fires at the channel's next step.
        q.chan_outlet_dt = fire(q.chan_outlet_clock, now, ch.clock.next);
    }
    const bool lake_gw = ch.lakes_present && ch.lake_gw_exchange;
    if ((chan_view(var)->stream_loss || lake_gw) && q.chan_gw_clock.due(now, tol)) {
        const double dt = (now - q.chan_gw_clock.last) * kDaySeconds;
        // Constituents run in order, so lake_gw_source marks each cell's volume taken only after
        // the last one.
        for (int i = 1; i <= nc; ++i) {
            if (chan_view(var)->stream_loss) chan_gw_contam_exchange(var, i, dt);
            if (lake_gw) lake_gw_source(var, i);
        }
        q.chan_gw_dt = fire(q.chan_gw_clock, now, ch.clock.next);
    }
    // Rain on lakes is added on the channel constituent clock, which is also the clock
    // lake_source_dmdt uses to share it out.
    if (ch.lakes_present && q.chan_con_clock.due(now, tol))
        for (int i = 1; i <= nc; ++i)
            lake_precip_source(var, i);
}
