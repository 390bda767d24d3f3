/*
 * Computes the seepage between the aquifer and the channel network and between the aquifer and
 * channel lakes, from the current heads and depths. `chan_exchange_with_aquifer` copies pointers
 * and switches out of the run state into a `chan_aquifer_view`, then calls
 * `chan_aquifer_exchange`. That function first fills the per-cell lake rates, then walks every
 * grid-stream entry. Each entry gets a wetted height, a width from `chan_aquifer_exchange_width`
 * and a riverbed conductance, and its rate is added to its node's `qriv` weighted by `gst_pct`. A
 * final pass over the nodes zeroes NaNs and condenses the signs into the return code.
 */
#include "channel/aquifer_exchange.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

constexpr double kWet = 1e-16;        // a depth that counts as water without a water table
constexpr double kWetBed = 1e-6;      // a depth that counts as water over the aquifer
constexpr double kThinAquifer = 0.01; // m: an aquifer thinner than this feeds nothing

// A static water table has no aquifer bottom: its aquifer never runs empty.
double aquifer_bottom(const chan_aquifer_view& v, int cell) {
    return v.bottom_elev != nullptr ? v.bottom_elev[cell] : -HUGE_VAL;
}

// The entry takes part in the exchange.
bool takes_part(const chan_aquifer_view& v, int l, int n, int cell) {
    // Structures, lakes and flooded links never seep; with lakes present, nodes past `nx` of the
    // link are left out as well.
    if (is_structure_lake_or_flooded(v.ltype[l])) return false;
    if (v.lakes_present && n > v.nx[l]) return false;
    // With groundwater simulated on a water table, only cells whose `gwbound` is 4 exchange with
    // the stream.
    if (v.water_table && v.gw_simulation && v.gwbound[cell] != 4) return false;
    return true;
}

// Fills `gst_qlake` for every cell: positive when the aquifer head stands above the lake level and
// feeds the lake, negative when a ponded lake drains down.
void lakes(chan_aquifer_view& v) {
    const double W = v.gridsize;
    for (int c = 1; c <= v.num_cells; ++c) {
        const int L = v.lake_mask[c];
        double q = 0.0;
        // A lake without a bed (no thickness given) exchanges nothing.
        if (L > 0 && v.lakebed_thickness[L] > 0.0) {
            const double g = v.elev[c], le = v.lake_elev[L];
            // Conductance per unit length: soil Ks over the bed thickness, converted from cm to m,
            // times the cell width. For example, Ks 1e-6 m/s, a 50 cm bed and 30 m cells give 1e-6
            // / 0.5 * 30 = 6e-5 m/s.
            const double cond = v.ks_map[c] / (v.lakebed_thickness[L] / 100.0) * W;
            const bool ponded = le - g > kWet;
            if (!v.water_table) {
                // Without a water table a ponded lake only loses, at its depth above ground times
                // the conductance.
                q = ponded ? -(le - g) * cond : 0.0;
            } else if (v.gw_simulation && v.gwbound[c] != 7) {
                q = 0.0;
            } else {
                const double h = v.elevgw[c], b = aquifer_bottom(v, c);
                // A head at or below ground, or an aquifer thinner than `kThinAquifer`, cannot
                // feed the lake; the lake then drains only if it is ponded and the aquifer bottom
                // lies below its surface.
                if (h <= g || h - b <= kThinAquifer)
                    q = (b < le && ponded) ? -(le - g) * cond : 0.0;
                else
                    q = (h - le) * cond;
            }
        }
        // Cells outside lakes, or in lakes without a bed, are written as 0 so no earlier rate
        // survives.
        v.gst_qlake[c] = q;
    }
}

} // namespace

// Width of the wetted section at height y. For a trapezoid it is the top width, bottom +
// 2·y·slope; for example, bottom 2 m, slope 1.5 and y 1 m give 5 m. A double trapezoid widens at
// the second slope above bankfull. Any other non-breakpoint type gives 0.
double chan_aquifer_exchange_width(const chan_aquifer_view& v, int n, int l, double y,
                                   bool* bad_table) {
    const int type = v.ltype[l];
    if (is_trapezoid(type)) return v.bottom[n][l] + 2.0 * y * v.sslope[n][l];
    if (is_double_trap(type)) {
        const double main = v.bottom[n][l] + 2.0 * y * v.sslope[n][l];
        const double bank = v.bankfull_dep[n][l];
        return y > bank ? main + 2.0 * (y - bank) * v.sslope2[n][l] : main;
    }
    if (!is_breakpoint(type)) return 0.0;
    const int t = v.table_num[n][l];
    // A table number outside 1..max_table sets `*bad_table` and gives width 0; the caller then
    // stops the run.
    if (t > v.max_table || t < 1) {
        *bad_table = true;
        return 0.0;
    }
    const double s = v.ht_spc[t];
    const int nh = v.numhts[t];
    // Below the first table height, the width grows as y^(5/3) and meets xtw[1] at y = s.
    if (y < s) return v.xtw[1][t] / std::pow(s, 5.0 / 3.0) * std::pow(y, 5.0 / 3.0);
    if (y <= nh * s) {
        // Linear interpolation between heights i·s and (i+1)·s. For example, s 0.5, nh 4 and y 1.2
        // give i 2 and f 0.4, so the width is xtw[2] + 0.4·(xtw[3] − xtw[2]). When y equals nh·s
        // exactly, i equals nh and xtw[nh] is returned as is.
        const int i = static_cast<int>(y / s);
        if (i + 1 > nh) return v.xtw[i][t];
        const double f = (y - i * s) / s;
        return v.xtw[i][t] + f * (v.xtw[i + 1][t] - v.xtw[i][t]);
    }
    // Above the top of the table, the last segment's slope is extended linearly.
    return v.xtw[nh][t] + ((y - nh * s) / s) * (v.xtw[nh][t] - v.xtw[nh - 1][t]);
}

int chan_aquifer_exchange(chan_aquifer_view& v) {
    // Lake exchange runs whenever it is enabled, even if stream seepage is off.
    if (v.lake_gw_exchange == 1 && v.gst_qlake != nullptr) lakes(v);
    if (!v.stream_loss) return 0;

    // Shortcut: nothing can exchange.
    bool any = false;
    // Stops at the first entry that could exchange: a wet channel, or an aquifer head above the
    // bed.
    for (int s = 1; s <= v.streamcells && !any; ++s)
        for (int k = 1; k <= v.gst_ncellsingrid[s] && !any; ++k) {
            const int l = v.gst_link[s][k], n = v.gst_node[s][k], cell = v.gst_gnum[s][k];
            if (!takes_part(v, l, n, cell)) continue;
            const double depth = v.chan_depth[n][l];
            if (!v.water_table)
                any = depth > kWet;
            else
                any = v.elevgw[cell] > v.bel[n][l] || depth > kWetBed;
        }
    // Both outputs are cleared before the shortcut return, so a step with no exchange leaves zeros
    // rather than the last step's rates.
    for (int l = 1; l <= v.links; ++l)
        for (int n = 1; n <= v.og_nx1[l]; ++n)
            v.qriv[n][l] = 0.0;
    for (int s = 1; s <= v.streamcells; ++s)
        for (int k = 1; k <= v.gst_ncellsingrid[s]; ++k)
            v.gst_qriv[s][k] = 0.0;
    if (!any) return 0;

    for (int s = 1; s <= v.streamcells; ++s)
        for (int k = 1; k <= v.gst_ncellsingrid[s]; ++k) {
            const int l = v.gst_link[s][k], n = v.gst_node[s][k], cell = v.gst_gnum[s][k];
            if (!takes_part(v, l, n, cell)) continue;
            const double depth = v.chan_depth[n][l], bed = v.bel[n][l];
            double y = 0.0;
            const double h = v.water_table ? v.elevgw[cell] : 0.0;
            const double surface = bed + depth;
            // Picks the height that sets the wetted width. A perched or absent water table uses
            // the channel depth, or 0 when nearly dry. A head inside the water column uses the
            // depth. A head above the water surface uses the head above the bed.
            if (!v.water_table || h <= bed)
                y = depth > kWetBed ? depth : 0.0;
            else if (h <= surface)
                y = depth;
            else
                y = h - bed;
            bool bad = false;
            const double P = chan_aquifer_exchange_width(v, n, l, y, &bad);
            if (bad) {
                raise_error(ERR_STOP, err_outlet::error_stream, "%s", channel_msg::kExBpTableMax);
                main_err(&errptr);
                return 0;
            }
            // Riverbed conductance in 1/s: conductivity per hour divided by 3600, then by the bed
            // thickness.
            const double C = (v.riverbed_k[n][l] / 3600.0) / v.riverbed_thickness[n][l];
            double q = 0.0;
            if (!v.water_table)
                q = depth > kWet ? -depth * C * P : 0.0;
            else if (h <= bed)
                q = depth > kWetBed ? -depth * C * P : 0.0;
            else if (h <= surface)
                q = h < v.elev[cell] ? (h - surface) * C * P : 0.0;
            else
                q = h - aquifer_bottom(v, cell) >= kThinAquifer ? (h - surface) * C * P : 0.0;
            v.gst_qriv[s][k] = q;
            // A node collects the rates of all entries on it, each weighted by its share
            // `gst_pct`.
            v.qriv[n][l] += q * v.gst_pct[s][k];
        }

    int result = 0;
    for (int l = 1; l <= v.links; ++l)
        for (int n = 1; n <= v.og_nx1[l]; ++n) {
            double& q = v.qriv[n][l];
            if (std::isnan(q)) {
                std::printf(channel_msg::kQrivNaN, static_cast<long>(n), static_cast<long>(l));
                std::puts(channel_msg::kQrivZeroed);
                std::puts(channel_msg::kCheckInput);
                q = 0.0;
            }
            // Any node that gains gives 1, and this is never lowered afterwards. Without a gain, a
            // losing node that holds water gives 2.
            if (q > 0.0)
                result = 1;
            else if (result == 0 && q != 0.0 && v.chan_depth[n][l] > 0.0)
                result = 2;
        }
    return result;
}

int chan_exchange_with_aquifer(main_var_struct* var) {
    channel_state& ch = *var->chan;
    const subsurface_state& gw = *subsurface_view(var);
    chan_aquifer_view v;
    v.links = ch.links;
    v.ltype = ch.ltype;
    v.nx = ch.nx;
    // Links without an `og_nx1` array use `nx` as their node count.
    v.og_nx1 = ch.og_nx1 != nullptr ? ch.og_nx1.get() : ch.nx.get();
    v.bel = ch.bel;
    v.chan_depth = ch.chan_depth;
    v.bottom = ch.bottom;
    v.sslope = ch.sslope;
    v.sslope2 = ch.sslope2;
    v.bankfull_dep = ch.bankfull_dep;
    v.table_num = ch.table_num;
    v.max_table = ch.num_xsec_tables;
    v.xtw = ch.xtw;
    v.numhts = ch.numhts;
    v.ht_spc = ch.ht_spc;
    v.riverbed_k = ch.Krb;
    v.riverbed_thickness = ch.Mrb;
    v.streamcells = ch.streamcells;
    v.gst_ncellsingrid = ch.gst_ncellsingrid;
    v.gst_link = ch.gst_link;
    v.gst_node = ch.gst_node;
    v.gst_gnum = ch.gst_gnum;
    v.gst_pct = ch.gst_pct;
    v.num_cells = var->num_cells;
    v.elevgw = gw.elevgw;
    v.bottom_elev = gw.bottom_elev;
    v.elev = var->elev;
    v.gwbound = gw.gwbound;
    v.ks_map = soil_view(var)->ks_map;
    v.lakes_present = ch.lakes_present;
    v.lake_mask = ch.lake_mask;
    v.lake_elev = ch.lake_elev;
    v.lakebed_thickness = ch.Mlake;
    v.gridsize = var->gridsize;
    v.gw_simulation = gw.gw_simulation;
    v.water_table = var->subsurface_opts->water_table;
    // Lake and stream exchange are switched on only when the arrays they read and write exist.
    v.lake_gw_exchange = ch.lake_gw_exchange == 1 && ch.Mlake != nullptr &&
                         ch.lake_mask != nullptr && soil_view(var)->ks_map != nullptr;
    v.stream_loss = ch.stream_loss && ch.qriv != nullptr && ch.Krb != nullptr;
    v.qriv = ch.qriv;
    v.gst_qriv = ch.gst_qriv;
    v.gst_qlake = ch.gst_qlake;
    return chan_aquifer_exchange(v);
}
