/*
 * Builds the channel and lake constituent state at start-up and turns its starting concentrations
 * into initial masses. Setup_Channel_Contaminants sizes the node arrays first, laying out the
 * dispersion and node rows in constituent order, with the stream nutrient holder's own arrays
 * spliced in for the kinetic species. It then opens the output file, adds lake and attached-mass
 * arrays when lakes or sediment contamination are on, and sets the initial concentrations and
 * coefficients last. chan_con_init_masses later multiplies those concentrations by node volume and
 * adds the result to the initial totals. Rows are indexed from 1 by constituent, and a node's
 * index is x = n + l·node_dim.
 */
#include "quality/chan_con_setup.h"

#include <cstdio>

#include "channel/channel_view.h"
#include "channel/con_handover.h"
#include "channel/linktype.h"
#include "forcing/rain_surface.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/quality_view.h"

namespace {

// Also used by chan_con_init_masses, so both functions treat the same nodes as dry and give them
// no concentration and no mass.
constexpr double kTinyArea = 1e-16; // m2: a node of this flow area or less holds no water
// Converts the per-day decay input to per second.
constexpr double kDaySeconds = 86400.0;

void make_arrays(main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const int nc = q.num_constituents, nld = ch.node_link_dim;
    // Rows follow the constituent order; with nutrients the species' rows are the stream
    // holder's own arrays (all nine share its dispersion).
    nutr_st* st = q.nutr && q.nutr->st.list.get_num_cells() > 0 ? &q.nutr->st : nullptr;
    // This counts the constituents ahead of the nutrient block; without a stream holder, all nc
    // rows are plain. Example: nc = 12, first_nutrient_index = 3 and kNumKvlSpecies = 9 give
    // before = 2, bound = 9 and after = 1.
    const int before = st != nullptr ? q.first_nutrient_index - 1 : nc;
    const int bound = st != nullptr ? kNumKvlSpecies : 0;
    const int after = nc - before - bound;
    // Slot 0 stays null, so the species pointers run from 1 to kNumKvlSpecies like the constituent
    // rows.
    double* conc[kNumKvlSpecies + 1] = {};
    double* mass[kNumKvlSpecies + 1] = {};
    // Each add_arrays call appends rows, and a row's position is its constituent index, so these
    // three calls must keep this order.
    if (before > 0) q.chan_node_disp.add_arrays(before, 0.0, nld);
    if (st != nullptr) {
        double* disp[kNumKvlSpecies + 1] = {};
        for (int k = 0; k < kNumKvlSpecies; ++k) {
            conc[k + 1] = st->species[k].conc.data();
            mass[k + 1] = st->species[k].mass.data();
            disp[k + 1] = st->dispersion.data();
        }
        // Every species row points at the one stream dispersion array, so a dispersion written
        // through any species row is seen by all of them.
        q.chan_node_disp.add_arrays(kNumKvlSpecies, disp, nld);
    }
    if (after > 0) q.chan_node_disp.add_arrays(after, 0.0, nld);
    // The node concentration and mass rows use the same before/bound/after split, so they line up
    // with the dispersion rows constituent by constituent.
    chan_con_node_rows_add(var, before, conc, mass, bound, after);
    chan_con_totals_alloc(var, nc);
    for (fixed_array_2d<double>* a :
         {&q.chan_decay_coef, &q.chan_mass, &q.chan_gw_mass, &q.chan_qlat_mass, &q.chan_kvl_source,
          &q.dissolved_chan_flux, &q.q_node_mass, &q.conc_qlat, &q.chan_disp})
        a->alloc(nc, nld, "channel constituent node array");
    // Uses alloc_once because make_lake_arrays may ask for qriv_mass again when lakes exchange
    // with groundwater.
    if (chan_view(var)->stream_loss) q.qriv_mass.alloc_once(nc, nld, "qriv_mass");
    for (fixed_array_1d<double>* a :
         {&q.chan_exit_mass, &q.chan_qout_dmt, &q.chan_point_dmt, &q.chan_decay_dmt,
          &q.chan_qlat_dmt, &q.chan_gw_dmt, &q.chan_kvl_dmt, &q.chan_kvl_dmt_in,
          &q.chan_kvl_dmt_out, &q.CHAN_MASS_INIT, &q.CHAN_MASS_FINAL, &q.CHAN_MASS_OUT,
          &q.CHAN_POINT_MASS, &q.CHAN_MASS_DECAY, &q.CHAN_LAT_MASS, &q.CHAN_GW_MASS,
          &q.CHAN_KVL_MASS_IN, &q.CHAN_KVL_MASS_OUT})
        a->alloc(nc, "channel constituent total");
    // These vectors are sized by node only, not by constituent.
    for (fixed_array_1d<double>* a :
         {&q.conc_chan_node, &q.mass_chan_node, &q.disp_coef_chan_node, &q.source_chan_node,
          &q.advect_flux, &q.disp_flux, &q.cstar, &q.mstar, &q.temp_advect_flux, &q.temp_disp_flux})
        a->alloc(nld, "channel transport work vector");
}

void make_lake_arrays(main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const int nc = q.num_constituents, nl = ch.num_lakes;
    for (fixed_array_2d<double>* a :
         {&q.lake_conc, &q.lake_mass, &q.lake_decay_coef, &q.lake_decay_mass, &q.lake_gw_mass,
          &q.lake_kvl_source, &q.lake_point_mass, &q.lake_chan_inflow_mass,
          &q.lake_chan_outflow_mass, &q.lake_precip_mass})
        a->alloc(nc, nl, "lake constituent array");
    // The overland transport may have made the overland inflow store already.
    q.lake_ov_inflow_mass.alloc_once(nc, nl, "lake_ov_inflow_mass");
    // The rain lake volumes and the channel handover's lake arrays are sized only here, so they
    // exist only when lakes are present.
    rain_lake_volume_alloc(var, nl);
    chan_con_lake_arrays_alloc(var, nc);
    for (fixed_array_1d<double>* a : {&q.conc_lake, &q.mass_lake, &q.source_lake})
        a->alloc(nl, "lake transport work vector");
    for (fixed_array_1d<double>* a : {&q.lake_point_dmt,
                                      &q.lake_decay_dmt,
                                      &q.lake_ov_inflow_dmt,
                                      &q.lake_gw_dmt,
                                      &q.lake_precip_dmt,
                                      &q.lake_chan_exchange_dmt,
                                      &q.lake_chan_inflow_dmt,
                                      &q.lake_chan_outflow_dmt,
                                      &q.lake_kvl_dmt,
                                      &q.LAKE_MASS_INIT,
                                      &q.LAKE_MASS_FINAL,
                                      &q.LAKE_DECAY_MASS,
                                      &q.LAKE_POINT_MASS,
                                      &q.LAKE_GW_MASS,
                                      &q.LAKE_PRECIP_MASS,
                                      &q.LAKE_CHAN_OUTFLOW_MASS,
                                      &q.LAKE_CHAN_INFLOW_MASS,
                                      &q.LAKE_OV_INFLOW_MASS,
                                      &q.LAKE_CHAN_EXCHANGE_MASS,
                                      &q.LAKE_KVL_MASS_IN,
                                      &q.LAKE_KVL_MASS_OUT,
                                      &q.event_lake_mass_final})
        a->alloc(nc, "lake constituent total");
    // Either stream loss or lake-groundwater exchange makes qriv_mass; when both are on,
    // alloc_once keeps the first allocation.
    if (ch.lake_gw_exchange == 1) q.qriv_mass.alloc_once(nc, ch.node_link_dim, "qriv_mass");
}

constexpr double kChannelPartition = 0.5; // L/kg: the channel sediment of every constituent

// The attached-mass arrays of the nodes and lakes; their use is the channel attached step.
void make_sed_arrays(main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const int nc = q.num_constituents, nld = ch.node_link_dim;
    // The number of sediment classes sizes the third dimension of the per-class attached arrays
    // below.
    const int K = input_view(var)->sed_flags.num_sed_classes;
    for (fixed_array_1d<double>* a :
         {&q.event_chan_qlat_sed_mass, &q.CHAN_QLAT_SED_MASS, &q.event_chan_outlet_sed_mass,
          &q.CHAN_OUTLET_SED_MASS, &q.event_chan_sed_source_mass, &q.CHAN_SED_SOURCE_MASS,
          &q.chan_sed_dmt, &q.CHAN_TOT_NODE_MASS, &q.CHAN_SED_TOT_MASS,
          &q.chan_soil_water_partition})
        a->alloc(nc, "channel attached total");
    for (fixed_array_2d<double>* a : {&q.chan_tot_node_mass, &q.chan_node_fraction_dissolved,
                                      &q.chan_node_sed_source_mass, &q.attached_chan_flux})
        a->alloc(nc, nld, "channel attached node array");
    q.chan_qlat_sed_mass.alloc(nc, nld, K, "chan_qlat_sed_mass");
    q.chan_sed_contam_node_conc.alloc(nc, nld, K, "chan_sed_contam_node_conc");
    q.chan_sed_fract_attached.alloc(nc, nld, K, "chan_sed_fract_attached");
    // Every constituent gets the same channel partition coefficient, and the dissolved fraction is
    // set over 0..nld, slot 0 included.
    for (int c = 1; c <= nc; ++c) {
        q.chan_soil_water_partition[c] = kChannelPartition;
        // Nothing is attached until a node first meets suspended wash load.
        for (int x = 0; x <= nld; ++x)
            q.chan_node_fraction_dissolved[c][x] = 1.0;
    }
    // The lake attached arrays exist only with lakes, which is why initial_values checks
    // lake_tot_mass for null.
    if (!ch.lakes_present) return;
    const int nl = ch.num_lakes;
    for (fixed_array_1d<double>* a :
         {&q.lake_sed_contam_dmt, &q.event_ov_lake_sed_contam_mass,
          &q.event_chan_lake_sed_contam_mass, &q.event_lake_sed_contam_source_mass,
          &q.event_lake_settled_sed_mass, &q.OV_LAKE_SED_CONTAM_MASS, &q.CHAN_LAKE_SED_CONTAM_MASS,
          &q.LAKE_SED_CONTAM_SOURCE_MASS, &q.LAKE_SETTLED_SED_MASS})
        a->alloc(nc, "lake attached total");
    for (fixed_array_2d<double>* a :
         {&q.ov_lake_sed_source, &q.chan_lake_sed_source, &q.lake_tot_mass,
          &q.lake_sed_contam_source, &q.lake_fraction_dissolved})
        a->alloc(nc, nl, "lake attached array");
    q.lake_sed_contam_conc.alloc(nc, nl, K, "lake_sed_contam_conc");
    q.lake_sed_fract_attached.alloc(nc, nl, K, "lake_sed_fract_attached");
    for (int c = 1; c <= nc; ++c)
        for (int L = 0; L <= nl; ++L)
            q.lake_fraction_dissolved[c][L] = 1.0;
}

// Sets the starting values from the input; q and in are the same state. Structure links are
// skipped, lake links fill their lake's concentration, mass and decay, and other links fill each
// of their nodes.
void initial_values(main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    quality_state& q = *var->quality;
    const quality_state& in = q;
    // Example: a rate of 0.864 per day gives 1e-5 per second.
    const double k = in.chan_decay_coef_per_day / kDaySeconds;
    for (int l = 1; l <= ch.links; ++l) {
        if (is_structure(ch.ltype[l])) continue;
        if (is_lake(ch.ltype[l])) {
            const int L = ch.lake2link[l];
            // Skips a lake link whose lake number is out of range, and every lake link when the
            // lake arrays were not made.
            if (L < 1 || L > ch.num_lakes || q.lake_conc == nullptr) continue;
            for (int c = 1; c <= q.num_constituents; ++c) {
                q.lake_conc[c][L] = in.init_chan_conc;
                q.lake_mass[c][L] = ch.lake_volume[L] * q.lake_conc[c][L];
                // The totals are kept in kg as mass/1000. Example: volume 2000 and concentration 3
                // give a lake mass of 6000 and add 6 to both totals.
                q.LAKE_MASS_INIT[c] += q.lake_mass[c][L] / 1000.0;
                q.GLOBAL_MASS_INIT[c] += q.lake_mass[c][L] / 1000.0;
                q.lake_decay_coef[c][L] = k;
                // The total holds the dissolved mass too, so the first re-partitioning
                // keeps the lake's initial mass.
                if (q.lake_tot_mass != nullptr) q.lake_tot_mass[c][L] = q.lake_mass[c][L];
            }
            continue;
        }
        for (int n = 1; n <= ch.nx[l]; ++n) {
            const int x = n + l * ch.node_dim;
            for (int c = 1; c <= q.num_constituents; ++c) {
                q.chan_decay_coef[c][x] = k;
                q.chan_node_disp.data()[c][x] = in.chan_disp_coef;
                // Decay and dispersion are set on every node, but a node with no flow area gets no
                // concentration here.
                if (ch.area[n][l] > kTinyArea) chan_con_node_conc_set(var, c, x, in.init_chan_conc);
            }
        }
    }
}

} // namespace

// Does nothing unless channel constituent transport is on. If the output file fails to open, the
// run stops after the node arrays exist but before the lake arrays, the attached arrays and the
// initial values. initial_values runs last because it writes lake and attached arrays only when
// they were made.
void Setup_Channel_Contaminants(main_var_struct* var) {
    if (!quality_view(var)->chan_con_trans) return;
    quality_state& q = *var->quality;
    make_arrays(var);
    // A stream that is already open is kept; the file is opened for writing only otherwise.
    if (!q.con_output_fp && !q.con_output_fp.open(q.chan_con_output_file, "w")) {
        raise_error(ERR_STOP, quality_msg::kChanConOutputOpen, q.chan_con_output_file);
        main_err(&errptr);
        return;
    }
    if (chan_view(var)->lakes_present) make_lake_arrays(var);
    if (var->quality_opts->sediment_contam) make_sed_arrays(var);
    initial_values(var);
}

// Adds nothing to the totals without transport or without the channel's chan_node_mass.
void chan_con_init_masses(main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    if (!quality_view(var)->chan_con_trans || ch.chan_node_mass == nullptr) return;
    quality_state& q = *var->quality;
    for (int c = 1; c <= q.num_constituents; ++c)
        for (int l = 1; l <= ch.links; ++l) {
            // Only ordinary channel links hold node mass; structures, lakes and flooded links are
            // left out.
            if (!is_not_structure_lake_or_flooded(ch.ltype[l])) continue;
            for (int n = 1; n <= ch.nx[l]; ++n) {
                const int x = n + ch.node_dim * l;
                const bool dry = ch.area[n][l] <= kTinyArea;
                const double conc = dry ? 0.0 : ch.chan_conc.data()[c][x];
                // Mass is concentration × flow area × link spacing. Example: 2 × 3 m2 × 100 m
                // gives 600, which adds 0.6 to each total. A dry node is written with zero mass
                // and zero concentration.
                const double m = dry ? 0.0 : conc * ch.area[n][l] * ch.chan_dx[l];
                chan_con_node_set(var, c, x, m, conc);
                // With attached transport, the total node mass starts equal to the dissolved mass,
                // since every dissolved fraction starts at 1.
                if (q.chan_tot_node_mass != nullptr) q.chan_tot_node_mass[c][x] = m;
                q.CHAN_MASS_INIT[c] += m / 1000.0;
                q.GLOBAL_MASS_INIT[c] += m / 1000.0;
            }
        }
}
