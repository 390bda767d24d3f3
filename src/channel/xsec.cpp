#include "channel/xsec.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "channel/channel_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/linktype.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "quality/quality_view.h"

namespace {

// A level holds at most this many wet segments.
constexpr int kMaxSegments = 49;
constexpr double kTwoThirds = 0.6666666666666666;
// Level-count limits of a given section's table.
constexpr int kMinLevels = 1;
// Level-spacing limits of a given section's table (m), both ends allowed.
constexpr double kMinSpacing = 0.0001;
constexpr double kMaxSpacing = 1.0;
// Bed update: iteration cap and relative volume tolerance.
constexpr int kMaxUpdateIterations = 500;
constexpr double kUpdateTolerance = 1e-5;

// Which routine builds a table: the wording of the many-islands message differs.
enum class table_caller { interp, other };

// The wet segments of a section at one water level: breakpoint indices and edge stations.
struct wet_segments {
    int count = 0;
    bool overflow = false; // a 50th segment was met and left out
    int left[kMaxSegments + 1] = {};
    int right[kMaxSegments + 1] = {};
    double xl[kMaxSegments + 1] = {};
    double xr[kMaxSegments + 1] = {};
};

double sq(double a) {
    return a * a;
}

// Station at which the level w crosses the bed between points i-1 and i. Two neighbours at the
// same elevation lie both at the level; the edge is then the station `flat` (no division).
double edge(const double* x, const double* y, int i, double w, double flat) {
    if (y[i] == y[i - 1]) return flat;
    return x[i - 1] + (w - y[i - 1]) * (x[i] - x[i - 1]) / (y[i] - y[i - 1]);
}

// Scans breakpoints 1..m at level w. With `initial_test` a first point at or below the level
// starts wet. `z_link` > 0 prints the equal-neighbours message (with that link) when a segment
// opens between two points lying exactly at the level.
void find_segments(const double* x, const double* y, int m, double w, bool initial_test, int z_link,
                   wet_segments& s) {
    s.count = 0;
    s.overflow = false;
    bool wet = false;
    int open_point = 0;
    int left = 0;
    double xl = 0.0;
    auto close = [&](int right, double xr) {
        if (s.count == kMaxSegments) {
            s.overflow = true;
            return;
        }
        ++s.count;
        s.left[s.count] = left;
        s.xl[s.count] = xl;
        s.right[s.count] = right;
        s.xr[s.count] = xr;
    };
    if (initial_test && y[1] <= w) {
        wet = true;
        open_point = 1;
        left = 1;
        xl = x[1];
    }
    for (int i = 1; i <= m; ++i) {
        if (!wet && y[i] <= w) {
            wet = true;
            open_point = i;
            if (i == 1) {
                left = 1;
                xl = x[1];
            } else {
                left = i - 1;
                if (y[i] == y[i - 1] && z_link > 0) {
                    std::printf(channel_msg::kEqualNeighbours, z_link);
                    FreeAndExit();
                }
                xl = edge(x, y, i, w, x[i]);
            }
        }
        if (wet && y[i] >= w && i != open_point) {
            close(i, edge(x, y, i, w, x[i - 1]));
            wet = false;
        }
    }
    if (wet) close(m, x[m]);
}

// Prints the many-islands lines of `link` and raises the stop code.
void report_islands(table_caller who, int link) {
    raise_error(ERR_STOP, std::string(who == table_caller::interp ? channel_msg::kIslandsFirstInterp
                                                                  : channel_msg::kIslandsFirst) +
                              err_format(channel_msg::kIslandsRest, link));
    main_err(&errptr);
}

// Area and wetted perimeter of one wet segment at level w, added to a and p.
void segment_strips(const double* x, const double* y, double w, int left, int right, double xl,
                    double xr, double& a, double& p) {
    if (right == left + 1) {
        // The wet part lies between two neighbouring breakpoints (against an end point of the
        // section): one strip under the level over the bed line between them.
        const double span = x[right] - x[left];
        auto depth = [&](double xs) {
            const double bed = span == 0.0 ? std::min(y[left], y[right])
                                           : y[left] + (y[right] - y[left]) * (xs - x[left]) / span;
            return std::max(0.0, w - bed);
        };
        const double dl = depth(xl), dr = depth(xr);
        a += 0.5 * (dl + dr) * (xr - xl);
        p += std::sqrt(sq(xr - xl) + sq(dl - dr));
        return;
    }
    a += 0.5 * (w - y[left + 1]) * (x[left + 1] - xl);
    p += std::sqrt(sq(w - y[left + 1]) + sq(x[left + 1] - xl));
    for (int i = left + 2; i <= right - 1; ++i) {
        a += 0.5 * ((w - y[i]) + (w - y[i - 1])) * (x[i] - x[i - 1]);
        p += std::sqrt(sq(y[i] - y[i - 1]) + sq(x[i] - x[i - 1]));
    }
    a += 0.5 * (w - y[right - 1]) * (xr - x[right - 1]);
    p += std::sqrt(sq(w - y[right - 1]) + sq(xr - x[right - 1]));
}

// Levels 1..levels of table t from breakpoints 1..m, level j at ymin + j x spacing.
void build_levels(main_var_struct* var, const double* x, const double* y, int m, int levels,
                  double spacing, double ymin, double inv_n, int t, int link, table_caller who) {
    wet_segments s;
    bool reported = false;
    for (int j = 1; j <= levels; ++j) {
        const double w = ymin + j * spacing;
        find_segments(x, y, m, w, true, who == table_caller::interp ? link : 0, s);
        if (s.overflow && !reported) {
            report_islands(who, link);
            reported = true;
        }
        double top = 0.0, a = 0.0, p = 0.0;
        for (int k = 1; k <= s.count; ++k) {
            top += s.xr[k] - s.xl[k];
            segment_strips(x, y, w, s.left[k], s.right[k], s.xl[k], s.xr[k], a, p);
        }
        const double k_conv = p > 0.0 ? a * std::pow(a / p, kTwoThirds) * inv_n : 0.0;
        var->chan->xarea[j][t] = a;
        var->chan->xtw[j][t] = top;
        var->chan->xp[j][t] = p;
        var->chan->xk[j][t] = k_conv;
    }
}

// Stops the run through the fatal channel code, naming the channel input file.
void fatal_channel(const main_var_struct* var) {
    errptr.file = var->channel_opts->channel_input;
    raise_error(ERR_FATAL_CHANNEL_INPUT);
}

// Resamples breakpoints 1..m to np equally spaced stations between the smallest and largest
// station; elevations interpolated, the ends taken from the end pairs.
void resample(const double* x, const double* y, int m, int np, double* xo, double* yo) {
    double xmin = x[1], xmax = x[1];
    for (int i = 2; i <= m; ++i) {
        xmin = std::min(xmin, x[i]);
        xmax = std::max(xmax, x[i]);
    }
    for (int i = 1; i <= np; ++i) {
        const double xs = xmin + (i - 1) * (xmax - xmin) / (np - 1);
        xo[i] = xs;
        if (i == 1) {
            yo[i] = y[1];
        } else if (i == np) {
            yo[i] = y[m];
        } else {
            int j = m;
            for (int q = 1; q <= m; ++q)
                if (x[q] >= xs) {
                    j = q;
                    break;
                }
            j = std::max(j, 2);
            yo[i] = x[j] == x[j - 1]
                        ? y[j]
                        : y[j - 1] + (y[j] - y[j - 1]) * (xs - x[j - 1]) / (x[j] - x[j - 1]);
        }
    }
}

// The given sections nearest below and above node k (nodes at increasing order).
void neighbours(const xsec_link_sections& in, int k, int& lo, int& up) {
    lo = 0;
    up = 0;
    for (int s = 1; s <= in.num_sections && up == 0; ++s) {
        const int node = in.node_num_xsec[s];
        if (node < k) lo = node;
        if (node > k) up = node;
    }
}

// Tables of the nodes between two given sections of a non-erodible link.
void interpolate_tables(main_var_struct* var, const xsec_link_sections& in) {
    const int link = in.link;
    for (int k = in.first + 1; k < in.last; ++k) {
        bool given = false;
        for (int s = 1; s <= in.num_sections; ++s)
            given = given || in.node_num_xsec[s] == k;
        if (given) continue;
        int lo = 0, up = 0;
        neighbours(in, k, lo, up);
        if (lo == 0 || up == 0) continue;
        const int t = var->chan->table_num[k][link];
        const int t_lo = var->chan->table_num[lo][link], t_up = var->chan->table_num[up][link];
        const int levels = var->chan->numhts[t];
        const double s_lo = var->chan->ht_spc[t_lo], s_up = var->chan->ht_spc[t_up];
        const double s_k = s_lo + (s_up - s_lo) * (k - lo) / (up - lo);
        var->chan->ht_spc[t] = s_k;
        const double f = static_cast<double>(k - up) / (lo - up);
        double d = 0.0;
        for (int j = 1; j <= levels; ++j) {
            d += s_k;
            for (double** col : {var->chan->xarea.get(), var->chan->xtw.get(), var->chan->xp.get(),
                                 var->chan->xk.get()}) {
                const double v_up = xsec_sample(col, t_up, s_up, levels, d);
                const double v_lo = xsec_sample(col, t_lo, s_lo, levels, d);
                col[j][t] = v_up + (v_lo - v_up) * f;
            }
        }
    }
}

// Breakpoints of every node of an erodible link from the resampled sections, then the tables.
bool erodible_nodes(main_var_struct* var, const xsec_link_sections& in, int np) {
    const int link = in.link;
    double** xs = var->chan->xbp_lnn[var->chan->bplink[link]];
    double** ys = var->chan->ybp_lnn[var->chan->bplink[link]];
    auto copy = [&](int to, int from) {
        for (int i = 1; i <= np; ++i) {
            xs[to][i] = xs[from][i];
            ys[to][i] = ys[from][i];
        }
    };
    const int first_node = in.node_num_xsec[1];
    const int last_node = in.node_num_xsec[in.num_sections];
    for (int k = 1; k <= in.nx1; ++k) {
        bool given = false;
        for (int s = 1; s <= in.num_sections; ++s)
            given = given || in.node_num_xsec[s] == k;
        if (given) continue;
        if (in.num_sections == 1 || k < first_node) {
            copy(k, first_node);
        } else if (k > last_node) {
            copy(k, last_node);
        } else {
            int lo = 0, up = 0;
            neighbours(in, k, lo, up);
            const double f = static_cast<double>(k - up) / (lo - up);
            for (int i = 1; i <= np; ++i) {
                xs[k][i] = xs[up][i] + (xs[lo][i] - xs[up][i]) * f;
                ys[k][i] = ys[up][i] + (ys[lo][i] - ys[up][i]) * f;
            }
        }
    }
    bool ok = true;
    for (int k = 1; k <= in.nx1; ++k)
        ok = xsec_calculation(var, 1.0 / in.mannings_n, link, k) && ok;
    return ok;
}

} // namespace

double xsec_sample(double** col, int table, double spacing, int levels, double d) {
    const double top = levels * spacing;
    if (d > top)
        return col[levels][table] +
               (col[levels][table] - col[levels - 1][table]) * (d - top) / spacing;
    if (d < spacing) return (d / spacing) * col[1][table];
    const int i = static_cast<int>(std::floor(d / spacing));
    if (i >= levels) return col[levels][table];
    return col[i][table] + (col[i + 1][table] - col[i][table]) * (d - i * spacing) / spacing;
}

bool xsec_interp(main_var_struct* var, const xsec_link_sections& in, int* table_count) {
    const int link = in.link;
    const bool erodible = is_erodible(in.ltype);
    const int b = ++*table_count;
    int last_table = b;
    int levels = 0, pairs = 0;

    // Table numbering.
    if (erodible || in.num_sections == 1) {
        levels = in.tmp_numhts[1];
        pairs = in.tmp_numpairs[1];
        last_table = erodible ? b + in.nx1 - 1 : b;
    } else {
        const int p1 = in.tmp_numpairs[1], p2 = in.tmp_numpairs[2];
        levels = std::max(in.tmp_numhts[1], in.tmp_numhts[2]);
        pairs = std::min(p1, p2);
        if (p1 != p2) {
            std::printf(channel_msg::kPairsDiffer, link);
            std::printf(p2 > p1 ? channel_msg::kDropSecondPairs : channel_msg::kDropFirstPairs,
                        std::abs(p2 - p1));
        }
        if (in.tmp_numhts[1] != in.tmp_numhts[2]) std::printf(channel_msg::kLevelsDiffer, link);
        last_table = b + in.last - in.first;
    }
    if (last_table > var->chan->num_xsec_tables) {
        raise_error(ERR_STOP, channel_msg::kTableSpace, link);
        main_err(&errptr);
        return false;
    }
    const int stored_to = std::min(erodible || in.num_sections == 1 ? last_table : b + in.nx1 - 1,
                                   var->chan->num_xsec_tables);
    for (int t = b; t <= stored_to; ++t) {
        var->chan->numhts[t] = levels;
        var->chan->numpairs[t] = pairs;
    }
    for (int k = 1; k <= in.nx1; ++k) {
        if (erodible)
            var->chan->table_num[k][link] = b + k - 1;
        else if (in.num_sections == 1 || k <= in.first)
            var->chan->table_num[k][link] = b;
        else if (k <= in.last)
            var->chan->table_num[k][link] = var->chan->table_num[k - 1][link] + 1;
        else
            var->chan->table_num[k][link] = var->chan->table_num[in.last][link];
    }
    *table_count = last_table;

    // Tables (or resampled breakpoints) of the given sections.
    std::vector<double> x(static_cast<size_t>(var->chan->max_xsec_pairs) + 2);
    std::vector<double> y(x.size());
    for (int s = 1; s <= in.num_sections; ++s) {
        const int node = in.node_num_xsec[s];
        const int t = var->chan->table_num[node][link];
        // A later section uses its own pairs; the first two share the shorter count.
        int m = var->chan->numpairs[t];
        if (!erodible && s > 2) m = var->chan->numpairs[t] = in.tmp_numpairs[s];
        if (erodible) m = in.tmp_numpairs[s];
        double ymin = 0.0, ymax = 0.0;
        for (int p = 1; p <= m; ++p) {
            x[p] = in.xbp[p][s];
            y[p] = in.ybp[p][s];
            if (p == 1 || y[p] < ymin) ymin = y[p];
            if (p == 1 || y[p] > ymax) ymax = y[p];
        }
        if (erodible) {
            const int b_row = var->chan->bplink[link];
            resample(x.data(), y.data(), m, var->chan->numpairs[t], var->chan->xbp_lnn[b_row][node],
                     var->chan->ybp_lnn[b_row][node]);
            continue;
        }
        const int n_levels = var->chan->numhts[t];
        if (n_levels < kMinLevels || n_levels > kXsecMaxLevels) {
            raise_error(ERR_STOP, channel_msg::kLevelCount, n_levels, s, link);
            main_err(&errptr);
            return false;
        }
        const double spacing = (ymax - ymin) / n_levels;
        if (spacing < kMinSpacing || spacing > kMaxSpacing) {
            std::printf(channel_msg::kLevelSpacing, spacing, n_levels, s, link);
            fatal_channel(var);
            return false;
        }
        var->chan->ht_spc[t] = spacing;
        build_levels(var, x.data(), y.data(), m, n_levels, spacing, ymin, 1.0 / in.mannings_n, t,
                     link, table_caller::interp);
    }

    if (erodible) return erodible_nodes(var, in, pairs);
    if (in.num_sections > 1 && in.last - in.first > 1) interpolate_tables(var, in);
    return true;
}

bool xsec_calculation(main_var_struct* var, double inv_n, int link, int node) {
    const int t = var->chan->table_num[node][link];
    const int b = var->chan->bplink[link];
    if (t < 1 || b < 1 || var->chan->numpairs[t] < 3 || var->chan->numhts[t] < 1) {
        raise_error(ERR_STOP, channel_msg::kInvalidTable, link);
        main_err(&errptr);
        return false;
    }
    const int m = var->chan->numpairs[t];
    const int levels = var->chan->numhts[t];
    const double* x = var->chan->xbp_lnn[b][node];
    const double* y = var->chan->ybp_lnn[b][node];
    const double ymin = *std::min_element(y + 1, y + m + 1);
    const double ymax = *std::max_element(y + 1, y + m + 1);
    if (!(ymax > ymin)) {
        raise_error(ERR_STOP, channel_msg::kFlatSection, node, link);
        main_err(&errptr);
        return false;
    }
    const double spacing = (ymax - ymin) / levels;
    var->chan->ht_spc[t] = spacing;
    build_levels(var, x, y, m, levels, spacing, ymin, inv_n, t, link, table_caller::other);
    return true;
}

int xsec_update(main_var_struct* var) {
    if (var->chan->num_erodible_bp_links <= 0 || var->chan->xbp_lnn == nullptr ||
        quality_view(var)->ch_sand_vol == nullptr || var->chan->new_bel == nullptr ||
        var->chan->xsec_max_yp == nullptr || var->chan->ch_sand_vol0 == nullptr)
        return 0;
    // The lowest bed is fixed by the bed as it stands at the first update of the run.
    if (var->chan->xsec_low_bel == nullptr) {
        var->chan->xsec_low_bel.alloc(var->chan->node_dim, var->chan->link_dim, "xsec_low_bel");
        if (var->chan->xsec_low_bel == nullptr) return 0;
        for (int l = 1; l <= var->chan->links; ++l)
            for (int k = 1; k <= var->chan->node_dim; ++k)
                var->chan->xsec_low_bel[k][l] =
                    var->chan->bel[k][l] -
                    (var->chan->max_eros != nullptr ? var->chan->max_eros[k][l] : 0.0);
    }
    const size_t n_work = static_cast<size_t>(var->chan->max_xsec_pairs) + 2;
    std::vector<double> X(n_work), Y(n_work), y(n_work);
    wet_segments seg;
    int updated = 0;
    for (int link = 1; link <= var->chan->links; ++link) {
        if (!is_erodible_breakpoint(var->chan->ltype[link])) continue;
        const int b = var->chan->bplink[link];
        const double dx = var->chan->chan_dx[link];
        for (int node = 1; node <= var->chan->nx[link]; ++node) {
            const int t = var->chan->table_num[node][link];
            double dv =
                (var->chan->ch_sand_vol0[b][node] - quality_view(var)->ch_sand_vol[node][link][0]) /
                (1.0 - quality_view(var)->sed_porosity);
            double& new_bel = var->chan->new_bel[node][link];
            const double low = var->chan->xsec_low_bel[node][link];
            if (!(std::fabs(dv) > 1e-16 && (dv <= 1e-16 || new_bel > low))) continue;
            // Table numbers start at 1 across the breakpoint links, so the first nodes of the
            // file's first breakpoint link hold 1 to 3 and are updated like any other; only a
            // node without a table, or whose highest water stood below its bed, stops the update.
            const double depth =
                t >= 1 ? var->chan->xsec_max_yp[b][node] - var->chan->bel[node][link] : -1.0;
            if (t < 1 || depth < 0.0) {
                std::printf(channel_msg::kUpdateStopped, node, link);
                fatal_channel(var);
                return updated;
            }
            const int m = var->chan->numpairs[t];
            for (int i = 1; i <= m; ++i) {
                X[i] = var->chan->xbp_lnn[b][node][i];
                Y[i] = y[i] = var->chan->ybp_lnn[b][node][i];
            }
            const double ymin = *std::min_element(Y.begin() + 1, Y.begin() + m + 1);
            const int level =
                std::min(static_cast<int>(std::floor(depth / var->chan->ht_spc[t])) + 1,
                         var->chan->numhts[t]);
            double dz = dv / (var->chan->xp[level][t] * dx);
            if (std::fabs(dz) > depth) {
                std::fputs(channel_msg::kUpdateCapped, stdout);
                dz = dz < -1e-16 ? -depth : depth;
                dv = var->chan->xp[level][t] * dx * dz;
            }
            // A node whose water never rose above its bed takes no change.
            if (!(std::fabs(dv) > 1e-16)) continue;
            find_segments(X.data(), Y.data(), m, level * var->chan->ht_spc[t] + ymin, false, 0,
                          seg);
            if (seg.overflow) report_islands(table_caller::other, link);
            for (int iter = 1;; ++iter) {
                double vol = 0.0, perim = 0.0;
                for (int s = 1; s <= seg.count; ++s) {
                    const int ls = seg.left[s], rs = seg.right[s];
                    y[ls] = Y[ls];
                    for (int i = ls + 1; i <= rs; ++i) {
                        double f = std::min((Y[i] - ymin) / depth, 1.0);
                        if (dv < 0.0) f = std::sqrt(f);
                        y[i] -= (1.0 - f) * dz;
                        vol +=
                            0.5 * ((Y[i - 1] - y[i - 1]) + (Y[i] - y[i])) * (X[i] - X[i - 1]) * dx;
                        perim += std::sqrt(sq(y[i] - y[i - 1]) + sq(X[i] - X[i - 1]));
                    }
                }
                if (perim > 0.0) dz = (dv - vol) / (dx * perim);
                if (iter > kMaxUpdateIterations) {
                    std::printf(channel_msg::kUpdateNoConvergence, node, link);
                    fatal_channel(var);
                    return updated;
                }
                if (std::fabs((vol - dv) / dv) <= kUpdateTolerance) break;
            }
            // Measured from the bed of the stored section: without the bed adjusted that
            // section stays, the change is the whole change since it was set, and adding it
            // to the last new bed would take an earlier event's change again.
            const double lowest = *std::min_element(y.begin() + 1, y.begin() + m + 1);
            new_bel = var->chan->bel[node][link] + (lowest - ymin);
            if (new_bel < low) new_bel = low;
            ++updated;
            if (input_view(var)->sed_flags.adjust_channel_bed == 1) {
                for (int i = 1; i <= m; ++i)
                    var->chan->ybp_lnn[b][node][i] = y[i];
                var->chan->bel[node][link] = new_bel;
                xsec_calculation(var, var->chan->strick[link], link, node);
                // The section now holds this sand: later changes are measured from it, whether
                // or not the node has water when the event ends. A node whose section could not
                // take its change (dry all event, or eroded to its lowest bed) keeps the sand of
                // its last section, so that the change is taken when it can be.
                var->chan->ch_sand_vol0[b][node] = quality_view(var)->ch_sand_vol[node][link][0];
            }
        }
    }
    return updated;
}
