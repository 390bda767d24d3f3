// Fixture of the channel sediment tests: a small channel network (links, structures, lakes)
// built in memory with the sediment records of `wash` fine and `sand` sand classes, set up by
// the channel sediment set-up, and helpers that give nodes water and tally the ledgers.
#pragma once

#include <memory>
#include <vector>

#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "channel/net_fixture.h"
#include "framework/balance_state.h"
#include "input/input_state.h"
#include "output/output_state.h"
#include "quality/chan_sed_setup.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "quality/sediment_input.h"

class ChanSedTest : public NetTest {
  protected:
    static constexpr int kErodibleTrap = LTYPE_TRAPEZOID | LTYPE_ERODIBLE;

    // Network `links` (with `lakes` lakes) and sediment classes: positions 1..wash fine
    // (0.01 mm), then the sand classes (1 mm). Beds carry max_eros `eros` (m).
    void build(const std::vector<net_link>& links, int wash, int sand, int lakes = 0,
               double eros = 0.3, int cells = 4) {
        network(links, lakes);
        const int n = wash + sand;
        var->num_cells = cells;
        var->gridsize = 10.0;
        var->elev.alloc(cells, "elev");
        var->mask.alloc(1, cells, "mask");
        for (int c = 1; c <= cells; ++c)
            var->mask[1][c] = c;
        var->chan->lake_mask.alloc(cells, "lake_mask");
        var->input->chan_sed_routing = 1;
        var->input->sed_flags.soil_erosion = 1;
        var->input->sed_flags.num_sed_classes = n;
        var->input->sed_flags.kin_viscosity = sed_kin_viscosity(20.0);
        var->quality->sand_size = 0.5;
        var->quality->sed_porosity = 0.4;
        var->quality->sed_scheme = 1;
        var->quality->num_wash_classes = wash;
        var->quality->num_sand_classes = sand;
        var->quality->sand.alloc(n, "sand");
        var->quality->ov_sed = std::make_unique<ov_sed_var_struct>();
        ov_sed_var_struct& s = *var->quality->ov_sed;
        s.spec_grav.alloc(n, "sg");
        s.part_diam.alloc(n, "d");
        s.tot_sed.alloc(n, SED_STORE_OUTLET, "tot_sed");
        s.sed_class.alloc(n, "sed_class");
        s.vol_sed.alloc(cells, n, SED_STORE_OUTLET, "vol_sed");
        var->quality->sed_fall.alloc(n, "fall");
        var->quality->sed_density.alloc(n, "density");
        for (int k = 1; k <= n; ++k) {
            s.sed_class[k] = k;
            s.spec_grav[k] = 2.65;
            s.part_diam[k] = k <= wash ? 0.01 : 1.0;
            var->quality->sand[k] = k <= wash ? 0 : 1;
            var->quality->sed_fall[k] = 1e-4 * k;
            var->quality->sed_density[k] = 2.65 * 998.2 * 1000.0;
        }
        var->chan->max_eros.alloc(var->chan->node_dim, var->chan->link_dim, "max_eros");
        for (int l = 1; l <= var->chan->links; ++l)
            for (int j = 0; j < var->chan->node_dim; ++j) {
                var->chan->max_eros[j][l] = eros;
                var->chan->bottom[j][l] = 5.0;
                var->chan->sslope[j][l] = 2.0;
            }
        if (lakes > 0) {
            var->chan->numpts.alloc(lakes, "numpts");
            var->chan->lake_cells.alloc(lakes, "lake_cells");
            var->chan->lake_search.alloc(lakes, 2, cells, "lake_search");
        }
        for (int l = 1; l <= var->chan->links; ++l)
            if (is_lake(var->chan->ltype[l])) var->chan->lake2link[l] = lake_number(l);
        // The set-up keeps a node volume array the channel reader made; a case built after
        // another has a new network, which needs its own.
        var->chan->qp_vol_sed.reset();
        Setup_Channel_Sediment(var.get());
    }

    // Lakes are numbered in link order.
    int lake_number(int link) const {
        int L = 0;
        for (int l = 1; l <= link; ++l)
            if (is_lake(var->chan->ltype[l])) ++L;
        return L;
    }

    // Gives lake L the cells `cells` at ground `ground`, its surface `elev` and volume `vol`.
    void lake(int L, const std::vector<int>& cells, double ground, double elev, double vol) {
        var->chan->numpts[L] = static_cast<int>(cells.size());
        for (size_t k = 0; k < cells.size(); ++k) {
            var->chan->lake_search[L][1][static_cast<int>(k) + 1] = 1;
            var->chan->lake_search[L][2][static_cast<int>(k) + 1] = cells[k];
            var->chan->lake_mask[cells[k]] = L;
            var->elev[cells[k]] = ground;
        }
        var->chan->lake_elev[L] = elev;
        var->chan->lake_volume[L] = vol;
    }

    // Sets a node's depth (trapezoid of bottom 5 m, side slope 2) and discharge.
    void flow(int node, int link, double y, double q) {
        const double A = (5.0 + 2.0 * y) * y;
        var->chan->chan_depth[node][link] = y;
        var->chan->yp[node][link] = var->chan->bel[node][link] + y;
        var->chan->area[node][link] = A;
        var->chan->qp[node][link] = q;
    }

    // Sand held by the beds of all stream links (entries 1..sand + 1).
    double bed_sand() const {
        double sum = 0.0;
        for (int l = 1; l <= var->chan->links; ++l) {
            if (!is_not_structure_lake_or_flooded(var->chan->ltype[l])) continue;
            for (int j = 1; j <= var->chan->nx[l]; ++j)
                for (int k = 1; k <= var->quality->num_sand_classes + 1; ++k)
                    sum += var->quality->ch_sand_vol[j][l][k];
        }
        return sum;
    }
    // Sand that reached the lakes' beds (all entries).
    double lake_sand() const {
        double sum = 0.0;
        for (int L = 1; L <= var->chan->num_lakes; ++L)
            for (int k = 1; k <= var->quality->num_sand_classes + 1; ++k)
                sum += var->quality->lake_depo_vol[L][k];
        return sum;
    }
    // Wash load held by the stream nodes.
    double node_wash() const {
        double sum = 0.0;
        for (int l = 1; l <= var->chan->links; ++l) {
            if (!is_not_structure_lake_or_flooded(var->chan->ltype[l])) continue;
            for (int j = 1; j <= var->chan->nx[l]; ++j)
                sum += var->quality->ch_wash_vol[j][l][0];
        }
        return sum;
    }
};
