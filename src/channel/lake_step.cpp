#include "channel/lake_step.h"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "channel/channel_messages.h"
#include "channel/channel_state.h"
#include "channel/lake_input.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "overland/cell_water.h"
#include "overland/overland_view.h"
#include "quality/lake_cells.h"
#include "quality/quality_view.h"
#include "subsurface/lake_cells.h"
#include "subsurface/subsurface_view.h"

namespace {

// A cell joins a rising lake when its ground lies this far (m) below the surface; the same
// margin keeps a level pool from taking a cell that it only just reaches.
constexpr double kJoinMargin = 1e-7;
// Volume changes (m3) below this are no change of a level pool.
constexpr double kTinyVolume = 1e-16;
// A rating lake drained to empty may come out this far (m3) below zero by rounding.
constexpr double kEmptyRounding = 1e-9;
// Groundwater boundary type of a cell under a lake.
constexpr int kGwBoundLake = 7;

// Atomic views of a cell's owner, so that two lakes never both claim one cell.
bool claim_cell(int* owner, int lake) {
    std::atomic_ref<int> ref(*owner);
    int expected = 0;
    return ref.compare_exchange_strong(expected, lake);
}

// One lake's step; the per-lake problems are returned for the caller to raise.
class lake_stepper {
  public:
    lake_stepper(main_var_struct* var, int lake)
        : var(var), lake_(lake), g2_(var->gridsize * var->gridsize) {}

    // Returns false after a rating lookup failed or the lake met another lake.
    bool run() {
        double& vol = var->chan->lake_volume[lake_];
        vol_ = vol;
        n_ = var->chan->lake_cells[lake_];
        double dv = vol_ - var->chan->prevlake_volume[lake_];
        if (var->chan->yes_defined_curve_lake[lake_] == 1) {
            if (!rating(dv)) return false;
        } else {
            level_pool(dv);
        }
        vol = vol_;
        var->chan->prevlake_volume[lake_] = vol_;
        var->chan->lake_area[lake_] = area_;
        var->chan->lake_elev[lake_] = elev_;
        var->chan->lake_cells[lake_] = n_;
        if (quality_view(var)->con_trans) con_lake_volume(var, lake_, vol_, kTinyVolume);
        return !merged_;
    }

  private:
    int search_cell(int k) const {
        return var->mask[var->chan->lake_search[lake_][1][k]][var->chan->lake_search[lake_][2][k]];
    }

    bool rating(double dv) {
        const int rows = var->chan->numrate[lake_];
        double lookup = vol_;
        if (lookup < 0.0 && lookup >= -kEmptyRounding) lookup = 0.0;
        if (!lake_rating_lookup(lake_, lookup, rows, var->chan->lake_rate_volume,
                                var->chan->lake_rate_elev, &elev_) ||
            !lake_rating_lookup(lake_, lookup, rows, var->chan->lake_rate_volume,
                                var->chan->lake_rate_area, &area_))
            return false;
        if (var->chan->yes_static_lake[lake_] == 1) return true;
        const int np = var->chan->numpts[lake_];
        if (dv < 0.0) {
            // Only this lake's own cells that stand above the new surface leave it.
            for (int k = 1; k <= np; ++k) {
                const int c = search_cell(k);
                if (var->chan->lake_mask[c] == lake_ && elev_ < var->elev[c]) {
                    release(c, channel_msg::kLakeRemoveRating);
                    --n_;
                }
            }
        } else {
            for (int k = 1; k <= np; ++k) {
                const int c = search_cell(k);
                if (var->chan->lake_mask[c] == 0 && elev_ - var->elev[c] > kJoinMargin) {
                    ++n_;
                    take(c, kTinyVolume);
                }
            }
        }
        return true;
    }

    void level_pool(double dv) {
        elev_ = var->chan->lake_elev[lake_];
        area_ = var->chan->lake_area[lake_];
        const int np = var->chan->numpts[lake_];
        if (dv < -kTinyVolume) {
            while (dv < 0.0 && n_ > 0) {
                const int c = search_cell(n_);
                const double d = elev_ - var->elev[c];
                const double drop = std::fabs(dv / area_);
                if (drop < d) {
                    elev_ -= drop;
                    dv = 0.0;
                } else {
                    dv += area_ * d;
                    elev_ -= d;
                    --n_;
                    // The lake's first cell may be one it only assumed (its surface below
                    // every cell); a cell it does not own stays with its owner.
                    if (var->chan->lake_mask[c] == lake_) release(c, channel_msg::kLakeRemovePool);
                    area_ = n_ * g2_;
                }
            }
            if (n_ < 1) {
                std::printf(channel_msg::kLakeDry, lake_);
                n_ = 1;
            }
        } else if (dv > kTinyVolume) {
            while (dv > 0.0 && area_ > 0.0) {
                const double rise = dv / area_;
                if (n_ >= np) {
                    warn_full_extent(np);
                    // Every cell is under water: the lake only rises over its area.
                    elev_ += rise;
                    dv = 0.0;
                    break;
                }
                const int c = search_cell(n_ + 1);
                const double room = var->elev[c] - elev_;
                if (rise < room + kJoinMargin) {
                    elev_ += rise;
                    dv = 0.0;
                } else {
                    dv -= area_ * room;
                    elev_ += room;
                    ++n_;
                    dv += take(c, 0.0);
                    area_ = n_ * g2_;
                }
            }
        }
        area_ = n_ * g2_;
    }

    void warn_full_extent(int np) {
        std::atomic_ref<int> flag(var->chan->lake_max_extent_warned);
        if (flag.exchange(1) != 0) return;
        const int row = var->chan->lake_search[lake_][1][np],
                  col = var->chan->lake_search[lake_][2][np];
        std::printf(channel_msg::kLakeMaxExtent, lake_, row, col);
        if (summary_stream()) {
            std::fputs("\n", summary_stream());
            std::fprintf(summary_stream(), channel_msg::kLakeMaxExtent, lake_, row, col);
            std::fputs("\n", summary_stream());
        }
    }

    // Takes cell c into the lake; the cell's water (depth above `threshold`) joins the lake.
    // Returns the volume that joined (m3).
    double take(int c, double threshold) {
        if (!claim_cell(&var->chan->lake_mask[c], lake_)) {
            std::fputs(channel_msg::kLakeMerged, stdout);
            merged_ = true;
        }
        var->chan->new_flooded_grid[c] = 1;
        if (subsurface_view(var)->gw_simulation && subsurface_view(var)->gwbound != nullptr) {
            gw_take_lake_bound(var, c, kGwBoundLake);
        }
        const double h = overland_view(var)->h[c];
        double joined = 0.0;
        if (h > threshold) {
            joined = var->gridsize * h * var->gridsize;
            vol_ += joined;
            var->chan->lake_in_dv[lake_] += joined;
            if (quality_view(var)->con_trans) con_cell_into_lake(var, c, lake_);
            if (input_view(var)->chan_sed_routing == 1) sed_cell_into_lake(var, c, lake_);
        }
        std::printf(channel_msg::kLakeTaking, lake_, c, h);
        ov_empty_cell(var, c);
        return joined;
    }

    void release(int c, const char* message) {
        var->chan->lake_mask[c] = 0;
        var->chan->new_flooded_grid[c] = -1;
        std::printf(message, c, lake_);
        ov_empty_cell(var, c);
        if (subsurface_view(var)->gw_simulation && subsurface_view(var)->gwbound != nullptr &&
            var->chan->og_gwbound_type != nullptr) {
            gw_take_lake_bound(var, c, var->chan->og_gwbound_type[c]);
        }
    }

    main_var_struct* var;
    int lake_;
    double g2_;
    double vol_ = 0.0, elev_ = 0.0, area_ = 0.0;
    int n_ = 0;
    bool merged_ = false;
};

} // namespace

double sat_vapor_pressure(double t) {
    return 6.11 * std::exp(17.3 * t / (t + 237.3));
}

void lake_calcs(main_var_struct* var) {
    if (var->chan->num_lakes < 1 || var->chan->lake_volume == nullptr) return;
    const int cells = var->num_cells;
#pragma omp parallel for schedule(static) if (cells >= kParallelLight)
    for (int c = 1; c <= cells; ++c)
        var->chan->new_flooded_grid[c] = 0;
    int failed = 0;
    const int lakes = var->chan->num_lakes;
#pragma omp parallel for schedule(static) reduction(+ : failed) if (lakes >= kParallelItems)
    for (int l = 1; l <= lakes; ++l) {
        lake_stepper step(var, l);
        if (!step.run()) ++failed;
    }
    // Each failed lake wrote its own lines.
    if (failed > 0) raise_error(ERR_STOP);
}

void lake_evap(main_var_struct* var, double hmet_vel, double hmet_temper, double hmet_rh) {
    if (var->chan->num_lakes < 1 || var->chan->lake_volume == nullptr) return;
    // Wind run in km per day and the vapour deficit are the same for every lake.
    const double wind_run = hmet_vel * 0.001 * 86400.0;
    const double drive =
        (1.0 - hmet_rh / 100.0) * wind_run * 0.000169 * sat_vapor_pressure(hmet_temper) / 24.0;
    const int lakes = var->chan->num_lakes;
    // Summed block by block in lake order, so the run's total is the same on any thread count.
    const auto total = blocked_sums<1>(lakes, lakes >= kParallelHeavy, [&](int lo, int hi, auto& s) {
        for (int l = lo; l <= hi; ++l) {
            const double area = var->chan->lake_area[l];
            double km2 = area / 1e6;
            if (km2 < 1e-6) km2 = 1e-6;
            double e = area * (drive * std::pow(km2, -0.05)) / 100.0;
            if (e < var->chan->lake_volume[l]) {
                var->chan->lake_volume[l] -= e;
            } else {
                e = var->chan->lake_volume[l];
                var->chan->lake_volume[l] = 0.0;
            }
            var->chan->cumulative_lake_evap[l] += e;
            s[0] += e;
        }
    });
    var->chan->lake_evap_vol += total[0];
    lake_calcs(var);
}

void GetAllDepths(main_var_struct* var, double* out) {
    const int cells = var->num_cells;
    const bool lakes = var->chan->lakes_present && var->chan->lake_mask != nullptr &&
                       var->chan->lake_elev != nullptr;
#pragma omp parallel for schedule(static) if (cells >= kParallelLight)
    for (int c = 1; c <= cells; ++c) {
        const int lake = lakes ? var->chan->lake_mask[c] : 0;
        out[c] = lake > 0 ? var->chan->lake_elev[lake] - var->elev[c] : overland_view(var)->h[c];
    }
}

void chan_lake_take_rain(main_var_struct* var, int lake, double v) {
    var->chan->lake_volume[lake] += v;
    var->chan->lake_inflow_vol += v;
}
