/*
 * Reads the channel input file, already split into lines, into the run state through several
 * passes of one chan_reader. The passes share the cursor idx_, the current link_ and node_, and
 * the tallies in n_. header() sizes the per-link arrays from LINKS and MAXNODES. counting_pass()
 * finds link types, counts and the largest sizes, and those values size every later allocation, so
 * the passes must run in the order read() gives. Later passes reread the lines to place CONNECT
 * cards, structure elements, per-node values and breakpoint sections. read_chan_input is the entry
 * point, and chan_check_output_locations checks output locations against the finished network.
 */
#include "channel/chan_input.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "channel/chan_alloc.h"
#include "channel/chan_input_internal.h"
#include "channel/chan_lines.h"
#include "channel/channel_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/grid_stream.h"
#include "channel/lake_input.h"
#include "channel/linktype.h"
#include "channel/structures.h"
#include "channel/xsec.h"
#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/size_limits.h"
#include "framework/text.h"
#include "input/input_view.h"
#include "input/setup_books.h"
#include "subsurface/subsurface_options.h"

namespace {

// Header word of a channel input file (its first ten characters).
constexpr const char* kChanHeader = "korve_chan";
// Above this many upstream links the reader warns and the run stops after the set-up.
constexpr int kManyUpstream = 20;

} // namespace

namespace chan_input_detail {

// Formats the message with the file name and the current line and always returns false, so a
// failing check can be written as `return at_line(...)`.
bool chan_reader::at_line(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    chan_line_verror(file_, line_no(), format, ap);
    va_end(ap);
    return false;
}

// link_ is reset to 0 at the start of each pass, so any link card that comes before the first LINK
// card of that pass is refused here.
bool chan_reader::need_link(int code) {
    if (link_ >= 1) return true;
    return at_line(channel_msg::kNoLink, chan_card_name(code).c_str());
}

// Unlike the counting pass, which checks NODE only against MAXNODES, this check uses the link's
// own node count. For example, with nx1[3] = 5, node 6 on link 3 is refused.
bool chan_reader::need_node(int code) {
    if (!need_link(code)) return false;
    if (node_ < 1) return at_line(channel_msg::kNoNode, chan_card_name(code).c_str());
    if (node_ > var->chan->nx1[link_])
        return at_line(channel_msg::kNodeRange, node_, var->chan->nx1[link_], link_);
    return true;
}

// Reads the next number on the line; role only names the value in the error message.
bool chan_reader::real(da_line& line, double* value, const char* role) {
    return read_checked_double(line, read_place{file_, line_no()},
                               chan_value_name(line, role).c_str(), value);
}

// The bound, for example non-negative or positive, is checked by read_bounded_double together with
// the parse.
bool chan_reader::real_within(da_line& line, double* value, phys_bound bound) {
    const std::string what = chan_value_name(line, "value");
    return read_bounded_double(line, read_place{file_, line_no()}, what.c_str(), value, bound);
}

bool chan_reader::whole(da_line& line, int* value, const char* role) {
    return read_checked_int(line, read_place{file_, line_no()}, chan_value_name(line, role).c_str(),
                            value);
}

// Accepts only 1..links. With 4 links, both 0 and 5 are refused with the valid range in the
// message.
bool chan_reader::link_number(da_line& line, int& link, const char* role) {
    if (!whole(line, &link, role)) return false;
    if (link >= 1 && link <= var->chan->links) return true;
    return at_line(channel_msg::kLinkRange, link, var->chan->links);
}

// Clears the stream-sediment routing setting before anything is read.
bool chan_reader::read(gFILE& gst) {
    input_set_chan_sed_routing(var, 0);
    // Counts the reader builds up start afresh.
    var->chan->num_lakes = var->chan->lakes_present = var->chan->overbank_links = 0;
    // These are running totals that the counting pass and the section tables add to, so a second
    // read must not start from stale counts.
    var->chan->num_hydr_elements = var->chan->max_xsec_pairs = var->chan->max_num_interp = 0;
    var->chan->num_erodible_bp_links = var->chan->num_xsec_tables = 0;
    var->chan->xsec_low_bel.reset();
    // header() allocates the arrays the counting pass writes into, and the counting totals size
    // everything after it, so the order cannot change.
    if (!header() || !counting_pass() || !after_counting()) return false;
    if (!section_pass() || !allocate_network() || !connect_pass()) return false;
    if (!element_pass() || !after_elements()) return false;
    // The breakpoint pass runs only when some link is a breakpoint link; a file of trapezoids,
    // lakes and structures skips it.
    if (n_.bp_links > 0 && !breakpoint_pass()) return false;
    // Turns given nodes into computational nodes by averaging bed elevations, which is why it must
    // follow element_pass, where the ELEV values are read.
    computational_nodes();
    if (var->chan->gst_active != 0 && !read_grid_stream_file(gst, var)) return false;
    // The lake block is read only when a LAKE card was seen, and only then are copies of the
    // connectivity kept.
    if (var->chan->lakes_present != 0) {
        if (!read_lake_block(var, lines_, n_.lakes)) return false;
        keep_network_as_read();
    }
    return check_node_elevations();
}

// Every given node of a stream link has its bed: a node left out would keep a bed of 0 between
// its neighbours. Checked last, so that a file broken otherwise is named for that first.
bool chan_reader::check_node_elevations() {
    // got_elev_ is set by ELEV cards in element_pass; lake and structure links are not checked.
    for (int l = 1; l <= var->chan->links; ++l) {
        if (!is_stream(var->chan->ltype[l])) continue;
        for (int k = 1; k <= var->chan->nx1[l]; ++k)
            if (got_elev_[k][l] == 0)
                return refuse(channel_msg::kNodeWithoutElev, l, file_, var->chan->nx1[l], k);
    }
    return true;
}

// Pass 1: the header word and the five header cards; the per-link arrays.
bool chan_reader::header() {
    // An empty file leaves word empty, which fails the prefix test below.
    std::string word;
    if (!lines_.empty()) {
        da_line first(lines_[0]);
        daReadString(first, word);
        lower(word);
    }
    // rfind at position 0 is a prefix test: any first word that starts with the header word, in
    // any letter case, is accepted.
    if (word.rfind(kChanHeader, 0) != 0) return refuse(channel_msg::kBadHeader, file_);
    // Counts header cards as they are met; a repeated card counts again, so five cards of any of
    // the five kinds end the header.
    int found = 0;
    double unused = 0.0; // ALPHA, BETA and THETA are read and not used
    // The loop stops once the fifth card is read; the final increment leaves idx_ on the line
    // after it, which becomes body_start_.
    for (idx_ = 1; idx_ < lines_.size() && found < 5; ++idx_) {
        da_line line(lines_[idx_]);
        const int card = dqGetChannelCard(line);
        switch (card) {
        case CC_ALPHA:
        case CC_BETA:
        case CC_THETA:
            if (!real(line, &unused)) return false;
            ++found;
            break;
        case CC_LINKS:
            if (!whole(line, &var->chan->links, "count")) return false;
            links_line_ = line_no();
            ++found;
            break;
        case CC_MAXNODES:
            if (!whole(line, &var->chan->maxnodes, "count")) return false;
            maxnodes_line_ = line_no();
            ++found;
            break;
        case CC_LINK:
        case CC_NODE:
            // LINK or NODE before all five header cards means the header is incomplete.
            return at_line(channel_msg::kBeforeHeader, chan_card_name(card).c_str());
        default:
            break;
        }
    }
    // The file ended before five header cards were read.
    if (found < 5) {
        std::fputs(channel_msg::kPrematureHeader, stdout);
        return fatal(file_);
    }
    body_start_ = idx_;
    if (var->chan->links < 1) {
        // Moves the cursor back so that at_line names the LINKS card's line rather than the end of
        // the header.
        idx_ = static_cast<size_t>(links_line_ - 1);
        return at_line(channel_msg::kNotPositive, "LINKS", var->chan->links);
    }
    if (var->chan->maxnodes < 1) {
        idx_ = static_cast<size_t>(maxnodes_line_ - 1);
        return at_line(channel_msg::kNotPositive, "MAXNODES", var->chan->maxnodes);
    }
    // The product is taken in long long so that large counts cannot overflow int before the limit
    // test. For example, 1000 links and 999 nodes give 1001 × 1000 = 1,001,000.
    const long long nodes = (static_cast<long long>(var->chan->maxnodes) + 1) *
                            (static_cast<long long>(var->chan->links) + 1);
    if (nodes > CHANNEL_NODES_MAX) {
        idx_ = static_cast<size_t>(maxnodes_line_ - 1);
        return at_line(channel_msg::kTooLarge, var->chan->links, var->chan->maxnodes);
    }
    // The arrays are indexed from 1, so each dimension is one more than its count.
    var->chan->node_dim = var->chan->maxnodes + 1;
    var->chan->link_dim = var->chan->links + 1;
    var->chan->node_link_dim = var->chan->node_dim * var->chan->link_dim;
    const int ld = var->chan->link_dim, nd = var->chan->node_dim;
    var->chan->ltype.alloc(ld, "ltype");
    var->chan->ldex.alloc(ld, "ldex");
    var->chan->ndep.alloc(ld, "ndep");
    var->chan->strick.alloc(ld, "strick");
    var->chan->dslink.alloc(ld, "dslink");
    var->chan->nx.alloc(ld, "nx");
    var->chan->nx1.alloc(ld, "nx1");
    var->chan->og_nx1.alloc(ld, "og_nx1");
    var->chan->chan_dx.alloc(ld, "chan_dx");
    var->chan->table_num.alloc(nd, ld, "table_num");
    var->chan->bplink.alloc(ld, "bplink");
    d_alloc(&roughness_.p, ld, "roughness");
    d_alloc(&ksat_.p, ld, "ksat");
    d_alloc(&kthick_.p, ld, "kthick");
    l_alloc(&has_k_.p, ld, "ksat");
    l_alloc(&has_m_.p, ld, "kthick");
    l_alloc(&has_nodes_.p, ld, "nx1");
    l_alloc(&num_xsec_per_bp_link_.p, ld, "num_xsec_per_bp_link");
    l_alloc(&interp_list_.p, ld, "interp_list");
    l_alloc(&section_node_.p, ld, "got_xsec");
    l_alloc(&section_line_.p, ld, "got_xsec");
    i2_alloc(&got_xsec_.p, nd, ld, "got_xsec");
    i2_alloc(&got_elev_.p, nd, ld, "got_elev");
    // A null from any allocation ends the read with false.
    return var->chan->ltype && var->chan->ldex && var->chan->ndep && var->chan->strick &&
           var->chan->dslink && var->chan->nx && var->chan->nx1 && var->chan->og_nx1 &&
           var->chan->chan_dx && var->chan->table_num && var->chan->bplink && roughness_.p &&
           ksat_.p && kthick_.p && has_k_.p && has_m_.p && has_nodes_.p &&
           num_xsec_per_bp_link_.p && interp_list_.p && section_node_.p && section_line_.p &&
           got_xsec_.p && got_elev_.p;
}

// Pass 2: link-type words, counts and the largest sizes, from the line after the header.
bool chan_reader::counting_pass() {
    // Restarting with no link makes link cards placed before the first LINK card fail need_link.
    link_ = node_ = 0;
    for (idx_ = body_start_; idx_ < lines_.size(); ++idx_) {
        da_line line(lines_[idx_]);
        if (!counting_card(dqGetChannelCard(line), line)) return false;
    }
    return true;
}

bool chan_reader::counting_card(int card, da_line& line) {
    int* ltype = var->chan->ltype;
    int n = 0;
    switch (card) {
    case CC_DX:
        if (!need_link(card)) return false;
        return real(line, &var->chan->chan_dx[link_]);
    case CC_CONNECT: {
        // Every CONNECT card must come before the first LINK card. Only the counts are taken here;
        // the upstream link numbers are read in connect_pass.
        if (link_ >= 1) return at_line("%s", channel_msg::kConnectAfterLink);
        int link = 0, down = 0;
        if (!whole(line, &link, "link number") || !whole(line, &down, "downstream link") ||
            !whole(line, &n, "upstream count"))
            return false;
        if (n < 0 || n > var->chan->links)
            return at_line(channel_msg::kUpstreamCount, n, var->chan->links);
        // The largest upstream count sets the width of uslinks in allocate_network.
        n_.max_upstream = std::max(n_.max_upstream, n);
        ++n_.connects;
        return true;
    }
    case CC_LINK:
        return link_number(line, link_);
    case CC_NODE:
        if (!need_link(card)) return false;
        if (!whole(line, &node_, "number")) return false;
        // At this point the link's NODES card may not have been read yet, so the only bound
        // available is MAXNODES; need_node applies the tighter bound in later passes.
        if (node_ < 1 || node_ > var->chan->maxnodes)
            return at_line(channel_msg::kNodeRange, node_, var->chan->maxnodes, link_);
        return true;
    case CC_NODES:
        if (!need_link(card)) return false;
        if (!whole(line, &n, "count")) return false;
        if (n < 1 || n > var->chan->maxnodes)
            return at_line(channel_msg::kNodesRange, n, var->chan->maxnodes);
        var->chan->nx1[link_] = n;
        has_nodes_[link_] = 1;
        // Fewer than three nodes is reported through raise_error and main_err instead of being
        // refused here; check_links later needs at least three for a stream link.
        if (n < 3) {
            raise_error(ERR_CLEAR_STOP, channel_msg::kFewNodes, link_);
            main_err(&errptr);
        }
        return true;
    case CC_TRAPEZOID:
    case CC_SUBSURFACE_TRAPEZOID:
    case CC_TRAPEZOID_ERODE:
    case CC_TRAPEZOID_SUBSURFACE_ERODE:
    case CC_BREAKPOINT:
    case CC_BREAKPOINT_ERODE:
    case CC_SUBSURFACE_BREAKPOINT:
    case CC_BREAKPOINT_SUBSURFACE_ERODE: {
        if (!need_link(card)) return false;
        // Indexed by card - CC_TRAPEZOID, so this assumes the eight card codes are consecutive
        // from CC_TRAPEZOID.
        static const int kWord[] = {4, 5, 6, 7, 8, 10, 9, 11};
        const int w = kWord[card - CC_TRAPEZOID];
        ltype[link_] = w;
        var->chan->ldex[link_] = link_;
        const bool sub = is_subsurface(w), ero = is_erodible(w);
        if (is_trapezoid(w)) {
            ++n_.trap;
            n_.trap_sub += sub;
            n_.trap_ero += ero;
        } else {
            ++n_.bp;
            n_.bp_sub += sub;
            // Erodible breakpoint links are numbered 1, 2, … in file order; that number selects
            // their row in xbp_lnn and the arrays allocated with it.
            if (ero) var->chan->bplink[link_] = ++n_.bp_ero;
        }
        return true;
    }
    case CC_ERODIBLE:
        if (!need_link(card)) return false;
        // The flag is added only once, so a repeated ERODIBLE card, or one on a link whose type
        // word is already erodible, is not counted twice.
        if (!is_erodible(ltype[link_])) {
            ltype[link_] += LTYPE_ERODIBLE;
            if (is_trapezoid(ltype[link_]))
                ++n_.trap_ero;
            else if (is_breakpoint(ltype[link_]))
                var->chan->bplink[link_] = ++n_.bp_ero;
        }
        return true;
    case CC_SUBSURFACE:
        if (!need_link(card)) return false;
        // As with ERODIBLE, a link that is already subsurface is not counted again.
        if (!is_subsurface(ltype[link_])) {
            ltype[link_] += LTYPE_SUBSURFACE;
            if (is_trapezoid(ltype[link_]))
                ++n_.trap_sub;
            else if (is_breakpoint(ltype[link_]))
                ++n_.bp_sub;
        }
        return true;
    case CC_LAKE:
        if (!need_link(card)) return false;
        ltype[link_] = LTYPE_LAKE;
        // For a lake link, ldex holds the lake's own index, 1..num_lakes, instead of the link
        // number.
        var->chan->ldex[link_] = ++var->chan->num_lakes;
        var->chan->lakes_present = 1;
        return true;
    case CC_MLAKE:
        // Needs no link; read_chan_input returns 1 when any MLAKE card was seen.
        n_.lakes.any_mlake = true;
        return true;
    case CC_STRUCTURE:
        if (!need_link(card)) return false;
        ++n_.structure_links;
        // A structure link always has two nodes; check_links refuses any other count.
        var->chan->nx1[link_] = 2;
        ltype[link_] = LTYPE_STRUCTURE;
        var->chan->ldex[link_] = link_;
        return true;
    case CC_STRUCTTYPE: {
        if (!need_link(card)) return false;
        if (!is_structure(ltype[link_]))
            return at_line(channel_msg::kNotStructure, chan_card_name(card).c_str());
        std::string word;
        daReadString(line, word);
        lower(word);
        // Each valid STRUCTTYPE card is one element; after_counting requires the total to equal
        // the sum of the NUMSTRUCTS counts.
        if (element_type(word) == 0) return at_line(channel_msg::kUnknownStructType, word.c_str());
        ++var->chan->num_hydr_elements;
        return true;
    }
    case CC_NUMSTRUCTS:
        if (!need_link(card)) return false;
        if (!is_structure(ltype[link_]))
            return at_line(channel_msg::kNotStructure, chan_card_name(card).c_str());
        if (!whole(line, &n, "count")) return false;
        // Both the single count and the running sum are kept within INT_MAX / 4.
        if (n < 0 || n > INT_MAX / 4)
            return at_line(channel_msg::kCountRange, "NUMSTRUCTS", n, INT_MAX / 4);
        n_.numstructs_sum += n;
        if (n_.numstructs_sum > INT_MAX / 4)
            return at_line(channel_msg::kCountRange, "NUMSTRUCTS", n, INT_MAX / 4);
        return true;
    case CC_MANNINGS_N:
        if (!need_link(card)) return false;
        if (!real(line, &roughness_[link_])) return false;
        // strick later becomes 1 / n, so a Manning's n below the minimum is fatal.
        if (roughness_[link_] < kMinManning) {
            std::printf(channel_msg::kReadingLink, link_);
            std::fputs(channel_msg::kManningZero, stdout);
            return fatal(file_);
        }
        return true;
    case CC_K_RIVER:
        if (!need_link(card)) return false;
        if (!real_within(line, &ksat_[link_], phys_bound::non_negative)) return false;
        has_k_[link_] = 1;
        // Only K_RIVER cards are counted. The summary compares that count with the number of
        // subsurface links, and any K_RIVER card leads to Krb and Mrb being allocated.
        ++n_.bed_cards;
        return true;
    case CC_M_RIVER:
        if (!need_link(card)) return false;
        if (!real_within(line, &kthick_[link_], phys_bound::positive)) return false;
        has_m_[link_] = 1;
        return true;
    case CC_NPAIRS:
        if (!need_link(card)) return false;
        if (!is_breakpoint(ltype[link_]))
            return at_line(channel_msg::kNotBreakpoint, chan_card_name(card).c_str());
        if (!whole(line, &n, "count")) return false;
        // A breakpoint section needs 3..XSEC_PAIRS_MAX pairs and must follow a NODE card.
        if (n < 3) {
            std::printf(channel_msg::kReadingLink, link_);
            std::fputs(channel_msg::kFewPairs, stdout);
            return fatal(file_);
        }
        if (n > XSEC_PAIRS_MAX) return at_line(channel_msg::kPairsRange, n, XSEC_PAIRS_MAX);
        if (node_ < 1) return at_line(channel_msg::kNoNode, chan_card_name(card).c_str());
        // Section nodes must strictly increase along a link. For example, sections at node 4 and
        // then node 4 again, or node 2 after node 4, are refused.
        if (node_ <= section_node_[link_])
            return at_line(channel_msg::kSectionOrder, link_, node_, section_node_[link_]);
        section_node_[link_] = node_;
        // This line is kept so check_links can point at the NPAIRS card if the node later proves
        // larger than the link's NODES count.
        section_line_[link_] = line_no();
        var->chan->max_xsec_pairs = std::max(var->chan->max_xsec_pairs, n);
        ++num_xsec_per_bp_link_[link_];
        return true;
    case CC_X1:
        if (!need_link(card)) return false;
        if (!is_breakpoint(ltype[link_]))
            return at_line(channel_msg::kNotBreakpoint, chan_card_name(card).c_str());
        return true;
    case CC_NUMRATE:
    case CC_NUMPTS: {
        if (!whole(line, &n, "count")) return false;
        // The rows (one a line) or search cells (ten a line) follow the card; a count the rest
        // of the file cannot hold would only size the lake arrays beyond any use.
        const long long room = static_cast<long long>(lines_.size() - idx_ - 1) *
                               (card == CC_NUMPTS ? kLakeCellsPerLine : 1);
        if (n > room) return at_line(channel_msg::kListPastEnd, chan_card_name(card).c_str(), n);
        // Only the largest count per card kind is kept; the lake reader sizes its arrays from it.
        int& largest = card == CC_NUMPTS ? n_.lakes.max_numpts : n_.lakes.max_numrate;
        largest = std::max(largest, n);
        return true;
    }
    case CC_NUM_INTERP:
        if (!whole(line, &n, "count")) return false;
        // The depth tables are sized by the largest count: one beyond the table limit is
        // refused here, before anything is allocated for it.
        if (n > kXsecMaxLevels) {
            return refuse(channel_msg::kLevelCount, n, num_xsec_per_bp_link_[link_], link_);
        }
        // The largest count becomes the number of rows in each depth table in breakpoint_pass.
        var->chan->max_num_interp = std::max(var->chan->max_num_interp, n);
        return true;
    case CC_POINTSOURCE:
        // Only counted here; a nonzero count makes allocate_network create the point-source grid
        // that element_card fills.
        ++n_.point_sources;
        return true;
    case CC_PUMPTO:
        ++n_.pumps;
        return true;
    case CC_OVERBANK:
        if (!need_link(card)) return false;
        // Bitwise OR, so a repeated OVERBANK or BACKWATER card leaves the type word unchanged.
        ltype[link_] |= LTYPE_OVERBANK;
        var->chan->overbank_links = 1;
        return true;
    case CC_BACKWATER:
        if (!need_link(card)) return false;
        ltype[link_] |= LTYPE_BACKWATER;
        return true;
    default:
        return true;
    }
}

// After the counting pass: structure records, erodible-breakpoint storage, section counts,
// the summary and the consistency checks.
bool chan_reader::after_counting() {
    // For example, NUMSTRUCTS 2 and 3 with only four STRUCTTYPE cards gives 5 against 4, which is
    // fatal.
    if (var->chan->num_hydr_elements != n_.numstructs_sum) {
        std::printf(channel_msg::kElementSum, n_.numstructs_sum, var->chan->num_hydr_elements);
        return fatal(file_);
    }
    // Sized link_dim + 1 because element_pass initialises entries 0..link_dim inclusive.
    // hydr_elements is indexed from 1 by the element counter.
    var->chan->struct_links.reset(n_.structure_links > 0 ? new strel[var->chan->link_dim + 1]
                                                         : nullptr);
    var->chan->hydr_elements.reset(var->chan->num_hydr_elements > 0
                                       ? new hydr_element[var->chan->num_hydr_elements + 1]
                                       : nullptr);
    var->chan->num_erodible_bp_links = n_.bp_ero;
    if (n_.bp_ero > 0) {
        const int rows = n_.bp_ero + 1;
        // Checks the total value count before allocating. For example, 2 erodible breakpoint
        // links, MAXNODES 9 and 10 pairs give 3 × 10 × 11 = 330 values per array.
        if (count_product(rows, var->chan->node_dim) * (var->chan->max_xsec_pairs + 1) >
            XSEC_PAIR_VALUES_MAX)
            return refuse(channel_msg::kPairSpace, n_.bp_ero, file_, var->chan->maxnodes,
                          var->chan->max_xsec_pairs);
        var->chan->xbp_lnn.alloc(rows, var->chan->node_dim, var->chan->max_xsec_pairs + 1,
                                 "xbp_lnn");
        var->chan->ybp_lnn.alloc(rows, var->chan->node_dim, var->chan->max_xsec_pairs + 1,
                                 "ybp_lnn");
        var->chan->xsec_max_yp.alloc(rows, var->chan->node_dim, "xsec_max_yp");
        var->chan->ch_sand_vol0.alloc(rows, var->chan->node_dim, "ch_sand_vol0");
        if (!var->chan->xbp_lnn || !var->chan->ybp_lnn || !var->chan->xsec_max_yp ||
            !var->chan->ch_sand_vol0)
            return false;
    }
    // A breakpoint link with two or more sections needs tables interpolated between them;
    // interp_list_ marks it and multi_section records whether any link does.
    for (int l = 1; l <= var->chan->links; ++l) {
        if (!is_breakpoint(var->chan->ltype[l])) continue;
        ++n_.bp_links;
        n_.max_sections = std::max(n_.max_sections, num_xsec_per_bp_link_[l]);
        interp_list_[l] = num_xsec_per_bp_link_[l] >= 2;
        n_.multi_section = n_.multi_section || interp_list_[l] != 0;
    }
    if (talkative(var)) print_summary();
    if (n_.max_upstream > kManyUpstream) {
        raise_error(ERR_STOP, channel_msg::kManyUpstream, n_.max_upstream);
        main_err(&errptr);
    }
    // Each link needs one CONNECT card; the count is taken in counting_pass.
    if (var->chan->links != n_.connects) {
        std::printf(channel_msg::kConnectCount, var->chan->links, n_.connects);
        return fatal(file_);
    }
    // section_pass recomputes this from the section counts.
    var->chan->num_xsec_tables = 0;
    return check_links();
}

void chan_reader::print_summary() {
    std::printf(channel_msg::kSummary, n_.max_upstream, n_.trap, n_.trap_sub, n_.trap_ero, n_.bp,
                n_.bp_sub, n_.bp_ero, n_.max_sections, var->chan->max_xsec_pairs,
                var->chan->num_lakes, n_.structure_links, var->chan->num_hydr_elements,
                n_.bed_cards);
    // Records that the mismatch was printed so check_bed_parameters does not print it a second
    // time.
    if (n_.trap_sub + n_.bp_sub != n_.bed_cards) {
        std::fputs(channel_msg::kSubsurfaceMismatch, stdout);
        mismatch_printed_ = true;
    }
}

// Node counts the network cannot route with, and sections beyond their link's nodes.
bool chan_reader::check_links() {
    for (int l = 1; l <= var->chan->links; ++l) {
        const int w = var->chan->ltype[l];
        // A lake link without a NODES card is a single node.
        if (is_lake(w) && has_nodes_[l] == 0) var->chan->nx1[l] = 1;
        if (is_structure(w) && var->chan->nx1[l] != 2)
            return refuse(channel_msg::kStructureNodes, l, file_, var->chan->nx1[l]);
        // A stream link's computational nodes number one less than its given nodes, so at least
        // three given nodes are needed.
        if (is_stream(w) && var->chan->nx1[l] - 1 < 2)
            return refuse(channel_msg::kFewCompNodes, l, file_, var->chan->nx1[l] - 1);
        if (is_breakpoint(w) && num_xsec_per_bp_link_[l] == 0)
            return refuse(channel_msg::kNoBreakpointSection, l, file_);
        // This waits for the end of counting because a NODES card may follow the link's sections.
        // The cursor is moved so the error names the offending NPAIRS card.
        if (section_node_[l] > var->chan->nx1[l]) {
            idx_ = static_cast<size_t>(section_line_[l] - 1);
            return at_line(channel_msg::kNodeRange, section_node_[l], var->chan->nx1[l], l);
        }
    }
    return true;
}

// Pass 3: which nodes carry sections, the first and last of each multi-section link, and the
// number of depth tables; the section buffers.
bool chan_reader::section_pass() {
    const int secs = n_.max_sections, pairs = var->chan->max_xsec_pairs;
    // The buffers hold every section of one link at a time, with the pair index first.
    if (n_.multi_section || (pairs > 0 && secs > 0)) {
        l_alloc(&tmp_numpairs_.p, secs, "tmp_numpairs");
        l_alloc(&tmp_numhts_.p, secs, "tmp_numhts");
        l_alloc(&node_num_xsec_.p, secs, "node_num_xsec");
        d2_alloc(pairs, secs, &xbp_.p, "xbp");
        d2_alloc(pairs, secs, &ybp_.p, "ybp");
        if (!tmp_numpairs_.p || !tmp_numhts_.p || !node_num_xsec_.p || !xbp_.p || !ybp_.p)
            return false;
    }
    // Without interpolation, each breakpoint link has exactly one table.
    if (!n_.multi_section) {
        var->chan->num_xsec_tables = n_.bp_links;
        return true;
    }
    l_alloc(&first_.p, var->chan->link_dim, "first");
    l_alloc(&last_.p, var->chan->link_dim, "last");
    if (!first_.p || !last_.p) return false;
    int link = 0, node = 0;
    // Rescans the whole file and marks each node that carries an NPAIRS card. Numbers outside
    // range are skipped silently, since counting_pass already refused them.
    for (const std::string& text : lines_) {
        da_line line(text);
        switch (dqGetChannelCard(line)) {
        case CC_LINK:
            if (!whole(line, &link, "number")) return false;
            break;
        case CC_NODE:
            if (!whole(line, &node, "number")) return false;
            break;
        case CC_NPAIRS:
            if (link >= 1 && link <= var->chan->links && node >= 1 && node <= var->chan->maxnodes)
                var->chan->table_num[node][link] = 1;
            break;
        default:
            break;
        }
    }
    // An erodible multi-section link gets one table per given node. Any other multi-section link
    // gets tables from its first to its last section node, so sections at nodes 2, 5 and 8 give 7
    // tables. A single-section link adds 1.
    for (int l = 1; l <= var->chan->links; ++l) {
        if (!is_breakpoint(var->chan->ltype[l])) continue;
        if (interp_list_[l] == 0) {
            ++var->chan->num_xsec_tables;
            continue;
        }
        int seen = 0;
        for (int k = 1; k <= var->chan->nx1[l]; ++k) {
            if (var->chan->table_num[k][l] == 0) continue;
            if (seen == 0) first_[l] = k;
            if (++seen == num_xsec_per_bp_link_[l]) last_[l] = k;
        }
        var->chan->num_xsec_tables +=
            is_erodible(var->chan->ltype[l]) ? var->chan->nx1[l] : last_[l] - first_[l] + 1;
    }
    // The marks served only to find first and last.
    for (int l = 0; l <= var->chan->link_dim; ++l)
        for (int k = 0; k <= var->chan->node_dim; ++k)
            var->chan->table_num[k][l] = 0;
    return true;
}

// The [node][link] arrays, connectivity and the optional pointer grids.
bool chan_reader::allocate_network() {
    const int nd = var->chan->node_dim, ld = var->chan->link_dim;
    // Upstream slots are numbered from 1, hence max_upstream + 1 columns.
    var->chan->uslinks.alloc(ld, n_.max_upstream + 1, "uslinks");
    var->chan->bel.alloc(nd, ld, "bel");
    var->chan->yp.alloc(nd, ld, "yp");
    var->chan->qp.alloc(nd, ld, "qp");
    var->chan->bottom.alloc(nd, ld, "bottom");
    var->chan->sslope.alloc(nd, ld, "sslope");
    var->chan->sslope2.alloc(nd, ld, "sslope2");
    var->chan->bankfull_dep.alloc(nd, ld, "bankfull_dep");
    var->chan->max_eros.alloc(nd, ld, "max_eros");
    var->chan->lnx.alloc(nd, ld, "lnx");
    var->chan->lny.alloc(nd, ld, "lny");
    var->chan->qp_vol.alloc(nd, ld, "qp_vol");
    var->chan->qp_vol_sed.alloc(nd, ld, "qp_vol_sed");
    bool ok = var->chan->uslinks && var->chan->bel && var->chan->yp && var->chan->qp &&
              var->chan->bottom && var->chan->sslope && var->chan->sslope2 &&
              var->chan->bankfull_dep && var->chan->max_eros && var->chan->lnx && var->chan->lny &&
              var->chan->qp_vol && var->chan->qp_vol_sed;
    // Bed conductance and thickness per node are needed only when some K_RIVER card was read or
    // stream loss is on.
    if (n_.bed_cards > 0 || var->chan->stream_loss == 1) {
        var->chan->Krb.alloc(nd, ld, "Krb");
        var->chan->Mrb.alloc(nd, ld, "Mrb");
        ok = ok && var->chan->Krb && var->chan->Mrb;
    }
    // Both grids are cleared first, so they stay null when the file has no such cards.
    // element_card writes to them only while handling those same cards.
    var->chan->stream_pointsource.reset();
    var->chan->stream_pumps.reset();
    if (n_.point_sources > 0) {
        // one row more than the nodes, as the series matrices have always had
        var->chan->stream_pointsource.alloc(nd + 1, ld, "stream_pointsource");
        ok = ok && var->chan->stream_pointsource;
    }
    if (n_.pumps > 0) {
        var->chan->stream_pumps.alloc(nd, ld, "stream_pumps");
        ok = ok && var->chan->stream_pumps;
    }
    return ok;
}

// Pass 4: the CONNECT cards from the top of the file.
bool chan_reader::connect_pass() {
    // Scans from the top and stops as soon as links CONNECT cards have been read; any later
    // CONNECT cards are not read here.
    int got = 0;
    var->chan->connect_line.alloc(var->chan->link_dim, "connect_line");
    var->chan->connect_again.alloc(var->chan->link_dim, "connect_again");
    for (idx_ = 0; idx_ < lines_.size() && got < var->chan->links; ++idx_) {
        da_line line(lines_[idx_]);
        if (dqGetChannelCard(line) != CC_CONNECT) continue;
        int link = 0, down = 0, n = 0;
        if (!link_number(line, link, "link number")) return false;
        if (!whole(line, &down, "downstream link")) return false;
        if (down < 0 || down > var->chan->links)
            return at_line(channel_msg::kDownstreamRange, down, var->chan->links);
        if (!whole(line, &n, "upstream count")) return false;
        // The upstream count may not exceed the largest one seen in counting_pass, because that
        // value fixed the width of uslinks.
        if (n < 0 || n > n_.max_upstream)
            return at_line(channel_msg::kUpstreamCount, n, n_.max_upstream);
        for (int k = 1; k <= n; ++k) {
            int up = 0;
            if (!link_number(line, up, "upstream link")) return false;
            var->chan->uslinks[link][k] = up;
        }
        var->chan->dslink[link] = down;
        var->chan->ndep[link] = n;
        // The first and second CONNECT lines of each link are recorded instead of a repeat being
        // refused here; a repeated card still counts toward got.
        if (var->chan->connect_line[link] == 0)
            var->chan->connect_line[link] = line_no();
        else if (var->chan->connect_again[link] == 0)
            var->chan->connect_again[link] = line_no();
        ++got;
    }
    if (got < var->chan->links) {
        std::printf(channel_msg::kPrematureConnect, var->chan->links);
        return fatal(file_);
    }
    // The cursor stands on the line after the last CONNECT card read, so the element pass starts
    // there.
    elements_start_ = idx_;
    return true;
}

} // namespace chan_input_detail

using namespace chan_input_detail;

int read_chan_input(gFILE& chan, gFILE& gst, main_var_struct* var) {
    // Rewinds only when the file is open, so the lines are always read from the start of the file.
    if (chan) std::rewind(chan.get_fp());
    chan_reader reader(var, chan_read_lines(chan));
    if (!reader.read(gst)) return 0;
    return reader.any_mlake() ? 1 : 0;
}

// Each list is checked against nx, the computational node count, not nx1. For example, a stream
// link with 6 given nodes has nx 5, so node 6 is refused.
bool chan_check_output_locations(main_var_struct* var) {
    struct location_list {
        int count;
        const int* links;
        const int* nodes;
        const char* file;
    };
    const location_list lists[] = {
        {input_view(var)->num_hyd_locations, input_view(var)->hlink, input_view(var)->hnode,
         input_view(var)->in_hyd_location_file.c_str()},
        {input_view(var)->num_sed_locations, input_view(var)->slink, input_view(var)->snode,
         input_view(var)->in_sed_loc_file},
        {input_view(var)->num_gwflux_locations, input_view(var)->gwflink, input_view(var)->gwfnode,
         var->subsurface_opts->in_gwflux_location_file.c_str()},
    };
    for (const location_list& list : lists) {
        // A location list whose arrays were never allocated is skipped; its entries are indexed
        // from 1.
        if (list.links == nullptr || list.nodes == nullptr) continue;
        for (int i = 1; i <= list.count; ++i) {
            const int link = list.links[i], node = list.nodes[i];
            if (link < 1 || link > var->chan->links)
                return refuse(channel_msg::kLocationLink, i, list.file, link, var->chan->links);
            if (node < 1 || node > var->chan->nx[link])
                return refuse(channel_msg::kLocationNode, i, list.file, node, link,
                              var->chan->nx[link]);
        }
    }
    return true;
}
