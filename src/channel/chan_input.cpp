#include "channel/chan_input.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "channel/chan_alloc.h"
#include "channel/chan_lines.h"
#include "channel/channel_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/grid_stream.h"
#include "channel/lake_input.h"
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
#include "input/setup_books.h"
#include "input/timeseries.h"
#include "overland/pumps.h"
#include "subsurface/subsurface_view.h"

namespace {

// Hydraulic-element type names; a STRUCTTYPE word beginning with the k-th is of type k + 1.
constexpr const char* kElementTypes[] = {
    "weir",         "sag_weir",     "round_culvert",     "oval_culvert",
    "rect_culvert", "rating_curve", "scheduled_release", "rule_curve"};

// Header word of a channel input file (its first ten characters).
constexpr const char* kChanHeader = "korve_chan";
// Manning's n below this counts as none.
constexpr double kMinManning = 1e-8;
// Above this many upstream links the reader warns and the run stops after the set-up.
constexpr int kManyUpstream = 20;

// Hydraulic-element type of a lower-cased STRUCTTYPE word; 0 for none.
int element_type(const std::string& word) {
    for (int k = 0; k < 8; ++k)
        if (word.rfind(kElementTypes[k], 0) == 0) return k + 1;
    return 0;
}

void lower(std::string& s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// True when the screen lines of the start-up are wanted.
bool talkative(const main_var_struct* var) {
    return var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode == 0;
}

// Leaves the fatal channel code (with the file it names) for the driver to report.
bool fatal(const char* file) {
    errptr.file = file;
    raise_error(ERR_FATAL_CHANNEL_INPUT);
    return false;
}

// Raises the stop with a formatted message; the driver reports it.
bool refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool refuse(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    raise_error(ERR_STOP, err_vformat(format, ap));
    va_end(ap);
    return false;
}

// Work arrays of the reader, released when it returns.
template <class T> struct work_vector {
    T* p = nullptr;
    ~work_vector() { T_1_free(&p); }
    T& operator[](int i) const { return p[i]; }
};
template <class T> struct work_matrix {
    T** p = nullptr;
    ~work_matrix() { T_2_free(&p); }
    T* operator[](int i) const { return p[i]; }
};

// Counts of the reader's counting pass.
struct chan_counts {
    int trap = 0, trap_sub = 0, trap_ero = 0;
    int bp = 0, bp_sub = 0, bp_ero = 0;
    int bp_links = 0; // links whose final word is a breakpoint word
    int structure_links = 0;
    int numstructs_sum = 0;
    int bed_cards = 0; // K_RIVER / GW_BED_CONDUCTIVITY cards
    int connects = 0;
    int point_sources = 0;
    int pumps = 0;
    int max_upstream = 0;
    int max_sections = 0;
    bool multi_section = false;
    lake_block_sizes lakes;
};

class chan_reader {
  public:
    chan_reader(main_var_struct* var, std::vector<std::string> lines)
        : var(var), lines_(std::move(lines)), file_(var->channel_opts->channel_input.c_str()) {}

    // The passes in order; false when reading stopped with an error.
    bool read(gFILE& gst);
    bool any_mlake() const { return n_.lakes.any_mlake; }

  private:
    int line_no() const { return static_cast<int>(idx_) + 1; }
    bool at_line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool need_link(int code);
    bool need_node(int code);
    bool link_number(da_line& line, int& link, const char* role = "number");
    // The next word of the line as a number, which must be one: a letter, a missing value or
    // one beyond the type's range stops the run naming the file, the line and the word. The
    // messages call the value by the card's keyword as written and `role`.
    bool real(da_line& line, double* value, const char* role = "value");
    bool whole(da_line& line, int* value, const char* role);

    bool header();
    bool counting_pass();
    bool counting_card(int card, da_line& line);
    bool after_counting();
    bool check_links();
    void print_summary();
    bool section_pass();
    bool allocate_network();
    bool connect_pass();
    bool element_pass();
    bool element_card(int card, da_line& line);
    bool structtype_card(da_line& line);
    bool after_elements();
    bool check_bed_parameters();
    bool breakpoint_pass();
    bool breakpoint_card(int card, da_line& line);
    bool end_section_link();
    void computational_nodes();
    void keep_network_as_read();

    main_var_struct* var;
    std::vector<std::string> lines_;
    const char* file_;
    size_t idx_ = 0;
    int link_ = 0;              // current link (LINK card)
    int node_ = 0;              // current node (NODE card), not reset by LINK
    size_t body_start_ = 0;     // line after the fifth header card
    size_t elements_start_ = 0; // line after the last CONNECT card read
    int links_line_ = 0, maxnodes_line_ = 0;
    chan_counts n_;
    bool mismatch_printed_ = false;

    // Reader's work arrays.
    work_vector<double> roughness_, ksat_, kthick_;
    work_vector<int> has_k_, has_m_, has_nodes_, num_xsec_per_bp_link_, interp_list_;
    work_vector<int> section_node_, section_line_; // last section node of a link, its line
    work_matrix<int> got_xsec_;
    work_vector<int> first_, last_;
    work_vector<int> tmp_numpairs_, tmp_numhts_, node_num_xsec_;
    work_matrix<double> xbp_, ybp_;

    // State of the breakpoint pass.
    int sec_ = 1, pair_ = 1, count_ = 0, last_npairs_ = 0, table_count_ = 0;
    bool pending_ = false; // an NPAIRS card whose X1 cards are not all read
    bool fresh_ = false;   // the next X1 card is the first of its section
    int pending_line_ = 0;
};

bool chan_reader::at_line(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    chan_line_verror(file_, line_no(), format, ap);
    va_end(ap);
    return false;
}

bool chan_reader::need_link(int code) {
    if (link_ >= 1) return true;
    return at_line(channel_msg::kNoLink, chan_card_name(code).c_str());
}

bool chan_reader::need_node(int code) {
    if (!need_link(code)) return false;
    if (node_ < 1) return at_line(channel_msg::kNoNode, chan_card_name(code).c_str());
    if (node_ > var->chan->nx1[link_])
        return at_line(channel_msg::kNodeRange, node_, var->chan->nx1[link_], link_);
    return true;
}

bool chan_reader::real(da_line& line, double* value, const char* role) {
    return read_checked_double(line, read_place{file_, line_no()},
                               chan_value_name(line, role).c_str(), value);
}

bool chan_reader::whole(da_line& line, int* value, const char* role) {
    return read_checked_int(line, read_place{file_, line_no()}, chan_value_name(line, role).c_str(),
                            value);
}

bool chan_reader::link_number(da_line& line, int& link, const char* role) {
    if (!whole(line, &link, role)) return false;
    if (link >= 1 && link <= var->chan->links) return true;
    return at_line(channel_msg::kLinkRange, link, var->chan->links);
}

bool chan_reader::read(gFILE& gst) {
    input_set_chan_sed_routing(var, 0);
    // Counts the reader builds up start afresh.
    var->chan->num_lakes = var->chan->lakes_present = var->chan->overbank_links = 0;
    var->chan->num_hydr_elements = var->chan->max_xsec_pairs = var->chan->max_num_interp = 0;
    var->chan->num_erodible_bp_links = var->chan->num_xsec_tables = 0;
    var->chan->xsec_low_bel.reset();
    if (!header() || !counting_pass() || !after_counting()) return false;
    if (!section_pass() || !allocate_network() || !connect_pass()) return false;
    if (!element_pass() || !after_elements()) return false;
    if (n_.bp_links > 0 && !breakpoint_pass()) return false;
    computational_nodes();
    if (var->chan->gst_active != 0 && !read_grid_stream_file(gst, var)) return false;
    if (var->chan->lakes_present != 0) {
        if (!read_lake_block(var, lines_, n_.lakes)) return false;
        keep_network_as_read();
    }
    return true;
}

// Pass 1: the header word and the five header cards; the per-link arrays.
bool chan_reader::header() {
    std::string word;
    if (!lines_.empty()) {
        da_line first(lines_[0]);
        daReadString(first, word);
        lower(word);
    }
    if (word.rfind(kChanHeader, 0) != 0) return refuse(channel_msg::kBadHeader, file_);
    int found = 0;
    double unused = 0.0; // ALPHA, BETA and THETA are read and not used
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
            return at_line(channel_msg::kBeforeHeader, chan_card_name(card).c_str());
        default:
            break;
        }
    }
    if (found < 5) {
        std::fputs(channel_msg::kPrematureHeader, stdout);
        return fatal(file_);
    }
    body_start_ = idx_;
    if (var->chan->links < 1) {
        idx_ = static_cast<size_t>(links_line_ - 1);
        return at_line(channel_msg::kNotPositive, "LINKS", var->chan->links);
    }
    if (var->chan->maxnodes < 1) {
        idx_ = static_cast<size_t>(maxnodes_line_ - 1);
        return at_line(channel_msg::kNotPositive, "MAXNODES", var->chan->maxnodes);
    }
    const long long nodes = (static_cast<long long>(var->chan->maxnodes) + 1) *
                            (static_cast<long long>(var->chan->links) + 1);
    if (nodes > CHANNEL_NODES_MAX) {
        idx_ = static_cast<size_t>(maxnodes_line_ - 1);
        return at_line(channel_msg::kTooLarge, var->chan->links, var->chan->maxnodes);
    }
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
    return var->chan->ltype && var->chan->ldex && var->chan->ndep && var->chan->strick &&
           var->chan->dslink && var->chan->nx && var->chan->nx1 && var->chan->og_nx1 &&
           var->chan->chan_dx && var->chan->table_num && var->chan->bplink && roughness_.p &&
           ksat_.p && kthick_.p && has_k_.p && has_m_.p && has_nodes_.p &&
           num_xsec_per_bp_link_.p && interp_list_.p && section_node_.p && section_line_.p &&
           got_xsec_.p;
}

// Pass 2: link-type words, counts and the largest sizes, from the line after the header.
bool chan_reader::counting_pass() {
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
        if (link_ >= 1) return at_line("%s", channel_msg::kConnectAfterLink);
        int link = 0, down = 0;
        if (!whole(line, &link, "link number") || !whole(line, &down, "downstream link") ||
            !whole(line, &n, "upstream count"))
            return false;
        if (n < 0 || n > var->chan->links)
            return at_line(channel_msg::kUpstreamCount, n, var->chan->links);
        n_.max_upstream = std::max(n_.max_upstream, n);
        ++n_.connects;
        return true;
    }
    case CC_LINK:
        return link_number(line, link_);
    case CC_NODE:
        if (!need_link(card)) return false;
        if (!whole(line, &node_, "number")) return false;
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
            if (ero) var->chan->bplink[link_] = ++n_.bp_ero;
        }
        return true;
    }
    case CC_ERODIBLE:
        if (!need_link(card)) return false;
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
        var->chan->ldex[link_] = ++var->chan->num_lakes;
        var->chan->lakes_present = 1;
        return true;
    case CC_MLAKE:
        n_.lakes.any_mlake = true;
        return true;
    case CC_STRUCTURE:
        if (!need_link(card)) return false;
        ++n_.structure_links;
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
        if (element_type(word) == 0) return at_line(channel_msg::kUnknownStructType, word.c_str());
        ++var->chan->num_hydr_elements;
        return true;
    }
    case CC_NUMSTRUCTS:
        if (!need_link(card)) return false;
        if (!is_structure(ltype[link_]))
            return at_line(channel_msg::kNotStructure, chan_card_name(card).c_str());
        if (!whole(line, &n, "count")) return false;
        if (n < 0 || n > INT_MAX / 4)
            return at_line(channel_msg::kCountRange, "NUMSTRUCTS", n, INT_MAX / 4);
        n_.numstructs_sum += n;
        if (n_.numstructs_sum > INT_MAX / 4)
            return at_line(channel_msg::kCountRange, "NUMSTRUCTS", n, INT_MAX / 4);
        return true;
    case CC_MANNINGS_N:
        if (!need_link(card)) return false;
        if (!real(line, &roughness_[link_])) return false;
        if (roughness_[link_] < kMinManning) {
            std::printf(channel_msg::kReadingLink, link_);
            std::fputs(channel_msg::kManningZero, stdout);
            return fatal(file_);
        }
        return true;
    case CC_K_RIVER:
        if (!need_link(card)) return false;
        if (!real(line, &ksat_[link_])) return false;
        has_k_[link_] = 1;
        ++n_.bed_cards;
        return true;
    case CC_M_RIVER:
        if (!need_link(card)) return false;
        if (!real(line, &kthick_[link_])) return false;
        has_m_[link_] = 1;
        return true;
    case CC_NPAIRS:
        if (!need_link(card)) return false;
        if (!is_breakpoint(ltype[link_]))
            return at_line(channel_msg::kNotBreakpoint, chan_card_name(card).c_str());
        if (!whole(line, &n, "count")) return false;
        if (n < 3) {
            std::printf(channel_msg::kReadingLink, link_);
            std::fputs(channel_msg::kFewPairs, stdout);
            return fatal(file_);
        }
        if (n > XSEC_PAIRS_MAX) return at_line(channel_msg::kPairsRange, n, XSEC_PAIRS_MAX);
        if (node_ < 1) return at_line(channel_msg::kNoNode, chan_card_name(card).c_str());
        if (node_ <= section_node_[link_])
            return at_line(channel_msg::kSectionOrder, link_, node_, section_node_[link_]);
        section_node_[link_] = node_;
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
        var->chan->max_num_interp = std::max(var->chan->max_num_interp, n);
        return true;
    case CC_POINTSOURCE:
        ++n_.point_sources;
        return true;
    case CC_PUMPTO:
        ++n_.pumps;
        return true;
    case CC_OVERBANK:
        if (!need_link(card)) return false;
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
    if (var->chan->num_hydr_elements != n_.numstructs_sum) {
        std::printf(channel_msg::kElementSum, n_.numstructs_sum, var->chan->num_hydr_elements);
        return fatal(file_);
    }
    var->chan->struct_links.reset(n_.structure_links > 0 ? new strel[var->chan->link_dim + 1]
                                                         : nullptr);
    var->chan->hydr_elements.reset(var->chan->num_hydr_elements > 0
                                       ? new hydr_element[var->chan->num_hydr_elements + 1]
                                       : nullptr);
    var->chan->num_erodible_bp_links = n_.bp_ero;
    if (n_.bp_ero > 0) {
        const int rows = n_.bp_ero + 1;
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
    if (var->chan->links != n_.connects) {
        std::printf(channel_msg::kConnectCount, var->chan->links, n_.connects);
        return fatal(file_);
    }
    var->chan->num_xsec_tables = 0;
    return check_links();
}

void chan_reader::print_summary() {
    std::printf(channel_msg::kSummary, n_.max_upstream, n_.trap, n_.trap_sub, n_.trap_ero, n_.bp,
                n_.bp_sub, n_.bp_ero, n_.max_sections, var->chan->max_xsec_pairs,
                var->chan->num_lakes, n_.structure_links, var->chan->num_hydr_elements,
                n_.bed_cards);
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
        if (is_stream(w) && var->chan->nx1[l] - 1 < 2)
            return refuse(channel_msg::kFewCompNodes, l, file_, var->chan->nx1[l] - 1);
        if (is_breakpoint(w) && num_xsec_per_bp_link_[l] == 0)
            return refuse(channel_msg::kNoBreakpointSection, l, file_);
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
    if (n_.multi_section || (pairs > 0 && secs > 0)) {
        l_alloc(&tmp_numpairs_.p, secs, "tmp_numpairs");
        l_alloc(&tmp_numhts_.p, secs, "tmp_numhts");
        l_alloc(&node_num_xsec_.p, secs, "node_num_xsec");
        d2_alloc(pairs, secs, &xbp_.p, "xbp");
        d2_alloc(pairs, secs, &ybp_.p, "ybp");
        if (!tmp_numpairs_.p || !tmp_numhts_.p || !node_num_xsec_.p || !xbp_.p || !ybp_.p)
            return false;
    }
    if (!n_.multi_section) {
        var->chan->num_xsec_tables = n_.bp_links;
        return true;
    }
    l_alloc(&first_.p, var->chan->link_dim, "first");
    l_alloc(&last_.p, var->chan->link_dim, "last");
    if (!first_.p || !last_.p) return false;
    int link = 0, node = 0;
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
    if (n_.bed_cards > 0 || var->chan->stream_loss == 1) {
        var->chan->Krb.alloc(nd, ld, "Krb");
        var->chan->Mrb.alloc(nd, ld, "Mrb");
        ok = ok && var->chan->Krb && var->chan->Mrb;
    }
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
    int got = 0;
    for (idx_ = 0; idx_ < lines_.size() && got < var->chan->links; ++idx_) {
        da_line line(lines_[idx_]);
        if (dqGetChannelCard(line) != CC_CONNECT) continue;
        int link = 0, down = 0, n = 0;
        if (!link_number(line, link, "link number")) return false;
        if (!whole(line, &down, "downstream link")) return false;
        if (down < 0 || down > var->chan->links)
            return at_line(channel_msg::kDownstreamRange, down, var->chan->links);
        if (!whole(line, &n, "upstream count")) return false;
        if (n < 0 || n > n_.max_upstream)
            return at_line(channel_msg::kUpstreamCount, n, n_.max_upstream);
        for (int k = 1; k <= n; ++k) {
            int up = 0;
            if (!link_number(line, up, "upstream link")) return false;
            var->chan->uslinks[link][k] = up;
        }
        var->chan->dslink[link] = down;
        var->chan->ndep[link] = n;
        ++got;
    }
    if (got < var->chan->links) {
        std::printf(channel_msg::kPrematureConnect, var->chan->links);
        return fatal(file_);
    }
    elements_start_ = idx_;
    return true;
}

// Pass 5: structure elements and per-node values, from the line after the last CONNECT card.
bool chan_reader::element_pass() {
    if (n_.numstructs_sum > 0)
        for (int l = 0; l <= var->chan->link_dim; ++l) {
            var->chan->struct_links[l].last_element = 0;
            var->chan->struct_links[l].first_element = 10000;
        }
    count_ = 0; // element counter
    link_ = node_ = 0;
    for (idx_ = elements_start_; idx_ < lines_.size(); ++idx_) {
        da_line line(lines_[idx_]);
        if (!element_card(dqGetChannelCard(line), line)) return false;
    }
    return true;
}

bool chan_reader::structtype_card(da_line& line) {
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
    if (h.type < HYDR_RATING_CURVE) return true;
    daReadString(line, name);
    // The series named on the card must have been read before the channel file.
    int missing_name = ERR_RATING_CURVE_USAGE, missing_series = ERR_ELEV_SERIES_MISSING;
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

bool chan_reader::element_card(int card, da_line& line) {
    switch (card) {
    case CC_LINK:
        return link_number(line, link_);
    case CC_NODE:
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
        if (count_ < 1 || var->chan->hydr_elements == nullptr)
            return at_line(channel_msg::kNoElement, chan_card_name(card).c_str());
        hydr_element& h = var->chan->hydr_elements[count_];
        double x = 0.0;
        if (!real(line, &x)) return false;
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
        double** target = card == CC_MAX_EROSION      ? var->chan->max_eros
                          : card == CC_ELEV           ? var->chan->bel
                          : card == CC_BOTTOM_WIDTH   ? var->chan->bottom
                          : card == CC_BANKFULL_DEPTH ? var->chan->bankfull_dep
                          : card == CC_SIDE_SLOPE     ? var->chan->sslope
                                                      : var->chan->lnx;
        if (card != CC_X_Y) return real(line, &target[k][l]);
        return real(line, &target[k][l], "x") && real(line, &var->chan->lny[k][l], "y");
    }
    case CC_XSEC:
        if (!need_node(card)) return false;
        got_xsec_[node_][link_] = var->chan->ltype[link_];
        return true;
    case CC_NUMSTRUCTS: {
        if (!need_link(card)) return false;
        int n = 0;
        if (!whole(line, &n, "count")) return false;
        var->chan->struct_links[link_].num_elements = n;
        return true;
    }
    case CC_POINTSOURCE: {
        if (!need_link(card)) return false;
        std::string name;
        daReadString(line, name);
        if (name.empty()) return true;
        // A lake is one node: its point source enters there.
        if (is_lake(var->chan->ltype[link_])) node_ = 1;
        if (!need_node(card)) return false;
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
        if (p->link < 1 || p->link > var->chan->links)
            return at_line(channel_msg::kLinkRange, p->link, var->chan->links);
        if (p->node < 1 || p->node > var->chan->nx1[p->link])
            return at_line(channel_msg::kNodeRange, p->node, var->chan->nx1[p->link], p->link);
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
        var->chan->strick[l] = 1.0 / roughness_[l];
        if (!is_trapezoid(w)) continue;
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
    if (var->chan->stream_loss == 0 && subsurface_view(var)->gw_simulation == 0) return true;
    for (int l = 1; l <= var->chan->links; ++l) {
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
    const bool talk = var->super_quiet == 0 && my_process_id() == 0;
    if (talk) std::fputs(channel_msg::kReadingSections, stdout);
    link_ = node_ = 0;
    sec_ = pair_ = 1;
    count_ = last_npairs_ = table_count_ = 0;
    pending_ = fresh_ = false;
    for (idx_ = 0; idx_ < lines_.size(); ++idx_) {
        da_line line(lines_[idx_]);
        if (!breakpoint_card(dqGetChannelCard(line), line)) return false;
    }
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
        if (pending_) break;
        return link_number(line, link_);
    case CC_NODE:
        return whole(line, &node_, "number");
    case CC_NPAIRS: {
        if (pending_) break;
        if (!need_link(card)) return false;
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
        if (tmp_numhts_.p != nullptr && sec_ <= n_.max_sections) tmp_numhts_[sec_] = n;
        return true;
    }
    case CC_X1: {
        if (!need_link(card)) return false;
        if (!is_breakpoint(var->chan->ltype[link_]))
            return at_line(channel_msg::kNotBreakpoint, chan_card_name(card).c_str());
        double x = 0.0, y = 0.0;
        if (!real(line, &x, "station") || !real(line, &y, "elevation")) return false;
        count_ = fresh_ ? 1 : count_ + 1;
        fresh_ = false;
        if (count_ > last_npairs_ || !pending_) {
            std::printf(channel_msg::kTooManyX1, sec_, link_);
            return fatal(file_);
        }
        xbp_[pair_][sec_] = x;
        ybp_[pair_][sec_] = y;
        if (pair_ == last_npairs_) {
            pair_ = 1;
            ++sec_;
            pending_ = false;
        } else {
            ++pair_;
        }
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
    in.first = first_.p != nullptr ? first_[link_] : 1;
    in.last = last_.p != nullptr ? last_[link_] : 1;
    in.node_num_xsec = node_num_xsec_.p;
    in.tmp_numpairs = tmp_numpairs_.p;
    in.tmp_numhts = tmp_numhts_.p;
    in.xbp = xbp_.p;
    in.ybp = ybp_.p;
    if (!xsec_interp(var, in, &table_count_)) return false;
    if (var->super_quiet == 0 && my_process_id() == 0) std::fputs(".", stdout);
    pair_ = sec_ = 1;
    return true;
}

// Computational nodes: a stream link's node j lies midway between its given nodes j and j+1;
// lake and structure links keep their given nodes.
void chan_reader::computational_nodes() {
    for (int l = 1; l <= var->chan->links; ++l) {
        const int nx1 = var->chan->nx1[l];
        const int nx = is_stream(var->chan->ltype[l]) ? nx1 - 1 : nx1;
        var->chan->nx[l] = var->chan->og_nx1[l] = nx;
        for (int j = 1; j <= nx; ++j) {
            if (j + 1 <= nx1)
                var->chan->bel[j][l] = (var->chan->bel[j][l] + var->chan->bel[j + 1][l]) / 2.0;
            var->chan->yp[j][l] = var->chan->bel[j][l];
            var->chan->qp[j][l] = 0.0;
        }
    }
}

// Copies of the network as read, restored when a lake gives taken links back.
void chan_reader::keep_network_as_read() {
    const int ld = var->chan->link_dim, width = n_.max_upstream + 1;
    var->chan->og_links = var->chan->links;
    var->chan->og_ndep.alloc(ld, "og_ndep");
    var->chan->og_dslink.alloc(ld, "og_dslink");
    var->chan->og_lytpe.alloc(ld, "og_lytpe");
    var->chan->og_uslinks.alloc(ld, width, "og_uslinks");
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

} // namespace

int read_chan_input(gFILE& chan, gFILE& gst, main_var_struct* var) {
    if (chan) std::rewind(chan.get_fp());
    chan_reader reader(var, chan_read_lines(chan));
    if (!reader.read(gst)) return 0;
    return reader.any_mlake() ? 1 : 0;
}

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
    };
    for (const location_list& list : lists) {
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
