// Fixture of the routing and channel-step tests: a run state holding a channel network of
// trapezoidal links built in memory (no channel file), with helpers for the water it holds.
#pragma once

#include <cmath>
#include <vector>

#include "channel/linktype.h"
#include "channel/chan_setup.h"
#include "channel/hydraulics.h"
#include "framework/alloc.h"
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
        var->links = L;
        var->maxnodes = maxn;
        var->node_dim = maxn + 1;
        var->link_dim = L + 1;
        var->node_link_dim = var->node_dim * var->link_dim;
        const int nd = var->node_dim, ld = var->link_dim;
        for (double*** a : {&var->area, &var->yp, &var->qp, &var->bel, &var->bottom, &var->sslope, &var->sslope2,
                            &var->bankfull_dep, &var->conv, &var->dconv, &var->topw, &var->chan_depth,
                            &var->qlat, &var->qp_vol, &var->qp_vol_sed})
            d2_alloc(nd, ld, a, "test");
        for (int** a : {&var->nx, &var->og_nx1, &var->nx1, &var->ldex, &var->dslink, &var->ndep, &var->ltype})
            l_alloc(a, ld, "test");
        d_alloc(&var->strick, ld, "test");
        d_alloc(&var->chan_dx, ld, "test");
        l2_alloc(ld, 4, &var->uslinks, "test");
        for (int l = 1; l <= L; ++l) {
            const test_link& t = links[l - 1];
            var->nx[l] = var->og_nx1[l] = t.nodes;
            var->nx1[l] = t.nodes + 1;
            var->ldex[l] = l;
            var->ltype[l] = LTYPE_TRAPEZOID;
            var->dslink[l] = t.down;
            var->ndep[l] = static_cast<int>(t.up.size());
            for (int i = 0; i < var->ndep[l]; ++i)
                var->uslinks[l][i + 1] = t.up[i];
            var->strick[l] = 1.0 / t.n;
            var->chan_dx[l] = t.dx;
            for (int n = 1; n <= t.nodes; ++n) {
                var->bottom[n][l] = t.bottom;
                var->sslope[n][l] = t.side;
                var->bankfull_dep[n][l] = 10.0;
                var->bel[n][l] = t.top_bel - t.slope * t.dx * (n - 1);
                var->yp[n][l] = var->bel[n][l];
            }
        }
        var->max_courant_number = 0.04;
        var->gridsize = 20.0;
    }

    // Sets every node to depth y and derives the areas.
    void fill(double y) {
        for (int l = 1; l <= var->links; ++l)
            for (int n = 1; n <= var->nx[l]; ++n)
                var->yp[n][l] = var->bel[n][l] + y;
        ex_section_on(var.get(), 2, var->area);
        ex_section_on(var.get(), 1, var->area);
    }

    // Water held by the routed nodes, m3.
    double storage() const {
        double s = 0.0;
        for (int l = 1; l <= var->links; ++l) {
            if (is_structure_lake_or_flooded(var->ltype[l])) continue;
            for (int n = 1; n <= var->nx[l]; ++n)
                s += var->area[n][l] * var->chan_dx[l];
        }
        return s;
    }

    double outlet_q() const { return var->qp[var->nx[var->links]][var->links]; }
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
