/*
 * Builds the channel lakes at start-up: allocates their arrays, reads the lake cards from the
 * channel input lines, then sets each lake's initial level, volume, area and member cells.
 * lake_block_reader walks the lines in order: LINK sets the current link, LAKE opens the next lake
 * on it, and the later cards fill in that lake. NUMRATE and NUMPTS consume the lines of their
 * lists. A lake with a rating table takes its volume and area from lake_rating_curve_interpolator;
 * any other lake sums its volume over the search cells lying under the initial level.
 * read_lake_block fixes the order: allocate, read, then set the initial state of lakes
 * 1..num_lakes.
 */
#include "channel/lake_input.h"

#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "channel/chan_alloc.h"
#include "channel/chan_input.h"
#include "channel/chan_lines.h"
#include "channel/channel_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "framework/cell_alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_view.h"
#include "input/options.h"
#include "subsurface/lake_cells.h"
#include "subsurface/subsurface_view.h"

namespace {

// A cell joins a lake when its ground lies this far (m) below the lake's surface.
constexpr double kJoinMargin = 1e-7;
// Search cells given on one line of a NUMPTS list.
// Groundwater boundary type of a cell under a lake.
constexpr int kGwBoundLake = 7;

// Allocates every lake array (lakes 1..num_lakes, cells, [node][link]); false on failure.
bool allocate_lake_arrays(main_var_struct* var, const lake_block_sizes& sizes) {
    const int n = var->chan->num_lakes;
    // lake_search gets at least one column even when no lake may list cells.
    const int rows = sizes.max_numpts > 0 ? sizes.max_numpts : 1;
    var->chan->numpts.alloc(n, "numpts");
    var->chan->lake_search.alloc(n, 2, rows, "lake_search");
    var->chan->minwse.alloc(n, "minwse");
    var->chan->initwse.alloc(n, "initwse");
    var->chan->maxwse.alloc(n, "maxwse");
    var->chan->yes_static_lake.alloc(n, "yes_static_lake");
    var->chan->yes_defined_curve_lake.alloc(n, "yes_defined_curve_lake");
    var->chan->numrate.alloc(n, "numrate");
    var->chan->lake_volume.alloc(n, "lake_volume");
    var->chan->prevlake_volume.alloc(n, "prevlake_volume");
    var->chan->lake_volume_last_chan.alloc(n, "lake_volume_last_chan");
    var->chan->lake_elev.alloc(n, "lake_elev");
    var->chan->lake_area.alloc(n, "lake_area");
    var->chan->lake_cells.alloc(n, "lake_cells");
    var->chan->lake_in_dv.alloc(n, "lake_in_dv");
    var->chan->lake_out_dv.alloc(n, "lake_out_dv");
    var->chan->cumulative_lake_evap.alloc(n, "cumulative_lake_evap");
    // lake2link is indexed by link, lake_mask and new_flooded_grid by cell, and pct_flooded and
    // status_node by [node][link].
    var->chan->lake2link.alloc(var->chan->link_dim, "lake2link");
    var->chan->lake_mask.alloc(var->num_cells, "lake_mask");
    var->chan->new_flooded_grid.alloc(var->num_cells, "new_flooded_grid");
    var->chan->pct_flooded.alloc(var->chan->node_dim, var->chan->link_dim, "pct_flooded");
    var->chan->status_node.alloc(var->chan->node_dim, var->chan->link_dim, "status_node");
    // lake_mask and new_flooded_grid are required only when the grid has cells, so an empty
    // allocation for a grid without cells is not a failure.
    bool ok = var->chan->numpts && var->chan->lake_search && var->chan->minwse &&
              var->chan->initwse && var->chan->maxwse && var->chan->yes_static_lake &&
              var->chan->yes_defined_curve_lake && var->chan->numrate && var->chan->lake_volume &&
              var->chan->prevlake_volume && var->chan->lake_volume_last_chan &&
              var->chan->lake_elev && var->chan->lake_area && var->chan->lake_cells &&
              var->chan->lake_in_dv && var->chan->lake_out_dv && var->chan->cumulative_lake_evap &&
              var->chan->lake2link && var->chan->pct_flooded && var->chan->status_node &&
              (var->num_cells == 0 || (var->chan->lake_mask && var->chan->new_flooded_grid));
    // Rating tables and loss arrays are allocated only when some lake may use them; join and
    // initial_state test calc_loss for null because of this.
    if (sizes.max_numrate > 0) {
        var->chan->lake_rate_elev.alloc(n, sizes.max_numrate, "lake_rate_elev");
        var->chan->lake_rate_volume.alloc(n, sizes.max_numrate, "lake_rate_volume");
        var->chan->lake_rate_area.alloc(n, sizes.max_numrate, "lake_rate_area");
        ok = ok && var->chan->lake_rate_elev && var->chan->lake_rate_volume &&
             var->chan->lake_rate_area;
    }
    if (sizes.any_mlake) {
        var->chan->Mlake.alloc(n, "Mlake");
        var->chan->calc_loss.alloc(n, "calc_loss");
        ok = ok && var->chan->Mlake && var->chan->calc_loss;
    }
    return ok;
}

// Reads the lake cards of every line.
class lake_block_reader {
  public:
    // file_ keeps the c_str of the option string, which serves for every message that names the
    // file.
    lake_block_reader(main_var_struct* var, const std::vector<std::string>& lines,
                      const lake_block_sizes& sizes)
        : var(var), lines_(lines), sizes_(sizes), file_(var->channel_opts->channel_input.c_str()) {}

    bool read() {
        // index_ is a member because rating_rows and search_cells advance it past the lines of
        // their lists; the loop's increment then steps past the last of them, so list lines are
        // never read as cards.
        for (index_ = 0; index_ < lines_.size(); ++index_) {
            da_line line(lines_[index_]);
            const int card = dqGetChannelCard(line);
            if (!card_(card, line)) return false;
        }
        // A level-pool lake's volume is the water over its cells: without cells it would hold
        // its level whatever flows in. A rating-table lake takes its volume and area from its
        // table and may have no cells.
        for (int lake = 1; lake <= lake_; ++lake)
            if (var->chan->yes_defined_curve_lake[lake] == 0 && var->chan->numpts[lake] == 0)
                return chan_line_error(file_, lake_lines_[lake - 1], channel_msg::kLakeNoCells,
                                       lake);
        return true;
    }

  private:
    // 1-based number of the line at index_, which also serves for list lines.
    int line_no() const { return static_cast<int>(index_) + 1; }
    // The next word of the present line as a number, which must be one: a letter, a missing
    // value or one beyond the type's range stops the run naming the file and line.
    bool real(da_line& line, const char* what, double* value) {
        return read_checked_double(line, read_place{file_, line_no()}, what, value);
    }
    bool whole(da_line& line, const char* what, int* value) {
        return read_checked_int(line, read_place{file_, line_no()}, what, value);
    }

    // A lake card before any LAKE card has no lake to fill in.
    bool need_lake(const char* card) {
        if (lake_ >= 1) return true;
        return chan_line_error(file_, line_no(), channel_msg::kNoLake, card);
    }

    bool card_(int card, da_line& line) {
        switch (card) {
        case CC_LINK:
            if (!whole(line, "LINK number", &link_)) return false;
            if (link_ < 1 || link_ > var->chan->links)
                return chan_line_error(file_, line_no(), channel_msg::kLinkRange, link_,
                                       var->chan->links);
            return true;
        case CC_LAKE:
            // lake_ is counted before the link check. lake2link maps the current link to this
            // lake, so a second LAKE under the same link remaps it to the newer lake.
            ++lake_;
            if (link_ < 1) return chan_line_error(file_, line_no(), channel_msg::kNoLink, "LAKE");
            lake_lines_.push_back(line_no());
            var->chan->lake2link[link_] = lake_;
            return true;
        case CC_MLAKE:
            if (!need_lake("MLAKE")) return false;
            if (!real(line, "MLAKE value", &var->chan->Mlake[lake_])) return false;
            // calc_loss marks the lake for losses; join then also gives its cells the groundwater
            // lake boundary.
            var->chan->calc_loss[lake_] = 1;
            return true;
        case CC_STATIC:
            if (!need_lake("STATIC")) return false;
            // A static lake with a rating table takes every search cell whatever its elevation.
            var->chan->yes_static_lake[lake_] = 1;
            return true;
        case CC_MINWSE:
            if (!need_lake("MINWSE")) return false;
            if (!real(line, "MINWSE elevation", &var->chan->minwse[lake_])) return false;
            return true;
        case CC_INITWSE:
            if (!need_lake("INITWSE")) return false;
            if (!real(line, "INITWSE elevation", &var->chan->initwse[lake_])) return false;
            return true;
        case CC_MAXWSE:
            if (!need_lake("MAXWSE")) return false;
            if (!real(line, "MAXWSE elevation", &var->chan->maxwse[lake_])) return false;
            return true;
        case CC_NUMRATE:
            return need_lake("NUMRATE") && rating_rows(line);
        case CC_NUMPTS:
            return need_lake("NUMPTS") && search_cells(line);
        // Cards that are not about lakes are passed over.
        default:
            return true;
        }
    }

    // NUMRATE n and the n rows (elevation, volume, area) on the lines after it.
    bool rating_rows(da_line& line) {
        int n = 0;
        if (!whole(line, "NUMRATE count", &n)) return false;
        if (n < 0 || n > sizes_.max_numrate)
            return chan_line_error(file_, line_no(), channel_msg::kCountRange, "NUMRATE", n,
                                   sizes_.max_numrate);
        // The lake counts as a rating-table lake even when n is 0.
        var->chan->numrate[lake_] = n;
        var->chan->yes_defined_curve_lake[lake_] = 1;
        const int card_line = line_no();
        // Rows are stored from 1, and each row takes one whole line; running out of lines names
        // the card's own line. Neighbouring rows with equal levels or volumes pass the order
        // check, and only a fall is refused.
        for (int r = 1; r <= n; ++r) {
            if (++index_ >= lines_.size())
                return chan_line_error(file_, card_line, channel_msg::kListPastEnd, "NUMRATE", n);
            da_line row(lines_[index_]);
            if (!real(row, "rating row's elevation", &var->chan->lake_rate_elev[lake_][r]) ||
                !real(row, "rating row's volume", &var->chan->lake_rate_volume[lake_][r]) ||
                !real(row, "rating row's area", &var->chan->lake_rate_area[lake_][r]))
                return false;
            // The table is searched in order: a level or volume below the row before it would
            // be found on the wrong row or not at all.
            if (r > 1 &&
                (var->chan->lake_rate_elev[lake_][r] < var->chan->lake_rate_elev[lake_][r - 1] ||
                 var->chan->lake_rate_volume[lake_][r] < var->chan->lake_rate_volume[lake_][r - 1]))
                return chan_line_error(file_, line_no(), channel_msg::kLakeRatingOrder, r, lake_);
        }
        return true;
    }

    // NUMPTS n and the n search cells, ten row-column pairs to a line.
    bool search_cells(da_line& line) {
        int n = 0;
        if (!whole(line, "NUMPTS count", &n)) return false;
        if (n < 0 || n > sizes_.max_numpts)
            return chan_line_error(file_, line_no(), channel_msg::kCountRange, "NUMPTS", n,
                                   sizes_.max_numpts);
        var->chan->numpts[lake_] = n;
        const int card_line = line_no();
        std::unordered_set<int> given; // the cells listed so far
        da_line pairs;
        for (int k = 1; k <= n; ++k) {
            // A new line of pairs is read before cells 1, kLakeCellsPerLine + 1, and so on; the
            // pairs in between come from the line already held in `pairs`.
            if ((k - 1) % kLakeCellsPerLine == 0) {
                if (++index_ >= lines_.size())
                    return chan_line_error(file_, card_line, channel_msg::kListPastEnd, "NUMPTS",
                                           n);
                pairs.set(lines_[index_]);
            }
            int row = 0, col = 0;
            if (!whole(pairs, "search cell's row", &row) || !whole(pairs, "search cell's column", &col))
                return false;
            // Row and column must be inside the grid before mask is indexed with them.
            if (row < 1 || row > var->grid_rows || col < 1 || col > var->grid_cols)
                return chan_line_error(file_, line_no(), channel_msg::kOutsideGrid, row, col,
                                       var->grid_rows, var->grid_cols);
            // mask gives the cell number, and one below 1 lies outside the watershed.
            if (var->mask == nullptr || var->mask[row][col] < 1)
                return chan_line_error(file_, line_no(), channel_msg::kOutsideWatershed, row, col);
            // A cell listed twice would join the lake twice and count its water twice.
            if (!given.insert(var->mask[row][col]).second)
                return chan_line_error(file_, line_no(), channel_msg::kLakeCellTwice, row, col,
                                       lake_);
            var->chan->lake_search[lake_][1][k] = row;
            var->chan->lake_search[lake_][2][k] = col;
        }
        return true;
    }

    main_var_struct* var;
    const std::vector<std::string>& lines_;
    const lake_block_sizes& sizes_;
    const char* file_;
    // Shared by read, rating_rows and search_cells as the position in lines_.
    size_t index_ = 0;
    int link_ = 0;
    int lake_ = 0;
    std::vector<int> lake_lines_; // line of each lake's LAKE card
};

// Puts search cell k of lake L into the lake.
void join(main_var_struct* var, int lake, int cell) {
    // cell_in_channel_lake treats any non-zero entry as a lake cell.
    var->chan->lake_mask[cell] = lake;
    ++var->chan->lake_cells[lake];
    // The boundary type is set only for loss lakes, and only while groundwater is simulated and
    // its boundary array exists.
    if (var->chan->calc_loss != nullptr && var->chan->calc_loss[lake] == 1 &&
        subsurface_view(var)->gw_simulation != 0 && subsurface_view(var)->gwbound != nullptr) {
        gw_take_lake_bound(var, cell, kGwBoundLake);
    }
}

// Start-up state of lake L.
void initial_state(main_var_struct* var, int lake) {
    std::printf(channel_msg::kLakeMinWse, lake, var->chan->minwse[lake]);
    std::printf(channel_msg::kLakeInitWse, lake, var->chan->initwse[lake]);
    std::printf(channel_msg::kLakeMaxWse, lake, var->chan->maxwse[lake]);
    std::printf(channel_msg::kLakeCoords, lake, var->chan->numpts[lake]);
    if (var->chan->calc_loss != nullptr && var->chan->calc_loss[lake] == 1)
        std::printf(channel_msg::kLakeLosses, lake, var->chan->Mlake[lake]);
    // Counts and step records start at zero, because join increments lake_cells.
    var->chan->lake_volume[lake] = 0.0;
    var->chan->lake_cells[lake] = 0;
    var->chan->lake_in_dv[lake] = 0.0;
    var->chan->lake_out_dv[lake] = 0.0;
    const double wse = var->chan->initwse[lake];
    const double cell_area = var->gridsize * var->gridsize;
    auto cell_of = [&](int k) {
        return var->mask[var->chan->lake_search[lake][1][k]][var->chan->lake_search[lake][2][k]];
    };
    // Rating-table lake: the level gives the volume from the elevation-volume table, and that
    // volume gives the area from the volume-area table; joining cells only marks the lake's extent
    // and adds no volume.
    if (var->chan->yes_defined_curve_lake[lake] == 1) {
        const int n = var->chan->numrate[lake];
        var->chan->lake_elev[lake] = wse;
        var->chan->lake_volume[lake] = lake_rating_curve_interpolator(
            lake, wse, n, var->chan->lake_rate_elev, var->chan->lake_rate_volume);
        var->chan->lake_area[lake] =
            lake_rating_curve_interpolator(lake, var->chan->lake_volume[lake], n,
                                           var->chan->lake_rate_volume, var->chan->lake_rate_area);
        var->chan->prevlake_volume[lake] = var->chan->lake_volume[lake];
        for (int k = 1; k <= var->chan->numpts[lake]; ++k) {
            const int cell = cell_of(k);
            // A static lake takes every listed cell; for any other, a cell joins when its ground
            // lies more than kJoinMargin below the level.
            if (var->chan->yes_static_lake[lake] == 1 || var->elev[cell] + kJoinMargin < wse)
                join(var, lake, cell);
        }
        return;
    }
    for (int k = 1; k <= var->chan->numpts[lake]; ++k) {
        const int cell = cell_of(k);
        // Level-pool lake: each cell under the level adds its depth times the cell area; e.g. a
        // gridsize of 30 m gives 900 m2, so a cell 0.5 m under adds 450 m3.
        if (var->elev[cell] + kJoinMargin < wse) {
            join(var, lake, cell);
            var->chan->lake_volume[lake] += (wse - var->elev[cell]) * cell_area;
        }
    }
    // With no cell under the level the lake still counts one cell, so its area is one cell's and
    // not zero; no cell is marked in lake_mask.
    if (var->chan->lake_cells[lake] == 0) {
        std::printf(channel_msg::kLakeBelowCells, lake);
        var->chan->lake_cells[lake] = 1;
    }
    var->chan->lake_elev[lake] = wse;
    // The saved volumes start equal to the current one.
    var->chan->prevlake_volume[lake] = var->chan->lake_volume_last_chan[lake] =
        var->chan->lake_volume[lake];
    var->chan->lake_area[lake] = var->chan->lake_cells[lake] * cell_area;
}

} // namespace

bool read_lake_block(main_var_struct* var, const std::vector<std::string>& lines,
                     const lake_block_sizes& sizes) {
    // The reader writes into the arrays, and initial_state needs every lake's cards, so the order
    // is fixed.
    if (!allocate_lake_arrays(var, sizes)) return false;
    lake_block_reader reader(var, lines, sizes);
    if (!reader.read()) return false;
    for (int lake = 1; lake <= var->chan->num_lakes; ++lake)
        initial_state(var, lake);
    return true;
}

// Searches the pairs (xs[k], xs[k+1]) for k = 0..n-1 and interpolates linearly in the first that
// brackets x; a zero-width pair gives its upper value. E.g. xs of 100 and 102 with ys of 0 and
// 2000: x = 101 gives 1000. Outside every pair it prints the lake's number, sets y to 0 and
// returns false.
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
    if (!lake_rating_lookup(lake, x, n, xcol, ycol, &y)) raise_error(ERR_STOP);
    return y;
}

bool cell_in_channel_lake(const main_var_struct* var, int cell) {
    // lakes_present and the mask pointer are tested first, so a run without lakes never indexes
    // lake_mask.
    return var->chan->lakes_present && var->chan->lake_mask != nullptr &&
           var->chan->lake_mask[cell] != 0;
}

void alloc_lake_arrays(main_var_struct* var) {
    // Only runs with lakes get lake_num, sized by the grid's cell count.
    if (var->chan->lakes_present == 1) var->chan->lake_num.alloc_once(var->num_cells, "lake_num");
}
