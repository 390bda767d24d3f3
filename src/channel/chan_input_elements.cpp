// The channel input reader's later passes: structure elements and per-node values, the river
// bed and trapezoid checks, the breakpoint sections and their tables, the computational nodes
// and the copies of the network as read; see chan_input_internal.h.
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
#include "channel/linktype.h"
#include "channel/pump_card.h"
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
#include "input/elevseries.h"
#include "input/input_view.h"
#include "input/timeseries.h"
#include "overland/pumps.h"
#include "subsurface/subsurface_view.h"

namespace chan_input_detail {

// Pass 5: structure elements and per-node values, from the line after the last CONNECT card.
bool chan_reader::element_pass() {
    // first_element starts high and last_element at 0, so the first element of a link sets both
    // through min and max.
    if (n_.numstructs_sum > 0)
        for (int l = 0; l <= var->chan->link_dim; ++l) {
            var->chan->struct_links[l].last_element = 0;
            var->chan->struct_links[l].first_element = 10000;
        }
    // count_ numbers STRUCTTYPE cards in file order; each value card that follows applies to the
    // latest element.
    count_ = 0; // element counter
    link_ = node_ = 0;
    for (idx_ = elements_start_; idx_ < lines_.size(); ++idx_) {
        da_line line(lines_[idx_]);
        if (!element_card(dqGetChannelCard(line), line)) return false;
    }
    return true;
}

bool chan_reader::structtype_card(da_line& line) {
    // The element counter is checked against the number of elements found in counting_pass before
    // hydr_elements is indexed.
    const int e = ++count_;
    if (e > var->chan->num_hydr_elements) return at_line(channel_msg::kNoElement, "STRUCTTYPE");
    strel& s = var->chan->struct_links[link_];
    s.first_element = std::min(s.first_element, e);
    s.last_element = std::max(s.last_element, e);
    std::string word, name;
    daReadString(line, word);
    lower(word);
    hydr_element& h = var->chan->hydr_elements[e];
    h.type = element_type(word);
    // Element types below HYDR_RATING_CURVE need no series name.
    if (h.type < HYDR_RATING_CURVE) return true;
    daReadString(line, name);
    // The series named on the card must have been read before the channel file.
    int missing_name = ERR_RATING_CURVE_USAGE, missing_series = ERR_ELEV_SERIES_MISSING;
    // A scheduled release names a time series, while the other types name an elevation series;
    // each kind has its own error codes for a missing name and for a series that is not found.
    if (h.type == HYDR_SCHEDULED_RELEASE) {
        missing_name = ERR_SCHEDULED_RELEASE_USAGE;
        missing_series = ERR_RELEASE_SERIES_MISSING;
    } else if (h.type == HYDR_RULE_CURVE) {
        missing_name = ERR_RULE_CURVE_USAGE;
        missing_series = ERR_RULE_CURVE_SERIES_MISSING;
    }
    int code = 0;
    if (name.empty()) {
        code = missing_name;
    } else if (h.type == HYDR_SCHEDULED_RELEASE) {
        h.time_series = tsPointerFromName(name);
        if (h.time_series == nullptr) code = missing_series;
    } else {
        h.elev_series = elPointerFromName(name);
        if (h.elev_series == nullptr) code = missing_series;
    }
    if (code == 0) return true;
    raise_error(code);
    return false;
}

namespace {

// The bound a structure's dimension or coefficient cannot break, or null: the sizes of a
// section and the crest length divide or carry every flow, the coefficients only scale it.
const phys_bound* element_bound(int card) {
    // These are static so that the returned pointers stay valid after the function returns.
    static constexpr phys_bound positive = phys_bound::positive;
    static constexpr phys_bound non_negative = phys_bound::non_negative;
    switch (card) {
    case CC_WIDTH:
    case CC_HEIGHT:
    case CC_DIAMETER:
    case CC_CREST_LENGTH:
    case CC_ROUGH_COEFF:
        return &positive;
    case CC_LENGTH:
    case CC_INLET_DISCH_COEFF:
    case CC_REV_FLOW_DISCH_COEFF:
    case CC_DISCHARGE_COEFF_FORWARD:
    case CC_DISCHARGE_COEFF_REVERSE:
        return &non_negative;
    default:
        return nullptr;
    }
}

} // namespace

bool chan_reader::element_card(int card, da_line& line) {
    switch (card) {
    case CC_LINK:
        return link_number(line, link_);
    case CC_NODE:
        // The node is only read here; need_node checks it when a per-node card uses it.
        return whole(line, &node_, "number");
    case CC_STRUCTTYPE:
        return need_link(card) && structtype_card(line);
    case CC_UPINVERT:
    case CC_DOWNINVERT:
    case CC_INLET_DISCH_COEFF:
    case CC_REV_FLOW_DISCH_COEFF:
    case CC_SLOPE:
    case CC_LENGTH:
    case CC_WIDTH:
    case CC_HEIGHT:
    case CC_DIAMETER:
    case CC_ROUGH_COEFF:
    case CC_A_VALUE:
    case CC_B_VALUE:
    case CC_CREST_LENGTH:
    case CC_CREST_LOW_ELEV:
    case CC_CREST_LOW_LOC:
    case CC_DISCHARGE_COEFF_FORWARD:
    case CC_DISCHARGE_COEFF_REVERSE:
    case CC_STEEP_SLOPE:
    case CC_SHALLOW_SLOPE: {
        // Value cards fill the latest element whatever link is current, so they must follow their
        // STRUCTTYPE card.
        if (count_ < 1 || var->chan->hydr_elements == nullptr)
            return at_line(channel_msg::kNoElement, chan_card_name(card).c_str());
        hydr_element& h = var->chan->hydr_elements[count_];
        double x = 0.0;
        if (!real(line, &x)) return false;
        if (const phys_bound* b = element_bound(card);
            b != nullptr && !check_bound(x, *b, read_place{file_, line_no()},
                                         chan_value_name(line, "value").c_str()))
            return false;
        // Several cards share one field. For example, WIDTH, DIAMETER, A_VALUE and STEEP_SLOPE are
        // all stored in width, so the element type decides how the field is read later.
        switch (card) {
        case CC_UPINVERT:
        case CC_CREST_LOW_ELEV:
            h.upinvert = x;
            break;
        case CC_DOWNINVERT:
            h.downinvert = x;
            break;
        case CC_INLET_DISCH_COEFF:
        case CC_DISCHARGE_COEFF_FORWARD:
            h.coeff_forward = x;
            break;
        case CC_REV_FLOW_DISCH_COEFF:
        case CC_DISCHARGE_COEFF_REVERSE:
            h.coeff_reverse = x;
            break;
        case CC_SLOPE:
            h.slope = x;
            break;
        case CC_LENGTH:
        case CC_CREST_LENGTH:
            h.length = x;
            break;
        case CC_WIDTH:
        case CC_DIAMETER:
        case CC_A_VALUE:
        case CC_STEEP_SLOPE:
            h.width = x;
            break;
        case CC_HEIGHT:
        case CC_B_VALUE:
        case CC_SHALLOW_SLOPE:
            h.height = x;
            break;
        case CC_ROUGH_COEFF:
            h.rough_coeff = x;
            break;
        default: // CC_CREST_LOW_LOC
            h.crest_low_loc = x;
            break;
        }
        return true;
    }
    case CC_MAX_EROSION:
    case CC_ELEV:
    case CC_BOTTOM_WIDTH:
    case CC_BANKFULL_DEPTH:
    case CC_SIDE_SLOPE:
    case CC_X_Y: {
        if (!need_node(card)) return false;
        const int k = node_, l = link_;
        // Each card writes into the [node][link] grid it names; X_Y reads two numbers, x into lnx
        // and y into lny.
        double** target = card == CC_MAX_EROSION      ? var->chan->max_eros
                          : card == CC_ELEV           ? var->chan->bel
                          : card == CC_BOTTOM_WIDTH   ? var->chan->bottom
                          : card == CC_BANKFULL_DEPTH ? var->chan->bankfull_dep
                          : card == CC_SIDE_SLOPE     ? var->chan->sslope
                                                      : var->chan->lnx;
        if (card == CC_ELEV) got_elev_[k][l] = 1;
        if (card != CC_X_Y) return real(line, &target[k][l]);
        return real(line, &target[k][l], "x") && real(line, &var->chan->lny[k][l], "y");
    }
    case CC_XSEC:
        if (!need_node(card)) return false;
        // Stores the link's type word as it was when the card was read; after_elements accepts
        // only a mark equal to the link's final type word.
        got_xsec_[node_][link_] = var->chan->ltype[link_];
        return true;
    case CC_NUMSTRUCTS: {
        if (!need_link(card)) return false;
        int n = 0;
        if (!whole(line, &n, "count")) return false;
        // This pass only stores the per-link count; the totals were checked in after_counting.
        var->chan->struct_links[link_].num_elements = n;
        return true;
    }
    case CC_POINTSOURCE: {
        if (!need_link(card)) return false;
        std::string name;
        daReadString(line, name);
        // A POINTSOURCE card with no series name is ignored.
        if (name.empty()) return true;
        // A lake is one node: its point source enters there.
        if (is_lake(var->chan->ltype[link_])) node_ = 1;
        if (!need_node(card)) return false;
        // A stream link's given node k feeds computational node k; the last given node has
        // none, and its water would never enter.
        if (is_stream(var->chan->ltype[link_]) && node_ >= var->chan->nx1[link_])
            return at_line(channel_msg::kPointSourceLastNode, node_, link_,
                           var->chan->nx1[link_] - 1);
        ts_struct* ts = tsPointerFromName(name);
        if (ts == nullptr)
            return refuse(channel_msg::kUnknownPointSource, name.c_str(), link_, node_);
        var->chan->stream_pointsource[node_][link_] = ts;
        return true;
    }
    case CC_PUMPTO: {
        if (!need_node(card)) return false;
        pump_struct* p =
            pmAddPump(line, read_place{file_, line_no()}, link_, var->chan->ltype[link_]);
        if (p == nullptr) return false;
        // pmAddPump returns the pump's target, which is checked against the network separately
        // from the card's own node.
        if (p->link < 1 || p->link > var->chan->links)
            return at_line(channel_msg::kLinkRange, p->link, var->chan->links);
        if (p->node < 1 || p->node > var->chan->nx1[p->link])
            return at_line(channel_msg::kNodeRange, p->node, var->chan->nx1[p->link], p->link);
        // The pump is filed under the node and link where the card appears.
        var->chan->stream_pumps[node_][link_] = p;
        return true;
    }
    default:
        return true;
    }
}

// River-bed parameters, roughness and the one trapezoid section of each trapezoid link.
bool chan_reader::after_elements() {
    if (var->chan->Krb != nullptr)
        for (int l = 1; l <= var->chan->links; ++l) {
            // Subsurface stream links use their own K_RIVER and M_RIVER values; every other link
            // takes the run-wide option values.
            const bool own = is_subsurface_stream(var->chan->ltype[l]);
            for (int k = 1; k <= var->chan->nx1[l]; ++k) {
                var->chan->Krb[k][l] = own ? ksat_[l] : var->channel_opts->k_river;
                var->chan->Mrb[k][l] = own ? kthick_[l] : var->channel_opts->m_river;
            }
        }
    if (!check_bed_parameters()) return false;
    for (int l = 1; l <= var->chan->links; ++l) {
        const int w = var->chan->ltype[l];
        // Lakes and structures have no Manning's n.
        if (!is_stream(w)) {
            var->chan->strick[l] = 0.0;
            continue;
        }
        if (roughness_[l] < kMinManning) {
            std::printf(channel_msg::kReadingLink, l);
            std::fputs(channel_msg::kManningZero, stdout);
            return fatal(file_);
        }
        // This stores the reciprocal of Manning's n; for example, n = 0.04 gives 25.
        var->chan->strick[l] = 1.0 / roughness_[l];
        if (!is_trapezoid(w)) continue;
        // The last node on the link with an XSEC mark matching the link type supplies the section,
        // which is then copied to every node.
        int section = 0;
        for (int k = 1; k <= var->chan->nx1[l]; ++k)
            if (got_xsec_[k][l] == w) section = k;
        if (section == 0) {
            std::printf(channel_msg::kNoTrapSection, l);
            return fatal(file_);
        }
        const double b = var->chan->bottom[section][l], z = var->chan->sslope[section][l];
        // A section without width and without slope holds no water; its depth is undefined.
        if (b < 0.0 || z < 0.0 || (b == 0.0 && z == 0.0))
            return refuse(channel_msg::kBadTrapezoid, l, file_, b, z);
        for (int k = 1; k <= var->chan->nx1[l]; ++k) {
            var->chan->sslope[k][l] = var->chan->sslope[section][l];
            var->chan->bottom[k][l] = var->chan->bottom[section][l];
            var->chan->bankfull_dep[k][l] = var->chan->bankfull_dep[section][l];
            if (is_erodible(w)) var->chan->max_eros[k][l] = var->chan->max_eros[section][l];
        }
    }
    return true;
}

// With stream-aquifer exchange or groundwater on, a subsurface link without its bed cards
// would exchange nothing: the run stops.
bool chan_reader::check_bed_parameters() {
    // Without stream loss and without groundwater simulation, missing bed cards do no harm.
    if (var->chan->stream_loss == 0 && subsurface_view(var)->gw_simulation == 0) return true;
    for (int l = 1; l <= var->chan->links; ++l) {
        // A subsurface stream link needs both K_RIVER and M_RIVER; the first link lacking either
        // one stops the run.
        if (!is_subsurface_stream(var->chan->ltype[l]) || (has_k_[l] && has_m_[l])) continue;
        if (!mismatch_printed_) std::fputs(channel_msg::kSubsurfaceMismatch, stdout);
        return refuse(channel_msg::kNoBedParameters, l, file_);
    }
    return true;
}

// Pass 6: the breakpoint sections, whose tables are built link by link.
bool chan_reader::breakpoint_pass() {
    const int tables = var->chan->num_xsec_tables;
    if (count_product(tables, var->chan->node_dim) > CHANNEL_NODES_MAX)
        return refuse(channel_msg::kTableSpace, var->chan->links);
    // Each table reserves node_dim columns. For example, 7 tables and node_dim 10 give 70 columns;
    // max_num_interp gives the rows.
    var->chan->num_xsec_tables = tables * var->chan->node_dim;
    if (var->chan->max_num_interp < 1) {
        std::fputs(channel_msg::kNoNumInterp, stdout);
        return fatal(file_);
    }
    const int rows = var->chan->max_num_interp, cols = var->chan->num_xsec_tables;
    var->chan->xarea.alloc(rows, cols, "xarea");
    var->chan->xtw.alloc(rows, cols, "xtw");
    var->chan->xk.alloc(rows, cols, "xk");
    var->chan->xp.alloc(rows, cols, "xp");
    var->chan->numpairs.alloc(cols, "numpairs");
    var->chan->numhts.alloc(cols, "numhts");
    var->chan->ht_spc.alloc(cols, "ht_spc");
    if (!var->chan->xarea || !var->chan->xtw || !var->chan->xk || !var->chan->xp ||
        !var->chan->numpairs || !var->chan->numhts || !var->chan->ht_spc)
        return false;
    // Progress dots are printed only when not quiet and only by process 0.
    const bool talk = var->super_quiet == 0 && my_process_id() == 0;
    if (talk) std::fputs(channel_msg::kReadingSections, stdout);
    link_ = node_ = 0;
    sec_ = pair_ = 1;
    count_ = last_npairs_ = table_count_ = 0;
    // pending_ is true while a section's X1 cards are still outstanding; fresh_ is true until the
    // first X1 after an NPAIRS card.
    pending_ = fresh_ = false;
    for (idx_ = 0; idx_ < lines_.size(); ++idx_) {
        da_line line(lines_[idx_]);
        if (!breakpoint_card(dqGetChannelCard(line), line)) return false;
    }
    // Reaching the end of the file with X1 cards still owed is reported at that section's NPAIRS
    // line.
    if (pending_) {
        idx_ = static_cast<size_t>(pending_line_ - 1);
        return at_line(channel_msg::kShortSection, sec_, link_);
    }
    if (talk) std::fputs("\n", stdout);
    return true;
}

bool chan_reader::breakpoint_card(int card, da_line& line) {
    switch (card) {
    case CC_LINK:
        // A LINK card in the middle of a section breaks out to the short-section error below the
        // switch.
        if (pending_) break;
        return link_number(line, link_);
    case CC_NODE:
        return whole(line, &node_, "number");
    case CC_NPAIRS: {
        if (pending_) break;
        if (!need_link(card)) return false;
        // NPAIRS cards beyond the number counted for the link are refused; sec_ restarts at 1 for
        // each link in end_section_link.
        if (!is_breakpoint(var->chan->ltype[link_]) || sec_ > num_xsec_per_bp_link_[link_])
            return at_line(channel_msg::kNotBreakpoint, chan_card_name(card).c_str());
        int n = 0;
        if (!whole(line, &n, "count")) return false;
        tmp_numpairs_[sec_] = n;
        node_num_xsec_[sec_] = node_;
        last_npairs_ = n;
        pending_ = fresh_ = true;
        pending_line_ = line_no();
        return true;
    }
    case CC_NUM_INTERP: {
        int n = 0;
        if (!whole(line, &n, "count")) return false;
        // Stored for the current section only when the section buffers exist and sec_ is still
        // within them.
        if (tmp_numhts_.p != nullptr && sec_ <= n_.max_sections) tmp_numhts_[sec_] = n;
        return true;
    }
    case CC_X1: {
        if (!need_link(card)) return false;
        if (!is_breakpoint(var->chan->ltype[link_]))
            return at_line(channel_msg::kNotBreakpoint, chan_card_name(card).c_str());
        double x = 0.0, y = 0.0;
        if (!real(line, &x, "station") || !real(line, &y, "elevation")) return false;
        // count_ counts the X1 cards since the last NPAIRS card; too many cards, or an X1 card
        // outside any section, is fatal.
        count_ = fresh_ ? 1 : count_ + 1;
        fresh_ = false;
        if (count_ > last_npairs_ || !pending_) {
            std::printf(channel_msg::kTooManyX1, sec_, link_);
            return fatal(file_);
        }
        xbp_[pair_][sec_] = x;
        ybp_[pair_][sec_] = y;
        // With 3 pairs, the third X1 card puts pair_ back to 1 and moves sec_ from 1 to 2, which
        // closes the section.
        if (pair_ == last_npairs_) {
            pair_ = 1;
            ++sec_;
            pending_ = false;
        } else {
            ++pair_;
        }
        // Once the link's last section is complete, its tables are built at once, before the next
        // link's sections reuse the buffers.
        if (sec_ - 1 == num_xsec_per_bp_link_[link_]) return end_section_link();
        return true;
    }
    default:
        return true;
    }
    // A LINK or NPAIRS card came before the last X1 card of the section.
    idx_ = static_cast<size_t>(pending_line_ - 1);
    return at_line(channel_msg::kShortSection, sec_, link_);
}

// All sections of the current link are read: its tables.
bool chan_reader::end_section_link() {
    xsec_link_sections in;
    in.link = link_;
    in.nx1 = var->chan->nx1[link_];
    in.ltype = var->chan->ltype[link_];
    in.mannings_n = roughness_[link_];
    in.num_sections = num_xsec_per_bp_link_[link_];
    // Without interpolation, first_ and last_ were never allocated, and 1 stands for both.
    in.first = first_.p != nullptr ? first_[link_] : 1;
    in.last = last_.p != nullptr ? last_[link_] : 1;
    in.node_num_xsec = node_num_xsec_.p;
    in.tmp_numpairs = tmp_numpairs_.p;
    in.tmp_numhts = tmp_numhts_.p;
    in.xbp = xbp_.p;
    in.ybp = ybp_.p;
    // xsec_interp is given table_count_, which carries the running table count from one link to
    // the next.
    if (!xsec_interp(var, in, &table_count_)) return false;
    if (var->super_quiet == 0 && my_process_id() == 0) std::fputs(".", stdout);
    pair_ = sec_ = 1;
    return true;
}

// Computational nodes: a stream link's node j lies midway between its given nodes j and j+1;
// lake and structure links keep their given nodes.
void chan_reader::computational_nodes() {
    // For example, bed elevations 10, 8 and 6 at given nodes 1..3 become 9 and 7 at computational
    // nodes 1 and 2. This works in place because node j+1 is read before it is overwritten.
    for (int l = 1; l <= var->chan->links; ++l) {
        const int nx1 = var->chan->nx1[l];
        const int nx = is_stream(var->chan->ltype[l]) ? nx1 - 1 : nx1;
        var->chan->nx[l] = var->chan->og_nx1[l] = nx;
        for (int j = 1; j <= nx; ++j) {
            if (j + 1 <= nx1)
                var->chan->bel[j][l] = (var->chan->bel[j][l] + var->chan->bel[j + 1][l]) / 2.0;
            // Every computational node starts with its water level equal to its bed and with zero
            // flow.
            var->chan->yp[j][l] = var->chan->bel[j][l];
            var->chan->qp[j][l] = 0.0;
        }
    }
}

// Copies of the network as read, restored when a lake gives taken links back.
void chan_reader::keep_network_as_read() {
    // The rows cover links 0..link_dim and upstream slots 0..max_upstream + 1, inclusive.
    const int ld = var->chan->link_dim, width = n_.max_upstream + 1;
    var->chan->og_links = var->chan->links;
    var->chan->og_ndep.alloc(ld, "og_ndep");
    var->chan->og_dslink.alloc(ld, "og_dslink");
    var->chan->og_lytpe.alloc(ld, "og_lytpe");
    var->chan->og_uslinks.alloc(ld, width, "og_uslinks");
    // If any copy fails to allocate, nothing is copied and read() is not told.
    if (!var->chan->og_ndep || !var->chan->og_dslink || !var->chan->og_lytpe ||
        !var->chan->og_uslinks)
        return;
    for (int l = 0; l <= ld; ++l) {
        var->chan->og_ndep[l] = var->chan->ndep[l];
        var->chan->og_dslink[l] = var->chan->dslink[l];
        var->chan->og_lytpe[l] = var->chan->ltype[l];
        for (int k = 0; k <= width; ++k)
            var->chan->og_uslinks[l][k] = var->chan->uslinks[l][k];
    }
}

} // namespace chan_input_detail
