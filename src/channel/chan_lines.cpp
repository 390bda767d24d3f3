/*
 * Turns the first word of a channel-file line into a card code through one table of keyword
 * spellings, and turns a code back into an upper-case name for messages. It also reads a file's
 * lines whole into a vector and raises the stop error behind a file-and-line prefix. The table is
 * the only state and is read both ways; because several spellings share a code, the reverse lookup
 * settles on the first one listed. Each line from chan_read_lines is handed as a da_line to
 * dqGetChannelCard, which leaves the read position after the keyword so the card's arguments come
 * next.
 */
#include "channel/chan_lines.h"

#include <cctype>
#include <cstdio>

#include "channel/channel_messages.h"
#include "framework/errors.h"
#include "framework/text.h"

namespace {

// One lower-case spelling of a card keyword and its code; spellings such as "k_river" and
// "gw_bed_conductivity" share one code.
struct keyword {
    const char* word;
    int code;
};

// Keywords in lookup order; the first whole match wins.
constexpr keyword kKeywords[] = {
    {"alpha", CC_ALPHA},
    {"beta", CC_BETA},
    {"theta", CC_THETA},
    {"dx", CC_DX},
    {"links", CC_LINKS},
    {"maxnodes", CC_MAXNODES},
    {"connect", CC_CONNECT},
    {"link", CC_LINK},
    {"nodes", CC_NODES},
    {"trapezoid", CC_TRAPEZOID},
    {"subsurface_trapezoid", CC_SUBSURFACE_TRAPEZOID},
    {"trapezoid_subsurface", CC_SUBSURFACE_TRAPEZOID},
    {"trap_erode", CC_TRAPEZOID_ERODE},
    {"trapezoid_erode", CC_TRAPEZOID_ERODE},
    {"trapezoid_subsurface_erode", CC_TRAPEZOID_SUBSURFACE_ERODE},
    {"trapezoid_erode_subsurface", CC_TRAPEZOID_SUBSURFACE_ERODE},
    {"subsurface_trap_erode", CC_TRAPEZOID_SUBSURFACE_ERODE},
    {"breakpoint", CC_BREAKPOINT},
    {"break_erode", CC_BREAKPOINT_ERODE},
    {"breakpoint_erode", CC_BREAKPOINT_ERODE},
    {"subsurface_breakpoint", CC_SUBSURFACE_BREAKPOINT},
    {"breakpoint_subsurface", CC_SUBSURFACE_BREAKPOINT},
    {"breakpoint_subsurface_erode", CC_BREAKPOINT_SUBSURFACE_ERODE},
    {"breakpoint_erode_subsurface", CC_BREAKPOINT_SUBSURFACE_ERODE},
    {"erodible", CC_ERODIBLE},
    {"erode", CC_ERODIBLE},
    {"subsurface", CC_SUBSURFACE},
    {"lake", CC_LAKE},
    {"mlake", CC_MLAKE},
    {"structure", CC_STRUCTURE},
    {"structtype", CC_STRUCTTYPE},
    {"mannings_n", CC_MANNINGS_N},
    {"max_erosion", CC_MAX_EROSION},
    {"gw_bed_conductivity", CC_K_RIVER},
    {"k_river", CC_K_RIVER},
    {"gw_bed_thickness", CC_M_RIVER},
    {"m_river", CC_M_RIVER},
    {"dispersion_coeff", CC_DISPERSION_COEFF},
    {"decay_coeff", CC_DECAY_COEFF},
    {"num_outlets", CC_NUM_OUTLETS},
    {"static", CC_STATIC},
    {"numrate", CC_NUMRATE},
    {"node", CC_NODE},
    {"elev", CC_ELEV},
    {"xsec", CC_XSEC},
    {"bottom_width", CC_BOTTOM_WIDTH},
    {"bankfull_depth", CC_BANKFULL_DEPTH},
    {"side_slope", CC_SIDE_SLOPE},
    {"x1", CC_X1},
    {"x_y", CC_X_Y},
    {"npairs", CC_NPAIRS},
    {"streamcells", CC_STREAMCELLS},
    {"cellij", CC_CELLIJ},
    {"numnodes", CC_NUMNODES},
    {"linknode", CC_LINKNODE},
    {"numstructs", CC_NUMSTRUCTS},
    {"upinvert", CC_UPINVERT},
    {"downinvert", CC_DOWNINVERT},
    {"inlet_disch_coeff", CC_INLET_DISCH_COEFF},
    {"rev_flow_disch_coeff", CC_REV_FLOW_DISCH_COEFF},
    {"slope", CC_SLOPE},
    {"length", CC_LENGTH},
    {"width", CC_WIDTH},
    {"height", CC_HEIGHT},
    {"diameter", CC_DIAMETER},
    {"rough_coeff", CC_ROUGH_COEFF},
    {"a_value", CC_A_VALUE},
    {"b_value", CC_B_VALUE},
    {"minwse", CC_MINWSE},
    {"initwse", CC_INITWSE},
    {"maxwse", CC_MAXWSE},
    {"numpts", CC_NUMPTS},
    {"crest_length", CC_CREST_LENGTH},
    {"crest_low_elev", CC_CREST_LOW_ELEV},
    {"crest_low_loc", CC_CREST_LOW_LOC},
    {"discharge_coeff_forward", CC_DISCHARGE_COEFF_FORWARD},
    {"discharge_coeff_reverse", CC_DISCHARGE_COEFF_REVERSE},
    {"steep_slope", CC_STEEP_SLOPE},
    {"shallow_slope", CC_SHALLOW_SLOPE},
    {"pointsource", CC_POINTSOURCE},
    {"num_interp", CC_NUM_INTERP},
    {"pumpto", CC_PUMPTO},
    {"overbank", CC_OVERBANK},
    {"backwater", CC_BACKWATER},
};

} // namespace

// Skips blanks from line.pos, takes the run of non-blank characters as the word, lower-cases it
// and compares it whole with each spelling. For "  Dx 30" read from position 0, the word spans
// 2..4, "dx" gives CC_DX and pos is left at 4, before " 30". "links" gives CC_LINKS, never
// CC_LINK, because the test is equality, not prefix.
int dqGetChannelCard(da_line& line) {
    const std::string& t = line.text;
    size_t p = line.pos;
    while (p < t.size() && IsWhitespace(t[p]))
        ++p;
    size_t e = p;
    while (e < t.size() && !IsWhitespace(t[e]))
        ++e;
    line.pos = e;
    // A line of only blanks, or one already read to its end, leaves pos at the text's end and has
    // no keyword.
    if (e == p) return CC_OTHER;
    std::string word = t.substr(p, e - p);
    for (char& ch : word)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (const keyword& k : kKeywords)
        if (word == k.word) return k.code;
    return CC_OTHER;
}

// Takes the first entry with the code, so a code with aliases is named by its first spelling:
// CC_K_RIVER gives "GW_BED_CONDUCTIVITY" and CC_TRAPEZOID_ERODE gives "TRAP_ERODE". Codes with no
// entry, CC_OTHER among them, give "?".
std::string chan_card_name(int code) {
    for (const keyword& k : kKeywords)
        if (k.code == code) {
            std::string s = k.word;
            for (char& ch : s)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            return s;
        }
    return "?";
}

// Reads from a new da_line over the same text, so the caller's line and its position stay as they
// were however far its arguments were read; for "dx abc" and role "value" the name is "DX value".
std::string chan_value_name(const da_line& line, const char* role) {
    da_line whole(line.text);
    std::string s;
    daReadString(whole, s);
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s + " " + role;
}

// A file that tests false gives an empty vector, the same result as a file with no lines.
std::vector<std::string> chan_read_lines(gFILE& file) {
    std::vector<std::string> lines;
    if (!file) return lines;
    da_line line;
    while (daGetWholeLine(line, file))
        lines.push_back(line.text);
    return lines;
}

// The prefix and the caller's message are formatted separately and joined into the one text raised
// with ERR_STOP.
void chan_line_verror(const char* file, int line, const char* format, va_list ap) {
    raise_error(ERR_STOP, err_format(channel_msg::kAtLine, file, line) + err_vformat(format, ap));
}

bool chan_line_error(const char* file, int line, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    chan_line_verror(file, line, format, ap);
    va_end(ap);
    return false;
}
