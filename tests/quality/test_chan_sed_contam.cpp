#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chan_con_fixture.h"
#include "framework/alloc.h"
#include "input/options.h"
#include "quality/chan_sed_contam.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "run/run_record.h"

namespace {

constexpr double kDensity = 2.65e6;      // g/m3 of solid
constexpr double kLakePartition = 200.0; // L/kg

// Channel constituents with attached mass: `wash` fine classes, every node and lake holding
// suspended wash load, and one-step helpers that feed the attached inputs and keep their sums.
class ChanSedCon : public ChanConTest {
  protected:
    double added = 0.0; // g of mass given to the network (dissolved and attached)

    // Builds the network and sets it up with attached constituents (after the nodes get
    // water, as the channel set-up does).
    void build_sed(const std::vector<net_link>& links, int lakes, int wash = 2) {
        build(links, lakes, 1, 0, 4, false);
        channel_state& ch = *var->chan;
        quality_state& q = *var->quality;
        var->quality_opts->sediment_contam = 1;
        var->input->sed_flags.num_sed_classes = wash;
        var->quality->init_chan_conc = 2.0;
        q.num_wash_classes = wash;
        q.ov_sed = std::make_unique<ov_sed_var_struct>();
        q.ov_sed->sed_class.alloc(wash, "sed_class");
        q.sed_density.alloc(wash, "sed_density");
        for (int p = 1; p <= wash; ++p) {
            q.ov_sed->sed_class[p] = p;
            q.sed_density[p] = kDensity;
        }
        q.ch_wash_vol.alloc(ch.node_dim, ch.link_dim, wash, "ch_wash_vol");
        q.qsmax.alloc(ch.node_link_dim, wash + 1, "qsmax");
        q.chan_sed_conc.alloc(ch.node_link_dim, wash, "chan_sed_conc");
        q.water_soil_partition_coef.add_cells(1, kLakePartition);
        if (lakes > 0) {
            q.SS_conc_lake.alloc(lakes, wash, "SS_conc_lake");
            q.SS_vol_lake.alloc(lakes, wash, "SS_vol_lake");
            for (int L = 1; L <= lakes; ++L) {
                ch.lake_volume[L] = ch.lake_volume_last_chan[L] = 800.0;
                for (int p = 1; p <= wash; ++p) {
                    q.SS_conc_lake[L][p] = 2500.0 * p;
                    q.SS_vol_lake[L][p] = 0.8 * p;
                }
            }
        }
        for (int l = 1; l <= ch.links; ++l)
            for (int n = 1; n <= ch.nx[l]; ++n)
                if (is_not_structure_lake_or_flooded(ch.ltype[l])) depth(n, l, 0.5);
        for (int l = 1; l <= ch.links; ++l)
            for (int n = 1; n <= ch.nx[l]; ++n)
                for (int p = 1; p <= wash; ++p)
                    q.ch_wash_vol[n][l][p] =
                        is_not_structure_lake_or_flooded(ch.ltype[l]) ? 2.0 * p : 0.0;
        Setup_Channel_Contaminants(var.get());
        fill(0.5, 2.0);
        chan_con_init_masses(var.get());
        q.ov_chan_src_dt = kDt;
    }

    // Every face of every link carries q m3/s of water and 1e-3 of it as each wash class.
    void wash_flow(double qw) {
        flow(qw);
        channel_state& ch = *var->chan;
        quality_state& q = *var->quality;
        for (int l = 1; l <= ch.links; ++l)
            for (int n = 1; n <= ch.nx[l]; ++n)
                for (int p = 1; p <= q.num_wash_classes; ++p)
                    q.qsmax[x(n, l)][p] = 1e-3 * qw;
    }

    // Attached input at node (n, l), class 1 (as the overland delivers it), and into lake 1
    // from the overland; dissolved lateral input at (n, l).
    void feed(int n, int l, double attached, double to_lake, double dissolved) {
        channel_state& ch = *var->chan;
        quality_state& q = *var->quality;
        q.chan_qlat_sed_mass[1][x(n, l)][1] += attached;
        q.chan_qlat_sed_mass[1][x(n, l)][0] += attached;
        if (ch.lakes_present) q.ov_lake_sed_source[1][1] += to_lake;
        q.chan_qlat_mass[1][x(n, l)] += dissolved;
        added += attached + (ch.lakes_present ? to_lake : 0.0) + dissolved;
    }

    // The attached step, then the sources and the dissolved transport.
    void sed_step() {
        mainloop_chan_sediment_contam(var.get());
        step();
    }

    // Dissolved plus attached mass in the nodes and lakes with the pending re-partitioning
    // changes, after the transport (the totals hold both phases then), g.
    double held_after_transport() const {
        const channel_state& ch = *var->chan;
        const quality_state& q = *var->quality;
        double s = 0.0;
        for (int l = 1; l <= ch.links; ++l) {
            if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
            for (int n = 1; n <= ch.nx[l]; ++n)
                s += q.chan_tot_node_mass[1][x(n, l)] + q.chan_node_sed_source_mass[1][x(n, l)] +
                     q.chan_qlat_mass[1][x(n, l)];
        }
        for (int L = 1; L <= ch.num_lakes; ++L)
            s += q.lake_tot_mass[1][L] + q.lake_sed_contam_source[1][L];
        return s;
    }
    double initial() const {
        const quality_state& q = *var->quality;
        return (q.CHAN_MASS_INIT[1] + (var->chan->lakes_present ? q.LAKE_MASS_INIT[1] : 0.0)) *
               1000.0;
    }
    double gone_out() const {
        const quality_state& q = *var->quality;
        return (q.CHAN_MASS_OUT[1] + q.CHAN_OUTLET_SED_MASS[1]) * 1000.0;
    }
};

} // namespace

TEST_F(ChanSedCon, PartitioningOfNodesAndLakes) {
    // stream 1 -> structure 2 -> lake 3 -> stream 4
    build_sed({{3, LTYPE_TRAPEZOID, 2, {}},
               {2, LTYPE_STRUCTURE, 3, {1}},
               {1, LTYPE_LAKE, 4, {2}},
               {3, LTYPE_TRAPEZOID, 0, {3}}},
              1);
    channel_state& ch = *var->chan;
    quality_state& q = *var->quality;
    // node (2, 1) has no wash load, node (3, 1) is dry
    for (int p = 1; p <= 2; ++p)
        q.ch_wash_vol[2][1][p] = 0.0;
    update_chan_sed_contam_conc(var.get(), 1);
    update_lake_sed_contam_conc(var.get(), 1);

    const double K = 0.5e-6; // m3/g: the channel's 0.5 L/kg for every constituent
    const double V = ch.chan_dx[1] * ch.area[1][1];
    const double S1 = kDensity * 2.0 / V, S2 = kDensity * 4.0 / V;
    const double fd = 1.0 / (1.0 + K * (S1 + S2));
    EXPECT_NEAR(q.chan_node_fraction_dissolved[1][x(1, 1)], fd, 1e-14);
    EXPECT_NEAR(q.chan_sed_fract_attached[1][x(1, 1)][1], K * S1 * fd, 1e-14);
    EXPECT_NEAR(q.chan_sed_contam_node_conc[1][x(1, 1)][2],
                q.chan_tot_node_mass[1][x(1, 1)] * K * S2 * fd / 4.0, 1e-12);
    EXPECT_NEAR(q.chan_sed_conc[x(1, 1)][0], S1 + S2, 1e-9);
    // no wash load: everything dissolved, nothing attached
    EXPECT_EQ(q.chan_node_fraction_dissolved[1][x(2, 1)], 1.0);
    EXPECT_EQ(q.chan_sed_contam_node_conc[1][x(2, 1)][1], 0.0);
    // the lake with the constituent's own coefficient: K S = 0.5 and 1.0
    const double KL = kLakePartition * 1e-6;
    EXPECT_NEAR(q.lake_fraction_dissolved[1][1], 1.0 / 2.5, 1e-14);
    EXPECT_NEAR(q.lake_sed_contam_conc[1][1][2], q.lake_tot_mass[1][1] * KL * 5000.0 / 2.5 / 1.6,
                1e-12);

    // A dry node keeps the fractions of its last wet step.
    const double wet_fd = q.chan_node_fraction_dissolved[1][x(3, 1)];
    ch.area[3][1] = 0.0;
    q.ch_wash_vol[3][1][1] = 0.0;
    update_chan_sed_contam_conc(var.get(), 1);
    EXPECT_EQ(q.chan_node_fraction_dissolved[1][x(3, 1)], wet_fd);
    EXPECT_LT(wet_fd, 1.0);

    // Structure links hold no attached mass, whatever passes through them.
    wash_flow(0.3);
    for (int s = 0; s < 5; ++s)
        sed_step();
    for (int n = 1; n <= 2; ++n)
        EXPECT_EQ(q.chan_tot_node_mass[1][x(n, 2)], 0.0);
    EXPECT_NE(q.CHAN_LAKE_SED_CONTAM_MASS[1], 0.0); // the net of the faces in and out
}

TEST_F(ChanSedCon, NothingHappensOffTheConstituentClockOrWithoutAttachedConstituents) {
    build_sed(kDrainedByAStream, 1);
    quality_state& q = *var->quality;
    wash_flow(0.3);
    const double before = q.chan_tot_node_mass[1][x(1, 1)];
    var->now += 0.5 * var->chan->clock.dt_days; // between constituent steps
    mainloop_chan_sediment_contam(var.get());
    EXPECT_EQ(q.chan_tot_node_mass[1][x(1, 1)], before);
    var->now -= 0.5 * var->chan->clock.dt_days;
    var->quality_opts->sediment_contam = 0;
    mainloop_chan_sediment_contam(var.get());
    EXPECT_EQ(q.chan_tot_node_mass[1][x(1, 1)], before);
    EXPECT_EQ(q.chan_node_sed_source_mass[1][x(1, 1)], 0.0);
}

// The whole constituent (dissolved and attached) closes after every step, through a lake
// drained by a structure and by a stream link, in both flow directions; attached mass leaves
// only at the outlet node.
TEST_F(ChanSedCon, LedgerClosesThroughALake) {
    struct row {
        const char* name;
        const std::vector<net_link>* net;
        double q;
    };
    for (const row& r : {row{"structure, downstream", &kThroughStructure, 0.3},
                         row{"structure, upstream", &kThroughStructure, -0.3},
                         row{"stream, downstream", &kDrainedByAStream, 0.3},
                         row{"stream, upstream", &kDrainedByAStream, -0.3}}) {
        SCOPED_TRACE(r.name);
        var = std::make_unique<run_record>();
        added = 0.0;
        build_sed(*r.net, 1);
        quality_state& q = *var->quality;
        const int outlet = var->chan->links;
        const double m0 = initial();
        ASSERT_GT(m0, 0.0);
        // The first re-partitioning keeps the initial dissolved mass.
        wash_flow(0.0);
        sed_step();
        EXPECT_NEAR(held_after_transport(), m0, 1e-12 * m0);
        double worst = 0.0;
        for (int s = 1; s <= 30; ++s) {
            wash_flow(r.q);
            feed(2, 1, 3.0, 1.0, 5.0);
            feed(1, outlet, 2.0, 0.0, 0.0);
            sed_step();
            const double in = m0 + added;
            worst = std::max(worst, std::fabs(held_after_transport() + gone_out() - in) / in);
        }
        EXPECT_LT(worst, 1e-9);
        EXPECT_NE(q.CHAN_LAKE_SED_CONTAM_MASS[1], 0.0);
        EXPECT_NEAR(q.OV_LAKE_SED_CONTAM_MASS[1], 0.030, 1e-15);
        EXPECT_NE(q.CHAN_SED_SOURCE_MASS[1], 0.0);
        EXPECT_NE(q.LAKE_SED_CONTAM_SOURCE_MASS[1], 0.0);
        if (r.q > 0.0) {
            EXPECT_GT(q.CHAN_OUTLET_SED_MASS[1], 0.0);
            EXPECT_EQ(q.CHAN_OUTLET_SED_MASS[1], q.event_chan_outlet_sed_mass[1]);
            EXPECT_NEAR(q.GLOBAL_MASS_OUT[1], q.CHAN_OUTLET_SED_MASS[1] + q.CHAN_MASS_OUT[1],
                        1e-15);
            const int xo = x(var->chan->nx[outlet], outlet);
            EXPECT_GT(q.attached_chan_flux[1][xo], 0.0);
        } else {
            EXPECT_EQ(q.CHAN_OUTLET_SED_MASS[1], 0.0);
        }
    }
}
