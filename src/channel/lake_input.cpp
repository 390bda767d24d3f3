#include "channel/lake_input.h"

#include <cstdio>
#include <string>

#include "channel/chan_input.h"
#include "channel/channel_messages.h"
#include "channel/chan_alloc.h"
#include "channel/chan_lines.h"
#include "framework/alloc.h"
#include "framework/cell_alloc.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/text.h"

namespace {

// A cell joins a lake when its ground lies this far (m) below the lake's surface.
constexpr double kJoinMargin = 1e-7;
// Search cells given on one line of a NUMPTS list.
// Groundwater boundary type of a cell under a lake.
constexpr int kGwBoundLake = 7;

// Allocates every lake array (lakes 1..num_lakes, cells, [node][link]); false on failure.
bool allocate_lake_arrays(main_var_struct* v, const lake_block_sizes& sizes) {
    const int n = v->num_lakes;
    const int rows = sizes.max_numpts > 0 ? sizes.max_numpts : 1;
    chan_alloc::vec(v->numpts, n, "numpts");
    chan_alloc::cube(v->lake_search, n, 2, rows, "lake_search");
    chan_alloc::vec(v->minwse, n, "minwse");
    chan_alloc::vec(v->initwse, n, "initwse");
    chan_alloc::vec(v->maxwse, n, "maxwse");
    chan_alloc::vec(v->yes_static_lake, n, "yes_static_lake");
    chan_alloc::vec(v->yes_defined_curve_lake, n, "yes_defined_curve_lake");
    chan_alloc::vec(v->numrate, n, "numrate");
    chan_alloc::vec(v->lake_volume, n, "lake_volume");
    chan_alloc::vec(v->prevlake_volume, n, "prevlake_volume");
    chan_alloc::vec(v->lake_volume_last_chan, n, "lake_volume_last_chan");
    chan_alloc::vec(v->lake_elev, n, "lake_elev");
    chan_alloc::vec(v->lake_area, n, "lake_area");
    chan_alloc::vec(v->lake_cells, n, "lake_cells");
    chan_alloc::vec(v->lake_in_dv, n, "lake_in_dv");
    chan_alloc::vec(v->lake_out_dv, n, "lake_out_dv");
    chan_alloc::vec(v->cumulative_lake_evap, n, "cumulative_lake_evap");
    chan_alloc::vec(v->lake2link, v->link_dim, "lake2link");
    chan_alloc::vec(v->lake_mask, v->num_cells, "lake_mask");
    chan_alloc::vec(v->new_flooded_grid, v->num_cells, "new_flooded_grid");
    chan_alloc::mat(v->pct_flooded, v->node_dim, v->link_dim, "pct_flooded");
    chan_alloc::mat(v->status_node, v->node_dim, v->link_dim, "status_node");
    bool ok = v->numpts && v->lake_search && v->minwse && v->initwse && v->maxwse &&
              v->yes_static_lake && v->yes_defined_curve_lake && v->numrate && v->lake_volume &&
              v->prevlake_volume && v->lake_volume_last_chan && v->lake_elev && v->lake_area &&
              v->lake_cells && v->lake_in_dv && v->lake_out_dv && v->cumulative_lake_evap &&
              v->lake2link && v->pct_flooded && v->status_node &&
              (v->num_cells == 0 || (v->lake_mask && v->new_flooded_grid));
    if (sizes.max_numrate > 0) {
        chan_alloc::mat(v->lake_rate_elev, n, sizes.max_numrate, "lake_rate_elev");
        chan_alloc::mat(v->lake_rate_volume, n, sizes.max_numrate, "lake_rate_volume");
        chan_alloc::mat(v->lake_rate_area, n, sizes.max_numrate, "lake_rate_area");
        ok = ok && v->lake_rate_elev && v->lake_rate_volume && v->lake_rate_area;
    }
    if (sizes.any_mlake) {
        chan_alloc::vec(v->Mlake, n, "Mlake");
        chan_alloc::vec(v->calc_loss, n, "calc_loss");
        ok = ok && v->Mlake && v->calc_loss;
    }
    return ok;
}

// Reads the lake cards of every line.
class lake_block_reader {
  public:
    lake_block_reader(main_var_struct* v, const std::vector<std::string>& lines,
                      const lake_block_sizes& sizes)
        : v_(v), lines_(lines), sizes_(sizes), file_(v->channel_input_file) {}

    bool read() {
        for (index_ = 0; index_ < lines_.size(); ++index_) {
            da_line line(lines_[index_]);
            const int card = dqGetChannelCard(line);
            if (!card_(card, line)) return false;
        }
        return true;
    }

  private:
    int line_no() const { return static_cast<int>(index_) + 1; }

    bool need_lake(const char* card) {
        if (lake_ >= 1) return true;
        return chan_line_error(file_, line_no(), channel_msg::kNoLake, card);
    }

    bool card_(int card, da_line& line) {
        switch (card) {
        case CC_LINK:
            daReadInt(line, &link_);
            if (link_ < 1 || link_ > v_->links)
                return chan_line_error(file_, line_no(), channel_msg::kLinkRange, link_, v_->links);
            return true;
        case CC_LAKE:
            ++lake_;
            if (link_ < 1) return chan_line_error(file_, line_no(), channel_msg::kNoLink, "LAKE");
            v_->lake2link[link_] = lake_;
            return true;
        case CC_MLAKE:
            if (!need_lake("MLAKE")) return false;
            daReadDouble(line, &v_->Mlake[lake_]);
            v_->calc_loss[lake_] = 1;
            return true;
        case CC_STATIC:
            if (!need_lake("STATIC")) return false;
            v_->yes_static_lake[lake_] = 1;
            return true;
        case CC_MINWSE:
            if (!need_lake("MINWSE")) return false;
            daReadDouble(line, &v_->minwse[lake_]);
            return true;
        case CC_INITWSE:
            if (!need_lake("INITWSE")) return false;
            daReadDouble(line, &v_->initwse[lake_]);
            return true;
        case CC_MAXWSE:
            if (!need_lake("MAXWSE")) return false;
            daReadDouble(line, &v_->maxwse[lake_]);
            return true;
        case CC_NUMRATE:
            return need_lake("NUMRATE") && rating_rows(line);
        case CC_NUMPTS:
            return need_lake("NUMPTS") && search_cells(line);
        default:
            return true;
        }
    }

    // NUMRATE n and the n rows (elevation, volume, area) on the lines after it.
    bool rating_rows(da_line& line) {
        int n = 0;
        daReadInt(line, &n);
        if (n < 0 || n > sizes_.max_numrate)
            return chan_line_error(file_, line_no(), channel_msg::kCountRange, "NUMRATE", n,
                                   sizes_.max_numrate);
        v_->numrate[lake_] = n;
        v_->yes_defined_curve_lake[lake_] = 1;
        const int card_line = line_no();
        for (int r = 1; r <= n; ++r) {
            if (++index_ >= lines_.size())
                return chan_line_error(file_, card_line, channel_msg::kListPastEnd, "NUMRATE", n);
            da_line row(lines_[index_]);
            daReadDouble(row, &v_->lake_rate_elev[lake_][r]);
            daReadDouble(row, &v_->lake_rate_volume[lake_][r]);
            daReadDouble(row, &v_->lake_rate_area[lake_][r]);
        }
        return true;
    }

    // NUMPTS n and the n search cells, ten row-column pairs to a line.
    bool search_cells(da_line& line) {
        int n = 0;
        daReadInt(line, &n);
        if (n < 0 || n > sizes_.max_numpts)
            return chan_line_error(file_, line_no(), channel_msg::kCountRange, "NUMPTS", n,
                                   sizes_.max_numpts);
        v_->numpts[lake_] = n;
        const int card_line = line_no();
        da_line pairs;
        for (int k = 1; k <= n; ++k) {
            if ((k - 1) % kLakeCellsPerLine == 0) {
                if (++index_ >= lines_.size())
                    return chan_line_error(file_, card_line, channel_msg::kListPastEnd, "NUMPTS",
                                           n);
                pairs.set(lines_[index_]);
            }
            int row = 0, col = 0;
            daReadInt(pairs, &row);
            daReadInt(pairs, &col);
            if (row < 1 || row > v_->grid_rows || col < 1 || col > v_->grid_cols)
                return chan_line_error(file_, line_no(), channel_msg::kOutsideGrid, row, col,
                                       v_->grid_rows, v_->grid_cols);
            if (v_->mask == nullptr || v_->mask[row][col] < 1)
                return chan_line_error(file_, line_no(), channel_msg::kOutsideWatershed, row, col);
            v_->lake_search[lake_][1][k] = row;
            v_->lake_search[lake_][2][k] = col;
        }
        return true;
    }

    main_var_struct* v_;
    const std::vector<std::string>& lines_;
    const lake_block_sizes& sizes_;
    const char* file_;
    size_t index_ = 0;
    int link_ = 0;
    int lake_ = 0;
};

// Puts search cell k of lake L into the lake.
void join(main_var_struct* v, int lake, int cell) {
    v->lake_mask[cell] = lake;
    ++v->lake_cells[lake];
    if (v->calc_loss != nullptr && v->calc_loss[lake] == 1 && v->gw_simulation != 0 &&
        v->gwbound != nullptr)
        v->gwbound[cell] = kGwBoundLake;
}

// Start-up state of lake L.
void initial_state(main_var_struct* v, int lake) {
    std::printf(channel_msg::kLakeMinWse, lake, v->minwse[lake]);
    std::printf(channel_msg::kLakeInitWse, lake, v->initwse[lake]);
    std::printf(channel_msg::kLakeMaxWse, lake, v->maxwse[lake]);
    std::printf(channel_msg::kLakeCoords, lake, v->numpts[lake]);
    if (v->calc_loss != nullptr && v->calc_loss[lake] == 1)
        std::printf(channel_msg::kLakeLosses, lake, v->Mlake[lake]);
    v->lake_volume[lake] = 0.0;
    v->lake_cells[lake] = 0;
    v->lake_in_dv[lake] = 0.0;
    v->lake_out_dv[lake] = 0.0;
    const double wse = v->initwse[lake];
    const double cell_area = v->gridsize * v->gridsize;
    auto cell_of = [&](int k) {
        return v->mask[v->lake_search[lake][1][k]][v->lake_search[lake][2][k]];
    };
    if (v->yes_defined_curve_lake[lake] == 1) {
        const int n = v->numrate[lake];
        v->lake_elev[lake] = wse;
        v->lake_volume[lake] =
            lake_rating_curve_interpolator(lake, wse, n, v->lake_rate_elev, v->lake_rate_volume);
        v->lake_area[lake] = lake_rating_curve_interpolator(lake, v->lake_volume[lake], n,
                                                            v->lake_rate_volume, v->lake_rate_area);
        v->prevlake_volume[lake] = v->lake_volume[lake];
        for (int k = 1; k <= v->numpts[lake]; ++k) {
            const int cell = cell_of(k);
            if (v->yes_static_lake[lake] == 1 || v->elev[cell] + kJoinMargin < wse)
                join(v, lake, cell);
        }
        return;
    }
    for (int k = 1; k <= v->numpts[lake]; ++k) {
        const int cell = cell_of(k);
        if (v->elev[cell] + kJoinMargin < wse) {
            join(v, lake, cell);
            v->lake_volume[lake] += (wse - v->elev[cell]) * cell_area;
        }
    }
    if (v->lake_cells[lake] == 0) {
        std::printf(channel_msg::kLakeBelowCells, lake);
        v->lake_cells[lake] = 1;
    }
    v->lake_elev[lake] = wse;
    v->prevlake_volume[lake] = v->lake_volume_last_chan[lake] = v->lake_volume[lake];
    v->lake_area[lake] = v->lake_cells[lake] * cell_area;
}

} // namespace

bool read_lake_block(main_var_struct* var, const std::vector<std::string>& lines,
                     const lake_block_sizes& sizes) {
    if (!allocate_lake_arrays(var, sizes)) return false;
    lake_block_reader reader(var, lines, sizes);
    if (!reader.read()) return false;
    for (int lake = 1; lake <= var->num_lakes; ++lake)
        initial_state(var, lake);
    return true;
}

bool lake_rating_lookup(int lake, double x, int n, double** xcol, double** ycol, double* y) {
    const double* xs = xcol[lake];
    const double* ys = ycol[lake];
    for (int k = 0; k < n; ++k) {
        if (xs[k] <= x && x <= xs[k + 1]) {
            const double width = xs[k + 1] - xs[k];
            *y = width == 0.0 ? ys[k + 1] : ys[k] + (x - xs[k]) / width * (ys[k + 1] - ys[k]);
            return true;
        }
    }
    std::printf(channel_msg::kLakeRating, std::to_string(lake).c_str());
    *y = 0.0;
    return false;
}

double lake_rating_curve_interpolator(int lake, double x, int n, double** xcol, double** ycol) {
    double y = 0.0;
    // A level or area of 0 read from outside the table would pass for an empty lake.
    if (!lake_rating_lookup(lake, x, n, xcol, ycol, &y)) raise_stop();
    return y;
}

bool cell_in_channel_lake(const main_var_struct* v, int cell) {
    return v->lakes_present && v->lake_mask != nullptr && v->lake_mask[cell] != 0;
}

void alloc_lake_arrays(main_var_struct* v) {
    if (v->lakes_present == 1) cell_alloc::vec(v->lake_num, v->num_cells, "lake_num");
}
