/*
 * Reads a pipe network file, and for networks with leaky pipes also the grid-pipe file, into a
 * pipe_network, stopping the start-up with a message at the first bad line. network_reader makes
 * two passes over the network file. The first counts CONNECT, SJUNC and PIPE lines and finds the
 * largest SLINK pipe count, which size the arrays. The second fills them, reading each SLINK
 * block's NODE and PIPE lines, and a last check demands every junction, link, node and pipe.
 * grid_pipe_reader likewise counts NUMPIPES values before sizing and filling its per-cell tables.
 * Both readers rewind their text_lines between passes, so line numbers in messages start again at
 * 1.
 */
#include "subsurface/pipe_network.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/checked_read.h"
#include "framework/error_codes.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "subsurface/inlets.h"
#include "subsurface/subsurface_messages.h"

namespace {

namespace msg = subsurface_msg;

// Node rows times columns beyond which a network's arrays are not sized: far above any sewer
// or drain network (10,000 superlinks of 50 nodes take 500,000), far below what would exhaust
// memory.
constexpr long long kMaxNetworkEntries = 1LL << 25;

// Lines of a text file of any length, numbered from 1; rewinds for a second pass.
struct text_lines {
    FILE* fp;
    int line = 0;
    // Appends 255-byte chunks until one ends in a newline, so a line of any length comes back
    // whole, newline included. A last line without a newline is still returned, and false comes
    // only when no byte is left.
    bool next(std::string& text) {
        text.clear();
        char buf[256];
        bool any = false;
        while (std::fgets(buf, sizeof buf, fp) != nullptr) {
            any = true;
            text += buf;
            if (!text.empty() && text.back() == '\n') break;
        }
        if (!any) return false;
        ++line;
        return true;
    }
    // Returns to the file's start with the count reset, so the second pass numbers its lines as
    // the first did.
    void rewind() {
        std::rewind(fp);
        line = 0;
    }
};

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The blank-separated words of a line.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> w;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && blank(text[i]))
            ++i;
        std::size_t j = i;
        while (j < text.size() && !blank(text[j]))
            ++j;
        // Only a non-empty run is kept, so leading, trailing or repeated blanks yield no empty
        // words.
        if (j > i) w.push_back(text.substr(i, j - i));
        i = j;
    }
    return w;
}

bool to_int(const std::string& s, int& v) {
    // Accepts a word only when check_int_word finds no fault over the whole int range; the callers
    // check it against the network's counts.
    return check_int_word(s, INT_MIN, INT_MAX, &v) == read_fault::none;
}

bool to_double(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    // NaN and infinity are words strtod reads, but no size, elevation or rate of a pipe.
    return end != s.c_str() && *end == '\0' && std::isfinite(v);
}

// The values after the keyword, read by a pattern of 'i' (int) and 'd' (double); those beyond
// the words given are left as they are. The count of values read, stopping at the first word
// that is not a number of its kind.
struct fields {
    static constexpr int kMax = 10;
    int ints[kMax] = {};
    double dbls[kMax] = {};
    // Value n comes from word n+1, because word 0 is the keyword, and lands in ints[n] or dbls[n]
    // by its position, so each array has gaps. For 'SJUNC 3 10.5 8.0' with pattern idddiiidd it
    // sets ints[0]=3, dbls[1]=10.5 and dbls[2]=8.0 and returns 3; unread slots stay 0.
    int read(const std::vector<std::string>& w, const char* pattern) {
        int n = 0;
        // Stops at the end of the pattern, at ten values or when the words run out, whichever
        // comes first.
        for (; n < kMax && pattern[n] != '\0' && static_cast<std::size_t>(n) + 1 < w.size(); ++n) {
            const std::string& s = w[n + 1];
            if (!(pattern[n] == 'i' ? to_int(s, ints[n]) : to_double(s, dbls[n]))) break;
        }
        return n;
    }
};

void say(const char* text) {
    std::printf("%s\n", text);
}

template <class... A> std::string format(const char* f, A... a) {
    // The first call measures the text and the second writes it; size()+1 counts the terminator
    // that std::string keeps room for. A negative return gives an empty string.
    const int n = std::snprintf(nullptr, 0, f, a...);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(s.data(), s.size() + 1, f, a...);
    return s;
}

// Prints a message and stops the start-up; the reader's failure value.
template <class... A> int stop(const char* f, A... a) {
    raise_error(ERR_STOP, "%s", format(f, a...).c_str());
    return -1;
}

class network_reader {
  public:
    network_reader(FILE* fp, const pipe_read_setup& s, pipe_network& n)
        : in_{fp}, s_(s), n_(n), sewer_(s.kind == pipe_net_kind::sewer) {}

    // 0 when the whole network is read and complete, else -1 after a stop. The steps must run in
    // this order: allocate sizes from first_pass's counts, and second_pass rereads the rewound
    // file.
    int read();

  private:
    int first_pass();
    int allocate();
    int second_pass();
    int complete() const;
    int connect(const std::vector<std::string>& w);
    int junction(const std::vector<std::string>& w);
    int block(const std::vector<std::string>& w);
    int node(const std::vector<std::string>& w, int k);
    int pipe(const std::vector<std::string>& w, int k);
    int range(const char* what, int v, int lo, int hi) const {
        return stop(msg::kPipeIndexRange, in_.line, s_.net_name, what, v, lo, hi);
    }
    int short_line() const { return stop(msg::kPipeLineShort, in_.line, s_.net_name); }
    // A junction's or node's plan area (m2) is not negative; false after the Error line.
    bool plan_area_ok(double area, const std::string& whose) const {
        return check_bound(area, phys_bound::non_negative, read_place{s_.net_name, in_.line, false},
                           ("plan area of " + whose).c_str());
    }
    // 0 when row r, column c suit a junction or node with inlet `code`.
    int cell(int code, int r, int c) const;
    // Flat index of node or pipe row `row` in link column k for the read marks, with links+1
    // columns so that column 0 and links 1..L all fit.
    std::size_t at(int row, int k) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(n_.links + 1) +
               static_cast<std::size_t>(k);
    }

    mutable text_lines in_;
    const pipe_read_setup& s_;
    pipe_network& n_;
    const bool sewer_;
    // PIPE lines anywhere in the file, counted by the first pass so the SLINK counts can be
    // checked against them.
    int pipe_lines_ = 0;
    // Per link, whether a CONNECT named it; per flat node or pipe slot, whether its line was read.
    // complete() checks both.
    std::vector<unsigned char> connected_, node_read_, pipe_read_;
    std::vector<int> junction_line_; // the line that gave each junction, 0 before it
};

int network_reader::read() {
    if (first_pass() != 0 || allocate() != 0 || second_pass() != 0) return -1;
    return complete();
}

// Counts only, so a card with bad numbers is left for the second pass to report. An SLINK line
// without two integers adds nothing here.
int network_reader::first_pass() {
    std::string text;
    int widest = 0; // the superlink of the largest pipe count
    while (in_.next(text)) {
        const std::vector<std::string> w = words_of(text);
        if (w.empty()) continue;
        if (w[0] == "CONNECT") {
            ++n_.links;
        } else if (w[0] == "SJUNC") {
            ++n_.junctions;
        } else if (w[0] == "PIPE") {
            ++pipe_lines_;
        } else if (w[0] == "SLINK") {
            fields f;
            // Keeps the largest pipe count and the superlink that has it. With SLINK 1 5 but only
            // three PIPE lines in the file, max_nodes 5 exceeds 3 and the network is refused,
            // naming superlink 1.
            if (f.read(w, "ii") == 2 && f.ints[1] > n_.max_nodes) {
                n_.max_nodes = f.ints[1];
                widest = f.ints[0];
            }
        }
    }
    // An empty file, or a folder read as one, gives no network to route: the switch that
    // named it cannot be honoured.
    if (n_.links == 0 || n_.junctions == 0) return stop(msg::kNetworkEmpty, s_.net_name);
    // A superlink of more pipes than the file gives cannot be whole: refused before its
    // arrays are sized.
    if (n_.max_nodes > pipe_lines_) return stop(msg::kNetworkIncomplete, s_.net_name, widest);
    // Example: 40 junctions, 35 links and at most 12 pipes give dim 40, stored as 43 for the storm
    // sewer and 41 for drains. Above 2000 the sewer gets a fixed message and a drain one that
    // cites the size; neither stops the read.
    int dim = std::max({n_.links, n_.junctions, n_.max_nodes});
    if (dim > 2000) {
        if (sewer_)
            say(msg::kSewerDimTooBig);
        else
            std::printf(msg::kDrainDimLarge, dim);
    }
    n_.dim = dim + (sewer_ ? 3 : 1);
    // The second pass must start from the first line again.
    in_.rewind();
    return 0;
}

int network_reader::allocate() {
    const int m = n_.max_nodes;
    // Rows for nodes and pipes: m+2 for drains and m+1 for a storm sewer. With c_opt a storm sewer
    // gets at least 50 rows to leave room for divided pipes, so m=4 gives max(50, 41) = 50.
    n_.node_rows = !sewer_ ? m + 2 : s_.c_opt ? std::max(50, 10 * m + 1) : m + 1;
    const int J = n_.junctions, L = n_.links, cols = std::max(J, L);
    // Checked before any allocation. Example: 50 rows and 35 links need 51 times 36 entries, far
    // below the limit.
    if (static_cast<long long>(n_.node_rows + 1) * (cols + 1) > kMaxNetworkEntries)
        return stop(msg::kNetworkTooLarge, s_.net_name, n_.node_rows, L);
    const int R = n_.node_rows;
    // A network without superlinks keeps one empty column: matrices have at least one.
    const int C = std::max(L, 1);
    n_.us_junc.alloc(L, "us_sjunc");
    n_.ds_junc.alloc(L, "ds_sjunc");
    n_.nnodes.alloc(L, "nnodes");
    n_.ground_elev.alloc(J, "ground_elev");
    n_.junc_bottom.alloc(J, "junc_bottom");
    n_.As_sjunc.alloc(J, "As_sjunc");
    n_.junct_i.alloc(J, "superjunct_i");
    n_.junct_j.alloc(J, "superjunct_j");
    n_.grate_sidelength_junc.alloc(J, "grate_sidelength_sjunc");
    n_.grate_dia_sjunc.alloc(J, "grate_dia_sjunc");
    // Row 0 holds the junction codes indexed by junction, so the columns cover the larger of the
    // junction and link counts.
    n_.inlet_type.alloc(R, std::max(cols, 1), "inlet_type");
    n_.node_ground_elev.alloc(R, C, "node_ground_elev");
    n_.slink_node_Zinv.alloc(R, C, "slink_node_Zinv");
    n_.As.alloc(R, C, "As");
    n_.node_i.alloc(R, C, "superlink_node_i");
    n_.node_j.alloc(R, C, "superlink_node_j");
    n_.grate_sidelength_node.alloc(R, C, "grate_sidelength_node");
    n_.grate_dia_node.alloc(R, C, "grate_dia_node");
    n_.sec_type.alloc(R, C, "sec_type");
    n_.diameter.alloc(R, C, "diameter");
    n_.width.alloc(R, C, "width");
    n_.S0.alloc(R, C, "S0");
    n_.M_n.alloc(R, C, "M_n");
    n_.dx.alloc(R, C, "dx");
    n_.pipe_conductivity.alloc(R, C, "superlink_pipe_conductivity");
    n_.drain_spacing.alloc(R, C, "drain_spacing");
    n_.drain_multiplier.alloc(R, C, "drain_multiplier");
    // An allocation that raised a stop ends the read here, before the read marks are sized.
    if (errptr.stop) return -1;
    connected_.assign(static_cast<std::size_t>(L) + 1, 0);
    junction_line_.assign(static_cast<std::size_t>(J) + 1, 0);
    // at(R, L) is the last slot of rows 0..R and columns 0..L, hence one entry more.
    node_read_.assign(at(R, L) + 1, 0);
    pipe_read_.assign(at(R, L) + 1, 0);
    return 0;
}

// Reads CONNECT, SJUNC and SLINK cards. NODE and PIPE lines are read only inside an SLINK block,
// so elsewhere they are skipped, as are unknown words.
int network_reader::second_pass() {
    std::string text;
    while (in_.next(text)) {
        const std::vector<std::string> w = words_of(text);
        if (w.empty()) continue;
        int rc = 0;
        if (w[0] == "CONNECT")
            rc = connect(w);
        else if (w[0] == "SJUNC")
            rc = junction(w);
        else if (w[0] == "SLINK")
            rc = block(w);
        if (rc != 0) return rc;
    }
    return 0;
}

// Needs the link and both junction numbers in range; a second CONNECT for the same link overwrites
// the first.
int network_reader::connect(const std::vector<std::string>& w) {
    fields f;
    if (f.read(w, "iii") < 3) return short_line();
    const int k = f.ints[0];
    if (k < 1 || k > n_.links) return range("superlink", k, 1, n_.links);
    for (int e = 1; e <= 2; ++e)
        if (f.ints[e] < 1 || f.ints[e] > n_.junctions)
            return range("junction", f.ints[e], 1, n_.junctions);
    n_.us_junc[k] = f.ints[1];
    n_.ds_junc[k] = f.ints[2];
    connected_[k] = 1;
    return 0;
}

// Row and column 0,0 mean no cell, and any other pair must lie in the grid. Codes that take water
// from the surface or put it there (1..10 and 888) also need a cell inside the watershed mask.
// Example: code 5 with 0,0 has no cell and is refused as off the watershed.
int network_reader::cell(int code, int r, int c) const {
    // An outlet into the channel names a channel link and node, a drain outlet into the
    // storm sewer a storm-sewer junction: the set-up checks those.
    if (code == OUTLET_TO_CHANNEL || (!sewer_ && code == OUTLET_TO_SUPERLINK)) return 0;
    const bool none = r == 0 && c == 0;
    const bool inside = r >= 1 && r <= s_.rows && c >= 1 && c <= s_.cols;
    if (!none && !inside) return stop(msg::kPipeCellOutside, in_.line, s_.net_name, r, c);
    const bool takes = (code >= 1 && code <= INLET_CAPTURE_ALL) || code == OUTLET_TO_OVERLAND;
    if (takes && !(inside && s_.mask != nullptr && s_.mask[r][c] > 0))
        return stop(msg::kPipeCellOffWatershed, in_.line, s_.net_name, r, c);
    return 0;
}

// Seven values are required; the grate side and diameter after them are optional and stay 0. A
// junction number given twice is refused, citing both lines.
int network_reader::junction(const std::vector<std::string>& w) {
    fields f;
    if (f.read(w, "idddiiidd") < 7) return short_line();
    const int j = f.ints[0];
    if (j < 1 || j > n_.junctions) return range("junction", j, 1, n_.junctions);
    if (junction_line_[j] != 0)
        return stop(msg::kJunctionTwice, s_.net_name, j, junction_line_[j], in_.line);
    junction_line_[j] = in_.line;
    // Values are stored before the checks; a failing check stops the read anyway.
    n_.ground_elev[j] = f.dbls[1];
    n_.junc_bottom[j] = f.dbls[2];
    n_.As_sjunc[j] = f.dbls[3];
    n_.inlet_type[0][j] = f.ints[4];
    n_.junct_i[j] = f.ints[5];
    n_.junct_j[j] = f.ints[6];
    n_.grate_sidelength_junc[j] = f.dbls[7];
    n_.grate_dia_sjunc[j] = f.dbls[8];
    if (!plan_area_ok(f.dbls[3], "superjunction " + std::to_string(j))) return -1;
    // Ground below the junction bottom only draws a warning.
    if (n_.ground_elev[j] < n_.junc_bottom[j]) std::printf(msg::kJunctionGroundLow, j);
    return cell(f.ints[4], f.ints[5], f.ints[6]);
}

// Reads the NODE and PIPE lines that follow an SLINK card for link k. The block ends at a blank
// line, a line of another keyword, the end of the file, or the PIPE line numbered n. A block's
// NODE lines therefore belong before its last pipe.
int network_reader::block(const std::vector<std::string>& w) {
    fields f;
    if (f.read(w, "ii") < 2) return short_line();
    const int k = f.ints[0], n = f.ints[1];
    if (k < 1 || k > n_.links) return range("superlink", k, 1, n_.links);
    // A count below 1 would leave the link without pipes, so it is refused at once.
    if (n < 1) return stop(msg::kNetworkIncomplete, s_.net_name, k);
    n_.nnodes[k] = n;
    // A block given again starts the superlink afresh.
    for (int r = 0; r <= n_.node_rows; ++r)
        node_read_[at(r, k)] = pipe_read_[at(r, k)] = 0;
    std::string text;
    while (in_.next(text)) {
        const std::vector<std::string> b = words_of(text);
        if (b.empty()) return 0;
        if (b[0] == "NODE") {
            if (node(b, k) != 0) return -1;
        } else if (b[0] == "PIPE") {
            fields p;
            const int rc = pipe(b, k);
            if (rc != 0) return rc;
            // The first number of a PIPE line is its pipe index, already checked by pipe(); the
            // one equal to the block's count closes the block.
            if (p.read(b, "i") == 1 && p.ints[0] == n) return 0;
        } else {
            return 0; // a line of another kind ends the block and is not read as a card
        }
    }
    return 0;
}

int network_reader::node(const std::vector<std::string>& w, int k) {
    fields f;
    if (f.read(w, "idddiiidd") < 7) return short_line();
    const int m = f.ints[0], n = n_.nnodes[k];
    // A link of n pipes has nodes 1..n+1.
    if (m < 1 || m > n + 1) return range("node", m, 1, n + 1);
    n_.node_ground_elev[m][k] = f.dbls[1];
    n_.slink_node_Zinv[m][k] = f.dbls[2];
    n_.As[m][k] = f.dbls[3];
    n_.inlet_type[m][k] = f.ints[4];
    n_.node_i[m][k] = f.ints[5];
    n_.node_j[m][k] = f.ints[6];
    n_.grate_sidelength_node[m][k] = f.dbls[7];
    n_.grate_dia_node[m][k] = f.dbls[8];
    node_read_[at(m, k)] = 1;
    if (!plan_area_ok(f.dbls[3],
                      "node " + std::to_string(m) + " of superlink " + std::to_string(k)))
        return -1;
    // Ground below the invert only draws a warning.
    if (f.dbls[1] < f.dbls[2]) std::printf(msg::kNodeGroundLow, k, m);
    // Only interior nodes take water in: the end nodes stand in their junctions.
    const int code = m >= 2 && m <= n ? f.ints[4] : 0;
    return cell(code, f.ints[5], f.ints[6]);
}

// The pattern gives ints[0] the pipe and ints[1] the section type. dbls 2..9 then hold diameter,
// width, slope, Manning n, length, conductivity, spacing and multiplier. The first seven values
// are required; the leaky-pipe values default to 0. Values are stored before the checks, which
// stop on a bad section type, roughness, spacing, length or size but only warn on a negative
// slope.
int network_reader::pipe(const std::vector<std::string>& w, int k) {
    fields f;
    if (f.read(w, "iidddddddd") < 7) return short_line();
    const int p = f.ints[0];
    if (p < 1 || p > n_.nnodes[k]) return range("pipe", p, 1, n_.nnodes[k]);
    const int type = f.ints[1];
    const double n = f.dbls[5], length = f.dbls[6], K = f.dbls[7], spacing = f.dbls[8];
    n_.sec_type[p][k] = type;
    n_.diameter[p][k] = f.dbls[2];
    n_.width[p][k] = f.dbls[3];
    n_.S0[p][k] = f.dbls[4];
    n_.M_n[p][k] = n;
    n_.dx[p][k] = length;
    n_.pipe_conductivity[p][k] = K;
    n_.drain_spacing[p][k] = spacing;
    n_.drain_multiplier[p][k] = f.dbls[9];
    pipe_read_[at(p, k)] = 1;
    if (type < 1 || type > 3) return stop(msg::kPipeSection, p, k);
    if (n < 1e-8) return stop(msg::kPipeRoughness, p, k);
    // A pipe that lets water in needs a drain spacing.
    if (K > 1e-8 && spacing < 1e-8) return stop(msg::kPipeSpacing, p, k);
    if (f.dbls[4] < 0.0) std::printf(msg::kPipeSlope, p, k);
    if (length < 1e-8) return stop(msg::kPipeLength, p, k);
    // A section carries nothing without a size, and the solvers divide by it.
    if (!(f.dbls[2] > 0.0))
        return stop(msg::kPipeSize, in_.line, s_.net_name, p, k, "diameter", f.dbls[2]);
    if (type >= 2 && !(f.dbls[3] > 0.0))
        return stop(msg::kPipeSize, in_.line, s_.net_name, p, k, "width", f.dbls[3]);
    // Any positive conductivity makes a storm sewer leaky, but a drain only above 1e-16;
    // read_pipe_network then requires the grid-pipe file.
    if (K > (sewer_ ? 0.0 : 1e-16)) n_.leaky = 1;
    return 0;
}

// Every junction needs its SJUNC line. Every link needs a CONNECT, an SLINK block, all n pipes and
// all n+1 nodes. A link whose SLINK never came has nnodes 0 and is incomplete.
int network_reader::complete() const {
    for (int j = 1; j <= n_.junctions; ++j)
        if (junction_line_[j] == 0) return stop(msg::kJunctionMissing, s_.net_name, j);
    for (int k = 1; k <= n_.links; ++k) {
        const int n = n_.nnodes[k];
        bool whole = connected_[k] != 0 && n >= 1;
        for (int p = 1; whole && p <= n; ++p)
            whole = pipe_read_[at(p, k)] != 0;
        for (int m = 1; whole && m <= n + 1; ++m)
            whole = node_read_[at(m, k)] != 0;
        if (!whole) return stop(msg::kNetworkIncomplete, s_.net_name, k);
    }
    return 0;
}

// The grid-pipe file: header, PIPECELLS, then per pipe cell CELLIJ, NUMPIPES and its SPIPE lines.
class grid_pipe_reader {
  public:
    grid_pipe_reader(FILE* fp, const pipe_read_setup& s, pipe_network& n) : in_{fp}, s_(s), n_(n) {}
    int read();

  private:
    int stop_missing(int c) const { return stop(msg::kGridPipeMissing, s_.gpi_name, c); }
    int beyond() const { return stop(msg::kGridPipeBeyondCount, in_.line, s_.gpi_name); }
    int short_line() const { return stop(msg::kPipeLineShort, in_.line, s_.gpi_name); }
    int pass_counts(std::vector<int>& counts, int& spipes);
    int pass_entries();

    mutable text_lines in_;
    const pipe_read_setup& s_;
    pipe_network& n_;
};

// The card of a grid-pipe line and the numbers after it.
int card_of(std::string& text, std::vector<std::string>& rest) {
    // Strips the card word from the line in place. words_of then reads text.c_str(), so it stops
    // at the terminator the move placed and ignores the stale tail left in the string's buffer.
    const int code = dqGetGridPipeCard(text.data());
    rest = words_of(text.c_str());
    // The empty word in front stands where fields::read expects the keyword, so the first number
    // is still read from word 1.
    rest.insert(rest.begin(), std::string());
    return code;
}

// Returns 1 for a missing or bad header and -9 when the second line is not PIPECELLS. Any other
// stop gives -1, and 0 means all pipe cells were read.
int grid_pipe_reader::read() {
    std::string text;
    std::vector<std::string> w;
    // The first word need only begin with GRIDPIPEFILE, since only its first 12 characters are
    // compared.
    if (!in_.next(text) || words_of(text).empty() ||
        words_of(text)[0].compare(0, 12, "GRIDPIPEFILE") != 0) {
        say(msg::kGridPipeHeader);
        return 1;
    }
    if (!in_.next(text) || card_of(text, w) != 0) {
        raise_error(ERR_STOP, "%s\n%s\n", msg::kGridPipeSecondCard, msg::kFileFormatError);
        return -9;
    }
    fields f;
    if (f.read(w, "i") < 1) return short_line();
    if (f.ints[0] < 1) {
        raise_error(ERR_STOP, "%s\n%s\n", msg::kPipeCellsCount, msg::kPipeCellsPositive);
        return -1;
    }
    n_.gpi_ncells = f.ints[0];
    std::vector<int> counts;
    int spipes = 0;
    // Counts the NUMPIPES values in order and all SPIPE lines, then rewinds for the second pass.
    if (pass_counts(counts, spipes) != 0) return -1;
    // The counts size the tables only as far as the file holds the lines they count.
    if (static_cast<int>(counts.size()) < n_.gpi_ncells)
        return stop_missing(static_cast<int>(counts.size()) + 1);
    // A cell claiming more pipes than there are SPIPE lines in the whole file cannot be whole, so
    // it is reported before sizing.
    for (std::size_t c = 0; c < counts.size(); ++c)
        if (counts[c] > spipes) return stop_missing(static_cast<int>(c) + 1);
    n_.gpi_max_pipes = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
    // Example: 2 pipe cells with at most 3 pipes need 3 times 4 entries, far below the limit.
    if (static_cast<long long>(n_.gpi_ncells + 1) * (n_.gpi_max_pipes + 1) > kMaxNetworkEntries)
        return stop(msg::kNetworkTooLarge, s_.gpi_name, n_.gpi_ncells, n_.gpi_max_pipes);
    n_.gpi_ncellsingrid.alloc(n_.gpi_ncells, "gpi_ncellsingrid");
    for (int c = 1; c <= n_.gpi_ncells; ++c)
        n_.gpi_ncellsingrid[c] = counts[c - 1];
    // Cells without pipes keep one empty column: matrices have at least one.
    const int C = n_.gpi_ncells, M = std::max(n_.gpi_max_pipes, 1);
    n_.gpi_link.alloc(C, M, "gpi_link");
    n_.gpi_node.alloc(C, M, "gpi_node");
    n_.gpi_gnum.alloc(C, M, "gpi_gnum");
    n_.gpi_pct.alloc(C, M, "gpi_pct");
    if (errptr.stop) return -1;
    if (pass_entries() != 0) return -1;
    say(msg::kGridPipeFinished);
    return 0;
}

// The c-th NUMPIPES value is taken as the count of the c-th pipe cell. More NUMPIPES lines than
// PIPECELLS, or a negative value, stops the read.
int grid_pipe_reader::pass_counts(std::vector<int>& counts, int& spipes) {
    std::string text;
    std::vector<std::string> w;
    while (in_.next(text)) {
        const int code = card_of(text, w);
        if (code == 3) ++spipes;
        if (code != 2) continue;
        fields f;
        if (f.read(w, "i") < 1) return short_line();
        if (static_cast<int>(counts.size()) >= n_.gpi_ncells) return beyond();
        if (f.ints[0] < 0)
            return stop(msg::kPipeIndexRange, in_.line, s_.gpi_name, "NUMPIPES", f.ints[0], 0,
                        INT_MAX);
        counts.push_back(f.ints[0]);
    }
    in_.rewind();
    return 0;
}

// c is the current pipe cell (0 before the first CELLIJ), e the next entry slot of that cell, and
// gnum its mask value. NUMPIPES lines are skipped here because the first pass read their counts.
// After the rewind the header and PIPECELLS lines come again and are skipped as other codes.
int grid_pipe_reader::pass_entries() {
    std::string text;
    std::vector<std::string> w;
    int c = 0, e = 1, gnum = 0;
    // A pipe cell ends with as many SPIPE lines as its NUMPIPES.
    auto cell_done = [&]() { return c == 0 || e - 1 == n_.gpi_ncellsingrid[c]; };
    while (in_.next(text)) {
        const int code = card_of(text, w);
        fields f;
        if (code == 1) {
            // A new CELLIJ closes the previous cell only when all its SPIPE lines have come.
            if (!cell_done()) return stop_missing(c);
            if (c >= n_.gpi_ncells) return beyond();
            if (f.read(w, "ii") < 2) return short_line();
            const int r = f.ints[0], col = f.ints[1];
            // The cell must be in the grid and inside the watershed mask; its mask value becomes
            // the entries' cell number.
            if (r < 1 || r > s_.rows || col < 1 || col > s_.cols || s_.mask == nullptr ||
                s_.mask[r][col] <= 0)
                return stop(msg::kPipeCellOutside, in_.line, s_.gpi_name, r, col);
            ++c;
            e = 1;
            gnum = s_.mask[r][col];
        } else if (code == 3) {
            // An SPIPE before any CELLIJ, or past the cell's NUMPIPES, is refused.
            if (c == 0 || e > n_.gpi_ncellsingrid[c]) return beyond();
            if (f.read(w, "iid") < 3) return short_line();
            const int k = f.ints[0], p = f.ints[1];
            if (k < 1 || k > n_.links)
                return stop(msg::kPipeIndexRange, in_.line, s_.gpi_name, "superlink", k, 1,
                            n_.links);
            if (p < 1 || p > n_.nnodes[k])
                return stop(msg::kPipeIndexRange, in_.line, s_.gpi_name, "pipe", p, 1,
                            n_.nnodes[k]);
            // The share of the pipe's length that lies in the cell.
            if (!check_bound(f.dbls[2], phys_bound::fraction,
                             read_place{s_.gpi_name, in_.line, false}, "SPIPE fraction"))
                return -1;
            n_.gpi_link[c][e] = k;
            n_.gpi_node[c][e] = p;
            n_.gpi_pct[c][e] = f.dbls[2];
            n_.gpi_gnum[c][e] = gnum;
            // Example: CELLIJ 3 4 with NUMPIPES 2 fills entries 1 and 2 of cell 1; a third SPIPE
            // before the next CELLIJ is beyond the count.
            ++e;
        }
    }
    // The last cell must be whole, and every cell that PIPECELLS counts must have appeared.
    if (!cell_done()) return stop_missing(c);
    if (c < n_.gpi_ncells) return stop_missing(c + 1);
    return 0;
}

} // namespace

// Blanks are space, tab, CR and LF, as in words_of. The rest of the line, terminator included, is
// moved to the start, so the caller's buffer keeps only what followed the word. A line of blanks
// gives an empty word and code 4.
int dqGetGridPipeCard(char* line) {
    char* p = line;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    char* start = p;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r')
        ++p;
    std::string word(start, p);
    for (char& ch : word)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::memmove(line, p, std::strlen(p) + 1);
    if (word == "pipecells") return 0;
    if (word == "cellij") return 1;
    if (word == "numpipes") return 2;
    if (word == "spipe") return 3;
    return 4;
}

// The grid-pipe file is read only when a pipe leaks; a network without leaky pipes returns 0
// without it.
int read_pipe_network(FILE* file, FILE* gpi, const pipe_read_setup& setup, pipe_network& net) {
    network_reader reader(file, setup, net);
    if (reader.read() != 0) return -1;
    if (!net.leaky) return 0;
    int rc = 1; // no grid-pipe file, or one whose header is invalid
    if (gpi != nullptr) {
        grid_pipe_reader g(gpi, setup, net);
        rc = g.read();
        // 0 or a stop code is returned as it is; only 1, a missing or bad header, falls through to
        // the error below.
        if (rc != 1) return rc;
    }
    // Leaky pipes without their cells would take no groundwater.
    say(msg::kLeakyNeedGridPipe);
    report_error(ERR_OPEN_FILE, "tile drain grid pipe", setup.gpi_name);
    return -1;
}
