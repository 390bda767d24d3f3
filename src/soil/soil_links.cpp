/*
 * Builds the share of a model's outflow that each grid-stream entry (stream cell s, entry g)
 * receives, and hands the whole table to the channel. Sacramento weights are an entry's share of
 * total channel length times its cell's topographic factor, with the factors first scaled to sum
 * to 1. Conceptual groundwater weights come from each link's strip of upslope area. That strip is
 * found from the largest, smallest and second-largest areas along the link and along its upstream
 * and sibling links.
 */
#include "soil/soil_links.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "channel/channel_options.h"
#include "channel/channel_view.h"
#include "channel/lateral_inflow.h"
#include "framework/fixed_array.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "soil/soil_messages.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"

namespace {

// Sums and factors below this count as zero.
constexpr double kTiny = 1e-10;
// The weights must sum to 1 within this.
constexpr double kSumTolerance = 1e-9;
// Starting values of the largest channel area and of a link's largest and smallest area.
constexpr double kNoArea = -999.0;
constexpr double kNoMax = -99999.0;
constexpr double kNoMin = 999999999999.0;

// super_quiet silences only the weight-sum lines; the per-cell link areas and the CGW sum message
// print regardless.
bool screen_ok(const main_var_struct* var) {
    return !var->super_quiet;
}

} // namespace

void Setup_Sacramento_Links(main_var_struct* var) {
    if (!var->soil_opts->sacramento || input_view(var)->chan_explic != 1) return;
    const channel_state& ch = *chan_view(var);
    soil_state& soil = *var->soil;
    const bool topo = var->soil->topo_index != 0;
    double F = 0.0, Lt = 0.0;
    for (int s = 1; s <= ch.streamcells; ++s)
        for (int g = 1; g <= ch.gst_ncellsingrid[s]; ++g) {
            const int cell = ch.gst_gnum[s][g];
            // A cell whose factor is already at least kTiny is not added to F again, so a cell
            // holding several entries is counted once.
            if (soil.sac_chan_topo[cell] < kTiny) {
                const double f = topo ? soil.topo_dex[cell] : 1.0;
                soil.sac_chan_topo[cell] = f;
                F += f;
            }
            // Lt is the total channel length: the sum of each entry's gst_pct times its link's
            // spacing chan_dx.
            Lt += ch.gst_pct[s][g] * ch.chan_dx[ch.gst_link[s][g]];
        }
    for (int i = 1; i <= var->num_cells; ++i) {
        if (!(soil.sac_chan_topo[i] > 0.0)) continue;
        // The zero-sum check is reached only through a cell with a positive factor. Example:
        // factors 2, 3 and 5 give F = 10, which scales them to 0.2, 0.3 and 0.5.
        if (F < kTiny) {
            raise_error(ERR_STOP, "%s", soil_msg::kSacTopoSum);
            return;
        }
        soil.sac_chan_topo[i] /= F;
    }
    // The weights are made here and handed to the channel whole.
    fixed_array_2d<double> weight;
    weight.alloc(ch.streamcells, std::max(ch.gst_maxnodes, 1), "gst_sac_weight");
    double W = 0.0;
    for (int s = 1; s <= ch.streamcells; ++s)
        for (int g = 1; g <= ch.gst_ncellsingrid[s]; ++g) {
            // A weight that is not above 0 stops the run; this includes a NaN.
            const double w = ch.gst_pct[s][g] * ch.chan_dx[ch.gst_link[s][g]] / Lt *
                             soil.sac_chan_topo[ch.gst_gnum[s][g]];
            weight[s][g] = w;
            W += w;
            if (!(w > 0.0)) {
                raise_error(ERR_STOP, "%s", soil_msg::kSacWeightZero);
                return;
            }
        }
    double sum = 0.0;
    for (int s = 1; s <= ch.streamcells; ++s)
        for (int g = 1; g <= ch.gst_ncellsingrid[s]; ++g) {
            // Dividing by W makes the weights sum to 1 up to rounding. That sum is checked only
            // after the channel has taken the weights.
            weight[s][g] /= W;
            sum += weight[s][g];
        }
    chan_take_sac_weights(var, weight);
    if (screen_ok(var)) std::printf(soil_msg::kSacWeights, sum);
    if (std::fabs(sum - 1.0) > kSumTolerance) {
        raise_error(ERR_STOP, "%s", soil_msg::kSacWeightSum);
    }
}

void Setup_conceptual_gw_Links(main_var_struct* var) {
    if (!var->soil_opts->conceptual_gw || input_view(var)->chan_explic != 1) return;
    const channel_state& ch = *chan_view(var);
    const double* up = var->soil->upslope_area;
    const int links = ch.links;
    // The link map is read before the channel network, so its links are checked here.
    for (int r = 1; r <= var->rows; ++r)
        for (int c = 1; c <= var->cols; ++c) {
            const int cell = var->mask[r][c];
            // Only links above the network's count are refused here; cells with link 0 or less are
            // skipped in the loops below.
            if (cell == 0 || ch.con_link[cell] <= links) continue;
            raise_error(ERR_STOP, soil_msg::kCgwLinkRange, var->channel_opts->links_file.c_str(), r,
                        c, ch.con_link[cell], links);
            return;
        }
    // The weights are made here and handed to the channel whole.
    const int weight_cols = std::max(ch.gst_maxnodes, 1);
    fixed_array_2d<double> weight;
    weight.alloc(ch.streamcells, weight_cols, "gst_cgw_weight");

    // Amax is the largest upslope area of any masked cell on a link; every link's strip is divided
    // by it.
    double Amax = kNoArea;
    for (int r = 1; r <= var->rows; ++r)
        for (int c = 1; c <= var->cols; ++c) {
            const int cell = var->mask[r][c];
            if (cell == 0 || ch.con_link[cell] <= 0) continue;
            std::printf(soil_msg::kCgwLinkArea, cell, ch.con_link[cell], up[cell]);
            Amax = std::max(Amax, up[cell]);
        }

    // Largest and smallest area along each link, and the second largest (next).
    std::vector<double> mx(links + 1, kNoMax), mn(links + 1, kNoMin), next(links + 1, 0.0);
    std::vector<char> head(links + 1, 0);
    const auto each_entry = [&ch](auto f) {
        for (int s = 1; s <= ch.streamcells; ++s)
            for (int g = 1; g <= ch.gst_ncellsingrid[s]; ++g)
                f(s, g, ch.gst_link[s][g], ch.gst_gnum[s][g]);
    };
    each_entry([&](int, int, int l, int cell) {
        mx[l] = std::max(mx[l], up[cell]);
        mn[l] = std::min(mn[l], up[cell]);
    });
    // mn is overwritten below for links that have upstream links, so each link's own smallest area
    // is kept here to seed next.
    const std::vector<double> own_min = mn;
    for (int l = 1; l <= links; ++l) {
        next[l] = own_min[l];
        // A link with no upstream link is a head link. Any other link takes the largest area of
        // its first upstream link as its lower bound, so mx minus mn is the area the link gains
        // along its length.
        head[l] = ch.ndep[l] < 1;
        if (!head[l]) {
            mn[l] = mx[ch.uslinks[l][1]];
            if (mx[l] - mn[l] <= 0.0) next[l] = mn[l];
        }
    }
    // For a link that gains area, next ends as the largest entry area strictly below mx. Example:
    // areas 10, 40 and 70 give mx 70 and next 40.
    each_entry([&](int, int, int l, int cell) {
        if (!head[l] && mx[l] - mn[l] <= 0.0) return;
        if (mx[l] == mn[l] || mn[l] > mx[l]) return;
        const double a = up[cell];
        if (next[l] < a && a < mx[l]) next[l] = a;
    });

    // Strip area: what drains to the link directly, less the side inflow of its siblings.
    const double cell_area = var->gridsize * var->gridsize;
    std::vector<double> weightage(links + 1, 0.0);
    for (int l = 1; l <= links; ++l) {
        // Example: a link reaching 100 below an upstream link reaching 60 has a strip of 40.
        double strip = head[l] ? mx[l] : mx[l] - mn[l];
        const int d = ch.dslink[l];
        // Siblings' next areas are subtracted only at a confluence, and a sibling that gains no
        // area is skipped.
        if (strip > 0.0 && d >= 1 && d <= links && ch.ndep[d] > 1)
            for (int j = 1; j <= ch.ndep[d]; ++j) {
                const int u = ch.uslinks[d][j];
                if (u != l && mx[u] - mn[u] > 0.0) strip -= next[u];
            }
        // A strip of 0 or less becomes one cell's area.
        if (strip <= 0.0) strip = cell_area;
        // A link of one node has no spacing to share: it counts as one.
        const int spans = std::max(ch.nx1[l] - 1, 1);
        // Example: a strip of 40, nx1 of 5 (so 4 spans) and an Amax of 200 give a weightage of
        // 0.05.
        weightage[l] = strip / spans / Amax;
    }

    double sum = 0.0;
    each_entry([&](int s, int g, int l, int) {
        weight[s][g] = weightage[l] * ch.gst_pct[s][g];
        sum += weight[s][g];
    });
    if (screen_ok(var)) std::printf(soil_msg::kCgwWeights, sum);
    // Unlike the Sacramento case, a sum away from 1 only prints a message, because the weights are
    // rescaled below. Example: a sum of 0.8 multiplies each weight by 1.25.
    if (std::fabs(sum - 1.0) > kSumTolerance) std::printf("%s", soil_msg::kCgwWeightSum);
    // The channel must receive exactly the model's outflow.
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        raise_error(ERR_STOP, soil_msg::kCgwWeightBad, sum);
        return;
    }
    each_entry([&](int s, int g, int, int) { weight[s][g] /= sum; });
    chan_take_cgw_weights(var, weight, ch.streamcells, weight_cols);
}
