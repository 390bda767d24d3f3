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
        v->links = L;
        v->maxnodes = maxn;
        v->node_dim = maxn + 1;
        v->link_dim = L + 1;
        v->node_link_dim = v->node_dim * v->link_dim;
        const int nd = v->node_dim, ld = v->link_dim;
        for (double*** a : {&v->area, &v->yp, &v->qp, &v->bel, &v->bottom, &v->sslope, &v->sslope2,
                            &v->bankfull_dep, &v->conv, &v->dconv, &v->topw, &v->chan_depth,
                            &v->qlat, &v->qp_vol, &v->qp_vol_sed})
            d2_alloc(nd, ld, a, "test");
        for (int** a : {&v->nx, &v->og_nx1, &v->nx1, &v->ldex, &v->dslink, &v->ndep, &v->ltype})
            l_alloc(a, ld, "test");
        d_alloc(&v->strick, ld, "test");
        d_alloc(&v->chan_dx, ld, "test");
        l2_alloc(ld, 4, &v->uslinks, "test");
        for (int l = 1; l <= L; ++l) {
            const test_link& t = links[l - 1];
            v->nx[l] = v->og_nx1[l] = t.nodes;
            v->nx1[l] = t.nodes + 1;
            v->ldex[l] = l;
            v->ltype[l] = LTYPE_TRAPEZOID;
            v->dslink[l] = t.down;
            v->ndep[l] = static_cast<int>(t.up.size());
            for (int i = 0; i < v->ndep[l]; ++i)
                v->uslinks[l][i + 1] = t.up[i];
            v->strick[l] = 1.0 / t.n;
            v->chan_dx[l] = t.dx;
            for (int n = 1; n <= t.nodes; ++n) {
                v->bottom[n][l] = t.bottom;
                v->sslope[n][l] = t.side;
                v->bankfull_dep[n][l] = 10.0;
                v->bel[n][l] = t.top_bel - t.slope * t.dx * (n - 1);
                v->yp[n][l] = v->bel[n][l];
            }
        }
        v->max_courant_number = 0.04;
        v->gridsize = 20.0;
    }

    // Sets every node to depth y and derives the areas.
    void fill(double y) {
        for (int l = 1; l <= v->links; ++l)
            for (int n = 1; n <= v->nx[l]; ++n)
                v->yp[n][l] = v->bel[n][l] + y;
        ex_section_on(v.get(), 2, v->area);
        ex_section_on(v.get(), 1, v->area);
    }

    // Water held by the routed nodes, m3.
    double storage() const {
        double s = 0.0;
        for (int l = 1; l <= v->links; ++l) {
            if (is_structure_lake_or_flooded(v->ltype[l])) continue;
            for (int n = 1; n <= v->nx[l]; ++n)
                s += v->area[n][l] * v->chan_dx[l];
        }
        return s;
    }

    double outlet_q() const { return v->qp[v->nx[v->links]][v->links]; }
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
