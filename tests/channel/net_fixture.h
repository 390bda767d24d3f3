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
        v->links = v->link_dim = L;
        v->maxnodes = maxn;
        v->node_dim = maxn + 1;
        l_alloc(&v->ltype, L, "ltype");
        l_alloc(&v->nx, L, "nx");
        l_alloc(&v->og_nx1, L, "og_nx1");
        l_alloc(&v->dslink, L, "dslink");
        l_alloc(&v->ndep, L, "ndep");
        l_alloc(&v->ldex, L, "ldex");
        l_alloc(&v->lake2link, L, "lake2link");
        i2_alloc(&v->uslinks, L, 4, "uslinks");
        d_alloc(&v->chan_dx, L, "chan_dx");
        d_alloc(&v->strick, L, "strick");
        for (double*** p : {&v->yp, &v->qp, &v->bel, &v->area, &v->conv, &v->dconv, &v->topw,
                            &v->chan_depth, &v->qlat, &v->bottom, &v->sslope, &v->sslope2,
                            &v->bankfull_dep, &v->pct_flooded, &v->qriv})
            d2_alloc(maxn + 1, L, p, "net");
        i2_alloc(&v->status_node, maxn + 1, L, "status_node");
        i2_alloc(&v->table_num, maxn + 1, L, "table_num");
        d_alloc(&v->chan_point_Q, (maxn + 2) * (L + 2), "chan_point_Q");
        for (int l = 1; l <= L; ++l) {
            const net_link& k = links[l - 1];
            v->ltype[l] = k.ltype;
            v->nx[l] = v->og_nx1[l] = k.nx;
            v->dslink[l] = k.ds;
            v->ldex[l] = l;
            v->ndep[l] = static_cast<int>(k.us.size());
            for (int j = 0; j < v->ndep[l]; ++j)
                v->uslinks[l][j + 1] = k.us[j];
            v->chan_dx[l] = k.dx;
            v->strick[l] = 20.0;
            for (int n = 0; n <= maxn; ++n) {
                v->bel[n][l] = v->yp[n][l] = 100.0;
                v->bottom[n][l] = 2.0;
                v->sslope[n][l] = 1.0;
                v->bankfull_dep[n][l] = 1.0;
            }
        }
        if (lakes > 0) {
            v->num_lakes = lakes;
            v->lakes_present = 1;
            for (double** p : {&v->lake_elev, &v->lake_volume, &v->lake_in_dv, &v->lake_out_dv,
                               &v->lake_volume_last_chan})
                d_alloc(p, lakes, "lake");
        }
    }

    // Gives the structure link `link` the elements `els` (appended to the element table).
    void structure(int link, const std::vector<hydr_element>& els) {
        const int n = static_cast<int>(els.size());
        delete[] v->struct_links;
        delete[] v->hydr_elements;
        v->struct_links = new strel[v->links + 1];
        v->hydr_elements = new hydr_element[n + 1];
        v->num_hydr_elements = n;
        for (int e = 1; e <= n; ++e)
            v->hydr_elements[e] = els[e - 1];
        v->struct_links[link] = {n, 1, n};
    }

    // One piece of a stream node in a grid cell.
    struct piece {
        int link, node, cell;
        double pct;
    };
    // Gives the run state `cells` cells of 10 m at ground `ground` (dry, Manning n 0.05) and one
    // stream cell per entry of `cells_pieces`, each with its pieces.
    void stream_cells(int cells, double ground, const std::vector<std::vector<piece>>& sc) {
        v->num_cells = cells;
        v->gridsize = 10.0;
        for (double** p : {&v->h, &v->elev, &v->dist_rough, &v->ov_mann_exp, &v->ov_qlat_vol})
            d_alloc(p, cells, "cells");
        l_alloc(&v->lake_mask, cells, "lake_mask");
        l_alloc(&v->boundary_type, cells, "boundary_type");
        for (int c = 1; c <= cells; ++c) {
            v->elev[c] = ground;
            v->dist_rough[c] = v->ov_mann_exp[c] = 0.05;
        }
        const int S = static_cast<int>(sc.size());
        int m = 1;
        for (const auto& pcs : sc)
            m = std::max(m, static_cast<int>(pcs.size()));
        v->streamcells = S;
        l_alloc(&v->gst_ncellsingrid, S, "gst");
        for (int*** p : {&v->gst_link, &v->gst_node, &v->gst_gnum})
            i2_alloc(p, S, m, "gst");
        for (double*** p : {&v->gst_pct, &v->gst_qlat, &v->gst_Vlat, &v->gst_sac_weight})
            d2_alloc(S, m, p, "gst");
        for (int s = 1; s <= S; ++s) {
            v->gst_ncellsingrid[s] = static_cast<int>(sc[s - 1].size());
            for (int k = 1; k <= v->gst_ncellsingrid[s]; ++k) {
                const piece& q = sc[s - 1][k - 1];
                v->gst_link[s][k] = q.link;
                v->gst_node[s][k] = q.node;
                v->gst_gnum[s][k] = q.cell;
                v->gst_pct[s][k] = q.pct;
            }
        }
    }

    // Water in the routed links: sum of dx x area (m3).
    double channel_volume() const {
        double sum = 0.0;
        for (int l = 1; l <= v->links; ++l)
            if (!is_structure_lake_or_flooded(v->ltype[l]))
                for (int n = 1; n <= v->nx[l]; ++n)
                    sum += v->chan_dx[l] * v->area[n][l];
        return sum;
    }

    // Sets the depth of a trapezoid node (bottom 2, side slope 1, strick 20) with its area and
    // conveyance.
    void depth(int node, int link, double y) {
        const double b = 2.0, z = 1.0;
        const double A = (b + z * y) * y;
        const double P = b + 2.0 * y * std::sqrt(1.0 + z * z);
        v->chan_depth[node][link] = y;
        v->yp[node][link] = v->bel[node][link] + y;
        v->area[node][link] = A;
        v->conv[node][link] = y > 0.0 ? v->strick[link] * A * std::pow(A / P, 2.0 / 3.0) : 0.0;
    }
};
