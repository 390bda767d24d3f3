// What the two files of the channel input reader share, and no other file includes: the
// reader's class with its passes and work arrays, and the small helpers of its cards.
// chan_input.cpp runs the passes and holds the header, counting, section and CONNECT passes;
// chan_input_elements.cpp holds the element and breakpoint passes, the computational nodes and
// the copies of the network as read.
#pragma once

#include "framework/checked_read.h"

#include <cctype>
#include <cstdarg>
#include <string>
#include <vector>

#include "channel/channel_options.h"
#include "channel/lake_input.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/text.h"

namespace chan_input_detail {

// Hydraulic-element type names; a STRUCTTYPE word beginning with the k-th is of type k + 1.
constexpr const char* kElementTypes[] = {
    "weir",         "sag_weir",     "round_culvert",     "oval_culvert",
    "rect_culvert", "rating_curve", "scheduled_release", "rule_curve"};

// Manning's n below this counts as none.
constexpr double kMinManning = 1e-8;

// Hydraulic-element type of a lower-cased STRUCTTYPE word; 0 for none.
inline int element_type(const std::string& word) {
    for (int k = 0; k < 8; ++k)
        if (word.rfind(kElementTypes[k], 0) == 0) return k + 1;
    return 0;
}

inline void lower(std::string& s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// True when the screen lines of the start-up are wanted.
inline bool talkative(const main_var_struct* var) {
    return var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode == 0;
}

// Leaves the fatal channel code (with the file it names) for the driver to report.
inline bool fatal(const char* file) {
    errptr.file = file;
    raise_error(ERR_FATAL_CHANNEL_INPUT);
    return false;
}

// Raises the stop with a formatted message; the driver reports it.
inline bool refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline bool refuse(const char* format, ...) {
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

class chan_reader { // serves: channel (the channel input passes only)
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
    // As real, and the value within the bound no channel or structure breaks.
    bool real_within(da_line& line, double* value, phys_bound bound);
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
    bool check_node_elevations();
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
    work_matrix<int> got_elev_; // 1 where a node's ELEV card was read
    work_vector<int> first_, last_;
    work_vector<int> tmp_numpairs_, tmp_numhts_, node_num_xsec_;
    work_matrix<double> xbp_, ybp_;

    // State of the breakpoint pass.
    int sec_ = 1, pair_ = 1, count_ = 0, last_npairs_ = 0, table_count_ = 0;
    bool pending_ = false; // an NPAIRS card whose X1 cards are not all read
    bool fresh_ = false;   // the next X1 card is the first of its section
    int pending_line_ = 0;
};

} // namespace chan_input_detail
