// Fixture of the channel flow tests: a run state holding a small channel network built in
// memory (links with their node counts, link-type words and connections; trapezoid sections),
// with captured screen output.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "channel/linktype.h"
#include "channel/structures.h"
#include "framework/alloc.h"
#include "framework/run_state.h"
#include "input/run_state_fixture.h"

// One link of a test network.
struct net_link {
    int nx = 2;               // computational nodes
    int ltype = LTYPE_TRAPEZOID;
    int ds = 0;               // downstream link, 0 for the outlet
    std::vector<int> us = {}; // upstream links
    double dx = 100.0;        // node spacing (m)
};

class NetTest : public RunStateTest {
  protected:
    // Builds the network into the run state: every array [node][link] zero, beds at 100 m,
    // water surfaces at the bed, trapezoids of bottom 2 m and side slope 1, Manning n 0.05.
    void network(const std::vector<net_link>& links, int lakes = 0) {
        const int L = static_cast<int>(links.size());
        int maxn = 2;
        for (const auto& l : links)
            maxn = std::max(maxn, l.nx);
        var->links = var->link_dim = L;
        var->maxnodes = maxn;
        var->node_dim = maxn + 1;
        l_alloc(&var->ltype, L, "ltype");
        l_alloc(&var->nx, L, "nx");
        l_alloc(&var->og_nx1, L, "og_nx1");
        l_alloc(&var->dslink, L, "dslink");
        l_alloc(&var->ndep, L, "ndep");
        l_alloc(&var->ldex, L, "ldex");
        l_alloc(&var->lake2link, L, "lake2link");
        i2_alloc(&var->uslinks, L, 4, "uslinks");
        d_alloc(&var->chan_dx, L, "chan_dx");
        d_alloc(&var->strick, L, "strick");
        for (double*** p : {&var->yp, &var->qp, &var->bel, &var->area, &var->conv, &var->dconv, &var->topw,
                            &var->chan_depth, &var->qlat, &var->bottom, &var->sslope, &var->sslope2,
                            &var->bankfull_dep, &var->pct_flooded, &var->qriv})
            d2_alloc(maxn + 1, L, p, "net");
        i2_alloc(&var->status_node, maxn + 1, L, "status_node");
        i2_alloc(&var->table_num, maxn + 1, L, "table_num");
        d_alloc(&var->chan_point_Q, (maxn + 2) * (L + 2), "chan_point_Q");
        for (int l = 1; l <= L; ++l) {
            const net_link& k = links[l - 1];
            var->ltype[l] = k.ltype;
            var->nx[l] = var->og_nx1[l] = k.nx;
            var->dslink[l] = k.ds;
            var->ldex[l] = l;
            var->ndep[l] = static_cast<int>(k.us.size());
            for (int j = 0; j < var->ndep[l]; ++j)
                var->uslinks[l][j + 1] = k.us[j];
            var->chan_dx[l] = k.dx;
            var->strick[l] = 20.0;
            for (int n = 0; n <= maxn; ++n) {
                var->bel[n][l] = var->yp[n][l] = 100.0;
                var->bottom[n][l] = 2.0;
                var->sslope[n][l] = 1.0;
                var->bankfull_dep[n][l] = 1.0;
            }
        }
        if (lakes > 0) {
            var->num_lakes = lakes;
            var->lakes_present = 1;
            for (double** p : {&var->lake_elev, &var->lake_volume, &var->lake_in_dv, &var->lake_out_dv,
                               &var->lake_volume_last_chan})
                d_alloc(p, lakes, "lake");
        }
    }

    // Gives the structure link `link` the elements `els` (appended to the element table).
    void structure(int link, const std::vector<hydr_element>& els) {
        const int n = static_cast<int>(els.size());
        delete[] var->struct_links;
        delete[] var->hydr_elements;
        var->struct_links = new strel[var->links + 1];
        var->hydr_elements = new hydr_element[n + 1];
        var->num_hydr_elements = n;
        for (int e = 1; e <= n; ++e)
            var->hydr_elements[e] = els[e - 1];
        var->struct_links[link] = {n, 1, n};
    }

    // One piece of a stream node in a grid cell.
    struct piece {
        int link, node, cell;
        double pct;
    };
    // Gives the run state `cells` cells of 10 m at ground `ground` (dry, Manning n 0.05) and one
    // stream cell per entry of `cells_pieces`, each with its pieces.
    void stream_cells(int cells, double ground, const std::vector<std::vector<piece>>& sc) {
        var->num_cells = cells;
        var->gridsize = 10.0;
        for (double** p : {&var->h, &var->elev, &var->dist_rough, &var->ov_mann_exp, &var->ov_qlat_vol})
            d_alloc(p, cells, "cells");
        l_alloc(&var->lake_mask, cells, "lake_mask");
        l_alloc(&var->boundary_type, cells, "boundary_type");
        for (int c = 1; c <= cells; ++c) {
            var->elev[c] = ground;
            var->dist_rough[c] = var->ov_mann_exp[c] = 0.05;
        }
        const int S = static_cast<int>(sc.size());
        int m = 1;
        for (const auto& pcs : sc)
            m = std::max(m, static_cast<int>(pcs.size()));
        var->streamcells = S;
        l_alloc(&var->gst_ncellsingrid, S, "gst");
        for (int*** p : {&var->gst_link, &var->gst_node, &var->gst_gnum})
            i2_alloc(p, S, m, "gst");
        for (double*** p : {&var->gst_pct, &var->gst_qlat, &var->gst_Vlat, &var->gst_sac_weight})
            d2_alloc(S, m, p, "gst");
        for (int s = 1; s <= S; ++s) {
            var->gst_ncellsingrid[s] = static_cast<int>(sc[s - 1].size());
            for (int k = 1; k <= var->gst_ncellsingrid[s]; ++k) {
                const piece& q = sc[s - 1][k - 1];
                var->gst_link[s][k] = q.link;
                var->gst_node[s][k] = q.node;
                var->gst_gnum[s][k] = q.cell;
                var->gst_pct[s][k] = q.pct;
            }
        }
    }

    // Water in the routed links: sum of dx x area (m3).
    double channel_volume() const {
        double sum = 0.0;
        for (int l = 1; l <= var->links; ++l)
            if (!is_structure_lake_or_flooded(var->ltype[l]))
                for (int n = 1; n <= var->nx[l]; ++n)
                    sum += var->chan_dx[l] * var->area[n][l];
        return sum;
    }

    // Sets the depth of a trapezoid node (bottom 2, side slope 1, strick 20) with its area and
    // conveyance.
    void depth(int node, int link, double y) {
        const double b = 2.0, z = 1.0;
        const double A = (b + z * y) * y;
        const double P = b + 2.0 * y * std::sqrt(1.0 + z * z);
        var->chan_depth[node][link] = y;
        var->yp[node][link] = var->bel[node][link] + y;
        var->area[node][link] = A;
        var->conv[node][link] = y > 0.0 ? var->strick[link] * A * std::pow(A / P, 2.0 / 3.0) : 0.0;
    }
};
