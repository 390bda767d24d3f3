// Broken projects run through the real program: each run must end by itself with a message
// and a non-zero exit status, never by a signal, a hang or a sanitizer report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "channel/channel_state.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "run/driver.h"
#include "soil/soil_state.h"
#include "test_util.h"

using korve_test::run_program;

namespace {

// A 6 x 3 V-catchment: a channel link of 6 computational nodes down the middle column.
constexpr const char* kHeader = "north: 60\nsouth: 0\neast: 30\nwest: 0\nrows: 6\ncols: 3\n";

// All 18 cells are 1, so the whole 6 x 3 grid lies in the watershed. The header's 60 m by 30 m
// over 6 rows and 3 columns gives 10 m cells, which agrees with GRIDSIZE 10 in base_prj(). The
// cases about mask size change one side of that agreement.
std::string base_mask() {
    return std::string(kHeader) + "1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n";
}
// Row r gets a middle value z = 100 + 0.1(6 - r), with both side cells 0.5 m higher. Each row is
// therefore a V draining to column 2, and column 2 falls 0.1 m per row toward row 6. Row 1 reads
// "101.00 100.50 101.00" and row 4 reads "100.70 100.20 100.70". Cases that edit "101.00" or
// "100.70" rely on those being the first lines that start so, rows 1 and 4.
std::string base_elev() {
    std::string s = kHeader;
    for (int r = 1; r <= 6; ++r) {
        const double z = 100.0 + 0.1 * (6 - r);
        char line[100];
        // Two fixed decimals keep each row's text predictable, so edit() can find a row by its
        // first value, such as "100.70" for row 4.
        std::snprintf(line, sizeof line, "%.2f %.2f %.2f\n", z + 0.5, z, z + 0.5);
        s += line;
    }
    return s;
}
std::string base_chan() {
    std::string s = "KORVE_CHAN\nALPHA 1.0\nBETA 1.0\nTHETA 1.0\nLINKS 1\nMAXNODES 7\n"
                    "CONNECT 1 0 0\nLINK 1\nDX 10\nTRAPEZOID\nNODES 7\nMANNINGS_N 0.03\n";
    // Seven given nodes; the grid-stream file and the location cases only ever address nodes 1 to
    // 6 of this link.
    for (int k = 1; k <= 7; ++k) {
        char node[100];
        std::snprintf(node, sizeof node, "NODE %d\nELEV %.2f\n", k, 99.55 - 0.1 * (k - 1));
        s += node;
        // Only node 1 carries the XSEC cards; the later nodes are given just a number and an
        // elevation.
        if (k == 1) s += "XSEC\nBOTTOM_WIDTH 2\nBANKFULL_DEPTH 0.5\nSIDE_SLOPE 1\n";
    }
    return s;
}
std::string base_gst() {
    std::string s = "GRIDSTREAMFILE\nSTREAMCELLS 6\n";
    for (int r = 1; r <= 6; ++r)
        s += "CELLIJ " + std::to_string(r) + " 2\nNUMNODES 1\nLINKNODE 1 " + std::to_string(r) +
             " 1.0\n";
    return s;
}
std::string base_prj() {
    return "KORVEPROJECT\nWATERSHED_MASK v.msk\nELEVATION v.ele\nROWS 6\nCOLS 3\nGRIDSIZE 10\n"
           "TOT_TIME 10\nTIMESTEP 5\nHYD_FREQ 1\nOUTROW 6\nOUTCOL 2\nOUTSLOPE 0.01\n"
           "START_DATE 2001 7 4\nSTART_TIME 0 0\nPRECIP_UNIF\nRAIN_INTENSITY 20\n"
           "RAIN_DURATION 5\nMANNING_N 0.05\nOVERTYPE ADE\nCHAN_EXPLIC\nCHANNEL_INPUT v.chn\n"
           "STREAM_CELL v.gst\nSUMMARY v.sum\nOUTLET_HYDRO v.otl\n";
}

// Basin model files: Sacramento and conceptual groundwater, and the link map the latter needs.
std::string base_sac() {
    return "KORVE_SACRAMENTO\nuztwm 50\nuzfwm 40\nuzk 0.3\nzperc 40\nrexp 2\nlztwm 130\n"
           "lzfsm 25\nlzfpm 60\nlzsk 0.05\nlzpk 0.01\npfree 0.06\nuztwc 0.5\nuzfwc 0.25\n"
           "lztwc 0.5\nlzfsc 0.4\nlzfpc 0.5\nsaved 0\n";
}
std::string base_cgw() {
    return "KORVE_CONCEPTUAL_GW\nslow_max 100\nfast_max 20\nslow_rate 0.01\nfast_rate 0.2\n"
           "slow_content 0.5\nfast_content 0.25\nunderflow_percent 0\n";
}
std::string base_links() {
    // Only the channel column maps to link 1 and every other cell maps to 0. The link-map case
    // raises one of these 1s to 9.
    return std::string(kHeader) + "0 1 0\n0 1 0\n0 1 0\n0 1 0\n0 1 0\n0 1 0\n";
}

// Richards soils of the catchment: soil 7 in the plain table, and one cell of soil 9, which
// the table lacks, in the second map.
std::string rich_table() {
    return "1\n0\n7\n0.5 0.4 0.05 0.2 0.1 0.25 30 0.5 20 2\n"
           "0.3 0.4 0.05 0.2 0.1 0.25 30 0.5 20 3\n0.2 0.4 0.05 0.2 0.1 0.25 40 0.5 20 5\n";
}
// The same soil in the mapping-table form: its first line gives the layer-1 values from
// character 88.
std::string rich_mapping_table(const std::string& layer1) {
    std::string first = "7";
    first.resize(87, ' ');
    return "KORVE_INDEX_MAP_TABLES\nINDEX_MAP soil.map Soils\n"
           "RICHARDS_EQN_INFILTRATION_BROOKS Soils\nNUM_IDS 1\nNUM_X 3\nID description values\n" +
           first + layer1 + "\n" + rich_table().substr(rich_table().find("\n0.3") + 1);
}
// Rows 1 to 5 are all soil 7 and last_row sets row 6. "7 7 9" therefore puts soil 9 on row 6,
// column 3, the cell that the missing-soil message names.
std::string soil_map(const char* last_row) {
    return std::string(kHeader) + "7 7 7\n7 7 7\n7 7 7\n7 7 7\n7 7 7\n" + last_row + "\n";
}
std::string rich_prj(const std::string& map, bool relation) {
    return base_prj() + "INF_RICHARDS\nSOIL_LAYER_INPUT_FILE rich.txt\nSOIL_TYPE_MAP " + map +
           "\n" + (relation ? "RICHARDS_C_OPTION brooks\n" : "");
}

// A drain network on the catchment: an inlet junction on the upper left cell and an outlet
// junction into channel node 6, joined by one pipe.
std::string base_drains() {
    // The lines are, in order, superjunctions 1 and 2, the CONNECT, the SLINK, its two NODE lines
    // on 5 and 6, and the PIPE on 7. The drain cases edit by these prefixes and expect these line
    // numbers. The third number of PIPE, 0.3, is the value the diameter cases turn into nan or 0.
    return "SJUNC 1 100.9 99.5 1 10 1 1\nSJUNC 2 100.1 99 1 999 1 6\nCONNECT 1 1 2\n"
           "SLINK 1 1\nNODE 1 100.9 99.5 1 0 1 1\nNODE 2 100.1 99 1 0 6 1\n"
           "PIPE 1 1 0.3 0 0.01 0.013 50 0 0 0\n";
}

// An aquifer under the Richards soils: a water table 2 m and a bottom 20 m under the ground,
// the channel column coded 4 (and the upper left cell 6, of a static flux, in the second
// boundary map); wells from a mapping table; an overland depth series at one cell.
std::string ground_map(double offset) {
    // This is the V of base_elev() moved by offset: ground_map(-2) puts the water table 2 m under
    // each cell and ground_map(-20) puts the bottom 20 m under. At the upper left cell, with
    // ground at 101.0, the table sits at 99.0. Using ground_map(-1) as the bottom puts it at
    // 100.0, above that table, which is the case that expects this to be refused.
    std::string s = kHeader;
    for (int r = 1; r <= 6; ++r) {
        const double z = 100.0 + 0.1 * (6 - r) + offset;
        char line[100];
        std::snprintf(line, sizeof line, "%.2f %.2f %.2f\n", z + 0.5, z, z + 0.5);
        s += line;
    }
    return s;
}
std::string bound_map(bool flux_cell) {
    // Column 2 gets code 4 in every row and the side columns get 1. flux_cell sets the upper left
    // cell to 6 instead.
    return std::string(kHeader) + (flux_cell ? "6 4 1\n" : "1 4 1\n") +
           "1 4 1\n1 4 1\n1 4 1\n1 4 1\n1 4 1\n";
}
// These cards set up the Richards soils with an aquifer under them. A case card that begins with
// "(gw)" gets these cards in front of the rest of its text; TheProjectTheyBreakRuns calls
// gw_cards() directly.
constexpr const char* kGwCards =
    "INF_RICHARDS\nRICHARDS_C_OPTION brooks\nSOIL_TYPE_MAP soil.map\n"
    "SOIL_LAYER_INPUT_FILE rich.txt\nAQUIFER_DELTA_Z 0.5\nWATER_TABLE wt.map\nGW_SIMULATION\n"
    "AQUIFER_BOTTOM bot.map\nGW_TIMESTEP 600\nGW_UNIF_HYCOND 36\nGW_UNIF_POROSITY 0.45\n";
// more is appended unchanged, so it has to end in a newline, as every caller's text does.
std::string gw_cards(const char* more) {
    return std::string(kGwCards) + more;
}
std::string well_table(const std::string& values) {
    std::string row = "1";
    row.resize(86, ' ');
    return "KORVE_INDEX_MAP_TABLES\nINDEX_MAP wellid.map Wells\nWELL_TABLE Wells\nNUM_IDS 1\n"
           "ID ...\n" +
           row + values + "\n";
}
// Well ID 1 is on the upper left cell only and 0 is everywhere else.
std::string well_map() {
    return std::string(kHeader) + "1 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n";
}
std::string ov_series(const char* count, const char* depth) {
    return std::string("XY_OV_DEPTH\n") + count + "\nDATE TIME 1\n2001 7 4 0 0 " + depth +
           "\n2001 7 4 1 0 0\n";
}

// `text` with the first line starting with `from` replaced by `to` (removed when `to` is empty).
std::string edit(std::string text, const std::string& from, const std::string& to) {
    // A match at the text's start counts only when from begins the text, since rfind at position 0
    // looks nowhere else. Any other match must follow a newline, so a hit in the middle of a line
    // is never taken. Matching is by prefix: "NODES" finds "NODES 7", and "1 " finds the first
    // line that starts with 1 and a space. Only the first such line changes.
    const size_t at = text.rfind(from, 0) == 0 ? 0 : text.find("\n" + from);
    // When the target is absent, the text stays as it was with one line added that names the
    // target, so the written file shows which edit found nothing.
    if (at == std::string::npos) return text + "\n(edit target missing: " + from + ")";
    const size_t start = at == 0 ? 0 : at + 1;
    const size_t end = text.find('\n', start);
    // The replaced range runs from the line's first character up to its newline. When to is empty,
    // one more character (the newline) goes too, so the line disappears with no blank line left
    // behind. For example, edit("A\nB\nC\n", "B", "") gives "A\nC\n", while "B" to "X" gives
    // "A\nX\nC\n".
    text.replace(start, end - start + (to.empty() ? 1 : 0), to);
    return text;
}

// The mapping table of the sediment and constituent cases: land use 1 everywhere, two
// sediment classes (rows on lines 6 and 7), their erosion properties (the row on line 12) and
// one constituent (its count on line 14).
std::string table_row(const std::string& id, const std::string& values, size_t at = 86) {
    // The id is padded with spaces to at characters, so the values start at character at + 1: 87
    // with the default 86, and 41 for the sediment rows. resize would also cut an id longer than
    // at.
    std::string s = id;
    s.resize(at, ' ');
    return s + values + "\n";
}
std::string base_table() {
    return "KORVE_INDEX_MAP_TABLES\nINDEX_MAP \"v.idx\" Land use\nSEDIMENTS\nNUM_SED 2\nheader\n" +
           table_row("Sand", "2.65 0.3 0 sand.out", 40) +
           table_row("Fine", "2.65 0.02 0 fine.out", 40) +
           "SOIL_EROSION_PROPS Land use\nNUM_IDS 1\nNUM_SED 2\nheader\n" +
           table_row("1", "60 2e-4 1 0 1 0.5 0.5") +
           "CONTAMINANT_TRANSPORT\nNUM_CONTAM 1\n\"Tracer\" \"Land use\" \"tracer\"\n"
           "PRECIP_CONC 5\nPARTITION 0\nNUM_IDS 1\nheader\n" +
           table_row("1", "0.1 0 0 0 0 0 0 0");
}
// Green-Ampt soils from the mapping table: the rows `rows` (NUM_IDS `count`) for the IDs of
// the index map `index`; the initial moisture from a map.
std::string ga_row(const std::string& id, size_t at = 86) {
    // A Green-Ampt row of seven values, with the porosity 0.45 as value 3, padded to at. at 40
    // leaves the values short of character 87, and at 84 starts "0.5" at character 85; these are
    // the two column cases.
    return table_row(id, "0.5 10 0.45 0.3 0.05 0.3 0.1", at);
}
std::string ga_table(const std::string& rows, const char* count = "1",
                     const char* index = "ga.idx") {
    return std::string("KORVE_INDEX_MAP_TABLES\nINDEX_MAP ") + index +
           " Soils\nGREEN_AMPT_INFILTRATION Soils\nNUM_IDS " + count + "\nID description values\n" +
           rows;
}
// Green-Ampt soils from ga.cmt over ga.idx, with the initial moisture taken from moist.asc, where
// every cell holds 0.2.
constexpr const char* kGreenAmptCards = "GREEN_AMPT\nMAPPING_TABLE ga.cmt\nMOISTURE moist.asc\n";
// The mapping table v.cmt, SOIL_EROSION 2, a sand size and an outlet sediment output; base_table()
// gives exactly two sediment classes.
constexpr const char* kSedimentCards =
    "MAPPING_TABLE v.cmt\nSOIL_EROSION 2\nSAND_SIZE 0.1\nOUTLET_SED_FLUX sed.out\n";

// An overland lake at 101.2 m on the upper left cell (ground 101.0 m), behind a dike along its
// foot with a low spot at the lake's level.
std::string lake_map() {
    // Lake 1 covers the upper left cell only.
    return std::string(kHeader) + "1 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n";
}
std::string lake_dike_map() {
    // The dike map holds 4 on the lake's cell and 1 on the cell below it. spots.txt gives 101.2 as
    // the last value of its SPOT line, equal to the lake's level in lake.txt. The low-spot case
    // lowers that value to 101.1 and expects the run to stop.
    return std::string(kHeader) + "4 0 0\n1 0 0\n0 0 0\n0 0 0\n0 0 0\n0 0 0\n";
}
// These four cards name lake.map, lake.txt, dike.map and spots.txt, all of which base_files()
// writes.
constexpr const char* kLakeCards = "OVERLAND_LAKE_MAP lake.map\nOVERLAND_LAKE_FILE lake.txt\n"
                                   "DIKE_MAP dike.map\nLOWSPOT_FILE spots.txt\n";

// A rain file of one gage and two records, for the PRECIP_FILE cases.
std::string base_rain() {
    // The lines are EVENT, NRGAG on 2, NRPDS on 3, COORD on 4, and the two GAGES records on 5 and
    // 6, giving 20 at 0:00 and 0 at 0:05. The rain cases expect these line numbers. COORD 15 30
    // lies within the maps' extent of 0 to 30 east and 0 to 60 north.
    return "EVENT \"storm\"\nNRGAG 1\nNRPDS 2\nCOORD 15 30\nGAGES 2001 7 4 0 0 20\n"
           "GAGES 2001 7 4 0 5 0\n";
}
std::string rain_prj() {
    return edit(edit(edit(base_prj(), "PRECIP_UNIF", "PRECIP_FILE v.gag"), "RAIN_INTENSITY", ""),
                "RAIN_DURATION", "");
}

// Channel networks on the catchment: link 1 of base_chan() and further short links below it,
// joined by `connects` (the CONNECT lines, each ending in a newline).
std::string stream_link(int link) {
    // Three nodes at 98.9, 98.8 and 98.7 sit just under link 1's last node at 98.95, with node 1
    // carrying a cross section. Every stream link made here has the same shape whatever its
    // number.
    const std::string l = std::to_string(link);
    return "LINK " + l +
           "\nDX 10\nTRAPEZOID\nNODES 3\nMANNINGS_N 0.03\nNODE 1\nELEV 98.9\nXSEC\n"
           "BOTTOM_WIDTH 2\nBANKFULL_DEPTH 0.5\nSIDE_SLOPE 1\nNODE 2\nELEV 98.8\nNODE 3\n"
           "ELEV 98.7\n";
}
std::string weir_link(int link) {
    // A single weir between nodes at 99 and 98.9, with its crest at 99.2, above both nodes.
    return "LINK " + std::to_string(link) +
           "\nSTRUCTURE\nNUMSTRUCTS 1\nNODE 1\nELEV 99\nNODE 2\nELEV 98.9\n"
           "STRUCTTYPE WEIR\nCREST_LENGTH 4.0\nCREST_LOW_ELEV 99.2\nDISCHARGE_COEFF_FORWARD 1.7\n"
           "DISCHARGE_COEFF_REVERSE 1.7\n";
}
// A lake over the upper left cells; `cells` its NUMPTS card and list, or a NUMRATE table.
std::string lake_link(int link, const std::string& cells) {
    // The lake starts at 101.5, between MINWSE 99 and MAXWSE 102. cells is appended as given, so a
    // case can write a repeated search cell, no cell at all, or a NUMRATE table.
    return "LINK " + std::to_string(link) +
           "\nLAKE\nNODE 1\nELEV 200\nMINWSE 99\nINITWSE 101.5\nMAXWSE 102\n" + cells;
}
std::string network(int links, std::string connects, const std::string& blocks) {
    // edit() keeps the replaced line's own newline, so the last newline of connects is dropped to
    // avoid a blank line. LINKS then gets the new count, link 1's single CONNECT line becomes all
    // of connects, and blocks follow link 1's nodes at the end of the file.
    connects.pop_back();
    return edit(edit(base_chan(), "LINKS", "LINKS " + std::to_string(links)), "CONNECT", connects) +
           blocks;
}
// A mapping table whose OVERLAND_BOUNDARY section gives every cell `code_value`.
std::string boundary_table(const std::string& code_value) {
    // The row for ID 1 of v.idx, in which every cell is 1, so every cell of the grid gets
    // code_value: a code, then its value, as in "10 0.01".
    return "KORVE_INDEX_MAP_TABLES\nINDEX_MAP \"v.idx\" Land use\nOVERLAND_BOUNDARY Land use\n"
           "NUM_IDS 1\nheader\n" +
           table_row("1", code_value);
}
// Overland boundaries turned on, read from the mapping table ob.cmt.
constexpr const char* kBoundaryCards = "OV_BOUNDARY\nMAPPING_TABLE ob.cmt\n";

// A storm sewer under the left column: an inlet on the upper cell, a pipe to a fixed-head
// boundary superjunction (code 11) on the lowest.
std::string boundary_sewer() {
    // Two superjunctions, joined by one superlink of two nodes and one pipe. The second
    // superjunction carries code 11, the boundary whose volume the legal-networks case looks for
    // in the summary.
    return "SJUNC 1 101.0 99.5 1.0 10 1 1 0.5 0.3\nSJUNC 2 100.5 99.0 1.0 11 6 1 0 0\n"
           "CONNECT 1 1 2\nSLINK 1 1\nNODE 1 101.0 99.5 0 0 0 0\nNODE 2 100.5 99.0 0 0 0 0\n"
           "PIPE 1 1 0.3 0 0.01 0.013 50.0\n";
}
// A Green-Ampt soil over the whole catchment from a mapping table: Ks, capillary drive,
// porosity, pore-size index, residual, field capacity and wilting point of soil 1 (row on
// line 6), and its initial moisture.
std::string ga_values_table(const std::string& values) {
    return "KORVE_INDEX_MAP_TABLES\nINDEX_MAP v.idx Soils\nGREEN_AMPT_INFILTRATION Soils\n"
           "NUM_IDS 1\nheader\n" +
           table_row("1", values) + "GREEN_AMPT_INITIAL_SOIL_MOISTURE Soils\nNUM_IDS 1\nheader\n" +
           table_row("1", "0.2");
}
// The valid soil row, used by TheProjectTheyBreakRuns together with kGaCards.
constexpr const char* kGaSoil = "0.34 8.89 0.43 0.25 0.03 0.3 0.1";
// Green-Ampt soils read from the mapping table gab.cmt.
constexpr const char* kGaCards = "MAPPING_TABLE gab.cmt\nGREEN_AMPT\n";

// The files of the broken projects as they are before a case breaks one; `prj` the project.
std::vector<std::pair<std::string, std::string>> base_files(const std::string& prj) {
    // Every case writes all of these files, but the base project's cards name only v.msk, v.ele,
    // v.chn and v.gst as inputs; the rest are read only when a case's card names them. A case then
    // replaces or deletes one of these files, turns it into a folder, or adds a file of its own
    // under another name, such as pts.txt or q8.txt.
    return {{"v.prj", prj},
            {"v.sac", base_sac()},
            {"v.msk", base_mask()},
            {"v.ele", base_elev()},
            {"v.chn", base_chan()},
            {"v.gst", base_gst()},
            {"rich.txt", rich_table()},
            {"soil.map", soil_map("7 7 7")},
            {"soil9.map", soil_map("7 7 9")},
            {"rich.cmt", rich_mapping_table("0.5 0.4 0.05 0.2 0.1 0.25 30 0.5 20 2")},
            {"drain.txt", base_drains()},
            {"v.cgw", base_cgw()},
            {"v.lnk", base_links()},
            {"wt.map", ground_map(-2.0)},
            {"bot.map", ground_map(-20.0)},
            {"bound.map", bound_map(false)},
            {"bound6.map", bound_map(true)},
            {"flux.txt", "1\n1 1 864\n"},
            {"wells.cmt", well_table("0 -0.0001 0")},
            {"wellid.map", well_map()},
            {"ov.xy", ov_series("1", "0.01")},
            {"v.cmt", base_table()},
            {"v.idx", base_mask()},
            {"v.gag", base_rain()},
            {"gab.cmt", ga_values_table(kGaSoil)},
            {"lake.map", lake_map()},
            {"lake.txt", "KORVE_OVERLAND_LAKE_FILE\nLAKE 1 101.2 20\n"},
            {"dike.map", lake_dike_map()},
            {"spots.txt", "LOWSPOT\nSPOT 1 1 4 1.0 101.2\n"},
            {"cd.loc", "1\n99 99\n"},
            {"sewer.txt", boundary_sewer()},
            {"jl.txt", "1\n9\n"},
            {"ga.cmt", ga_table(ga_row("1"))},
            {"ga.idx", base_mask()},
            {"ga2.idx", std::string(kHeader) + "2 2 2\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n1 1 1\n"},
            {"moist.asc", std::string(kHeader) + "0.2 0.2 0.2\n0.2 0.2 0.2\n0.2 0.2 0.2\n"
                                                 "0.2 0.2 0.2\n0.2 0.2 0.2\n0.2 0.2 0.2\n"}};
}

// The content that makes a case's file a folder.
constexpr const char* kFolder = "\x01(a folder)";

std::string binary_garbage(size_t n) {
    // The seed is fixed, so the bytes are the same on every call and every run.
    std::string s;
    unsigned x = 12345;
    for (size_t i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps modulo 2^32, so this multiply-add never overflows into
        // undefined behaviour.
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 of each state become one byte, so any of the 256 byte values can occur,
        // NUL and newline included.
        s += static_cast<char>((x >> 16) & 0xff);
    }
    return s;
}

// The last lines of `out`, for failure messages.
std::string last_lines(const std::string& out, int n = 4) {
    size_t at = out.size();
    // The loop walks back over n + 1 newlines, so an output that ends in a newline keeps its last
    // n lines. For "a\nb\nc\n" with n = 1, at goes 6, 5, 3, and substr(4) is "c\n". With fewer
    // lines, rfind gives npos and the whole output is returned.
    for (int k = 0; k <= n && at != std::string::npos && at > 0; ++k)
        at = out.rfind('\n', at - 1);
    return at == std::string::npos ? out : out.substr(at + 1);
}

} // namespace

// Each case runs the real program in a folder of its own. A case ended by a signal stops the whole
// test through ASSERT_TRUE, while any other failed check is recorded and the loop goes on to the
// next case.
TEST(BrokenProjects, EveryRunEndsWithAMessageAndAFailureStatus) {
    // The loop reads the fields this way: an empty file changes no file, a null content deletes
    // the file, and content equal to kFolder makes a folder of it. card is appended to the
    // project, and rain_file swaps the base project for rain_prj().
    struct broken_case {
        const char* name;
        const char* file;                     // file replaced ("" for none)
        std::function<std::string()> content; // its new content; nullptr deletes it
        std::string expected;                 // part of the message
        const char* card = nullptr;           // a card added to the project
        bool rain_file = false;               // the rain comes from the file v.gag
    };
    // The lambdas capture prj by reference; it stays alive until the loop below is done.
    const std::string prj = base_prj();
    // 2000000000 fits an int, but its product with another count does not: LINKS 2000000000 times
    // MAXNODES 7 is 14000000000. The cases expect that product to be refused.
    const std::string huge = "2000000000";
    const std::vector<broken_case> cases = {
        {"missing mask", "v.msk", nullptr, "Unable to open watershed mask file"},
        {"truncated mask", "v.msk", [] { return base_mask().substr(0, 70); },
         "Unexpected end of file in file: v.msk"},
        {"truncated elevation", "v.ele", [] { return base_elev().substr(0, 100); },
         "Unexpected end of file in file: v.ele"},
        {"empty elevation", "v.ele", [] { return std::string(); },
         "unable to read the header of map: v.ele"},
        {"non-numeric mask", "v.msk", [] { return edit(base_mask(), "1 1 1", "1 x 1"); },
         "value \"x\" at row 1, column 2 of map v.msk is not an integer"},
        {"largest int ROWS", "v.prj", [&] { return edit(prj, "ROWS", "ROWS 2147483647"); },
         "ROWS 2147483647 in the project file is outside 1..1000000"},
        {"largest int COLS", "v.prj", [&] { return edit(prj, "COLS", "COLS 2147483647"); },
         "COLS 2147483647 in the project file is outside 1..1000000"},
        {"negative ROWS", "v.prj", [&] { return edit(prj, "ROWS", "ROWS -1"); },
         "ROWS -1 in the project file is outside 1..1000000"},
        {"grid of more cells than can be held", "v.prj",
         [&] { return edit(edit(prj, "ROWS", "ROWS 50000"), "COLS", "COLS 50000"); },
         "give 2500000000 grid cells, more than the 100000000 a grid may hold"},
        {"mask rows disagree with the project", "v.prj",
         [&] { return edit(prj, "ROWS", "ROWS 7"); }, "Incorrect number of rows in map: v.ele"},
        {"mask and elevation sizes disagree", "v.ele",
         [] { return edit(base_elev(), "cols: 3", "cols: 4"); },
         "Incorrect number of columns in map: v.ele\n"
         "Expected 6 rows and 3 columns (the project's grid), found 6 rows and 4 columns.\n"},
        {"an elevation row a value short", "v.ele",
         [] { return edit(base_elev(), "101.00", "101.00 100.50"); },
         "Error: row 1 of map v.ele holds 2 values; its header gives 3 columns.\n"},
        {"a word in the elevation", "v.ele",
         [] { return edit(base_elev(), "100.70", "100.70 abc 100.70"); },
         "Error: value \"abc\" at row 4, column 2 of map v.ele is not a number.\n"},
        {"mask cells of another size than GRIDSIZE", "v.msk",
         [] { return edit(base_mask(), "north: 60", "north: 61"); },
         "from the WATERSHED_MASK header"},
        {"huge map header", "v.msk", [&] { return edit(base_mask(), "rows: 6", "rows: " + huge); },
         "unable to read the header of map: v.msk"},
        {"zero time step", "v.prj", [&] { return edit(prj, "TIMESTEP", "TIMESTEP 0"); },
         "Error: Time step is 0 seconds."},
        {"negative time step", "v.prj", [&] { return edit(prj, "TIMESTEP", "TIMESTEP -5"); },
         "Error: Time step is"},
        {"outlet outside the grid", "v.prj",
         [&] { return edit(edit(prj, "OUTROW", "OUTROW 99"), "CHAN_EXPLIC", ""); },
         "are not\ninside the watershed mask"},
        {"binary project file", "v.prj", [] { return binary_garbage(3000); },
         "File Does not Appear to be a Valid"},
        {"a folder as the project file", "v.prj", [] { return std::string(kFolder); },
         "Error: the project file v.prj is a folder, not a file.\n"},
        {"binary mask", "v.msk", [] { return binary_garbage(3000); },
         "unable to read the header of map: v.msk"},
        {"binary channel file", "v.chn", [] { return binary_garbage(3000); },
         "does not begin with the word KORVE_CHAN"},
        {"missing channel file", "v.chn", nullptr, "Unable to open channel input file"},
        {"connection to a link that does not exist", "v.chn",
         [] { return edit(base_chan(), "CONNECT", "CONNECT 1 5 0"); },
         "line 7: downstream link 5 is outside 0..1"},
        {"link number beyond the count", "v.chn",
         [] { return edit(base_chan(), "LINK 1", "LINK 4"); }, "line 8: link 4 is outside 1..1"},
        {"node number beyond the count", "v.chn",
         [] { return edit(base_chan(), "NODE 7", "NODE 70"); },
         "line 29: node 70 is outside 1..7 of link 1"},
        {"huge link count", "v.chn", [&] { return edit(base_chan(), "LINKS", "LINKS " + huge); },
         "LINKS 2000000000 and MAXNODES 7 give more channel nodes"},
        {"huge node count", "v.chn",
         [&] { return edit(base_chan(), "MAXNODES", "MAXNODES " + huge); },
         "LINKS 1 and MAXNODES 2000000000 give more channel nodes"},
        {"stream cell outside the grid", "v.gst",
         [] { return edit(base_gst(), "CELLIJ 3 2", "CELLIJ 30 2"); },
         "line 9: row 30, column 2 is outside the grid"},
        {"stream cell of a link that does not exist", "v.gst",
         [] { return edit(base_gst(), "LINKNODE 1 3", "LINKNODE 9 3 1.0"); },
         "line 11: link 9 is outside 1..1"},
        {"stream cell of a node that does not exist", "v.gst",
         [] { return edit(base_gst(), "LINKNODE 1 3", "LINKNODE 1 99 1.0"); },
         "line 11: node 99 is outside the computational nodes"},
        {"huge stream-cell count", "v.gst",
         [&] { return edit(base_gst(), "STREAMCELLS", "STREAMCELLS " + huge); },
         "line 2: STREAMCELLS 2000000000 is outside"},
        {"Richards soils without a retention relation", "v.prj",
         [] { return rich_prj("soil.map", false); }, "needs the card RICHARDS_C_OPTION"},
        {"Richards soil missing from the soil table", "v.prj",
         [] { return rich_prj("soil9.map", true); },
         "Error: soil type 9 of the cell at row 6, column 3 of soil9.map"},
        {"Sacramento file without its header", "v.sac",
         [] { return edit(base_sac(), "KORVE_SACRAMENTO", ""); },
         "have the proper header: KORVE_SACRAMENTO", "SACRAMENTO v.sac\n"},
        {"an empty Sacramento file", "v.sac", [] { return std::string(); },
         "Error: file v.sac is empty; its first line must begin with KORVE_SACRAMENTO\n",
         "SACRAMENTO v.sac\n"},
        {"a half-written Sacramento file", "v.sac",
         [] { return base_sac().substr(0, base_sac().find("lztwm")); },
         "Premature end-of-file in the Sacramento parameter input file.\n"
         "Program terminated in read_sacramento_input.\n"
         "Error: file v.sac ends at line 6 without the values of lztwm, lzfsm, lzfpm, lzsk, "
         "lzpk, pfree, uztwc, uzfwc, lztwc, lzfsc, lzfpc, saved\n",
         "SACRAMENTO v.sac\n"},
        {"a half-written conceptual groundwater file", "v.cgw",
         [] { return base_cgw().substr(0, base_cgw().find("fast_content")); },
         "Premature end-of-file in the Conceptual GW parameter input file.\n"
         "Program terminated in read_conceptual_gw.\n"
         "Error: file v.cgw ends at line 6 without the values of fast_content, "
         "underflow_percent\n",
         "CONCEPTUAL_GW v.cgw\nLINKS v.lnk\n"},
        {"a conceptual groundwater file under another header", "v.cgw",
         [] { return edit(base_cgw(), "KORVE_CONCEPTUAL_GW", "KORVE_CGW"); },
         "Program terminated in read_conceptual_gw\n"
         "Error: line 1 of file v.cgw does not begin with KORVE_CONCEPTUAL_GW\n",
         "CONCEPTUAL_GW v.cgw\nLINKS v.lnk\n"},
        {"Sacramento file with a zero capacity", "v.sac",
         [] { return edit(base_sac(), "uzfwm", "uzfwm 0"); },
         "Error: uzfwm in the Sacramento parameter file", "SACRAMENTO v.sac\n"},
        // The project file's numbers and words.
        {"letters in a time", "v.prj", [&] { return edit(prj, "TOT_TIME", "TOT_TIME 18O"); },
         "line 7: the TOT_TIME value \"18O\" is not a number"},
        {"an infinite rain", "v.prj",
         [&] { return edit(prj, "RAIN_INTENSITY", "RAIN_INTENSITY inf"); },
         "the RAIN_INTENSITY value \"inf\" is not a finite number"},
        {"a misspelt scheme", "v.prj", [&] { return edit(prj, "OVERTYPE", "OVERTYPE ADEE"); },
         "line 19 of the project file"},
        {"the smallest value line", "v.prj", [&] { return prj + "REPLACE_LINE -2147483648\n"; },
         "the REPLACE_LINE value -2147483648 is outside 1..2147483647"},
        // Pipe networks that cannot be routed.
        {"empty storm drain file", "drain.txt", [] { return std::string(); },
         "drain.txt holds no network", "STORM_DRAIN drain.txt\n"},
        {"a folder as the storm sewer file", "", [] { return std::string(); }, "holds no network",
         "STORM_SEWER .\n"},
        {"a drain junction given twice", "drain.txt",
         [] { return edit(base_drains(), "SJUNC 2", "SJUNC 1 100.1 99 1 999 1 6"); },
         "gives superjunction 1 twice, on lines 1 and 2", "STORM_DRAIN drain.txt\n"},
        {"a drain pipe diameter nan", "drain.txt",
         [] { return edit(base_drains(), "PIPE 1", "PIPE 1 1 nan 0 0.01 0.013 50 0 0 0"); },
         "line 7 of file", "STORM_DRAIN drain.txt\n"},
        // Sediment and constituent tables of the mapping table, and the rain file's counts.
        {"letters in a sediment row", "v.cmt",
         [] { return edit(base_table(), "Sand", table_row("Sand", "2.6S 0.3 0 sand.out", 40)); },
         "line 6: the specific gravity of sediment class 1 \"2.6S\" is not a number",
         kSedimentCards},
        {"an infinite erosion property", "v.cmt",
         [] { return edit(base_table(), "1 ", table_row("1", "inf 2e-4 1 0 1 0.5 0.5")); },
         "line 12: the SOIL_EROSION_PROPS value 1 \"inf\" is not a finite number", kSedimentCards},
        {"an erosion row of two values", "v.cmt",
         [] { return edit(base_table(), "1 ", table_row("1", "60 2e-4")); },
         "line 12: the SOIL_EROSION_PROPS value 3 is missing", kSedimentCards},
        {"a soil fraction above one", "v.cmt",
         [] { return edit(base_table(), "1 ", table_row("1", "60 2e-4 1 0 1 5 0.5")); },
         "line 12: the SOIL_EROSION_PROPS value 6 5 is outside 0..1", kSedimentCards},
        {"a negative sediment count", "v.cmt",
         [] { return edit(base_table(), "NUM_SED 2", "NUM_SED -2"); },
         "NUM_SED \"-2\" on line 4 of mapping table file", kSedimentCards},
        {"letters in the constituent count", "v.cmt",
         [] { return edit(base_table(), "NUM_CONTAM", "NUM_CONTAM x1"); },
         "NUM_CONTAM \"x1\" on line 14 of mapping table file", "MAPPING_TABLE v.cmt\n"},
        {"a gage count beyond int", "v.gag",
         [] { return edit(base_rain(), "NRGAG", "NRGAG 99999999999"); },
         "line 2: the NRGAG gage count 99999999999 is outside 1..100000000", nullptr, true},
        {"letters in a gage count", "v.gag", [] { return edit(base_rain(), "NRGAG", "NRGAG 1O"); },
         "gives \"1O\", which is neither a gage count nor FILES", nullptr, true},
        // Numbers of the inputs read as whole words: finite, whole where a count or an index.
        {"an overflowing gage value", "v.gag",
         [] { return edit(base_rain(), "GAGES 2001 7 4 0 0", "GAGES 2001 7 4 0 0 1e999"); },
         "Error: file v.gag, line 5: the gage value \"1e999\" is not a finite number", nullptr,
         true},
        {"a fraction in a rain date", "v.gag",
         [] { return edit(base_rain(), "GAGES 2001 7 4 0 5", "GAGES 2001 7 4.5 0 5 0"); },
         "Error: file v.gag, line 6: the record date \"4.5\" is not a whole number", nullptr, true},
        {"a letter in a gage coordinate", "v.gag",
         [] { return edit(base_rain(), "COORD", "COORD 15 3O"); },
         "Error: file v.gag, line 4: the COORD gage coordinate \"3O\" is not a number", nullptr,
         true},
        {"a fraction in an integer card", "v.prj",
         [&] { return edit(prj, "TOT_TIME", "TOT_TIME 90.5"); },
         "Error: file v.prj, line 7: the TOT_TIME value \"90.5\" is not a whole number"},
        {"an exponent in an integer card", "v.prj",
         [&] { return edit(prj, "OUTROW", "OUTROW 6e0"); },
         "Error: file v.prj, line 10: the OUTROW value \"6e0\" is in exponent form; write it as "
         "a whole number"},
        {"a word as the thread count", "", nullptr,
         "Error: file v.prj, line 25: the NUM_THREADS value \"x\" is not a number",
         "NUM_THREADS x\n"},
        {"an event number beyond an int", "", nullptr,
         "line 25: the TPX_EVENT_NUM value 99999999999 is outside -2147483648..2147483647",
         "TPX_EVENT_NUM 99999999999\n"},
        {"a letter in an XY output point", "pts.txt", [] { return std::string("1\n15 3O 1\n"); },
         "Error: file pts.txt, line 2: the xy output point y \"3O\" is not a number",
         "XYBDYOUTPUT_PTS pts.txt\nXYBDYOUTPUT_OVDEP ov.out\n"},
        {"a fraction in a Q8 segment line", "q8.txt", [] { return std::string("1\n1 2.5 1\n"); },
         "Error: file q8.txt, line 2: the Q8 node \"2.5\" is not a whole number",
         "Q8_FLUXES\nQ8_NODES_TO_SEGS q8.txt\n"},
        {"an overflowing analyzer value", "an.txt",
         [] { return std::string("# flow\n2DS flow E < 1e999 c\n"); },
         "Error: file an.txt, line 2: the analyzer VALUE \"1e999\" is not a finite number",
         "ANALYZERS an.txt\n"},
        {"a missing project file", "v.prj", nullptr,
         "reading run parameters from project file: v.prj\nError opening project file named: "
         "v.prj"},
        {"a record count beyond int", "v.gag",
         [] { return edit(base_rain(), "NRPDS", "NRPDS 99999999999"); },
         "line 3: the NRPDS record count 99999999999 is outside 1..99999", nullptr, true},
        // Subsurface and groundwater readers: values no physics can use, ids given twice,
        // links and counts out of range.
        {"a Richards layer conductivity nan", "rich.txt",
         [] { return edit(rich_table(), "0.3 0.4", "nan 0.4 0.05 0.2 0.1 0.25 30 0.5 20 3"); },
         "Error: file rich.txt, line 5: the saturated conductivity \"nan\" is not a finite number",
         "INF_RICHARDS\nSOIL_LAYER_INPUT_FILE rich.txt\nSOIL_TYPE_MAP soil.map\n"
         "RICHARDS_C_OPTION brooks\n"},
        {"a Richards soil given twice", "rich.txt",
         [] { return edit(rich_table(), "1", "2") + "7\n" + rich_table().substr(6); },
         "Error: file rich.txt: soil ID 7 is given twice, on lines 3 and 7",
         "INF_RICHARDS\nSOIL_LAYER_INPUT_FILE rich.txt\nSOIL_TYPE_MAP soil.map\n"
         "RICHARDS_C_OPTION brooks\n"},
        {"a Richards layer conductivity nan in the mapping table", "rich.cmt",
         [] { return rich_mapping_table("nan 0.4 0.05 0.2 0.1 0.25 30 0.5 20 2"); },
         "Error: file rich.cmt, line 7: the saturated conductivity \"nan\" is not a finite "
         "number",
         "INF_RICHARDS\nMAPPING_TABLE rich.cmt\nRICHARDS_C_OPTION brooks\n"},
        {"a Richards soil given twice in the mapping table", "rich.cmt",
         [] {
             std::string t = rich_mapping_table("0.5 0.4 0.05 0.2 0.1 0.25 30 0.5 20 2");
             const size_t rows = t.find("\n7 ") + 1;
             // "NUM_IDS 1" and "NUM_IDS 2" have the same length, so rows still points at the same
             // row after the edit.
             t = edit(t, "NUM_IDS 1", "NUM_IDS 2");
             return t + t.substr(rows);
         },
         "Error: file rich.cmt: soil ID 7 is given twice, on lines 7 and 10",
         "INF_RICHARDS\nMAPPING_TABLE rich.cmt\nRICHARDS_C_OPTION brooks\n"},
        {"a Richards node spacing inf", "rich.txt",
         [] { return edit(rich_table(), "0.2 0.4", "0.2 0.4 0.05 0.2 0.1 0.25 40 0.5 20 inf"); },
         "Error: file rich.txt, line 6: the node spacing \"inf\" is not a finite number",
         "INF_RICHARDS\nSOIL_LAYER_INPUT_FILE rich.txt\nSOIL_TYPE_MAP soil.map\n"
         "RICHARDS_C_OPTION brooks\n"},
        {"a Richards node spacing of the largest int", "rich.txt",
         [] {
             // The third layer row's last value becomes 2147483647, far past the range 0..40 that
             // the message names.
             return edit(rich_table(), "0.2 0.4", "0.2 0.4 0.05 0.2 0.1 0.25 40 0.5 20 2147483647");
         },
         "line 6: the node spacing 2147483647 is outside 0..40",
         "INF_RICHARDS\nSOIL_LAYER_INPUT_FILE rich.txt\nSOIL_TYPE_MAP soil.map\n"
         "RICHARDS_C_OPTION brooks\n"},
        {"Sacramento letters in a value", "v.sac",
         [] { return edit(base_sac(), "lztwm", "lztwm 13O"); },
         "Error: file v.sac, line 7: the lztwm \"13O\" is not a number", "SACRAMENTO v.sac\n"},
        {"Sacramento rate nan", "v.sac", [] { return edit(base_sac(), "uzk", "uzk nan"); },
         "Error: file v.sac, line 4: the uzk \"nan\" is not a finite number", "SACRAMENTO v.sac\n"},
        {"conceptual groundwater rate inf", "v.cgw",
         [] { return edit(base_cgw(), "slow_rate", "slow_rate inf"); },
         "Error: file v.cgw, line 4: the slow_rate \"inf\" is not a finite number",
         "CONCEPTUAL_GW v.cgw\nLINKS v.lnk\n"},
        {"conceptual groundwater link map naming a link the network lacks", "v.lnk",
         [] { return edit(base_links(), "0 1 0", "0 9 0"); },
         "Error: the link map v.lnk gives the cell at row 1, column 2 the link 9, outside 0..1",
         "CONCEPTUAL_GW v.cgw\nLINKS v.lnk\n"},
        {"a folder as the conceptual groundwater file", "v.cgw",
         [] { return std::string(kFolder); },
         "Cannot open Conceptual GW input parameter file: v.cgw\nError: v.cgw is a folder",
         "CONCEPTUAL_GW v.cgw\nLINKS v.lnk\n"},
        {"a folder as the Sacramento file", "v.sac", [] { return std::string(kFolder); },
         "Cannot open Sacramento input parameter file: v.sac\nError: v.sac is a folder",
         "SACRAMENTO v.sac\n"},
        // A number too large for a double is no flux, however many digits it is written in.
        {"a static groundwater flux that overflows", "flux.txt",
         [] { return "1\n1 1 " + std::string(100000, '9') + "\n"; },
         "Error: file flux.txt, line 2: the flux \"" + std::string(60, '9') +
             "\" is not a finite number",
         "(gw)GW_BOUNDFILE bound6.map\nGW_FLUXBOUNDTABLE flux.txt\n"},
        {"a static groundwater flux nan", "flux.txt", [] { return std::string("1\n1 1 nan\n"); },
         "Error: file flux.txt, line 2: the flux \"nan\" is not a finite number",
         "(gw)GW_BOUNDFILE bound6.map\nGW_FLUXBOUNDTABLE flux.txt\n"},
        {"letters in a well rate", "wells.cmt", [] { return well_table("0 -0.OOO1 0"); },
         "Error: file wells.cmt, line 6: the WELL_TABLE value 2 \"-0.OOO1\" is not a number",
         "(gw)GW_BOUNDFILE bound.map\nUSE_WELLS\nMAPPING_TABLE wells.cmt\n"},
        {"a well rate nan", "wells.cmt", [] { return well_table("0 nan 0"); },
         "Error: file wells.cmt, line 6: the WELL_TABLE value 2 \"nan\" is not a finite number",
         "(gw)GW_BOUNDFILE bound.map\nUSE_WELLS\nMAPPING_TABLE wells.cmt\n"},
        {"an XY depth nan", "ov.xy", [] { return ov_series("1", "nan"); },
         "Error: file ov.xy, line 4: the value \"nan\" is not a finite number",
         "XYBDYINPUT_OVDEP ov.xy\n"},
        {"a negative XY point count", "ov.xy", [] { return ov_series("-1", "0.01"); },
         "Error: file ov.xy, line 2: the point count -1 is outside 0..2147483647",
         "XYBDYINPUT_OVDEP ov.xy\n"},
        // A weir could only run by drawing a lake below the level it may never fall below.
        {"a low spot below its lake's initial level", "spots.txt",
         [] { return std::string("LOWSPOT\nSPOT 1 1 4 1.0 101.1\n"); },
         "building cell to cell connectivity information\n"
         "Lake 1 is being drained below its' original elevation.  This is not\n"
         "allowed.  Re-size your initial lake. Program stopped.\n",
         kLakeCards},
        // Outputs whose folder is not there, found before the run starts; inputs refused on
        // their line rather than at the first step.
        {"a map folder that does not exist", "", [] { return std::string(); },
         "Error: the folder nodir that card DEPTH names for its maps does not exist.",
         "DEPTH nodir\nMAP_FREQ 1\n"},
        {"an overland hot start into a missing folder", "", [] { return std::string(); },
         "Error: the folder nodir of the file that card WRITE_OV_HOTSTART names (nodir/ov.hot) "
         "does not exist.",
         "WRITE_OV_HOTSTART nodir/ov.hot\n"},
        {"a QRZ hydrograph into a missing folder", "", [] { return std::string(); },
         "Error: the folder nodir of the file that card QRZ_HYDRO names (nodir/q.out) does not "
         "exist.",
         "QRZ_HYDRO nodir/q.out\n"},
        {"a moisture hot start into a missing folder", "", [] { return std::string(); },
         "card WRITE_SM_HOTSTART names (nodir/sm.hot) does not exist.",
         "INF_RICHARDS\nRICHARDS_C_OPTION brooks\nSOIL_TYPE_MAP soil.map\n"
         "SOIL_LAYER_INPUT_FILE rich.txt\nWRITE_SM_HOTSTART nodir/sm.hot\n"},
        {"a negative hot-start depth", "ov.hot",
         [] { return std::string(kHeader) + "0 0 0\n0 0 0\n0 -0.5 0\n0 0 0\n0 0 0\n0 0 0\n"; },
         "Error: map ov.hot, line 9 (row 3, column 2): the depth -0.5 m is negative.",
         "READ_OV_HOTSTART ov.hot\n"},
        {"a negative rain intensity", "v.prj",
         [&] { return edit(prj, "RAIN_INTENSITY", "RAIN_INTENSITY -30"); },
         "Error: file v.prj, line 16: the RAIN_INTENSITY value -30 is outside 0..infinity"},
        {"a negative rain duration", "v.prj",
         [&] { return edit(prj, "RAIN_DURATION", "RAIN_DURATION -5"); },
         "Error: file v.prj, line 17: the RAIN_DURATION value -5 is outside 0..infinity"},
        // A number of an input file that overflows, is no number or is cut: one per reader.
        {"a channel Manning n beyond a double", "v.chn",
         [] { return edit(base_chan(), "MANNINGS_N", "MANNINGS_N 1e999"); },
         "Error: file v.chn, line 12: the MANNINGS_N value \"1e999\" is not a finite number"},
        {"a channel node spacing beyond a double", "v.chn",
         [] { return edit(base_chan(), "DX", "DX 1e999"); },
         "Error: file v.chn, line 9: the DX value \"1e999\" is not a finite number"},
        {"a channel node count with a fraction", "v.chn",
         [] { return edit(base_chan(), "NODES", "NODES 7.5"); },
         "Error: file v.chn, line 11: the NODES count \"7.5\" is not a whole number"},
        {"a channel pump's link that is a word", "v.chn",
         [] { return base_chan() + "PUMPTO x 1 ELEV s\n"; },
         "Error: file v.chn, line 31: the PUMPTO link \"x\" is not a number"},
        {"a grid-stream share beyond a double", "v.gst",
         [] { return edit(base_gst(), "LINKNODE", "LINKNODE 1 1 1e999"); },
         "Error: file v.gst, line 5: the LINKNODE share \"1e999\" is not a finite number"},
        {"a channel hot-start level that is a word", "v.dht", [] { return std::string("1 1 x\n"); },
         "v.dht, line 1: the water-surface elevation \"x\" is not a number",
         "READ_CHAN_HOTSTART v\n"},
        {"a channel point discharge beyond a double", "v.cpi",
         [] { return std::string("NUMPT 1\nPOINT 1 1 1e999\n"); },
         "v.cpi, line 2: the discharge \"1e999\" is not a finite number",
         "CHAN_POINT_INPUT v.cpi\n"},
        {"a lake-bed exponent beyond a double", "", nullptr,
         "Error: file v.prj, line 25: the M_LAKE value \"1e999\" is not a finite number",
         "M_LAKE 1e999\n"},
        {"a nutrient sorption constant that is a word", "", nullptr,
         "Error: file v.prj, line 25: the NO2_KM value \"1o\" is not a number", "NO2_KM 1o\n"},
        {"a precipitation concentration beyond a double", "v.cmt",
         [] { return edit(base_table(), "PRECIP_CONC", "PRECIP_CONC 1e999"); },
         "v.cmt, line 16: the PRECIP_CONC value \"1e999\" is not a finite number",
         "MAPPING_TABLE v.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\n"},
        {"a constituent table value beyond a double", "v.cmt",
         [] {
             std::string t = base_table();
             return t.replace(t.rfind("0.1 0 0"), 3, "1e999");
         },
         "v.cmt, line 20: the CONTAMINANT_TRANSPORT value 1 \"1e999\" is not a finite number",
         "MAPPING_TABLE v.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\n"},
        {"a Richards soil ID with a fraction in the mapping table", "rich.cmt",
         [] {
             std::string t = rich_mapping_table("0.5 0.4 0.05 0.2 0.1 0.25 30 0.5 20 2");
             // The first two characters of soil 7's row, "7" and a space, become "7.5". The ID
             // then reads 7.5 and the row grows by one character.
             return t.replace(t.find("\n7 ") + 1, 2, "7.5");
         },
         "Error: file rich.cmt, line 7: the soil ID \"7.5\" is not a whole number",
         "INF_RICHARDS\nMAPPING_TABLE rich.cmt\nRICHARDS_C_OPTION brooks\n"},
        {"an overland lake level beyond a double", "lake.txt",
         [] { return std::string("KORVE_OVERLAND_LAKE_FILE\nLAKE 1 1e999 20\n"); },
         "lake.txt, line 2: the LAKE elevation \"1e999\" is not a finite number", kLakeCards},
        {"a low-spot crest that is a word", "spots.txt",
         [] { return std::string("LOWSPOT\nSPOT 1 1 4 1.0 high\n"); },
         "spots.txt, line 2: the SPOT elevation \"high\" is not a number", kLakeCards},
        {"a static groundwater count with a fraction", "flux.txt",
         [] { return std::string("1.5\n1 1 864\n"); },
         "Error: file flux.txt, line 1: the count \"1.5\" is not a whole number",
         "(gw)GW_BOUNDFILE bound6.map\nGW_FLUXBOUNDTABLE flux.txt\n"},
        {"a depth location row with a fraction", "locs.txt",
         [] { return std::string("1\n2.5 2\n"); },
         "locs.txt, line 2: the row \"2.5\" is not a whole number",
         "OVERLAND_DEPTHS depths.out\nOVERLAND_DEPTH_LOCATION locs.txt\n"},
        // Networks that do not hold together, refused before the run.
        {"a loop of channel links", "v.chn",
         [] {
             // CONNECT reads as link, downstream link, upstream count, then the upstream links.
             // Link 1 drains to 2 and link 2 back to 1, each listing the other upstream, so
             // neither ever reaches link 3, the outlet.
             return network(3, "CONNECT 1 2 1 2\nCONNECT 2 1 1 1\nCONNECT 3 0 0\n",
                            stream_link(2) + stream_link(3));
         },
         "lies on a loop: following the downstream links from it never reaches the outlet"},
        {"the outlet not on the last link", "v.chn",
         [] { return network(2, "CONNECT 1 0 1 2\nCONNECT 2 1 0\n", stream_link(2)); },
         "Error in file v.chn, line 7: link 1 has downstream link 0, but the outlet must be the "
         "last link, 2, and only it."},
        {"two outlets", "v.chn",
         [] { return network(2, "CONNECT 1 0 0\nCONNECT 2 0 0\n", stream_link(2)); },
         "line 7: link 1 has downstream link 0, but the outlet must be the last link"},
        {"two CONNECT lines for one link and none for another", "v.chn",
         [] { return network(2, "CONNECT 1 2 0\nCONNECT 1 2 0\n", stream_link(2)); },
         "Error in file v.chn, line 8: a second CONNECT line for link 1 (its first is line 7)"},
        {"a link its downstream link does not list", "v.chn",
         [] { return network(2, "CONNECT 1 2 0\nCONNECT 2 0 0\n", stream_link(2)); },
         "line 7: link 1 drains to link 2, whose CONNECT line does not list it upstream."},
        {"an upstream list naming a link that drains elsewhere", "v.chn",
         [] {
             // Link 2 names link 1 upstream, while link 1's own line sends it to link 3, which
             // lists it too.
             return network(3, "CONNECT 1 3 0\nCONNECT 2 3 1 1\nCONNECT 3 0 2 1 2\n",
                            stream_link(2) + stream_link(3));
         },
         "line 8: link 2 lists link 1 upstream, but link 1 drains to link 3."},
        {"two weirs in series", "v.chn",
         [] {
             // Links 2 and 3 are both weir links, with 3 directly under 2, and stream link 4 is
             // the outlet.
             return network(4, "CONNECT 1 2 0\nCONNECT 2 3 1 1\nCONNECT 3 4 1 2\nCONNECT 4 0 1 3\n",
                            weir_link(2) + weir_link(3) + stream_link(4));
         },
         "Error: structure link 3 has structure link 2 above it"},
        {"a lake search cell given twice", "v.chn",
         [] {
             // NUMPTS 3 is followed by the pairs (1,1), (1,1) and (1,3), so the first cell is
             // given twice.
             return network(3, "CONNECT 1 2 0\nCONNECT 2 3 1 1\nCONNECT 3 0 1 2\n",
                            lake_link(2, "NUMPTS 3\n1 1 1 1 1 3\n") + stream_link(3));
         },
         "search cell row 1, column 1 is given twice in the NUMPTS list of lake 1."},
        {"a level-pool lake without cells", "v.chn",
         [] {
             // A lake with neither search cells nor a NUMRATE table.
             return network(3, "CONNECT 1 2 0\nCONNECT 2 3 1 1\nCONNECT 3 0 1 2\n",
                            lake_link(2, "NUMPTS 0\n") + stream_link(3));
         },
         "lake 1 has no NUMRATE table and NUMPTS 0: a level-pool lake needs its search cells."},
        {"a lake rating table falling in volume", "v.chn",
         [] {
             // Three rows at 99, 101 and 102 whose second values go 0, 500, 400, so row 3 falls
             // below row 2.
             return network(3, "CONNECT 1 2 0\nCONNECT 2 3 1 1\nCONNECT 3 0 1 2\n",
                            lake_link(2, "NUMRATE 3\n99 0 0\n101 500 300\n102 400 300\n") +
                                stream_link(3));
         },
         "row 3 of the NUMRATE table of lake 1 falls below the row before it"},
        {"a point source under the last given node", "v.chn",
         [] { return base_chan() + "POINTSOURCE s\n"; },
         "POINTSOURCE under node 7 of link 1: a stream link's point sources stand under its given "
         "nodes 1..6"},
        {"channel point inputs dated backwards", "v.cpi",
         [] {
             return std::string("NUMPT 1\nPOINT 3 1 0.1\nNRPDS 3\nINPUT 2001 7 4 0 5\n0.5\n"
                                "INPUT 2001 7 4 0 3\n0.2\n");
         },
         "Error: file v.cpi, line 6: this INPUT record is dated before the one on line 4",
         "CHAN_POINT_INPUT v.cpi\n"},
        {"a groundwater flux location beyond its link", "gw.loc",
         [] { return std::string("1\n1 40\n"); },
         "Error: record 1 of location file gw.loc names node 40 of link 1, outside its "
         "computational nodes 1..6.",
         "IN_GWFLUX_LOCATION gw.loc\nOUT_GWFLUX_LOCATION gw.out\n"},
        {"a groundwater flux location of link 0", "gw.loc", [] { return std::string("1\n0 1\n"); },
         "names link 0, outside the links 1..1",
         "IN_GWFLUX_LOCATION gw.loc\nOUT_GWFLUX_LOCATION gw.out\n"},
        {"a drain link that loops", "drain.txt",
         [] { return edit(base_drains(), "CONNECT", "CONNECT 1 1 1"); },
         "Drain link 1 (junction 1 to junction 1) lies on a loop", "STORM_DRAIN drain.txt\n"},
        {"a depth location outside the grid of a project without channels", "v.prj",
         [&] {
             // The CHAN_EXPLIC line gives way to the two location cards. cd.loc's one record names
             // row 99, column 99.
             return edit(prj, "CHAN_EXPLIC",
                         "IN_CELLDEPDIS_LOCATION cd.loc\nOUT_CELLDEPDIS_LOCATION cd.out");
         },
         "Error: record 1 of location file cd.loc gives row 99, column 99, outside the grid"},
        {"a sewer junction location beyond the sewer of a project without channels", "v.prj",
         [&] {
             // The same swap with a storm sewer: jl.txt's one record names superjunction 9, and
             // sewer.txt has two.
             return edit(prj, "CHAN_EXPLIC",
                         "STORM_SEWER sewer.txt\nSUPERLINK_JUNC_LOCATION jl.txt");
         },
         "Error: record 1 of location file jl.txt names superjunction 9, outside the "
         "superjunctions 1..2."},
        {"an overland boundary code no boundary has", "ob.cmt",
         [] { return boundary_table("10 0.01"); },
         "gives the cell at row 1, column 1 the code 10 with the value 0.01: no overland boundary "
         "has that code",
         kBoundaryCards},
        {"a negative overland boundary code", "ob.cmt", [] { return boundary_table("-1 0.01"); },
         "the code -1 with the value 0.01: no overland boundary has that code", kBoundaryCards},
        {"a normal-depth boundary sloping up", "ob.cmt", [] { return boundary_table("1 -0.01"); },
         "a normal-depth boundary needs a slope of 0 or more.", kBoundaryCards},
        {"an XY overland boundary code without its XY input", "ob.cmt",
         [] { return boundary_table("8 0"); }, "the XY boundary codes 8 and 9 need an overland XY",
         kBoundaryCards},
        // Physical values no soil, water or structure can have, refused where they are read.
        {"a Green-Ampt porosity above 1", "gab.cmt",
         [] { return ga_values_table("0.34 8.89 1.5 0.25 0.03 0.3 0.1"); },
         "Error: file gab.cmt, line 6: the GREEN_AMPT_INFILTRATION value 3 of ID 1 1.5 must be "
         "more than 0 and at most 1",
         kGaCards},
        {"a negative Green-Ampt conductivity", "gab.cmt",
         [] { return ga_values_table("-0.34 8.89 0.43 0.25 0.03 0.3 0.1"); },
         "the GREEN_AMPT_INFILTRATION value 1 of ID 1 -0.34 must be 0 or more", kGaCards},
        {"a negative pore-size index", "gab.cmt",
         [] { return ga_values_table("0.34 8.89 0.43 -0.3 0.03 0.3 0.1"); },
         "the GREEN_AMPT_INFILTRATION value 4 of ID 1 -0.3 must be more than 0", kGaCards},
        {"a Green-Ampt residual above the porosity", "gab.cmt",
         [] { return ga_values_table("0.34 8.89 0.43 0.25 0.5 0.3 0.1"); },
         "line 6: the GREEN_AMPT_INFILTRATION residual moisture of ID 1 0.5 must be below the "
         "porosity 0.43",
         kGaCards},
        {"a Richards initial moisture above the porosity", "rich.txt",
         [] { return edit(rich_table(), "0.5 0.4", "0.5 0.4 0.05 0.6 0.1 0.25 30 0.5 20 2"); },
         "Error: file rich.txt, line 4: the initial moisture 0.6 must lie from the residual "
         "moisture 0.05 to the porosity 0.4",
         "INF_RICHARDS\nSOIL_LAYER_INPUT_FILE rich.txt\nSOIL_TYPE_MAP soil.map\n"
         "RICHARDS_C_OPTION brooks\n"},
        {"a Richards residual above the porosity", "rich.txt",
         [] { return edit(rich_table(), "0.5 0.4", "0.5 0.4 0.5 0.2 0.1 0.25 30 0.5 20 2"); },
         "Error: file rich.txt, line 4: the residual moisture 0.5 must be below the porosity 0.4",
         "INF_RICHARDS\nSOIL_LAYER_INPUT_FILE rich.txt\nSOIL_TYPE_MAP soil.map\n"
         "RICHARDS_C_OPTION brooks\n"},
        {"a negative partition coefficient", "v.cmt",
         [] {
             std::string t = base_table();
             // 17 is the length of "0.1 0 0 0 0 0 0 0", so the whole constituent row is rewritten,
             // with its value 7 now -2.
             return t.replace(t.rfind("0.1 0 0 0 0 0 0 0"), 17, "0.1 0 0 0 0 0 -2 0");
         },
         "v.cmt, line 20: the CONTAMINANT_TRANSPORT value 7 of ID 1 -2 must be 0 or more",
         "MAPPING_TABLE v.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\n"},
        {"a negative decay coefficient", "v.cmt",
         [] {
             std::string t = base_table();
             // The same whole-row rewrite, with value 2 now -0.05.
             return t.replace(t.rfind("0.1 0 0 0 0 0 0 0"), 17, "0.1 -0.05 0 0 0 0 0 0");
         },
         "the CONTAMINANT_TRANSPORT value 2 of ID 1 -0.05 must be 0 or more",
         "MAPPING_TABLE v.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\n"},
        {"a negative precipitation concentration", "v.cmt",
         [] { return edit(base_table(), "PRECIP_CONC", "PRECIP_CONC -5"); },
         "v.cmt, line 16: the PRECIP_CONC value -5 must be 0 or more",
         "MAPPING_TABLE v.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\n"},
        {"soil fractions adding up above 1", "v.cmt",
         [] { return edit(base_table(), "1 ", table_row("1", "60 2e-4 1 0 1 0.7 0.6")); },
         "Error: file v.cmt, line 12: the soil fractions of ID 1 add up to 1.3, more than 1",
         kSedimentCards},
        {"a negative splash coefficient", "v.cmt",
         [] { return edit(base_table(), "1 ", table_row("1", "-2 2e-4 1 0 1 0.5 0.5")); },
         "line 12: the SOIL_EROSION_PROPS value 1 -2 is outside 0..infinity", kSedimentCards},
        {"a grid-stream share above 1", "v.gst",
         [] { return edit(base_gst(), "LINKNODE", "LINKNODE 1 1 1.7"); },
         "Error: file v.gst, line 5: the LINKNODE share 1.7 must be from 0 to 1"},
        {"a negative manhole area", "drain.txt",
         [] { return edit(base_drains(), "NODE 1", "NODE 1 100.9 99.5 -1 0 1 1"); },
         "line 5: the plan area of node 1 of superlink 1 -1 must be 0 or more",
         "STORM_DRAIN drain.txt\n"},
        {"a negative superjunction plan area", "drain.txt",
         [] { return edit(base_drains(), "SJUNC 1", "SJUNC 1 100.9 99.5 -1000 10 1 1"); },
         "line 1: the plan area of superjunction 1 -1000 must be 0 or more",
         "STORM_DRAIN drain.txt\n"},
        {"a drain pipe without a diameter", "drain.txt",
         [] { return edit(base_drains(), "PIPE 1", "PIPE 1 1 0 0 0.01 0.013 50 0 0 0"); },
         "pipe 1 of superlink 1 has a diameter of 0 m; it must be above 0",
         "STORM_DRAIN drain.txt\n"},
        {"a negative aquifer conductivity", "", nullptr,
         "the GW_UNIF_HYCOND value -36 must be 0 or more",
         "(gw)GW_BOUNDFILE bound.map\nGW_UNIF_HYCOND -36\n"},
        {"a negative aquifer porosity", "", nullptr,
         "the GW_UNIF_POROSITY value -0.3 must be more than 0 and at most 1",
         "(gw)GW_BOUNDFILE bound.map\nGW_UNIF_POROSITY -0.3\n"},
        {"a negative leakage rate", "", nullptr, "the GW_LEAKAGE_RATE value -0.5 must be 0 or more",
         "(gw)GW_BOUNDFILE bound.map\nGW_LEAKAGE_RATE -0.5\n"},
        {"an aquifer bottom above the water table", "bot.map", [] { return ground_map(-1.0); },
         "Error: the cell at row 1, column 1 lies in the aquifer bottom map bot.map at 100 m, "
         "above its water table in wt.map at 99 m",
         "(gw)GW_BOUNDFILE bound.map\n"},
        {"a negative stream-bed conductivity", "v.chn",
         [] { return edit(base_chan(), "MANNINGS_N", "MANNINGS_N 0.03\nK_RIVER -0.5"); },
         "Error: file v.chn, line 13: the K_RIVER value -0.5 must be 0 or more"},
        {"a stream bed without thickness", "v.chn",
         [] { return edit(base_chan(), "MANNINGS_N", "MANNINGS_N 0.03\nM_RIVER 0"); },
         "Error: file v.chn, line 13: the M_RIVER value 0 must be more than 0"},
        {"a lake bed without thickness", "", nullptr,
         "Error: file v.prj, line 25: the M_LAKE value 0 must be more than 0", "M_LAKE 0\n"},
        {"a negative channel decay", "", nullptr,
         "Error: file v.prj, line 25: the CHAN_DECAY_COEF value -5 must be 0 or more",
         "CHAN_DECAY_COEF -5\n"},
        {"a negative channel dispersion", "", nullptr,
         "the CHAN_DISP_COEF value -5 must be 0 or more", "CHAN_DISP_COEF -5\n"},
        {"a snow temperature weight above 1", "", nullptr,
         "the NWSRFS_TIPM value 1.2 must be from 0 to 1", "NWSRFS_TIPM 1.2\n"},
        {"a negative snow catch correction", "", nullptr,
         "the NWSRFS_SCF value -1 must be 0 or more", "NWSRFS_SCF -1\n"},
        {"a liquid-water holding share above 1", "", nullptr,
         "the NWSRFS_PLWHC value 1.5 must be from 0 to 1", "NWSRFS_PLWHC 1.5\n"},
        {"a map header coordinate run into a word", "v.msk",
         [] { return edit(base_mask(), "north: 60", "north: 60x"); },
         "unable to read the header of map: v.msk"},
        // Counts and tables that do not match what follows them.
        {"a stream node left out", "v.chn",
         [] { return edit(edit(base_chan(), "NODE 4", ""), "ELEV 99.25", ""); },
         "v.chn gives NODES 7, but node 4 has no NODE block with its ELEV card"},
        {"a stream node without its ELEV", "v.chn",
         [] { return edit(base_chan(), "ELEV 99.15", ""); },
         "v.chn gives NODES 7, but node 5 has no NODE block with its ELEV card"},
        {"a rain record beyond NRPDS", "v.gag",
         [] { return edit(base_rain(), "NRPDS", "NRPDS 1"); },
         "ERROR: The precipitation file v.gag has a record on line 6 after the 1 records that "
         "NRPDS gives event 1",
         nullptr, true},
        {"more STREAMCELLS than cell blocks", "v.gst",
         [] { return edit(base_gst(), "STREAMCELLS", "STREAMCELLS 7"); },
         "Error in file v.gst, line 2: STREAMCELLS 7, but the file gives 6 NUMNODES cards."},
        {"a mapping-table row whose values stop short of character 87", "ga.cmt",
         [] { return ga_table(ga_row("1", 40)); },
         "Error: file ga.cmt, line 6: the GREEN_AMPT_INFILTRATION row gives no values from "
         "character 87",
         kGreenAmptCards},
        {"a mapping-table value that runs into character 87", "ga.cmt",
         [] { return ga_table(ga_row("1", 84)); },
         "Error: file ga.cmt, line 6: the number \"0.5\" of the GREEN_AMPT_INFILTRATION row "
         "begins before character 87",
         kGreenAmptCards},
        {"a Green-Ampt soil ID without a row", "ga.cmt",
         [] { return ga_table(ga_row("1") + ga_row("7"), "2", "ga2.idx"); },
         "Error: the GREEN_AMPT_INFILTRATION table of mapping table ga.cmt has no row for ID 2 "
         "of index map ga2.idx, so its cells would have porosity 0.",
         kGreenAmptCards},
        {"an outlet off the grid of a channel project", "v.prj",
         [&] { return edit(prj, "OUTROW", "OUTROW 26"); }, "are not\ninside the watershed mask"},
        {"constituent transport with NUM_CONTAM 0", "v.cmt",
         [] { return edit(base_table(), "NUM_CONTAM", "NUM_CONTAM 0"); },
         "Error: constituent transport (OV_CON_TRANS) is on, but the project gives no "
         "constituent to carry",
         "MAPPING_TABLE v.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\n"},
        {"constituent transport with the contaminant block cut", "v.cmt",
         [] { return base_table().substr(0, base_table().find("NUM_CONTAM")); },
         "Error: constituent transport (OV_CON_TRANS) is on, but the project gives no "
         "constituent to carry",
         "MAPPING_TABLE v.cmt\nOV_CON_TRANS\nCHAN_CON_TRANS\n"},
        // Dates and times that do not exist.
        {"a start in month 13", "v.prj",
         [&] { return edit(prj, "START_DATE", "START_DATE 2020 13 1"); },
         "Error: the project card START_DATE gives the date 2020 13 1 (year, month, day), which "
         "is no day of the calendar."},
        {"a start at hour 25", "v.prj", [&] { return edit(prj, "START_TIME", "START_TIME 25 0"); },
         "Error: the project card START_TIME gives the time 25 0 (hour, minute), which is no "
         "time of day"},
        {"an end on 31 June", "", nullptr,
         "Error: the project card END_TIME gives the date 2001 6 31 (year, month, day)",
         "END_TIME 2001 6 31 0 0\n"},
        {"an end before the start", "", nullptr,
         "Error: the project card END_TIME gives 2001 7 3 12 0, which lies before the run's "
         "start, 2001 7 4 0 0",
         "END_TIME 2001 7 3 12 0\n"},
        // One whole-number rule: a fraction, or an exponent form, is no count.
        {"a map header's rows with a fraction", "v.msk",
         [] { return edit(base_mask(), "rows: 6", "rows: 6.5"); },
         "Error: file v.msk, line 5: the rows count \"6.5\" is not a whole number"},
        {"a map header's cols in exponent form", "v.ele",
         [] { return edit(base_elev(), "cols: 3", "cols: 0.3e1"); },
         "Error: file v.ele, line 6: the cols count \"0.3e1\" is in exponent form"},
        {"a mask value with a fraction", "v.msk",
         [] { return edit(base_mask(), "1 1 1", "1 1.5 1"); },
         "value \"1.5\" at row 1, column 2 of map v.msk is not an integer"},
        {"a gage count with a fraction", "v.gag",
         [] { return edit(base_rain(), "NRGAG", "NRGAG 1.5"); },
         "Error: file v.gag, line 2: the NRGAG gage count \"1.5\" is not a whole number", nullptr,
         true},
        {"a table count in exponent form", "v.cmt",
         [] { return edit(base_table(), "NUM_SED 2", "NUM_SED 2e0"); },
         "Error: file v.cmt, line 4: the NUM_SED count \"2e0\" is in exponent form",
         kSedimentCards},
    };
    // Each case starts from a new folder, so nothing a former case wrote or broke carries over.
    for (const broken_case& c : cases) {
        korve_test::TempDir dir("korve_broken");
        std::string card = c.card ? c.card : "";
        // A card that begins with "(gw)" becomes kGwCards followed by the text after those four
        // characters.
        if (card.rfind("(gw)", 0) == 0) card = gw_cards(card.c_str() + 4);
        // The project, base or rain_prj(), gets the card at its end before any file of the case is
        // changed.
        for (const auto& [name, text] : base_files((c.rain_file ? rain_prj() : prj) + card))
            korve_test::write_file(dir.file(name), text);
        // An empty file name leaves the written files as they are. The case changes only the
        // project's cards, and any content it holds goes unused.
        if (*c.file == '\0') {
            // no file changed
        } else if (c.content && c.content() == kFolder) {
            // The file written above is removed first so that its name is free for the folder.
            std::filesystem::remove(dir.file(c.file));
            std::filesystem::create_directory(dir.file(c.file));
        } else if (c.content)
            korve_test::write_file(dir.file(c.file), c.content());
        else
            std::filesystem::remove(dir.file(c.file));
        int status = 0;
        // timeout ends a run that is still going after 60 s with status 124. The shell reports a
        // program killed by a signal as 128 plus the signal, so both outcomes show up as exit
        // codes checked below.
        const std::string out =
            run_program("cd " + dir.path() + " && timeout 60 " + KORVE_BINARY + " v.prj", &status);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << ": ended by a signal\n" << last_lines(out);
        const int code = WEXITSTATUS(status);
        EXPECT_NE(code, 0) << c.name << "\n" << last_lines(out);
        EXPECT_NE(code, 124) << c.name << ": did not end\n" << last_lines(out);
        EXPECT_LT(code, 128) << c.name << ": ended by a signal\n" << last_lines(out);
        // Sanitizer and runtime-error reports are found by their text, because such a run may
        // still end with an ordinary non-zero code.
        EXPECT_EQ(out.find("Sanitizer"), std::string::npos) << c.name << "\n" << last_lines(out);
        EXPECT_EQ(out.find("runtime error"), std::string::npos) << c.name << "\n"
                                                                << last_lines(out);
        // c.expected is only part of the message and may match anywhere in the output.
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.name << "\n" << last_lines(out);
        // A file that is not there is named by its reader alone.
        EXPECT_EQ(out.find("Error getting new filename"), std::string::npos) << c.name << out;
    }
}

// The untouched project runs, alone and with the valid form of the files broken above: the
// cases fail for their own fault.
TEST(BrokenProjects, TheProjectTheyBreakRuns) {
    // The two groundwater projects of the broken cases, built here without the "(gw)" prefix.
    const std::string gw_flux = gw_cards("GW_BOUNDFILE bound6.map\nGW_FLUXBOUNDTABLE flux.txt\n");
    const std::string gw_wells =
        gw_cards("GW_BOUNDFILE bound.map\nUSE_WELLS\nMAPPING_TABLE wells.cmt\n");
    // One clean run for each kind of input the broken cases change, so a failure over there points
    // at that case's own change and not at the base files.
    for (const std::string& cards :
         {std::string(), std::string("STORM_DRAIN drain.txt\n"), std::string("SACRAMENTO v.sac\n"),
          std::string("CONCEPTUAL_GW v.cgw\nLINKS v.lnk\n"), gw_flux, gw_wells,
          std::string("XYBDYINPUT_OVDEP ov.xy\n"),
          std::string("INF_RICHARDS\nMAPPING_TABLE rich.cmt\nRICHARDS_C_OPTION brooks\n"),
          std::string(kSedimentCards), std::string(kLakeCards), std::string("rain file"),
          std::string(kGaCards)}) {
        korve_test::TempDir dir("korve_broken");
        // "rain file" is no card; it selects rain_prj() as the project.
        const std::string project = cards == "rain file" ? rain_prj() : base_prj() + cards;
        for (const auto& [name, text] : base_files(project))
            korve_test::write_file(dir.file(name), text);
        int status = -1;
        const std::string out =
            run_program("cd " + dir.path() + " && timeout 60 " + KORVE_BINARY + " v.prj", &status);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << cards << out;
        EXPECT_NE(out.find("finished event"), std::string::npos) << cards << out;
        // No "Error" may appear anywhere in the output, so a reader that reports an error and
        // carries on also fails here.
        EXPECT_EQ(out.find("Error"), std::string::npos) << cards << out;
    }
}

// Whole numbers written with a zero fraction, as GIS tools write masks and index maps, read as
// the numbers: the project written with "1.0" runs and gives the outputs of the one with "1".
TEST(BrokenProjects, WholeNumbersWithAZeroFractionRunAlike) {
    // Rain from v.gag, Green-Ampt soils from ga.cmt over ga.idx, and overland depths at the cell
    // given in locs.txt.
    const std::string prj = rain_prj() + kGreenAmptCards +
                            "OVERLAND_DEPTHS depths.out\nOVERLAND_DEPTH_LOCATION locs.txt\n";
    // Applies each pair in turn; each replaces the first line that starts with its key.
    auto decimals = [](std::string text,
                       const std::vector<std::pair<std::string, std::string>>& lines) {
        for (const auto& [from, to] : lines)
            text = edit(text, from, to);
        return text;
    };
    std::string mask = kHeader;
    // The header's rows and cols lines become "rows: 6.0" and "cols: 3.0", and the other header
    // lines stay.
    mask = decimals(mask, {{"rows", "rows: 6.0"}, {"cols", "cols: 3.0"}});
    for (int r = 0; r < 6; ++r)
        mask += "1.0 1.0 1.0\n";
    // Each file is the one the first run writes, but with counts, indexes and record times spelt
    // as decimals. Among them are "NRPDS 2.", with no digit after the point, and "5.00" for a
    // minute. The Green-Ampt row's ID and its NUM_IDS both become "1.0".
    const std::vector<std::pair<std::string, std::string>> spelt = {
        {"v.msk", mask},
        {"ga.idx", mask},
        {"v.ele", decimals(base_elev(), {{"rows", "rows: 6.0"}})},
        {"v.chn", decimals(base_chan(), {{"MAXNODES", "MAXNODES 7.0"}, {"NODES", "NODES 7.0"}})},
        {"v.gst", decimals(base_gst(), {{"STREAMCELLS", "STREAMCELLS 6.0"}})},
        {"v.gag", decimals(base_rain(), {{"NRGAG", "NRGAG 1.0"},
                                         {"NRPDS", "NRPDS 2."},
                                         {"GAGES 2001 7 4 0 5", "GAGES 2001.0 7 4 0 5.00 0"}})},
        {"ga.cmt", ga_table(ga_row("1.0"), "1.0")},
        {"locs.txt", "1.0\n2.0 2.0\n"}};
    // Index 0 holds the plain run's outputs and index 1 the decimal run's.
    std::string outputs[2];
    for (int k = 0; k < 2; ++k) {
        korve_test::TempDir dir("korve_whole");
        for (const auto& [name, text] : base_files(prj))
            korve_test::write_file(dir.file(name), text);
        // Both runs start from the plain location file; the second then overwrites it with the
        // decimal one.
        korve_test::write_file(dir.file("locs.txt"), "1\n2 2\n");
        if (k == 1)
            for (const auto& [name, text] : spelt)
                korve_test::write_file(dir.file(name), text);
        int status = -1;
        const std::string out =
            run_program("cd " + dir.path() + " && timeout 60 " + KORVE_BINARY + " v.prj", &status);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        ASSERT_EQ(WEXITSTATUS(status), 0) << k << last_lines(out);
        // The hydrograph and the depth series are joined by a "--" line, so a difference in either
        // shows up in the comparison.
        outputs[k] = korve_test::read_file(dir.file("v.otl")) + "\n--\n" +
                     korve_test::read_file(dir.file("depths.out"));
    }
    // This guards against two empty outputs comparing equal.
    EXPECT_GT(outputs[0].size(), 100u);
    EXPECT_EQ(outputs[1], outputs[0]);
}

// A hot start asked for and not written at the end (its name is a folder) fails the run, naming
// the file; the run itself went to its end.
TEST(BrokenProjects, HotStartsThatCannotBeWrittenFailTheRun) {
    // The Richards cards without any write card; the second case appends WRITE_SM_HOTSTART to
    // them.
    const std::string richards = "INF_RICHARDS\nRICHARDS_C_OPTION brooks\nSOIL_TYPE_MAP soil.map\n"
                                 "SOIL_LAYER_INPUT_FILE rich.txt\n";
    const std::pair<std::string, const char*> cases[] = {
        {"WRITE_OV_HOTSTART hot\n", "Can't open overland hotstart file for writing: hot\n"},
        {richards + "WRITE_SM_HOTSTART hot\n",
         "Error: unable to write the soil moisture hot start file hot\n"}};
    for (const auto& [cards, expected] : cases) {
        korve_test::TempDir dir("korve_broken");
        for (const auto& [name, text] : base_files(base_prj() + cards))
            korve_test::write_file(dir.file(name), text);
        // "hot" is made a folder before the run, so writing the hot start to it can fail only at
        // the end of the run.
        std::filesystem::create_directory(dir.file("hot"));
        int status = 0;
        const std::string out =
            run_program("cd " + dir.path() + " && timeout 60 " + KORVE_BINARY + " v.prj", &status);
        ASSERT_TRUE(WIFEXITED(status)) << cards << last_lines(out);
        EXPECT_NE(WEXITSTATUS(status), 0) << cards << last_lines(out);
        // "finished event" shows that the run reached its end before it failed.
        EXPECT_NE(out.find("finished event"), std::string::npos) << cards << last_lines(out);
        EXPECT_NE(out.find(expected), std::string::npos) << cards << last_lines(out);
    }
}

// The files of the run: an output named like an input, two outputs on one file, an output that
// cannot be written, an output folder that cannot be made, and the calibration modes' failures.
// Each run fails with its message, and every file there before the run is there after it,
// byte for byte (a file taken for a folder stays a folder).
TEST(FilesOfTheRun, NothingReadIsLostAndEveryFailureSays) {
    const std::string pst_head =
        "pcf\n* control data\nnorestart estimation\n1 1 1 0 1\n0 1 single point 1 0 0\n"
        "0.01 2.0 0.3 0.01 10\n5.0 5.0 0.001 0\n0.1 w\n20 0.001 4 4 0.001 3\n1 1 1\n"
        "0 0 0.5 0 0.2 v.prj\n* parameter groups\nrough relative 0.01 0.0 switch 2.0 parabolic\n"
        "* parameter data\nMANN log factor 0.05 0.01 0.1 rough 1 0 1\n* observation groups\nflow\n"
        "* observation data\n";
    // weight is q10's weight, and output is the model output file paired with q.ins. These are the
    // two values the control-file cases vary.
    const auto pst = [&](const char* weight, const char* output) {
        return pst_head + "q10 0.0225 " + weight + " flow\n* model command line\nnone true\n" +
               "* model input/output\nq.ins " + output + "\n";
    };
    // The SCE parameter file lists one parameter, MANN, with its print format.
    const std::string sce = "1\n[MANN] \"%8.5lf\"\n";
    struct file_case {
        const char* name;
        std::string cards;                                      // added to the project
        std::vector<std::pair<std::string, std::string>> files; // more files (kFolder: a folder)
        const char* args;                                       // the program's arguments
        const char* expected;                                   // part of the message
    };
    const std::vector<file_case> cases = {
        {"outlet hydrograph over the elevations",
         "OUTLET_HYDRO v.ele\n",
         {},
         "v.prj",
         "Error: the output v.ele (card OUTLET_HYDRO) is the input v.ele (card ELEVATION)"},
        {"summary over the project file",
         "SUMMARY ./v.prj\n",
         {},
         "v.prj",
         "the input v.prj (the project file)"},
        {"analyzer report over the elevations",
         "ANALYZERS an.txt\n",
         {{"an.txt", "2DS depth s > 0 f v.ele\n"}},
         "v.prj",
         "Error: the output v.ele (card ANALYZERS) is the input v.ele (card ELEVATION)"},
        {"one base for the channel hot starts",
         "READ_CHAN_HOTSTART hs\nWRITE_CHAN_HOTSTART hs\n",
         {{"hs.dht", "1 1 99.6\n"}, {"hs.qht", "1 1 0\n"}},
         "v.prj",
         "(card WRITE_CHAN_HOTSTART) is the input hs.dht (card READ_CHAN_HOTSTART)"},
        {"hydrograph and summary on one file",
         "OUTLET_HYDRO v.sum\n",
         {},
         "v.prj",
         "Error: the outputs v.sum (card SUMMARY) and v.sum (card OUTLET_HYDRO) are one file"},
        {"depth dataset on the hydrograph",
         "MAP_TYPE 1\nDEPTH v.otl\n",
         {},
         "v.prj",
         "the outputs v.otl (card OUTLET_HYDRO) and v.otl (card DEPTH) are one file"},
        {"flood grid on the summary",
         "FLOOD_GRID v.sum\n",
         {},
         "v.prj",
         "v.sum (card FLOOD_GRID) are one file"},
        {"hydrograph on the mask map",
         "OUTLET_HYDRO maskmap\n",
         {},
         "v.prj",
         "the outputs maskmap (a file the run names itself) and maskmap (card OUTLET_HYDRO)"},
        {"QRZ hydrograph that cannot be written",
         "QRZ_HYDRO q.qrz\n",
         {{"q.qrz", kFolder}},
         "v.prj",
         "Error: unable to write the QRZ hydrograph file q.qrz\n"},
        {"flood grid and its fallback that cannot be written",
         "FLOOD_GRID fg.asc\n",
         {{"fg.asc", kFolder}, {"maxdep_failsafe.asc", kFolder}},
         "v.prj",
         "Error: unable to write the maximum depth map fg.asc, nor its fallback"},
        {"output folder under a missing folder",
         "OUTPUT_FOLDER none/out\n",
         {},
         "v.prj",
         "Error: the folder none/out/ of card OUTPUT_FOLDER"},
        {"output folder that is a file",
         "OUTPUT_FOLDER v.ele\n",
         {},
         "v.prj",
         "Error: the folder v.ele/ of card OUTPUT_FOLDER"},
        {"SCE whose every trial fails",
         "",
         {{"sce.in", "none.prj\nparams.in\nobs.txt\n20 3 0.01 1 1969 0 1\n0 0 0 0 0 0\n"
                     "0.05 0.01 0.1\n"},
          {"params.in", sce},
          {"obs.txt", "1\n0.1 1 2 0\n"}},
         "-c sce.in",
         "SCE runs stopped on an error; no best parameter set is written"},
        {"a negative observed peak",
         "",
         {{"sce.in", "v.prj\nparams.in\nobs.txt\n20 3 0.01 1 1969 0 1\n0 0 0 0 0 0\n"
                     "0.05 0.01 0.1\n"},
          {"params.in", sce},
          {"obs.txt", "1\n-0.1 1 2 0\n"}},
         "-c sce.in",
         "obs.txt, line 2: the observed peak"},
        {"an instruction output that is a model input",
         "",
         {{"c.pst", pst("1", "v.ele")}, {"q.ins", "pif ~\nl2 w w !q10!\n"}},
         "-slm c.pst",
         "Error: the model output file v.ele of instruction file q.ins is v.ele, which the model "
         "run reads (ELEVATION)"},
        {"a negative observation weight",
         "",
         {{"c.pst", pst("-1", "v.otl")}, {"q.ins", "pif ~\nl2 w w !q10!\n"}},
         "-slm c.pst",
         "Error in the control file c.pst, line 19: the weight of observation q10 is -1"},
    };
    // Every case gets a new folder with the base files, its project cards and its own files.
    for (const file_case& c : cases) {
        korve_test::TempDir dir("korve_files");
        for (const auto& [name, text] : base_files(base_prj() + c.cards))
            korve_test::write_file(dir.file(name), text);
        for (const auto& [name, text] : c.files) {
            if (text == kFolder)
                std::filesystem::create_directory(dir.file(name));
            else
                korve_test::write_file(dir.file(name), text);
        }
        // Every entry present before the run is snapshotted: a folder as kFolder, a file as its
        // bytes. Files the run makes are not in this list and so are not checked.
        std::vector<std::pair<std::string, std::string>> before;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            before.emplace_back(e.path().filename().string(),
                                e.is_directory() ? std::string(kFolder)
                                                 : korve_test::read_file(e.path().string()));
        int status = 0;
        const std::string out = run_program(
            "cd " + dir.path() + " && timeout 60 " + KORVE_BINARY + " " + c.args, &status);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << last_lines(out);
        EXPECT_NE(WEXITSTATUS(status), 0) << c.name << last_lines(out);
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.name << "\n" << out;
        // Each entry is read again after the run and must be unchanged; a folder must still be a
        // folder.
        for (const auto& [name, content] : before) {
            const std::string path = dir.file(name);
            const std::string now = std::filesystem::is_directory(path)
                                        ? std::string(kFolder)
                                        : korve_test::read_file(path);
            EXPECT_EQ(now, content) << c.name << ": " << name << " changed";
        }
        // Neither SCE case may leave a best-parameter file, not even the one whose trials all
        // fail.
        EXPECT_FALSE(std::filesystem::exists(dir.file("0000_sce_best.out"))) << c.name;
    }
}

// A misspelt card runs, and says so where a user looks afterwards: the warning on the screen is
// followed by the line that holds the card, and both stand in the event report's warnings.
TEST(ProjectOutputs, AnUnknownCardIsNamedInTheSummary) {
    korve_test::TempDir dir("korve_unknown");
    const std::string prj = edit(base_prj(), "TOT_TIME", "TOT_TIME 120") + "DEPTHH maps\n";
    for (const auto& [name, text] : base_files(prj))
        korve_test::write_file(dir.file(name), text);
    int status = -1;
    const std::string out =
        run_program("cd " + dir.path() + " && timeout 60 " + KORVE_BINARY + " v.prj", &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << last_lines(out);
    // The expected warning is two lines: the card in lower case, then the line and file where it
    // stands.
    const std::string lines = "Warning: unknown card found in the project file: depthh\n"
                              "         on line 25 of the project file v.prj; the line is "
                              "ignored.\n";
    EXPECT_NE(out.find(lines), std::string::npos) << out;
    const std::string sum = korve_test::read_file(dir.file("v.sum"));
    // The same two lines must directly follow the warnings heading, and "No Warnings." must be
    // absent.
    EXPECT_NE(sum.find("THE FOLLOWING WARNINGS ARE GIVEN:\n" + lines), std::string::npos) << sum;
    EXPECT_EQ(sum.find("No Warnings."), std::string::npos) << sum;
}

// The headers that date a run (link-node START_TIME, the QRZ hydrograph's start date and time
// and its interval in base steps) give the run's start, from the cards of a uniform storm and
// from the first event of a rain file.
TEST(ProjectOutputs, HeadersGiveTheRunsStart) {
    const std::string outputs = "CHAN_DEPTH d.out\nQRZ_HYDRO q.out\n";
    // Both cases write this rain file, which starts at 13:30, but only the rain-file project reads
    // it; the uniform case gets 13:30 from START_TIME.
    const std::string rain = "EVENT \"storm\"\nNRGAG 1\nNRPDS 2\nCOORD 15 30\n"
                             "GAGES 2001 7 4 13 30 20\nGAGES 2001 7 4 13 35 0\n";
    const std::pair<const char*, std::string> cases[] = {
        {"uniform storm", edit(base_prj(), "START_TIME", "START_TIME 13 30") + outputs},
        {"rain file", rain_prj() + outputs}};
    for (const auto& [name, prj] : cases) {
        korve_test::TempDir dir("korve_headers");
        for (const auto& [file, text] : base_files(prj))
            korve_test::write_file(dir.file(file), text);
        korve_test::write_file(dir.file("v.gag"), rain);
        int status = -1;
        const std::string out =
            run_program("cd " + dir.path() + " && timeout 60 " + KORVE_BINARY + " v.prj", &status);
        ASSERT_TRUE(WIFEXITED(status)) << out;
        ASSERT_EQ(WEXITSTATUS(status), 0) << name << last_lines(out);
        const std::string depth = korve_test::read_file(dir.file("d.out"));
        // Records one minute apart, ten of them for the ten-minute run, stamped with the run's
        // start, day before month.
        const std::string header =
            "TIME_STEP     1\nNUM_TS        10\nSTART_TIME     4  7 2001 13 30  0\n";
        EXPECT_NE(depth.find(header), std::string::npos) << name << "\n" << depth.substr(0, 200);
        // Records TS 0 to TS NUM_TS.
        EXPECT_NE(depth.find("\nTS    10\n"), std::string::npos) << name;
        // Records TS 0 to TS 10 make eleven; a TS 11 would be a record past the run's end.
        EXPECT_EQ(depth.find("\nTS    11\n"), std::string::npos) << name;
        // 5 s base steps: a one-minute interval is 12 of them.
        const std::string qrz = korve_test::read_file(dir.file("q.out"));
        // rfind at position 0 checks that the file begins with this header: 0, then the start as
        // written in the cards, then 12, which is a 60 s interval divided by the 5 s step.
        EXPECT_EQ(qrz.rfind("KOREVA_QRZ_HYDROGRAPH_FILE\n0\n20010704\n1330\n12\n", 0), 0u)
            << name << qrz.substr(0, 100);
    }
}

namespace {

// A two-day project on Green-Ampt soils with one basin model (its cards in `cards`): an hour
// of rain, then dry weather; written into `folder` as "v.prj".
void write_basin_project(const std::string& folder, const std::string& cards) {
    std::string prj = base_prj();
    // 2880 minutes is two days. The project then gets hourly hydrograph records, 10 s steps, and
    // rain of 30 for the first 60 minutes.
    prj = edit(prj, "TOT_TIME", "TOT_TIME 2880");
    prj = edit(prj, "HYD_FREQ", "HYD_FREQ 60");
    prj = edit(prj, "TIMESTEP", "TIMESTEP 10");
    prj = edit(prj, "RAIN_INTENSITY", "RAIN_INTENSITY 30");
    prj = edit(prj, "RAIN_DURATION", "RAIN_DURATION 60");
    prj += "GREEN_AMPT\n" + cards;
    std::vector<std::pair<std::string, std::string>> files = {
        {"v.msk", base_mask()}, {"v.ele", base_elev()}, {"v.chn", base_chan()},
        {"v.gst", base_gst()},  {"v.sac", base_sac()},  {"v.cgw", base_cgw()},
        {"v.lnk", base_links()}};
    // Each Green-Ampt card gets a map named after the card with one value in every cell;
    // CONDUCTIVITY.asc, for example, holds 0.5 eighteen times.
    for (const auto& [card, value] : {std::pair<const char*, const char*>{"CONDUCTIVITY", "0.5"},
                                      {"CAPILLARY", "10"},
                                      {"POROSITY", "0.45"},
                                      {"MOISTURE", "0.2"}}) {
        const std::string name = std::string(card) + ".asc";
        std::string map = kHeader;
        for (int r = 0; r < 6; ++r)
            map += std::string(value) + " " + value + " " + value + "\n";
        files.emplace_back(name, map);
        // The card that names the map goes into the project, after GREEN_AMPT and the model's
        // cards.
        prj += std::string(card) + " " + name + "\n";
    }
    files.emplace_back("v.prj", prj);
    for (const auto& [name, text] : files)
        korve_test::write_file(folder + "/" + name, text);
}

struct basin_model {
    const char* name;
    std::string cards;
};
// The vector is built on the first call and shared by both basin-model tests.
const std::vector<basin_model>& basin_models() {
    static const std::vector<basin_model> models = {
        {"Sacramento", "SACRAMENTO v.sac\n"},
        {"conceptual groundwater", "CONCEPTUAL_GW v.cgw\nLINKS v.lnk\n"}};
    return models;
}

} // namespace

// Two days after an hour of rain on Green-Ampt soil: the basin model feeds the channel also in
// the dry hours, and the event and overall balances close (to the printed digits: the model's
// outflow is booked as the channel takes it).
TEST(SoilModelProjects, BaseFlowReachesTheOutletInDryHours) {
    for (const basin_model& m : basin_models()) {
        korve_test::TempDir dir("korve_basin");
        write_basin_project(dir.path(), m.cards);
        int status = -1;
        const std::string out =
            run_program("cd " + dir.path() + " && timeout 120 " + KORVE_BINARY + " v.prj", &status);
        ASSERT_TRUE(WIFEXITED(status)) << m.name << out;
        ASSERT_EQ(WEXITSTATUS(status), 0) << m.name << last_lines(out);
        // Hourly outlet discharge after the rain and its runoff: never zero.
        const std::string otl = korve_test::read_file(dir.file("v.otl"));
        int dry_hours = 0;
        const char* p = otl.c_str();
        double t = 0.0, q = 0.0;
        int used = 0;
        // %n stores how many characters each pair used, so p steps through the file. The loop ends
        // at the first text that is not two numbers.
        while (std::sscanf(p, "%lf %lf%n", &t, &q, &used) == 2) {
            p += used;
            // Minute 240 is three hours after the rain ends at minute 60. Records at 240, 300,
            // ..., 2880 give 45 dry hours, above the 40 the test demands.
            if (t < 240.0) continue;
            ++dry_hours;
            EXPECT_GT(q, 0.0) << m.name << " at minute " << t;
        }
        EXPECT_GE(dry_hours, 40) << m.name;
        const std::string sum = korve_test::read_file(dir.file("v.sum"));
        // A missing label yields 1e9, so the check that follows fails rather than passing as 0.
        const auto percent_after = [&sum](const std::string& label) {
            const size_t at = sum.find(label);
            return at == std::string::npos ? 1e9 : std::atof(sum.c_str() + at + label.size());
        };
        EXPECT_LT(std::fabs(percent_after("mass conservation error:")), 1e-4) << m.name << sum;
        const size_t overall = sum.find("Overall mass balance error =");
        ASSERT_NE(overall, std::string::npos) << m.name;
        // 28 is the length of "Overall mass balance error =", so atof starts just after the label.
        EXPECT_LT(std::fabs(std::atof(sum.c_str() + overall + 28)), 1e-4) << m.name << sum;
    }
}

namespace {

// What the step probe saw of a basin-model run: the model's outflow volume of each of its
// steps (watershed area x outflow), and the volume the channel links took from the model
// between that step and the next.
struct handover_record {
    // Chooses which model's step names count; steps of the other model are ignored.
    bool sacramento = true;
    // The model's step count at the last recorded step; it tells a new model step from a repeat
    // call.
    int model_steps = 0;
    // These three vectors are parallel, one entry per model step: its volume, the volume the
    // channel took against it, and its time in days.
    std::vector<double> model_vol, channel_vol, model_now;
    // Taken at the overland-lakes step, so the routing branch can tell what one channel step
    // added.
    double lat_in_before = 0.0, chan_last_before = 0.0;
    double early_vol = 0.0; // taken before the model's first step
    int routes_before = 0;
};
// The probe is a plain function with no context pointer of its own, so what it gathers lives in
// this object, reset to handover_record() before each run.
handover_record handover;

void record_handover(main_var_struct* var, const char* step) {
    const std::string name = step;
    if (name == "mainloop_sac_sma" || name == "mainloop_conceptual_groundwater") {
        const bool sac = name == "mainloop_sac_sma";
        if (sac != handover.sacramento) return;
        const int count = sac ? var->soil->sac_step_count : var->soil->congw_step_count;
        // A count equal to the last one recorded means the model has not stepped since, so nothing
        // is added.
        if (count == handover.model_steps) return;
        handover.model_steps = count;
        const double outflow_mm = sac ? var->soil->sac_params.outflow : var->soil->congw.outflow;
        // Outflow times watershed area, divided by 1000 to turn millimetres into metres.
        // channel_vol gets a 0 for the channel to fill, and model_now gets the step's time in
        // days, like var->now.
        handover.model_vol.push_back(var->input->watershed_area * outflow_mm / 1000.0);
        handover.channel_vol.push_back(0.0);
        handover.model_now.push_back(var->now);
    } else if (name == "mainloop_overland_lakes") {
        handover.lat_in_before = var->chan->chan_lat_in_vol;
        handover.chan_last_before = var->chan->clock.last;
        handover.routes_before = var->chan->chan_route_count;
    } else if (name == "mainloop_channel_routing") {
        // If the route count has not changed, no channel step happened. Routing before the first
        // recorded model step is passed over, and it is not added to early_vol either.
        if (var->chan->chan_route_count == handover.routes_before || handover.channel_vol.empty())
            return;
        const double days = var->now - handover.chan_last_before;
        // The channel step's length is the time since its clock's last step, turned from days into
        // seconds. A gap under 1e-6 days falls back to the channel's own dt.
        const double len = days > 1e-6 ? days * 86400.0 : var->chan->clock.dt;
        // The lateral inflow the channel booked, less what came over the banks.
        double overland = 0.0;
        // The overland part of the lateral inflow: each stream cell's gst_qlat entries times the
        // step length, subtracted below so that only the model's share is left.
        for (int s = 1; s <= var->chan->streamcells; ++s)
            for (int k = 1; k <= var->chan->gst_ncellsingrid[s]; ++k)
                overland += var->chan->gst_qlat[s][k] * len;
        // The channel step over (start, now] carries the rate of the last model step made at
        // or before its start.
        const double start = var->now - len / 86400.0;
        size_t k = handover.model_now.size();
        // Walks back from the newest model step to the last one no later than the channel step's
        // start, with time_tol of slack. For model steps at hours 0, 1 and 2 and a channel step
        // starting at hour 1.5, k stops at 2, and hour 1's entry is credited.
        while (k > 0 && handover.model_now[k - 1] > start + var->time_tol)
            --k;
        // A channel step that starts before every recorded model step goes to early_vol, which the
        // test expects to stay 0.
        if (k == 0) {
            handover.early_vol += var->chan->chan_lat_in_vol - handover.lat_in_before - overland;
            return;
        }
        // The lateral inflow of this channel step, less its overland part, is credited to the
        // model step whose rate it carried.
        handover.channel_vol[k - 1] +=
            var->chan->chan_lat_in_vol - handover.lat_in_before - overland;
    }
}

} // namespace

// Through the driver, in and after the rain: after each hourly step of the basin model, the
// channel links take exactly the model's outflow volume before the next step.
TEST(SoilModelProjects, ChannelTakesTheModelOutflowEachHour) {
    for (const basin_model& m : basin_models()) {
        SCOPED_TRACE(m.name);
        // main_korve runs in this process, with a temporary folder as the current folder.
        korve_test::WorkInTempDir work("korve_handover");
        ASSERT_TRUE(work.ok());
        const std::string folder = std::filesystem::current_path().string();
        write_basin_project(folder, m.cards);
        // main_korve runs in this process, so the record, errptr and the naming settings are reset
        // to keep a former run's state out.
        handover = handover_record();
        handover.sacramento = m.cards.rfind("SACRAMENTO", 0) == 0;
        errptr = err_struct();
        ResetNamingSettings();
        std::string project_folder = folder + "/";
        SetProjectFolder(project_folder);
        // The probe is installed before the run and removed after it, and stdout is captured in
        // between. The record is read only after both.
        main_set_step_probe(record_handover);
        testing::internal::CaptureStdout();
        const int status = main_korve((folder + "/v.prj").c_str(), nullptr, nullptr);
        const std::string screen = testing::internal::GetCapturedStdout();
        main_set_step_probe(nullptr);
        ResetNamingSettings();
        ASSERT_EQ(status, 0) << last_lines(screen);
        // Two days of hourly model steps give 48.
        ASSERT_GE(handover.model_vol.size(), 48u);
        // The channel's steps are measured on a clock in days since an epoch some million days
        // back, so an hour's length is known to a few of its units in the last place.
        const double t_end = handover.model_now.back();
        // The spacing of doubles at t_end, in days, is turned into seconds and then into a share
        // of an hour, then taken four times. For a clock near 1e6 days that spacing is about
        // 1.2e-10 days, about 1e-5 s, giving a relative tolerance near 1.1e-8.
        const double clock_round_off =
            4.0 * (std::nextafter(t_end, 2.0 * t_end) - t_end) * 86400.0 / 3600.0;
        // Every hour from the run's first, whole; the step at the run's last pass opens an hour
        // after the run, so none of its outflow arrives (the balances hold it as the model's).
        EXPECT_EQ(handover.early_vol, 0.0);
        // Every hour but the last must be taken by the channel in full; each model volume must
        // also be above 0.
        for (size_t h = 0; h + 1 < handover.model_vol.size(); ++h) {
            const double v = handover.model_vol[h];
            ASSERT_GT(v, 0.0) << "hour " << h;
            EXPECT_NEAR(handover.channel_vol[h], v, clock_round_off * v) << "hour " << h;
        }
        // The last step opens after the run, so the channel never takes any of it.
        EXPECT_EQ(handover.channel_vol.back(), 0.0);
    }
}

// A rain event on Richards soils that pond: the water is on the surface, in the soil columns or
// gone through the outlet, and the run's overall balance closes.
TEST(RichardsRun, PondedEventClosesItsBalance) {
    korve_test::TempDir dir("korve_richards");
    // A Richards project of 60 minutes with a rain intensity of 50, which is enough for the soils
    // to pond.
    std::string prj = edit(rich_prj("soil.map", true), "TOT_TIME", "TOT_TIME 60");
    prj = edit(prj, "RAIN_INTENSITY", "RAIN_INTENSITY 50");
    // Only the files the project names are written here, not base_files().
    const std::pair<const char*, std::string> files[] = {{"v.prj", prj},
                                                         {"v.msk", base_mask()},
                                                         {"v.ele", base_elev()},
                                                         {"v.chn", base_chan()},
                                                         {"v.gst", base_gst()},
                                                         {"rich.txt", rich_table()},
                                                         {"soil.map", soil_map("7 7 7")}};
    for (const auto& [name, text] : files)
        korve_test::write_file(dir.file(name), text);
    int status = -1;
    const std::string out =
        run_program("cd " + dir.path() + " && timeout 120 " + KORVE_BINARY + " v.prj", &status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    ASSERT_EQ(WEXITSTATUS(status), 0) << last_lines(out);
    const std::string sum = korve_test::read_file(dir.file("v.sum"));
    auto figure = [&](const std::string& label) {
        const size_t at = sum.find(label);
        EXPECT_NE(at, std::string::npos) << label;
        // std::stod throws if the text after a label does not start with a number, which ends the
        // test with an error.
        return at == std::string::npos ? 1e9 : std::stod(sum.substr(at + label.size()));
    };
    EXPECT_LT(std::fabs(figure("Overall mass balance error =")), 0.01);
    EXPECT_LT(std::fabs(figure("Richard equation mass balance error")), 0.01);
    EXPECT_GT(figure("Total amount of infiltration="), 0.5);
    EXPECT_GT(figure("Total amount of discharge="), 1.0); // it ponded and ran off
    EXPECT_NE(sum.find("Inital volume of water in soil column="), std::string::npos);
}

namespace {

// BMPs on the left column (index 2; 100 m2 cells, 50 m2 each, Ksat 0.5 cm/h, no soil layer).
std::string bmp_table() {
    // ID 1 has all-zero values. ID 2, on column 1 of bmp.idx, is the BMP, and the row's last
    // values end in 0.
    return "KORVE_INDEX_MAP_TABLES\nINDEX_MAP bmp.idx Bmps\nBMPS Bmps\nNUM_IDS 2\nNUM_CON 0\n"
           "header\n" +
           table_row("1", "0 1 1 0 0 0 0 0 0 0") + table_row("2", "1 1 1 50 250 0.5 0 0 0 0");
}

} // namespace

// Legal networks whose water used to leave or appear without a line: each runs, its printed
// overall balance closes, and the line that books the water is there.
TEST(LegalNetworks, PrintedBalancesClose) {
    struct legal_case {
        const char* name;
        std::string cards;                                      // added to the project
        std::vector<std::pair<std::string, std::string>> files; // written after the base files
        std::string line;                                       // a line the summary holds
    };
    const std::vector<legal_case> cases = {
        {"a sewer boundary of code 11",
         "STORM_SEWER sewer.txt\n",
         {},
         "Volume of subsurface drains to head boundaries"},
        {"BMPs draining to a groundwater the model does not hold",
         "OV_BMP\nMAPPING_TABLE bmp.cmt\n",
         {{"bmp.cmt", bmp_table()},
          {"bmp.idx", std::string(kHeader) + "2 1 1\n2 1 1\n2 1 1\n2 1 1\n2 1 1\n2 1 1\n"}},
         "Volume from BMPS to groundwater:"},
        {"a channel sink larger than the flow",
         "CHAN_POINT_INPUT v.cpi\n",
         {{"v.cpi", "NUMPT 1\nPOINT 3 1 -0.5\n"}},
         "Channel sink at link 1, node 3 asked for 300.00"},
        // The lake on the cell at row 3, column 1, 5 cm deep, between the cells above and
        // below it.
        {"ADE-PC with an overland lake",
         "OVERLAND_LAKE_MAP lk.map\nOVERLAND_LAKE_FILE lk.txt\n",
         {{"lk.map", std::string(kHeader) + "0 0 0\n0 0 0\n1 0 0\n0 0 0\n0 0 0\n0 0 0\n"},
          {"lk.txt", "KORVE_OVERLAND_LAKE_FILE\nLAKE 1 100.85 20\n"}},
         "Overland lake mass bal error"},
    };
    for (const legal_case& c : cases) {
        korve_test::TempDir dir("korve_legal");
        std::string prj = base_prj() + c.cards;
        // The lake case is recognised by its summary line, and its run uses ADE-PC in place of
        // ADE.
        if (c.line.rfind("Overland lake", 0) == 0) prj = edit(prj, "OVERTYPE", "OVERTYPE ADE-PC");
        for (const auto& [name, text] : base_files(prj))
            korve_test::write_file(dir.file(name), text);
        for (const auto& [name, text] : c.files)
            korve_test::write_file(dir.file(name), text);
        int status = -1;
        const std::string out =
            run_program("cd " + dir.path() + " && timeout 60 " + KORVE_BINARY + " v.prj", &status);
        ASSERT_TRUE(WIFEXITED(status)) << c.name << out;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << last_lines(out, 8);
        const std::string sum = korve_test::read_file(dir.file("v.sum"));
        const size_t at = sum.find("Overall mass balance error =");
        ASSERT_NE(at, std::string::npos) << c.name << last_lines(out, 8);
        // atof reads from just past the 28-character label, and the balance must close to within
        // 1e-6.
        EXPECT_LE(std::fabs(std::atof(sum.c_str() + at + 28)), 1e-6) << c.name << "\n"
                                                                     << sum.substr(at, 80);
        EXPECT_NE(sum.find(c.line), std::string::npos) << c.name << "\n" << sum;
    }
}
