// Overland-channel exchange over the banks of the stream cells.
#include "channel/lateral_inflow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/channel_state.h"
#include "channel/hydraulics.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/cell_water.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "overland/surface.h"
#include "quality/quality_view.h"
#include "soil/soil_options.h"

namespace {

// Submergence table: when the head ratio equals h_factors[i], flow is q_factors[i] times free weir
// flow. Ratios up to 0.76 give no reduction, and a ratio of 1 gives no flow.
constexpr double h_factors[11] = {0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.76, 0.8, 0.95, 1.0};
constexpr double q_factors[11] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 0.947, 0.75, 0.0};

constexpr double kWeirCoeff = 3.40978982734; // broad-crested bank weir, m^0.5/s
constexpr double kTwoThirds = 0.6666666666666666;

// MODE_NONE and MODE_BLOCKED both leave Q at zero; MODE_BLOCKED also skips the volume step.
enum exchange_mode { MODE_NONE, MODE_WEIR, MODE_MANNING, MODE_BLOCKED };

// The choice made for one grid-stream entry.
struct exchange_choice {
    exchange_mode mode = MODE_NONE;
    bool out = false; // out of the channel onto the cell
    double hu = 0.0, hd = 0.0, hm = 0.0, cap = 0.0;
};

// At these boundary codes, exchanged water is booked in hb_in or hb_out instead of changing the
// cell's depth.
bool is_head_boundary(int code) { return code == 2 || code == 3 || code == 8 || code == 9; }

} // namespace

// The ratio is (hd/hu)^p, interpolated linearly in the table. For r = 0.9, between 0.8 and 0.95,
// the factor is 0.75 + 0.197 * (0.95 - 0.9) / 0.15 ≈ 0.816. Callers pass hu only when it is above
// 1e-16.
double submerged_weir_lookup(double hu, double hd, double p) {
    const double r = std::pow(hd / hu, p);
    if (r < h_factors[0] + 1e-7) return 1.0;
    if (r > h_factors[10] - 1e-7) return 0.0;
    for (int i = 0; i < 10; ++i) {
        // A ratio within 1e-4 of a table row returns that row's factor directly.
        if (std::fabs(r - h_factors[i]) < 1e-4) return q_factors[i];
        if (h_factors[i] < r && r < h_factors[i + 1])
            return q_factors[i + 1] + (q_factors[i] - q_factors[i + 1]) * (h_factors[i + 1] - r) /
                                          (h_factors[i + 1] - h_factors[i]);
    }
    return 0.0;
}

// Each grid-stream entry's flow Q (positive into the channel) is added to qlat per unit length and
// to gst_qlat. The return value is the Sacramento and conceptual groundwater volume delivered this
// step.
double lateral_inflow(main_var_struct* var, double step_len, double* hb_in_vol,
                      double* hb_out_vol) {
    refresh_overland_roughness(var);
    // gst_qlat holds only this call's flows, while qlat[j][l] is added to.
    for (int s = 1; s <= var->chan->streamcells; ++s)
        for (int k = 1; k <= var->chan->gst_ncellsingrid[s]; ++k)
            var->chan->gst_qlat[s][k] = 0.0;
    double hb_in = 0.0, hb_out = 0.0, sac_vol = 0.0, cgw_vol = 0.0;
    const double A = var->gridsize * var->gridsize;
    // The last entry visited names the node and link in the NaN message.
    int last_node = 0, last_link = 0;

    for (int s = 1; s <= var->chan->streamcells; ++s)
        for (int k = 1; k <= var->chan->gst_ncellsingrid[s]; ++k) {
            const int l = var->chan->gst_link[s][k], j = var->chan->gst_node[s][k],
                      c = var->chan->gst_gnum[s][k];
            const double p = var->chan->gst_pct[s][k];
            last_node = j;
            last_link = l;
            const int lt = var->chan->ltype[l];
            // Lake, structure and flooded links exchange nothing. With lakes present, lake cells
            // and taken nodes (j > nx) are skipped as well.
            if (is_structure_lake_or_flooded(lt)) continue;
            if (var->chan->lakes_present && (var->chan->lake_mask[c] > 0 || j > var->chan->nx[l]))
                continue;
            const double dx = var->chan->chan_dx[l];

            if (var->soil_opts->sacramento) {
                // Basin model outflow is split over entries by weight and spread over the channel
                // length.
                const double w = var->chan->gst_sac_weight[s][k] * var->chan->sac_outflow_cms;
                var->chan->qlat[j][l] += w / dx;
                sac_vol += w * step_len;
            }
            if (var->soil_opts->conceptual_gw) {
                const double w = var->chan->gst_cgw_weight[s][k] * var->chan->congw_outflow_cms;
                var->chan->qlat[j][l] += w / dx;
                cgw_vol += w * step_len;
            }
            const bool hb = overland_view(var)->sw.ov_boundary &&
                            is_head_boundary(overland_view(var)->boundary_type[c]);

            // h is the cell depth, E the ground, W the water surface, Y the channel stage, D the
            // stage above ground and B the bank top (bed plus bankfull depth).
            const double L = dx * p; // bank length in the cell
            const double h = overland_view(var)->h[c], E = var->elev[c], W = E + h;
            const double Y = var->chan->yp[j][l], D = Y - E;
            const double B = var->chan->bel[j][l] + var->chan->bankfull_dep[j][l];
            auto Qw = [L](double hu, double hd) {
                return kWeirCoeff * submerged_weir_lookup(hu, hd, 1.5) * L * std::pow(hu, 1.5);
            };
            // Manning flow toward the channel over half a cell, with slope (Y - W) / (gridsize /
            // 2).
            auto Qm = [&](double hm) {
                const double S = (Y - W) / (var->gridsize / 2.0);
                return 2.0 * (1.0 / overland_view(var)->ov_mann_exp[c]) * std::pow(hm, kTwoThirds) *
                       std::sqrt(std::fabs(S)) * hm * L;
            };
            // Critical-depth flow at two thirds of hu caps overbank outflow.
            auto Qc = [L](double hu) {
                const double yc = kTwoThirds * hu;
                return 2.0 * 0.8944 * std::sqrt(9.81 * yc) * yc * L;
            };
            const bool backwater = is_backwater(lt) || var->overland_opts->overland_backwater;
            const bool overbank = is_overbank(lt) || var->chan->overbank_flow;

            // Later blocks overwrite x, so an overbank case replaces a backwater choice when both
            // options are set.
            exchange_choice x;
            // Inflow over the bank: a weir, or Manning when the channel drowns it.
            auto inflow = [&](double hu, double hd) {
                x = exchange_choice();
                x.hu = hu;
                x.hd = std::max(hd, 0.0);
                if (hu > 1e-16) {
                    x.mode = MODE_WEIR;
                    x.cap = Qw(x.hu, x.hd);
                    // Above 0.66 submergence, Manning flow is used, capped by the reduced weir
                    // flow.
                    if (x.hd / x.hu > 0.66) {
                        x.mode = MODE_MANNING;
                        x.hm = (h + D) / 2.0;
                    }
                }
            };
            auto outflow = [&](double hu, double hd, double hm) {
                x = exchange_choice();
                x.out = true;
                x.hu = hu;
                x.hd = hd;
                if (hu > 1e-16) {
                    x.mode = MODE_MANNING;
                    x.cap = Qw(hu, hd);
                    x.hm = hm;
                }
            };
            // With neither option set, a free weir runs on the cell's whole depth.
            if (!backwater && !overbank) {
                x.mode = MODE_WEIR;
                x.cap = h > 1e-16 ? kWeirCoeff * L * std::pow(h, 1.5) : 0.0;
            }
            if (backwater) {
                // There is no inflow when the channel is at or above the cell surface, or the
                // surface is at or below the bank top. For B = 10, W = 10.4 and Y = 10.1, the
                // heads over the bank are 0.4 and 0.1, a ratio of 0.25, so the weir is free.
                if (Y >= W || W <= B)
                    x.mode = MODE_BLOCKED;
                else if (E > B)
                    inflow(h, D);
                else
                    inflow(W - B, Y - B);
            }
            if (overbank) {
                // A channel above both the bank top and the cell surface spills out, with heads
                // measured over the bank top.
                if (B > E && Y > B && Y > W)
                    outflow(Y - B, std::max(W - B, 0.0), (h + D) / 2.0);
                else if (B > E && !backwater)
                    inflow(h, D);
                else if (B <= E && W >= Y && !backwater)
                    inflow(h, D);
                else if (B <= E && W < Y && E > var->chan->bel[j][l])
                    outflow(D, h, (D + h) / 2.0);
            }

            double Q = 0.0;
            if (x.mode == MODE_WEIR) {
                Q = x.cap;
            } else if (x.mode == MODE_MANNING) {
                Q = x.hm > 1e-16 ? Qm(x.hm) : 0.0;
                Q = std::min(Q, x.cap);
            }
            if (overbank && x.out && x.hu > 1e-16) Q = std::min(Q, Qc(x.hu));

            if (x.mode != MODE_BLOCKED && Q != 0.0) {
                double V = Q * step_len;
                if (!x.out) {
                    if (hb) {
                        hb_in += V;
                    } else if (h * A - V < -1e-16) {
                        Q = h * A / step_len;
                        ov_empty_cell(var, c);
                    } else {
                        ov_take_bank_exchange(var, c, -(V / A));
                    }
                } else {
                    // Channel water above the level Y - hu over this bank length.
                    var->chan->yp[j][l] = Y - x.hu;
                    var->chan->chan_depth[j][l] = var->chan->yp[j][l] - var->chan->bel[j][l];
                    ex_section_all(var, EX_STAGE_TO_AREA);
                    const double lowered = var->chan->area[j][l];
                    var->chan->yp[j][l] = Y;
                    var->chan->chan_depth[j][l] = Y - var->chan->bel[j][l];
                    ex_section_all(var, EX_STAGE_TO_AREA);
                    // The exchangeable volume is the area difference times the bank length dx * p.
                    const double avail = (var->chan->area[j][l] - lowered) * dx * p;
                    // At most the fraction overbank_max_dv of it leaves in one step.
                    if (avail <= 0.0)
                        Q = 0.0;
                    else if ((avail - V) / avail < 1.0 - var->chan->overbank_max_dv)
                        Q = avail * var->chan->overbank_max_dv / step_len;
                    // Negative Q is flow out of the channel onto the cell.
                    Q = -Q;
                    V = Q * step_len;
                    if (hb) {
                        hb_out += -V;
                    } else {
                        ov_take_bank_exchange(var, c, -V / A);
                        // The cell never ends above the channel's surface.
                        if (overland_view(var)->h[c] + E - Y > 1e-12) {
                            const double e = overland_view(var)->h[c] + E - Y;
                            ov_take_bank_exchange(var, c, -e);
                            // Water pushed back above the channel surface reduces the outflow by
                            // the same volume.
                            Q += e * A / step_len;
                        }
                    }
                }
            }
            var->chan->qlat[j][l] += Q / dx;
            var->chan->gst_qlat[s][k] += Q;
            // The exchanged volumes are kept per cell and per entry for constituent transport.
            if (quality_view(var)->con_trans) {
                var->chan->ov_qlat_vol[c] += Q * step_len;
                var->chan->gst_Vlat[s][k] += Q * step_len;
            }
        }

    *hb_in_vol = hb_in;
    *hb_out_vol = hb_out;
    // What the basin models deliver is booked as it arrives; conceptual groundwater feeds the
    // channel from outside both balances.
    var->chan->sac_handover.delivered_vol += sac_vol;
    var->chan->congw_handover.delivered_vol += cgw_vol;
    // Conceptual groundwater also counts in the run's and the event's groundwater-to-channel
    // totals.
    var->chan->tot_gw_to_river_flux += cgw_vol;
    var->chan->event_gw_to_chan_vol += cgw_vol;
    const double soil_vol = sac_vol + cgw_vol;
    // A NaN from either basin model stops the run. The node and link reported are those of the
    // last entry visited.
    if (std::isnan(soil_vol)) {
        raise_error(ERR_STOP, channel_msg::kLateralNaN, static_cast<long>(last_node),
                    static_cast<long>(last_link));
        main_err(&errptr);
    }
    return soil_vol;
}

// The outflow rate and the handover start from zero.
void chan_sac_inflow_start(main_var_struct* var) {
    var->chan->sac_outflow_cms = 0.0;
    var->chan->sac_handover.reset();
}

void chan_congw_inflow_start(main_var_struct* var) {
    var->chan->congw_outflow_cms = 0.0;
    var->chan->congw_handover.reset();
}

// The handover gets the address of sac_outflow_cms, the rate lateral_inflow spreads over the
// entries.
void chan_sac_inflow_stage(main_var_struct* var, double cms, double now, double seconds) {
    var->chan->sac_handover.stage(&var->chan->sac_outflow_cms, cms, now, seconds);
}

void chan_congw_inflow_stage(main_var_struct* var, double cms, double now, double seconds) {
    var->chan->congw_handover.stage(&var->chan->congw_outflow_cms, cms, now, seconds);
}

namespace {

// Each stream cell's entries are copied one for one, so w must have at least the grid-stream
// shape.
void copy_entries(const channel_state& ch, double** to, const double* const* w) {
    for (int s = 1; s <= ch.streamcells; ++s)
        for (int g = 1; g <= ch.gst_ncellsingrid[s]; ++g)
            to[s][g] = w[s][g];
}

} // namespace

void chan_take_sac_weights(main_var_struct* var, const double* const* w) {
    copy_entries(*var->chan, var->chan->gst_sac_weight, w);
}

// gst_cgw_weight is allocated here as rows by cols before the copy. gst_sac_weight is not
// allocated here and must already exist.
void chan_take_cgw_weights(main_var_struct* var, const double* const* w, int rows, int cols) {
    var->chan->gst_cgw_weight.alloc(rows, cols, "gst_cgw_weight");
    copy_entries(*var->chan, var->chan->gst_cgw_weight, w);
}
