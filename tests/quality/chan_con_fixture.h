// Fixture of the channel constituent tests: a small channel network (streams, lakes,
// structures) built in memory with n contaminants set up by the channel constituent set-up,
// the channel and constituent clocks at a step of kDt seconds, helpers that give nodes water,
// concentration and flow, run one source-and-transport step, and tally the channel and lake
// ledgers from the run totals and the stores (pending ones included).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "channel/net_fixture.h"
#include "channel/node_flux.h"
#include "forcing/forcing_state.h"
#include "input/input_state.h"
#include "quality/chan_con_setup.h"
#include "quality/chan_con_sources.h"
#include "quality/chan_con_transport.h"
#include "quality/quality_state.h"

// Streams 1 and 2 feed lake 3, drained through structure 4 into stream 5, or by stream 4.
inline const std::vector<net_link> kThroughStructure = {{3, LTYPE_TRAPEZOID, 3, {}},
                                                        {3, LTYPE_TRAPEZOID, 3, {}},
                                                        {1, LTYPE_LAKE, 4, {1, 2}},
                                                        {2, LTYPE_STRUCTURE, 5, {3}},
                                                        {4, LTYPE_TRAPEZOID, 0, {4}}};
inline const std::vector<net_link> kDrainedByAStream = {{3, LTYPE_TRAPEZOID, 3, {}},
                                                        {3, LTYPE_TRAPEZOID, 3, {}},
                                                        {1, LTYPE_LAKE, 4, {1, 2}},
                                                        {4, LTYPE_TRAPEZOID, 0, {3}}};

class ChanConTest : public NetTest {
  protected:
    static constexpr double kDt = 10.0;
    static constexpr double kStart = 1000.0; // Julian day of the first step

    // Network `links` with `lakes` lakes (numbered in link order) and `ncon` contaminants,
    // followed by `soil_slots` constituents of the soil-only kind; `cells` grid cells.
    // Without `set_up` the caller runs the set-up itself (after giving the nodes water).
    void build(const std::vector<net_link>& links, int lakes = 0, int ncon = 1, int soil_slots = 0,
               int cells = 4, bool set_up = true) {
        network(links, lakes);
        channel_state& ch = *var->chan;
        ch.node_link_dim = ch.node_dim * (ch.links + 1);
        ch.qp_vol.alloc(ch.node_dim, ch.links, "qp_vol");
        ch.area_old.alloc(ch.node_dim, ch.links, "area_old");
        ch.nx1.alloc(ch.links, "nx1");
        for (int l = 1; l <= ch.links; ++l) {
            ch.nx1[l] = is_stream(ch.ltype[l]) ? ch.nx[l] + 1 : ch.nx[l];
            if (is_lake(ch.ltype[l])) ch.lake2link[l] = lake_number(l);
        }
        if (lakes > 0) {
            ch.lake_elev.alloc(lakes, "lake_elev");
            ch.lake_cells.alloc(lakes, "lake_cells");
        }
        var->num_cells = cells;
        var->quality->chan_con_trans = var->quality->con_trans = 1;
        quality_state& q = *var->quality;
        q.num_constituents = ncon + soil_slots;
        q.constituent_type.add_cells(ncon, CON_CONTAMINANT);
        q.constituent_type.add_cells(soil_slots, CON_SOIL_NUTRIENT);
        for (flex_array_1d<double>* a :
             {&q.precip_conc, &q.GLOBAL_MASS_INIT, &q.GLOBAL_MASS_OUT, &q.GLOBAL_POINT_SOURCE,
              &q.GLOBAL_MASS_DECAY, &q.GLOBAL_GW_MASS, &q.GLOBAL_PRECIP_MASS, &q.GLOBAL_KVL_MASS_IN,
              &q.GLOBAL_KVL_MASS_OUT})
            a->add_cells(q.num_constituents, 0.0);
        var->time_tol = 0.01 / 86400.0;
        var->now = kStart;
        for (process_clock* c : {&ch.clock, &q.chan_con_clock, &q.chan_outlet_clock,
                                 &q.chan_decay_clock, &q.chan_gw_clock, &q.ov_con_clock}) {
            c->set_step(kDt);
            c->last = kStart - c->dt_days;
            c->next = kStart;
        }
        if (set_up) Setup_Channel_Contaminants(var.get());
    }

    int lake_number(int link) const {
        int L = 0;
        for (int l = 1; l <= link; ++l)
            if (is_lake(var->chan->ltype[l])) ++L;
        return L;
    }
    int x(int n, int l) const { return n + l * var->chan->node_dim; }
    double& mass(int n, int l, int c = 1) { return var->chan->chan_node_mass[c][x(n, l)]; }
    double& conc(int n, int l, int c = 1) { return var->chan->chan_conc.data()[c][x(n, l)]; }

    // Gives every node of every stream link depth y (start and end of the step alike) and
    // concentration c of constituent 1, with the matching masses.
    void fill(double y, double c) {
        channel_state& ch = *var->chan;
        for (int l = 1; l <= ch.links; ++l) {
            if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
            for (int n = 1; n <= ch.nx[l]; ++n) {
                depth(n, l, y);
                ch.area_old[n][l] = ch.area[n][l];
                conc(n, l) = c;
                mass(n, l) = c * ch.area[n][l] * ch.chan_dx[l];
            }
        }
    }

    // Every node of every non-lake link, and every lake drained by a stream link (its
    // release), passes q m3/s over the step (negative: upstream); the step's outlet volume
    // follows the last node.
    void flow(double q) {
        channel_state& ch = *var->chan;
        for (int l = 1; l <= ch.links; ++l) {
            if (lake_outlet_stream(ch, l) != 0) ch.qp_vol[1][l] = q * kDt;
            if (is_lake_or_flooded(ch.ltype[l])) continue;
            for (int n = 1; n <= ch.nx[l]; ++n)
                ch.qp_vol[n][l] = q * kDt;
        }
    }

    // One channel constituent step at the current time: the channel clock moves as the
    // channel step moves it, then the sources and the transport; the time moves on. The lakes
    // go from lake_volume_last_chan to lake_volume over the step.
    void step() {
        channel_state& ch = *var->chan;
        const std::vector<double> keep = out_volume_of_step();
        ch.chan_out_vol = std::max(0.0, ch.qp_vol[ch.nx[ch.links]][ch.links]);
        ch.clock.ran(var->now);
        mainloop_chan_source_term(var.get());
        mainloop_chan_transport(var.get());
        restore_flow(keep);
        var->now += ch.clock.dt_days;
    }

    // The channel (in, out) and lake (in, out) sides of the ledgers of constituent c, g.
    struct ledgers {
        double chan_in = 0.0, chan_out = 0.0, lake_in = 0.0, lake_out = 0.0;
        double chan_gap() const {
            return std::fabs(chan_in - chan_out) / std::max(chan_in, 1e-300);
        }
        double lake_gap() const {
            return std::fabs(lake_in - lake_out) / std::max(lake_in, 1e-300);
        }
    };
    ledgers ledger(int c = 1) {
        channel_state& ch = *var->chan;
        quality_state& q = *var->quality;
        ledgers g;
        double stored = 0.0;
        for (int l = 1; l <= ch.links; ++l) {
            if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
            for (int n = 1; n <= ch.nx[l]; ++n)
                stored += mass(n, l, c);
        }
        g.chan_in =
            (q.CHAN_POINT_MASS[c] + q.CHAN_MASS_INIT[c] + q.CHAN_LAT_MASS[c] + q.CHAN_GW_MASS[c]) *
            1000.0;
        g.chan_out = (q.CHAN_MASS_OUT[c] + q.CHAN_MASS_DECAY[c]) * 1000.0 + stored;
        if (!ch.lakes_present) return g;
        double lake = 0.0, exchange = 0.0;
        for (int L = 1; L <= ch.num_lakes; ++L) {
            lake += q.lake_mass[c][L];
            exchange += ch.lake_chan_exchange_mass[c][L];
        }
        g.chan_in += q.LAKE_CHAN_OUTFLOW_MASS[c] * 1000.0;
        // What the lake took over waits in its exchange store until the lake releases it.
        g.chan_out +=
            (q.LAKE_CHAN_EXCHANGE_MASS[c] + q.LAKE_CHAN_INFLOW_MASS[c]) * 1000.0 + exchange;
        g.lake_in = (q.LAKE_CHAN_INFLOW_MASS[c] + q.LAKE_MASS_INIT[c] + q.LAKE_POINT_MASS[c] +
                     q.LAKE_OV_INFLOW_MASS[c] + q.LAKE_PRECIP_MASS[c] +
                     q.LAKE_CHAN_EXCHANGE_MASS[c] + q.LAKE_GW_MASS[c]) *
                    1000.0;
        g.lake_out = (q.LAKE_CHAN_OUTFLOW_MASS[c] + q.LAKE_DECAY_MASS[c]) * 1000.0 + lake;
        return g;
    }

  private:
    // The transport clears the step's flow volumes; a test that keeps its flow gets them back.
    std::vector<double> out_volume_of_step() const {
        std::vector<double> v;
        const channel_state& ch = *var->chan;
        for (int l = 1; l <= ch.links; ++l)
            for (int n = 1; n <= ch.nx[l]; ++n)
                v.push_back(ch.qp_vol[n][l]);
        return v;
    }
    void restore_flow(const std::vector<double>& v) {
        channel_state& ch = *var->chan;
        size_t k = 0;
        for (int l = 1; l <= ch.links; ++l)
            for (int n = 1; n <= ch.nx[l]; ++n)
                ch.qp_vol[n][l] = v[k++];
    }
};
