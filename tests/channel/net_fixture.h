// Fixture of the channel flow tests: a run state holding a small channel network built in
// memory (links with their node counts, link-type words and connections; trapezoid sections),
// with captured screen output.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "channel/structures.h"
#include "framework/alloc.h"
#include "framework/run_state.h"
#include "input/run_state_fixture.h"
#include "overland/overland_state.h"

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
        var->chan->links = var->chan->link_dim = L;
        var->chan->maxnodes = maxn;
        var->chan->node_dim = maxn + 1;
        var->chan->ltype.alloc(L, "ltype");
        var->chan->nx.alloc(L, "nx");
        var->chan->og_nx1.alloc(L, "og_nx1");
        var->chan->dslink.alloc(L, "dslink");
        var->chan->ndep.alloc(L, "ndep");
        var->chan->ldex.alloc(L, "ldex");
        var->chan->lake2link.alloc(L, "lake2link");
        var->chan->uslinks.alloc(L, 4, "uslinks");
        var->chan->chan_dx.alloc(L, "chan_dx");
        var->chan->strick.alloc(L, "strick");
        for (fixed_array_2d<double>* p :
             {&var->chan->yp, &var->chan->qp, &var->chan->bel, &var->chan->area, &var->chan->conv,
              &var->chan->dconv, &var->chan->topw, &var->chan->chan_depth, &var->chan->qlat,
              &var->chan->bottom, &var->chan->sslope, &var->chan->sslope2, &var->chan->bankfull_dep,
              &var->chan->pct_flooded})
            p->alloc(maxn + 1, L, "net");
        var->chan->qriv.alloc(maxn + 1, L, "net");
        var->chan->status_node.alloc(maxn + 1, L, "status_node");
        var->chan->table_num.alloc(maxn + 1, L, "table_num");
        var->chan->chan_point_Q.alloc((maxn + 2) * (L + 2), "chan_point_Q");
        for (int l = 1; l <= L; ++l) {
            const net_link& k = links[l - 1];
            var->chan->ltype[l] = k.ltype;
            var->chan->nx[l] = var->chan->og_nx1[l] = k.nx;
            var->chan->dslink[l] = k.ds;
            var->chan->ldex[l] = l;
            var->chan->ndep[l] = static_cast<int>(k.us.size());
            for (int j = 0; j < var->chan->ndep[l]; ++j)
                var->chan->uslinks[l][j + 1] = k.us[j];
            var->chan->chan_dx[l] = k.dx;
            var->chan->strick[l] = 20.0;
            for (int n = 0; n <= maxn; ++n) {
                var->chan->bel[n][l] = var->chan->yp[n][l] = 100.0;
                var->chan->bottom[n][l] = 2.0;
                var->chan->sslope[n][l] = 1.0;
                var->chan->bankfull_dep[n][l] = 1.0;
            }
        }
        if (lakes > 0) {
            var->chan->num_lakes = lakes;
            var->chan->lakes_present = 1;
            for (fixed_array_1d<double>* p :
                 {&var->chan->lake_elev, &var->chan->lake_volume, &var->chan->lake_in_dv,
                  &var->chan->lake_out_dv, &var->chan->lake_volume_last_chan})
                p->alloc(lakes, "lake");
        }
    }

    // Gives the structure link `link` the elements `els` (appended to the element table).
    void structure(int link, const std::vector<hydr_element>& els) {
        const int n = static_cast<int>(els.size());
        var->chan->struct_links.reset(new strel[var->chan->links + 1]);
        var->chan->hydr_elements.reset(new hydr_element[n + 1]);
        var->chan->num_hydr_elements = n;
        for (int e = 1; e <= n; ++e)
            var->chan->hydr_elements[e] = els[e - 1];
        var->chan->struct_links[link] = {n, 1, n};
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
        var->elev.alloc(cells, "cells");
        var->chan->ov_qlat_vol.alloc(cells, "cells");
        var->ov->h.alloc(cells, "cells");
        var->ov->dist_rough.alloc(cells, "cells");
        var->ov->ov_mann_exp.alloc(cells, "cells");
        var->chan->lake_mask.alloc(cells, "lake_mask");
        var->ov->boundary_type.alloc(cells, "boundary_type");
        for (int c = 1; c <= cells; ++c) {
            var->elev[c] = ground;
            var->ov->dist_rough[c] = var->ov->ov_mann_exp[c] = 0.05;
        }
        const int S = static_cast<int>(sc.size());
        int m = 1;
        for (const auto& pcs : sc)
            m = std::max(m, static_cast<int>(pcs.size()));
        var->chan->streamcells = S;
        var->chan->gst_ncellsingrid.alloc(S, "gst");
        for (fixed_array_2d<int>* p :
             {&var->chan->gst_link, &var->chan->gst_node, &var->chan->gst_gnum})
            p->alloc(S, m, "gst");
        for (fixed_array_2d<double>* p : {&var->chan->gst_pct, &var->chan->gst_qlat,
                                          &var->chan->gst_Vlat, &var->chan->gst_sac_weight})
            p->alloc(S, m, "gst");
        for (int s = 1; s <= S; ++s) {
            var->chan->gst_ncellsingrid[s] = static_cast<int>(sc[s - 1].size());
            for (int k = 1; k <= var->chan->gst_ncellsingrid[s]; ++k) {
                const piece& q = sc[s - 1][k - 1];
                var->chan->gst_link[s][k] = q.link;
                var->chan->gst_node[s][k] = q.node;
                var->chan->gst_gnum[s][k] = q.cell;
                var->chan->gst_pct[s][k] = q.pct;
            }
        }
    }

    // Water in the routed links: sum of dx x area (m3).
    double channel_volume() const {
        double sum = 0.0;
        for (int l = 1; l <= var->chan->links; ++l)
            if (!is_structure_lake_or_flooded(var->chan->ltype[l]))
                for (int n = 1; n <= var->chan->nx[l]; ++n)
                    sum += var->chan->chan_dx[l] * var->chan->area[n][l];
        return sum;
    }

    // Sets the depth of a trapezoid node (bottom 2, side slope 1, strick 20) with its area and
    // conveyance.
    void depth(int node, int link, double y) {
        const double b = 2.0, z = 1.0;
        const double A = (b + z * y) * y;
        const double P = b + 2.0 * y * std::sqrt(1.0 + z * z);
        var->chan->chan_depth[node][link] = y;
        var->chan->yp[node][link] = var->chan->bel[node][link] + y;
        var->chan->area[node][link] = A;
        var->chan->conv[node][link] =
            y > 0.0 ? var->chan->strick[link] * A * std::pow(A / P, 2.0 / 3.0) : 0.0;
    }
};
