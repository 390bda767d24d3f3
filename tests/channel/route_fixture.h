// Fixture of the routing and channel-step tests: a run state holding a channel network of
// trapezoidal links built in memory (no channel file), with helpers for the water it holds.
#pragma once

#include <cmath>
#include <vector>

#include "channel/chan_setup.h"
#include "channel/channel_state.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "framework/alloc.h"
#include "channel/channel_options.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "input/run_state_fixture.h"

// One trapezoidal link of a test network.
struct test_link {
    int nodes = 5;          // computational nodes
    double dx = 100.0;      // node spacing, m
    double bottom = 5.0;    // bottom width, m
    double side = 1.0;      // side slope, horizontal per unit rise
    double n = 0.03;        // Manning's n
    double slope = 0.001;   // bed slope
    double top_bel = 100.0; // bed elevation of node 1, m
    int down = 0;           // downstream link (0 at the outlet)
    std::vector<int> up;    // upstream links
};

class RouteTest : public RunStateTest {
  protected:
    // Builds the network; the last link is the outlet link.
    void network(const std::vector<test_link>& links) {
        const int L = static_cast<int>(links.size());
        int maxn = 1;
        for (const test_link& t : links)
            maxn = std::max(maxn, t.nodes);
        var->chan->links = L;
        var->chan->maxnodes = maxn;
        var->chan->node_dim = maxn + 1;
        var->chan->link_dim = L + 1;
        var->chan->node_link_dim = var->chan->node_dim * var->chan->link_dim;
        const int nd = var->chan->node_dim, ld = var->chan->link_dim;
        for (fixed_array_2d<double>* a :
             {&var->chan->area, &var->chan->yp, &var->chan->qp, &var->chan->bel, &var->chan->bottom,
              &var->chan->sslope, &var->chan->sslope2, &var->chan->bankfull_dep, &var->chan->conv,
              &var->chan->dconv, &var->chan->topw, &var->chan->chan_depth, &var->chan->qlat,
              &var->chan->qp_vol, &var->chan->qp_vol_sed})
            a->alloc(nd, ld, "test");
        for (fixed_array_1d<int>* a :
             {&var->chan->nx, &var->chan->og_nx1, &var->chan->nx1, &var->chan->ldex,
              &var->chan->dslink, &var->chan->ndep, &var->chan->ltype})
            a->alloc(ld, "test");
        var->chan->strick.alloc(ld, "test");
        var->chan->chan_dx.alloc(ld, "test");
        var->chan->uslinks.alloc(ld, 4, "test");
        for (int l = 1; l <= L; ++l) {
            const test_link& t = links[l - 1];
            var->chan->nx[l] = var->chan->og_nx1[l] = t.nodes;
            var->chan->nx1[l] = t.nodes + 1;
            var->chan->ldex[l] = l;
            var->chan->ltype[l] = LTYPE_TRAPEZOID;
            var->chan->dslink[l] = t.down;
            var->chan->ndep[l] = static_cast<int>(t.up.size());
            for (int i = 0; i < var->chan->ndep[l]; ++i)
                var->chan->uslinks[l][i + 1] = t.up[i];
            var->chan->strick[l] = 1.0 / t.n;
            var->chan->chan_dx[l] = t.dx;
            for (int n = 1; n <= t.nodes; ++n) {
                var->chan->bottom[n][l] = t.bottom;
                var->chan->sslope[n][l] = t.side;
                var->chan->bankfull_dep[n][l] = 10.0;
                var->chan->bel[n][l] = t.top_bel - t.slope * t.dx * (n - 1);
                var->chan->yp[n][l] = var->chan->bel[n][l];
            }
        }
        var->channel_opts->max_courant_number = 0.04;
        var->gridsize = 20.0;
    }

    // Sets every node to depth y and derives the areas.
    void fill(double y) {
        for (int l = 1; l <= var->chan->links; ++l)
            for (int n = 1; n <= var->chan->nx[l]; ++n)
                var->chan->yp[n][l] = var->chan->bel[n][l] + y;
        ex_section_on(var.get(), 2, var->chan->area);
        ex_section_on(var.get(), 1, var->chan->area);
    }

    // Water held by the routed nodes, m3.
    double storage() const {
        double s = 0.0;
        for (int l = 1; l <= var->chan->links; ++l) {
            if (is_structure_lake_or_flooded(var->chan->ltype[l])) continue;
            for (int n = 1; n <= var->chan->nx[l]; ++n)
                s += var->chan->area[n][l] * var->chan->chan_dx[l];
        }
        return s;
    }

    double outlet_q() const {
        return var->chan->qp[var->chan->nx[var->chan->links]][var->chan->links];
    }
};

// Manning's normal depth of a trapezoid for discharge q (bisection).
inline double normal_depth(double q, double b, double z, double n, double s) {
    double lo = 0.0, hi = 50.0;
    for (int i = 0; i < 200; ++i) {
        const double y = 0.5 * (lo + hi);
        const double a = (b + z * y) * y;
        const double p = b + 2.0 * y * std::sqrt(1.0 + z * z);
        const double qy = a * std::pow(a / p, 2.0 / 3.0) * std::sqrt(s) / n;
        (qy > q ? hi : lo) = y;
    }
    return 0.5 * (lo + hi);
}
