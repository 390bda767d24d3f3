/*
 * Reads the grid-stream text file into the channel state's stream-cell tables. It checks the
 * header word and reads the STREAMCELLS count. A first pass over the NUMNODES cards records each
 * cell's node count and the widest count, which sizes the eight [stream cell][piece] tables. A
 * second pass fills those tables: each CELLIJ card opens the next cell, and the LINKNODE cards
 * after it fill that cell's pieces. The link count, the node counts of each link, `node_link_dim`,
 * the grid size and the mask must already be set. Any fault is reported through the error record
 * and returns false.
 */
#include "channel/grid_stream.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "channel/chan_alloc.h"
#include "channel/chan_lines.h"
#include "channel/channel_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/options.h"

namespace {

constexpr const char* kHeaderWord = "GRIDSTREAMFILE";

// Allocates the [stream cell][piece] tables.
bool allocate_pieces(main_var_struct* var) {
    // The width is at least 1, so a file in which every cell has NUMNODES 0 still gets tables with
    // a column.
    const int rows = var->chan->streamcells, cols = std::max(var->chan->gst_maxnodes, 1);
    var->chan->gst_link.alloc(rows, cols, "gst_link");
    var->chan->gst_node.alloc(rows, cols, "gst_node");
    var->chan->gst_gnum.alloc(rows, cols, "gst_gnum");
    var->chan->gst_row.alloc(rows, cols, "gst_row");
    var->chan->gst_col.alloc(rows, cols, "gst_col");
    var->chan->gst_pct.alloc(rows, cols, "gst_pct");
    var->chan->gst_sac_weight.alloc(rows, cols, "gst_sac_weight");
    var->chan->gst_Vlat.alloc(rows, cols, "gst_Vlat");
    // A failed allocation shows as a null table, and any one of the eight fails the whole read.
    return var->chan->gst_link && var->chan->gst_node && var->chan->gst_gnum &&
           var->chan->gst_row && var->chan->gst_col && var->chan->gst_pct &&
           var->chan->gst_sac_weight && var->chan->gst_Vlat;
}

} // namespace

bool read_grid_stream_file(gFILE& gst, main_var_struct* var) {
    const char* file = var->channel_opts->stream_cell_file.c_str();
    // Rewinding lets the read start from the first line, whatever was read from the handle before.
    if (gst) std::rewind(gst.get_fp());
    const std::vector<std::string> lines = chan_read_lines(gst);
    std::string word;
    if (!lines.empty()) {
        da_line first(lines[0]);
        daReadString(first, word);
    }
    // `rfind(kHeaderWord, 0) == 0` is a prefix test, so the first word only has to begin with the
    // header word. An empty file leaves `word` empty and stops here.
    if (word.rfind(kHeaderWord, 0) != 0) {
        raise_error(ERR_STOP, channel_msg::kGstHeader, file);
        return false;
    }
    auto fatal = [&](const char* text) {
        std::fputs(text, stdout);
        errptr.file = file;
        raise_error(ERR_FATAL_CHANNEL_INPUT);
        return false;
    };
    // In a one-line file the second line is empty, so its card fails the STREAMCELLS test below.
    da_line second(lines.size() > 1 ? lines[1] : std::string());
    if (dqGetChannelCard(second) != CC_STREAMCELLS) return fatal(channel_msg::kGstNoStreamcells);
    int n = 0;
    // A count left out reads as none, which the count's own message refuses.
    if (!read_optional_int(second, read_place{file, 2}, chan_value_name(second, "count").c_str(),
                           &n))
        return false;
    if (n < 1) return fatal(channel_msg::kGstFewStreamcells);
    // Every stream cell takes a line of its own: a larger count is a broken file, and it would
    // size eight tables.
    const int line_count = static_cast<int>(std::min<size_t>(lines.size(), INT_MAX));
    if (n > line_count)
        return chan_line_error(file, 2, channel_msg::kCountRange, "STREAMCELLS", n, line_count);
    var->chan->streamcells = n;
    var->chan->gst_ncellsingrid.alloc(n, "gst_ncellsingrid");
    if (var->chan->gst_ncellsingrid == nullptr) return false;

    // The node count of every stream cell fixes the width of the tables.
    int cells = 0;
    var->chan->gst_maxnodes = 0;
    // The first pass starts at the third line, past the header and the count.
    for (size_t i = 2; i < lines.size(); ++i) {
        da_line line(lines[i]);
        if (dqGetChannelCard(line) != CC_NUMNODES) continue;
        // `at` is the 1-based line number used in the messages.
        const int at = static_cast<int>(i) + 1;
        int m = 0;
        if (!read_checked_int(line, read_place{file, at}, chan_value_name(line, "count").c_str(),
                              &m))
            return false;
        // The count is raised before the test, so with n = 3 the fourth NUMNODES card gives 4 > 3
        // and is refused.
        if (++cells > n) return chan_line_error(file, at, channel_msg::kGstTooMany, "NUMNODES", n);
        // A count of 0 is accepted: that cell then takes no LINKNODE pieces.
        if (m < 0 || m > var->chan->node_link_dim)
            return chan_line_error(file, at, channel_msg::kCountRange, "NUMNODES", m,
                                   var->chan->node_link_dim);
        var->chan->gst_ncellsingrid[cells] = m;
        var->chan->gst_maxnodes = std::max(var->chan->gst_maxnodes, m);
    }
    // Every stream cell counted is given: a count beyond the blocks would leave cells of no
    // node in the tables.
    if (cells < n) return chan_line_error(file, 2, channel_msg::kGstFewCells, n, cells, "NUMNODES");
    if (!allocate_pieces(var)) return false;

    // `row` and `col` persist across lines, so each LINKNODE piece is tagged with the grid cell of
    // the latest CELLIJ card.
    int cell = 0, slot = 0, row = 0, col = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        da_line line(lines[i]);
        const int at = static_cast<int>(i) + 1;
        const int card = dqGetChannelCard(line);
        const read_place place{file, at};
        auto whole = [&](const char* role, int* v) {
            return read_checked_int(line, place, chan_value_name(line, role).c_str(), v);
        };
        if (card == CC_CELLIJ) {
            if (!whole("row", &row) || !whole("column", &col)) return false;
            // CELLIJ cards pair with the NUMNODES counts by order: the k-th CELLIJ cell uses the
            // k-th count.
            if (++cell > n) return chan_line_error(file, at, channel_msg::kGstTooMany, "CELLIJ", n);
            if (row < 1 || row > var->grid_rows || col < 1 || col > var->grid_cols)
                return chan_line_error(file, at, channel_msg::kOutsideGrid, row, col,
                                       var->grid_rows, var->grid_cols);
            // The mask value at the cell must be at least 1, and that value is stored as the
            // piece's `gst_gnum`.
            if (var->mask == nullptr || var->mask[row][col] < 1)
                return chan_line_error(file, at, channel_msg::kOutsideWatershed, row, col);
            slot = 1;
        } else if (card == CC_LINKNODE) {
            int link = 0, node = 0;
            double pct = 0.0;
            if (!whole("link", &link) || !whole("node", &node) ||
                !read_bounded_double(line, place, chan_value_name(line, "share").c_str(), &pct,
                                     phys_bound::fraction))
                return false;
            if (cell == 0) return chan_line_error(file, at, "%s", channel_msg::kGstNoCell);
            // `slot` restarts at 1 on each CELLIJ card, so with NUMNODES 2 the third LINKNODE card
            // reaches slot 3 > 2 and is refused. Fewer pieces than counted are not refused, and
            // their slots are not written here.
            if (slot > var->chan->gst_ncellsingrid[cell])
                return chan_line_error(file, at, channel_msg::kGstTooManyPieces,
                                       var->chan->gst_ncellsingrid[cell], cell);
            if (link < 1 || link > var->chan->links)
                return chan_line_error(file, at, channel_msg::kLinkRange, link, var->chan->links);
            if (node < 1 || node > var->chan->nx[link])
                return chan_line_error(file, at, channel_msg::kGstNodeRange, node,
                                       var->chan->nx[link], link);
            var->chan->gst_link[cell][slot] = link;
            var->chan->gst_node[cell][slot] = node;
            var->chan->gst_pct[cell][slot] = pct;
            var->chan->gst_gnum[cell][slot] = var->mask[row][col];
            var->chan->gst_row[cell][slot] = row;
            var->chan->gst_col[cell][slot] = col;
            ++slot;
        }
    }
    // Fewer CELLIJ cards than STREAMCELLS is refused even when every NUMNODES block was given.
    if (cell < n) return chan_line_error(file, 2, channel_msg::kGstFewCells, n, cell, "CELLIJ");
    if (var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode == 0)
        std::fputs(channel_msg::kGstFinished, stdout);
    return true;
}
