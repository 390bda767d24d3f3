// Channel input file: the one-link trapezoid file and its start-up summary, the link families,
// the refusal of malformed files, the grid-stream file, lakes, pumps and the card words.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "chan_fixture.h"
#include "channel/chan_lines.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "channel/lake_input.h"
#include "channel/linktype.h"
#include "channel/structures.h"
#include "framework/errors.h"
#include "framework/text.h"
#include "input/elevseries.h"
#include "input/input_state.h"
#include "input/options.h"
#include "input/timeseries.h"
#include "overland/pumps.h"
#include "subsurface/subsurface_state.h"
#include "run/run_record.h"

namespace {

// The start-up summary of a file with the given counts, line by line as the system prints it.
std::string summary(int upstream, int trap, int trap_sub, int trap_ero, int bp, int bp_sub,
                    int bp_ero, int max_sec, int max_pairs, int lakes, int structures, int elements,
                    int gw_links) {
    // Each row is its label, the count and a newline; the labels' spaces set the columns the
    // reader prints, and the tests compare them character for character.
    auto row = [](const char* label, int n) {
        return std::string(label) + std::to_string(n) + "\n";
    };
    // The two leading newlines are part of the summary, and the rows follow the parameters' order,
    // so summary(0, 1, 0, ...) is one trapezoidal link with zeros elsewhere.
    return std::string("\n\nChannel input data:\n") +
           row("  max. number of u.s. dependencies:      ", upstream) +
           row("  number of trapezoidal links:           ", trap) +
           row("    num w/ subsurface attribute:           ", trap_sub) +
           row("    num w/ erodible attribute:             ", trap_ero) +
           row("  number of breakpoint links:            ", bp) +
           row("    num w/ subsurface attribute:           ", bp_sub) +
           row("    num w/ erodible attribute:             ", bp_ero) +
           row("    max number of xsec in any bp link:     ", max_sec) +
           row("    max number of xsec pairs:              ", max_pairs) +
           row("  number of lake links:                  ", lakes) +
           row("  number of hydraulic structure links:   ", structures) +
           row("    total no. of hydr. structure elements: ", elements) +
           row("  number of groundwater links:           ", gw_links);
}

// A one-section breakpoint block: trapezoidal section 2 m wide at the bottom, banks 2 m high
// with side slope 1/2 (horizontal over vertical), 4 levels of 0.5 m.
std::string breakpoint_link(int link, const std::string& word = "BREAKPOINT") {
    // X1 cards give station then elevation: (0, 3), (1, 1), (3, 1), (4, 3) is a 2 m bed at
    // elevation 1 with banks rising 2 m over 1 m on each side, and NUM_INTERP 4 over that 2 m
    // depth gives levels 0.5 m apart; word is the link's type card.
    return "LINK " + std::to_string(link) + "\nDX 10.0\n" + word +
           "\nNODES 4\nMANNINGS_N 0.05\n"
           "NODE 1\nELEV 10.0\nNPAIRS 4\nNUM_INTERP 4\nX1 0 3\nX1 1 1\nX1 3 1\nX1 4 3\n"
           "NODE 2\nELEV 9.8\nNODE 3\nELEV 9.6\nNODE 4\nELEV 9.4\n";
}

// Tolerance for values the reader builds by interpolation.
const double kNear = 1e-12;

} // namespace

TEST_F(ChanTest, OneLinkTrapezoidFileAndItsSummary) {
    // chan_file takes the link count, MAXNODES, the CONNECT cards and the link blocks; read
    // returns 0 here and 1 in the rating-table lake, the one file with an MLAKE card.
    EXPECT_EQ(read(chan_file(1, 3, "CONNECT 1 0 0\n", trapezoid_link(1))), 0);
    EXPECT_EQ(errptr.stop, 0);
    EXPECT_EQ(errptr.code, 0);
    EXPECT_EQ(out, summary(0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0));
    EXPECT_EQ(var->chan->links, 1);
    EXPECT_EQ(var->chan->maxnodes, 3);
    // node_dim and link_dim are one more than MAXNODES 3 and LINKS 1, so indices from 1 fit, and
    // node_link_dim is their product, 4 × 2.
    EXPECT_EQ(var->chan->node_dim, 4);
    EXPECT_EQ(var->chan->link_dim, 2);
    EXPECT_EQ(var->chan->node_link_dim, 8);
    // Type 4 is the plain trapezoid bit; the families below add the others to it.
    EXPECT_EQ(var->chan->ltype[1], 4);
    EXPECT_EQ(var->chan->ldex[1], 1);
    EXPECT_EQ(var->chan->dslink[1], 0);
    EXPECT_EQ(var->chan->ndep[1], 0);
    // Three given nodes make two computational nodes.
    EXPECT_EQ(var->chan->nx1[1], 3);
    EXPECT_EQ(var->chan->nx[1], 2);
    EXPECT_EQ(var->chan->og_nx1[1], 2);
    EXPECT_DOUBLE_EQ(var->chan->chan_dx[1], 50.0);
    // strick is the reciprocal of Manning's n, here 1 / 0.035.
    EXPECT_DOUBLE_EQ(var->chan->strick[1], 1.0 / 0.035);
    // Computational nodes lie midway between the given nodes.
    EXPECT_DOUBLE_EQ(var->chan->bel[1][1], 99.75);
    EXPECT_DOUBLE_EQ(var->chan->bel[2][1], 99.25);
    // Every computational node starts dry: its water surface at the bed and zero flow.
    for (int k = 1; k <= 2; ++k) {
        EXPECT_DOUBLE_EQ(var->chan->yp[k][1], var->chan->bel[k][1]);
        EXPECT_DOUBLE_EQ(var->chan->qp[k][1], 0.0);
    }
    // The one section serves every node.
    for (int k = 1; k <= 3; ++k) {
        EXPECT_DOUBLE_EQ(var->chan->bottom[k][1], 2.0) << k;
        EXPECT_DOUBLE_EQ(var->chan->bankfull_dep[k][1], 1.5) << k;
        EXPECT_DOUBLE_EQ(var->chan->sslope[k][1], 1.0) << k;
    }
    // A trapezoid file builds no breakpoint tables, no lakes and no structures.
    EXPECT_EQ(var->chan->num_xsec_tables, 0);
    EXPECT_EQ(var->chan->lakes_present, 0);
    EXPECT_EQ(var->chan->struct_links, nullptr);
}

TEST_F(ChanTest, QuietRunsPrintNoSummary) {
    // super_quiet and toolbox_mode each silence the summary; the first is cleared before the
    // second read, so that read tests toolbox_mode alone.
    var->super_quiet = 1;
    read(chan_file(1, 3, "CONNECT 1 0 0\n", trapezoid_link(1)));
    EXPECT_EQ(out, "");
    var->super_quiet = 0;
    var->toolbox_mode = 1;
    read(chan_file(1, 3, "CONNECT 1 0 0\n", trapezoid_link(1)));
    EXPECT_EQ(out, "");
}

TEST_F(ChanTest, LinkFamilies) {
    struct family {
        const char* name;
        std::string file;
        // Runs after a read that must not stop, with the run record and everything the read
        // printed.
        std::function<void(main_var_struct*, const std::string&)> check;
    };
    const std::string one = "CONNECT 1 0 0\n";
    const std::vector<family> cases = {
        {"trapezoid words and attributes",
         chan_file(3, 3, "CONNECT 1 3 0\nCONNECT 2 3 0\nCONNECT 3 0 2 1 2\n",
                   trapezoid_link(1, "SUBSURFACE_TRAP_ERODE") + "K_RIVER 1e-6\nM_RIVER 0.5\n" +
                       trapezoid_link(2, "trapezoid") +
                       "ERODE\nERODIBLE\nSUBSURFACE\nSUBSURFACE\nK_RIVER 2e-6\nM_RIVER 1.0\n"
                       "OVERBANK\nOVERBANK\n" +
                       trapezoid_link(3, "Trapezoid_Erode") + "BACKWATER\n"),
         [](main_var_struct* var, const std::string& out) {
             // SUBSURFACE_TRAP_ERODE alone carries the bits 4, 2 and 1: trapezoid, erodible and
             // subsurface.
             EXPECT_EQ(var->chan->ltype[1], 7);
             // Attribute words add their bit once; a repeated OVERBANK stays the one bit.
             EXPECT_EQ(var->chan->ltype[2], 4 + 2 + 1 + 256);
             // Trapezoid_Erode in mixed case is 4 + 2; BACKWATER adds 512.
             EXPECT_EQ(var->chan->ltype[3], 6 + 512);
             // overbank_links counts links, so two OVERBANK cards on one link count once.
             EXPECT_EQ(var->chan->overbank_links, 1);
             // CONNECT reads the link, its downstream link, the upstream count and then the
             // upstream links: CONNECT 3 0 2 1 2 makes links 1 and 2 the two upstream links of
             // outlet link 3.
             EXPECT_EQ(var->chan->dslink[1], 3);
             EXPECT_EQ(var->chan->ndep[3], 2);
             EXPECT_EQ(var->chan->uslinks[3][1], 1);
             EXPECT_EQ(var->chan->uslinks[3][2], 2);
             // K_RIVER and M_RIVER after a link's block set that link's bed values, even when
             // SUBSURFACE is repeated; link 3 gives none and takes the channel option's k_river.
             EXPECT_DOUBLE_EQ(var->chan->Krb[2][1], 1e-6);
             EXPECT_DOUBLE_EQ(var->chan->Mrb[2][2], 1.0);
             EXPECT_DOUBLE_EQ(var->chan->Krb[1][3], var->channel_opts->k_river);
             // Two upstream links at most, three trapezoids, two with the subsurface bit and all
             // three erodible, and two groundwater links.
             EXPECT_NE(out.find(summary(2, 3, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 2)), std::string::npos)
                 << out;
         }},
        {"breakpoint, one section", chan_file(1, 4, one, breakpoint_link(1)),
         [](main_var_struct* var, const std::string& out) {
             // Breakpoint sections print a progress line while they are read and interpolated.
             EXPECT_NE(out.find("Reading and interpolating break-point cross-sections .\n"),
                       std::string::npos);
             // Bit 8 marks a breakpoint link; four given nodes make three computational nodes.
             EXPECT_EQ(var->chan->ltype[1], 8);
             EXPECT_EQ(var->chan->nx[1], 3);
             EXPECT_EQ(var->chan->num_xsec_tables, 5); // one table per breakpoint link x node_dim
             // The one section, at node 1, serves all four nodes through table 1.
             for (int k = 1; k <= 4; ++k)
                 EXPECT_EQ(var->chan->table_num[k][1], 1) << k;
             // numhts and numpairs are kept per table: four levels and four X1 pairs; 2 m of depth
             // over four levels gives the 0.5 m spacing.
             EXPECT_EQ(var->chan->numhts[1], 4);
             EXPECT_EQ(var->chan->numpairs[1], 4);
             EXPECT_DOUBLE_EQ(var->chan->ht_spc[1], 0.5);
             // Depth d: width 2 + d, area (2 + d/2) d, perimeter 2 + 2 d sqrt(1.25).
             for (int j = 1; j <= 4; ++j) {
                 const double d = 0.5 * j, a = (2.0 + 0.5 * d) * d;
                 const double p = 2.0 + 2.0 * d * std::sqrt(1.25);
                 EXPECT_NEAR(var->chan->xarea[j][1], a, kNear) << j;
                 EXPECT_NEAR(var->chan->xtw[j][1], 2.0 + d, kNear) << j;
                 EXPECT_NEAR(var->chan->xp[j][1], p, kNear) << j;
                 // xk is the Manning conveyance A R^(2/3) / n, with R = A / P and n = 0.05; at
                 // level 1 (d = 0.5), A = 1.125 m², the top width is 2.5 m and P = 2 + √1.25 ≈
                 // 3.118 m.
                 EXPECT_NEAR(var->chan->xk[j][1], a * std::pow(a / p, 2.0 / 3.0) / 0.05, 1e-9) << j;
             }
         }},
        {"breakpoint, sections at nodes 1 and 5 of 6",
         chan_file(1, 6, one,
                   "LINK 1\nDX 10\nBREAKPOINT\nNODES 6\nMANNINGS_N 0.04\n"
                   "NODE 1\nELEV 5\nNPAIRS 3\nNUM_INTERP 4\nX1 0 2\nX1 1 0\nX1 2 2\n"
                   "NODE 2\nELEV 4.8\nNODE 3\nELEV 4.5\nNODE 4\nELEV 4.2\n"
                   "NODE 5\nELEV 4\nNPAIRS 3\nNUM_INTERP 4\nX1 0 2\nX1 2 0\nX1 4 2\n"
                   "NODE 6\nELEV 3.8\n"),
         [](main_var_struct* var, const std::string&) {
             // Nodes 1 to 5 each get a table, interpolated between the two sections; node 6 lies
             // past the last section and shares table 5. Index 0 is padding.
             const int expect[] = {0, 1, 2, 3, 4, 5, 5};
             for (int k = 1; k <= 6; ++k)
                 EXPECT_EQ(var->chan->table_num[k][1], expect[k]) << k;
             // Areas d^2/2 at node 1 and d^2 at node 5; in between linear in node number.
             for (int j = 1; j <= 4; ++j) {
                 // Node 1's V is d wide at depth d, so its area is d²/2; node 5's is twice as
                 // wide, area d²; nodes 2 to 4 move a quarter of the way per node, so at level 2
                 // (d = 1) the areas are 0.5, 0.625, 0.75, 0.875 and 1.
                 const double d2 = 0.25 * j * j;
                 EXPECT_NEAR(var->chan->xarea[j][1], 0.5 * d2, kNear);
                 EXPECT_NEAR(var->chan->xarea[j][5], d2, kNear);
                 EXPECT_NEAR(var->chan->xarea[j][2], 0.625 * d2, kNear) << j;
                 EXPECT_NEAR(var->chan->xarea[j][3], 0.75 * d2, kNear) << j;
                 EXPECT_NEAR(var->chan->xarea[j][4], 0.875 * d2, kNear) << j;
             }
             // Both sections are 2 m deep with NUM_INTERP 4, so every interpolated table keeps 0.5
             // m levels.
             for (int t = 1; t <= 5; ++t)
                 EXPECT_DOUBLE_EQ(var->chan->ht_spc[t], 0.5) << t;
         }},
        {"erodible breakpoint",
         chan_file(1, 3, one,
                   "LINK 1\nDX 10\nBREAKPOINT\nERODE\nNODES 3\nMANNINGS_N 0.04\n"
                   "NODE 1\nELEV 5\nMAX_EROSION 0.3\nNPAIRS 3\nNUM_INTERP 5\n"
                   "X1 0 2\nX1 0.5 1\nX1 3 2\nNODE 2\nELEV 4.9\nNODE 3\nELEV 4.8\n"),
         [](main_var_struct* var, const std::string&) {
             // ERODE adds bit 2 to the breakpoint's 8, and the link is counted among the erodible
             // breakpoint links.
             EXPECT_EQ(var->chan->ltype[1], 10);
             EXPECT_EQ(var->chan->bplink[1], 1);
             EXPECT_EQ(var->chan->num_erodible_bp_links, 1);
             // Every node has its own table and the section resampled to 3 equal stations.
             const double xs[] = {0, 0, 1.5, 3}, ys[] = {0, 2, 1.4, 2};
             for (int k = 1; k <= 3; ++k) {
                 // Unlike a plain breakpoint link, every node gets its own table, though only node
                 // 1 gives a section.
                 EXPECT_EQ(var->chan->table_num[k][1], k);
                 EXPECT_EQ(var->chan->numpairs[k], 3);
                 EXPECT_EQ(var->chan->numhts[k], 5);
                 EXPECT_NEAR(var->chan->ht_spc[k], 0.12, kNear);
                 for (int i = 1; i <= 3; ++i) {
                     EXPECT_NEAR(var->chan->xbp_lnn[1][k][i], xs[i], kNear);
                     EXPECT_NEAR(var->chan->ybp_lnn[1][k][i], ys[i], kNear);
                 }
                 // Each node's table comes from the same section, so its top-level area equals
                 // node 1's.
                 EXPECT_NEAR(var->chan->xarea[5][k], var->chan->xarea[5][1], kNear);
             }
             // At the top level, 0.6 m up, the water reaches both bank stations, 0 and 3.
             EXPECT_NEAR(var->chan->xtw[5][1], 3.0, 1e-9);
         }},
        {"structure with five elements",
         chan_file(1, 2, one,
                   "LINK 1\nSTRUCTURE\nNUMSTRUCTS 5\n"
                   "STRUCTTYPE weir_left\nCREST_LENGTH 5\nCREST_LOW_ELEV 100\n"
                   "DISCHARGE_COEFF_FORWARD 1.7\nDISCHARGE_COEFF_REVERSE 1.5\nCREST_LOW_LOC 2\n"
                   "STRUCTTYPE ROUND_CULVERT\nUPINVERT 99\nDOWNINVERT 98.5\nDIAMETER 1.2\n"
                   "LENGTH 20\nSLOPE 0.025\nROUGH_COEFF 0.013\nINLET_DISCH_COEFF 0.6\n"
                   "REV_FLOW_DISCH_COEFF 0.5\n"
                   "STRUCTTYPE Rating_Curve rc1\n"
                   "STRUCTTYPE RULE_CURVE \"rule one\"\nSTEEP_SLOPE 3\nSHALLOW_SLOPE 4\n"
                   "STRUCTTYPE SCHEDULED_RELEASE rel\nA_VALUE 7\nB_VALUE 8\nWIDTH 9\nHEIGHT 10\n"
                   "NODE 1\nELEV 101\nNODE 2\nELEV 99\n"),
         [](main_var_struct* var, const std::string& out) {
             // The summary shows one structure link of five elements and nothing else.
             EXPECT_NE(out.find(summary(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 5, 0)), std::string::npos);
             EXPECT_EQ(var->chan->ltype[1], 64);
             // Unlike a stream link, the structure link keeps both given nodes as computational
             // nodes and has no Manning's n.
             EXPECT_EQ(var->chan->nx1[1], 2);
             EXPECT_EQ(var->chan->nx[1], 2);
             EXPECT_DOUBLE_EQ(var->chan->strick[1], 0.0);
             // Node 1 between the two given nodes; the last node keeps its own bed.
             EXPECT_DOUBLE_EQ(var->chan->bel[1][1], 100.0);
             EXPECT_DOUBLE_EQ(var->chan->bel[2][1], 99.0);
             EXPECT_EQ(var->chan->num_hydr_elements, 5);
             // The link's elements are the slots first_element to last_element of the shared
             // hydr_elements array, which counts from 1.
             const strel& s = var->chan->struct_links[1];
             EXPECT_EQ(s.num_elements, 5);
             EXPECT_EQ(s.first_element, 1);
             EXPECT_EQ(s.last_element, 5);
             const hydr_element* h = var->chan->hydr_elements.get();
             // weir_left, in lower case, is read as a weir; its cards land by role: CREST_LENGTH
             // in length and CREST_LOW_ELEV in upinvert.
             EXPECT_EQ(h[1].type, HYDR_WEIR);
             EXPECT_DOUBLE_EQ(h[1].length, 5);
             EXPECT_DOUBLE_EQ(h[1].upinvert, 100);
             EXPECT_DOUBLE_EQ(h[1].coeff_forward, 1.7);
             EXPECT_DOUBLE_EQ(h[1].coeff_reverse, 1.5);
             EXPECT_DOUBLE_EQ(h[1].crest_low_loc, 2);
             EXPECT_EQ(h[2].type, HYDR_ROUND_CULVERT);
             EXPECT_DOUBLE_EQ(h[2].upinvert, 99);
             EXPECT_DOUBLE_EQ(h[2].downinvert, 98.5);
             // The round culvert's DIAMETER is held in width, and its inlet and reverse-flow
             // coefficients in coeff_forward and coeff_reverse.
             EXPECT_DOUBLE_EQ(h[2].width, 1.2);
             EXPECT_DOUBLE_EQ(h[2].length, 20);
             EXPECT_DOUBLE_EQ(h[2].slope, 0.025);
             EXPECT_DOUBLE_EQ(h[2].rough_coeff, 0.013);
             EXPECT_DOUBLE_EQ(h[2].coeff_forward, 0.6);
             EXPECT_DOUBLE_EQ(h[2].coeff_reverse, 0.5);
             EXPECT_EQ(h[3].type, HYDR_RATING_CURVE);
             // Series are found by name among those the loop below creates; the quoted name "rule
             // one" keeps its space.
             EXPECT_EQ(h[3].elev_series, elPointerFromName("rc1"));
             EXPECT_EQ(h[4].type, HYDR_RULE_CURVE);
             EXPECT_EQ(h[4].elev_series, elPointerFromName("rule one"));
             // On a rule curve, STEEP_SLOPE lands in width and SHALLOW_SLOPE in height.
             EXPECT_DOUBLE_EQ(h[4].width, 3);
             EXPECT_DOUBLE_EQ(h[4].height, 4);
             EXPECT_EQ(h[5].type, HYDR_SCHEDULED_RELEASE);
             // The scheduled release looks up a time series, not an elevation series; its A_VALUE
             // and B_VALUE are not checked here.
             EXPECT_EQ(h[5].time_series, tsPointerFromName("rel"));
             EXPECT_DOUBLE_EQ(h[5].width, 9);
             EXPECT_DOUBLE_EQ(h[5].height, 10);
         }},
        {"lake",
         chan_file(2, 3, "CONNECT 1 2 0\nCONNECT 2 0 1 1\n",
                   "LINK 1\nLAKE\nNODE 1\nELEV 100\nMINWSE 99\nINITWSE 100.5\nMAXWSE 103\n"
                   "NUMPTS 3\n1 1 1 2 2 1\n" +
                       trapezoid_link(2)),
         [](main_var_struct* var, const std::string& out) {
             // LAKE is bit 32; a lake link is one node, so nx1 and nx are both 1.
             EXPECT_EQ(var->chan->ltype[1], 32);
             EXPECT_EQ(var->chan->ldex[1], 1);
             EXPECT_EQ(var->chan->nx1[1], 1);
             EXPECT_EQ(var->chan->nx[1], 1);
             EXPECT_DOUBLE_EQ(var->chan->bel[1][1], 100.0); // a one-node lake keeps its bed
             EXPECT_DOUBLE_EQ(var->chan->strick[1], 0.0);
             // The first lake found is lake 1, and lake2link maps it back to link 1.
             EXPECT_EQ(var->chan->num_lakes, 1);
             EXPECT_EQ(var->chan->lakes_present, 1);
             EXPECT_EQ(var->chan->lake2link[1], 1);
             EXPECT_EQ(var->chan->numpts[1], 3);
             // NUMPTS pairs are row then column: search point 3 of "1 1 1 2 2 1" is row 2, column
             // 1.
             EXPECT_EQ(var->chan->lake_search[1][1][3], 2);
             EXPECT_EQ(var->chan->lake_search[1][2][3], 1);
             // Three cells 0.5 m under water on a 10 m grid.
             EXPECT_EQ(var->chan->lake_cells[1], 3);
             // Each cell is 100 m², so 3 × 0.5 × 100 = 150 m³ and 3 × 100 = 300 m²; the previous
             // and last-channel volumes start equal to it.
             EXPECT_DOUBLE_EQ(var->chan->lake_volume[1], 150.0);
             EXPECT_DOUBLE_EQ(var->chan->prevlake_volume[1], 150.0);
             EXPECT_DOUBLE_EQ(var->chan->lake_volume_last_chan[1], 150.0);
             EXPECT_DOUBLE_EQ(var->chan->lake_area[1], 300.0);
             EXPECT_DOUBLE_EQ(var->chan->lake_elev[1], 100.5);
             // Cells are numbered along rows of four: (1, 1), (1, 2) and (2, 1) are cells 1, 2 and
             // 5; cell 3 is not a search point.
             EXPECT_EQ(var->chan->lake_mask[1], 1);
             EXPECT_EQ(var->chan->lake_mask[2], 1);
             EXPECT_EQ(var->chan->lake_mask[5], 1);
             EXPECT_EQ(var->chan->lake_mask[3], 0);
             EXPECT_NE(var->chan->pct_flooded, nullptr);
             EXPECT_NE(var->chan->status_node, nullptr);
             // The og_ copies keep the network as read, lake link included.
             EXPECT_EQ(var->chan->og_links, 2);
             EXPECT_EQ(var->chan->og_lytpe[1], 32);
             EXPECT_EQ(var->chan->og_dslink[1], 2);
             EXPECT_EQ(var->chan->og_uslinks[2][1], 1);
             // Each lake echoes its three levels with two decimals and the length of its search
             // list.
             EXPECT_NE(out.find("Minimum Water Surface Elevation Lake #1: 99.00\n"
                                "Initial Water Surface Elevation Lake #1: 100.50\n"
                                "Maximum Water Surface Elevation Lake #1: 103.00\n"
                                "number of coords for lake #1's search order: 3\n"),
                       std::string::npos);
         }},
    };
    for (const family& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh run record and the same grid: 3 rows of 4 cells, with the cell at
        // row 3, column 4 outside the watershed.
        var = std::make_unique<run_record>();
        grid({"1111", "1111", "1110"}, 100.0);
        // errptr is shared and keeps its flags across reads, so each case starts from a clear one.
        errptr = err_struct();
        // Series the structure elements name (the run state's end emptied the lists).
        elCreateEmptyElevSeries()->name = "rc1";
        elCreateEmptyElevSeries()->name = "rule one";
        tsCreateEmptyTimeSeries()->name = "rel";
        read(c.file);
        // out is streamed on failure, so a wrong case shows what the reader printed.
        EXPECT_EQ(errptr.stop, 0) << out;
        EXPECT_EQ(errptr.code, 0);
        c.check(var.get(), out);
    }
}

TEST_F(ChanTest, MalformedFiles) {
    struct bad_case {
        const char* name;
        std::string chan;
        std::string gst;
        const char* message;
        // The error code errptr must hold afterwards.
        int code;
    };
    const std::string one = "CONNECT 1 0 0\n";
    const std::string trap = trapezoid_link(1);
    // The four leading cards alone, for files that break inside the header before LINKS and
    // MAXNODES.
    const std::string header = "KORVE_CHAN\nALPHA 1\nBETA 1\nTHETA 1\n";
    const std::string gst_ok_head = "GRIDSTREAMFILE\nSTREAMCELLS 1\n";
    // A one-link structure file with NUMSTRUCTS 1; the argument supplies the element cards.
    auto structure = [&](const std::string& elements) {
        return chan_file(1, 3, one, "LINK 1\nSTRUCTURE\nNUMSTRUCTS 1\n" + elements);
    };
    // A one-link breakpoint file whose argument supplies node 1's section cards.
    auto bp = [&](const std::string& section) {
        return chan_file(1, 3, one,
                         "LINK 1\nBREAKPOINT\nNODES 3\nMANNINGS_N 0.04\nNODE 1\n" + section);
    };
    // Only cases with this code get the file-name check below.
    const int kFatal = ERR_FATAL_CHANNEL_INPUT;
    const std::vector<bad_case> cases = {
        {"wrong header word", "KORVE_CHN\n" + chan_file(1, 3, one, trap).substr(11), "",
         "does not begin with the word KORVE_CHAN", ERR_STOP},
        {"end of file in the header", header + "LINKS 1\n", "",
         "Premature end-of-file in the channel input file.\nThe channel input file does not "
         "contain all the required parameter cards.\nThese include: ALPHA, BETA, THETA, DX, "
         "LINKS, and MAXNODES.\nRepair your channel input file and try again.  These cards "
         "must appear at\nThe beginning of the file before and COORD or LINK cards.\nProgram "
         "terminated in read_chan_input.\n",
         kFatal},
        {"LINKS 0", chan_file(0, 3, "", ""), "", "line 5: LINKS must be positive, not 0.",
         ERR_STOP},
        {"MAXNODES -1", chan_file(1, -1, one, trap), "",
         "line 6: MAXNODES must be positive, not -1.", ERR_STOP},
        {"LINK in the header", header + "LINK 1\nLINKS 1\nMAXNODES 3\n", "",
         "line 5: LINK stands before the header cards", ERR_STOP},
        {"Manning's n of 0", chan_file(1, 3, one, "LINK 1\nTRAPEZOID\nNODES 3\nMANNINGS_N 0\n"), "",
         "Error encountered when reading the channel input file, link 1:\n    Manning's "
         "Roughness is 0.000\n",
         kFatal},
        {"stream link without Manning's n",
         chan_file(1, 3, one, "LINK 1\nTRAPEZOID\nNODES 3\nNODE 1\nXSEC\n"), "",
         "Manning's Roughness is 0.000", kFatal},
        {"trapezoid without width or slope",
         chan_file(1, 3, one,
                   "LINK 1\nTRAPEZOID\nNODES 3\nMANNINGS_N 0.03\nNODE 1\nXSEC\n"
                   "BOTTOM_WIDTH 0\nSIDE_SLOPE 0\n"),
         "", "has bottom width 0 and side slope 0; neither may be negative", ERR_STOP},
        {"trapezoid with a negative side slope",
         chan_file(1, 3, one,
                   "LINK 1\nTRAPEZOID\nNODES 3\nMANNINGS_N 0.03\nNODE 1\nXSEC\n"
                   "BOTTOM_WIDTH 2\nSIDE_SLOPE -1\n"),
         "", "has bottom width 2 and side slope -1;", ERR_STOP},
        {"two breakpoint pairs", bp("NPAIRS 2\nNUM_INTERP 2\nX1 0 1\nX1 1 0\n"), "",
         "Error encountered when reading the channel input file, link 1:\n Number of break "
         "point cross section pairs is less than 3\n",
         kFatal},
        {"elements differ from NUMSTRUCTS",
         chan_file(1, 2, one, "LINK 1\nSTRUCTURE\nNUMSTRUCTS 2\nSTRUCTTYPE WEIR\n"), "",
         "\nThe sum of NUMSTRUCTS arguments is 2, while the total number\nof hydraulic "
         "structure element cards (e.g. WEIR, ROUND_CULVERT,\netc.) is 1.  This inconstency is "
         "intolerable.  Check your channel\ninput file.  Program terminated.\n",
         kFatal},
        {"links differ from CONNECT cards", chan_file(2, 3, one, trap + trapezoid_link(2)), "",
         "Your channel input file contains 2 links, and 1 CONNECT cards\nThese two numbers "
         "must be equal.  Therefore, you have a major \nproblem with your channel input file.  "
         "KORVE cannot proceed.\nprogram terminated.\n",
         kFatal},
        {"trapezoid without XSEC",
         chan_file(1, 3, one, "LINK 1\nTRAPEZOID\nNODES 3\nMANNINGS_N 0.03\n"), "",
         "Error: Cross section parameters not found for link 1.\n", kFatal},
        {"no NUM_INTERP", bp("NPAIRS 3\nX1 0 1\nX1 1 0\nX1 2 1\n"), "",
         "Error: the number of interpolation points has not been specifiedfor any table. Each "
         "break-point cross-section table should have a NUM_INTERP ### card below the NPAIRS "
         "card\n",
         kFatal},
        {"more X1 cards than NPAIRS",
         bp("NPAIRS 3\nNUM_INTERP 2\nX1 0 1\nX1 1 0\nX1 2 1\nX1 3 1\n"), "",
         "\n\nError: There are more X1 cards than the NPAIRS card specifies \nfor table 1 in "
         "link 1.\n",
         kFatal},
        {"fewer X1 cards than NPAIRS",
         chan_file(2, 3, "CONNECT 1 2 0\nCONNECT 2 0 1 1\n",
                   "LINK 1\nBREAKPOINT\nNODES 3\nMANNINGS_N 0.04\nNODE 1\nNPAIRS 3\n"
                   "NUM_INTERP 2\nX1 0 1\nX1 1 0\n" +
                       trapezoid_link(2)),
         "", "line 14: section 1 of link 1 has fewer X1 cards than its NPAIRS card gives.",
         ERR_STOP},
        {"level spacing above 1 m", bp("NPAIRS 3\nNUM_INTERP 1\nX1 0 1.00001\nX1 1 0\nX1 2 0\n"),
         "",
         "\n\nError: The interpolation distance [1.00001] produced by the number of "
         "interpolation points [1]\nfor table 1 in link 1 is invalid. (Range is 0.0001 to "
         "1.0)\n",
         kFatal},
        {"link number out of range", chan_file(1, 3, one, trapezoid_link(2)), "",
         "line 8: link 2 is outside 1..1.", ERR_STOP},
        {"node number out of range", chan_file(1, 3, one, trap + "NODE 4\n"), "",
         "node 4 is outside 1..3 of link 1.", ERR_STOP},
        {"NODES above MAXNODES", chan_file(1, 3, one, "LINK 1\nTRAPEZOID\nNODES 5\n"), "",
         "NODES 5 is outside 1..3 (MAXNODES).", ERR_STOP},
        {"upstream count above the links", chan_file(1, 3, "CONNECT 1 0 3 1 1 1\n", trap), "",
         "line 7: upstream count 3 is outside 0..1.", ERR_STOP},
        {"upstream link 0",
         chan_file(2, 3, "CONNECT 1 2 0\nCONNECT 2 0 1 0\n", trap + trapezoid_link(2)), "",
         "line 8: link 0 is outside 1..2.", ERR_STOP},
        {"downstream link out of range", chan_file(1, 3, "CONNECT 1 5 0\n", trap), "",
         "downstream link 5 is outside 0..1.", ERR_STOP},
        {"CONNECT after a LINK card",
         chan_file(2, 3, "CONNECT 1 2 0\n", trap + "CONNECT 2 0 1 1\n" + trapezoid_link(2)), "",
         "CONNECT cards must stand before the first LINK card.", ERR_STOP},
        {"DX before any LINK card", chan_file(1, 3, one, "DX 5\n" + trap), "",
         "line 8: DX needs a LINK card before it.", ERR_STOP},
        {"X1 in a trapezoid link", chan_file(1, 3, one, trap + "X1 0 1\n"), "",
         "X1 stands outside a breakpoint link.", ERR_STOP},
        {"NPAIRS in a trapezoid link", chan_file(1, 3, one, trap + "NPAIRS 3\n"), "",
         "NPAIRS stands outside a breakpoint link.", ERR_STOP},
        {"sections not in node order",
         bp("NODE 2\nNPAIRS 3\nNUM_INTERP 2\nX1 0 1\nX1 1 0\nX1 2 1\nNODE 1\nNPAIRS 3\n"
            "X1 0 1\nX1 1 0\nX1 2 1\n"),
         "", "the cross-sections of link 1 must stand at increasing nodes (node 1 follows node 2).",
         ERR_STOP},
        {"breakpoint link without a section",
         chan_file(1, 3, one, "LINK 1\nBREAKPOINT\nNODES 3\nMANNINGS_N 0.04\n"), "",
         "breakpoint link 1 of the channel input file", ERR_STOP},
        {"stream link of one computational node",
         chan_file(1, 3, one, "LINK 1\nTRAPEZOID\nNODES 2\nMANNINGS_N 0.03\nNODE 1\nXSEC\n"), "",
         "\nWARNING: When reading the channel input file, link 1:\n    The number of channel "
         "defining end nodes in the link is less than 3 \n    Which results only 1 "
         "computational node in this link.\n    Consider increasing the number of end nodes "
         "to at least 3 \n\tor removing this link \n",
         ERR_STOP},
        {"structure with three nodes", structure("NODES 3\nSTRUCTTYPE WEIR\n"), "",
         "structure link 1 of the channel input file", ERR_STOP},
        {"unknown STRUCTTYPE word", structure("STRUCTTYPE GATE\n"), "",
         "unknown STRUCTTYPE word \"gate\".", ERR_STOP},
        {"NUMSTRUCTS outside a structure link", chan_file(1, 3, one, trap + "NUMSTRUCTS 1\n"), "",
         "NUMSTRUCTS stands outside a structure link.", ERR_STOP},
        {"STRUCTTYPE outside a structure link", chan_file(1, 3, one, trap + "STRUCTTYPE WEIR\n"),
         "", "STRUCTTYPE stands outside a structure link.", ERR_STOP},
        {"element card before STRUCTTYPE", structure("CREST_LENGTH 3\nSTRUCTTYPE WEIR\n"), "",
         "CREST_LENGTH has no STRUCTTYPE card before it.", ERR_STOP},
        {"a weir crest of negative length", structure("STRUCTTYPE WEIR\nCREST_LENGTH -5\n"), "",
         "the CREST_LENGTH value -5 must be more than 0", ERR_STOP},
        {"a weir crest of no length", structure("STRUCTTYPE WEIR\nCREST_LENGTH 0\n"), "",
         "the CREST_LENGTH value 0 must be more than 0", ERR_STOP},
        {"a negative weir coefficient",
         structure("STRUCTTYPE WEIR\nDISCHARGE_COEFF_FORWARD -0.6\n"), "",
         "the DISCHARGE_COEFF_FORWARD value -0.6 must be 0 or more", ERR_STOP},
        {"a culvert of negative diameter", structure("STRUCTTYPE ROUND_CULVERT\nDIAMETER -1\n"), "",
         "the DIAMETER value -1 must be more than 0", ERR_STOP},
        {"a culvert of no diameter", structure("STRUCTTYPE ROUND_CULVERT\nDIAMETER 0\n"), "",
         "the DIAMETER value 0 must be more than 0", ERR_STOP},
        {"a box culvert of no height", structure("STRUCTTYPE RECT_CULVERT\nHEIGHT 0\n"), "",
         "the HEIGHT value 0 must be more than 0", ERR_STOP},
        {"rating curve without a name", structure("STRUCTTYPE RATING_CURVE\n"), "", "",
         ERR_RATING_CURVE_USAGE},
        {"rating curve of an unknown series", structure("STRUCTTYPE RATING_CURVE nothing\n"), "",
         "", ERR_ELEV_SERIES_MISSING},
        {"release without a name", structure("STRUCTTYPE SCHEDULED_RELEASE\n"), "", "",
         ERR_SCHEDULED_RELEASE_USAGE},
        {"release of an unknown series", structure("STRUCTTYPE SCHEDULED_RELEASE known_elev\n"), "",
         "", ERR_RELEASE_SERIES_MISSING},
        {"rule curve without a name", structure("STRUCTTYPE RULE_CURVE\n"), "", "",
         ERR_RULE_CURVE_USAGE},
        {"rule curve of an unknown series", structure("STRUCTTYPE RULE_CURVE known_ts\n"), "", "",
         ERR_RULE_CURVE_SERIES_MISSING},
        {"point source of an unknown series",
         chan_file(1, 3, one, trap + "NODE 2\nPOINTSOURCE no_such_series\n"), "",
         "Error: the point-source series \"no_such_series\" of link 1, node 2 in the channel "
         "input file is not a known time series.\n",
         ERR_STOP},
        {"lake card before any LAKE",
         chan_file(2, 3, "CONNECT 1 2 0\nCONNECT 2 0 1 1\n",
                   trap + "MINWSE 3\nLINK 2\nLAKE\nINITWSE 101\n"),
         "", "MINWSE needs a LAKE card before it.", ERR_STOP},
        {"NUMRATE beyond the end of the file",
         chan_file(1, 3, one, "LINK 1\nLAKE\nINITWSE 101\nNUMRATE 1000000000\n1 0 0\n"), "",
         "line 11: the file ends within the list of NUMRATE 1000000000.", ERR_STOP},
        // The lake cards' numbers are numbers: a word that is none, or a missing one, stops the
        // run naming the file and line.
        {"MLAKE of letters", chan_file(1, 3, one, "LINK 1\nLAKE\nMLAKE fast\nINITWSE 101\n"), "",
         "line 10: the MLAKE value \"fast\" is not a number", ERR_STOP},
        {"a rating row without its area",
         chan_file(1, 3, one, "LINK 1\nLAKE\nINITWSE 101\nNUMRATE 1\n100 1000\n"), "",
         "line 12: the rating row's area is missing", ERR_STOP},
        {"a search cell's column of letters",
         chan_file(1, 3, one, "LINK 1\nLAKE\nINITWSE 101\nNUMPTS 1\n1 x\n"), "",
         "line 12: the search cell's column \"x\" is not a number", ERR_STOP},
        {"NUMPTS beyond the end of the file",
         chan_file(1, 3, one, "LINK 1\nLAKE\nINITWSE 101\nNUMPTS 11\n1 1 1 2 2 1\n"), "",
         "line 11: the file ends within the list of NUMPTS 11.", ERR_STOP},
        {"level count beyond the table limit",
         chan_file(1, 3, one,
                   "LINK 1\nBREAKPOINT_ERODE\nNODES 3\nMANNINGS_N 0.04\nNODE 1\nNPAIRS 3\n"
                   "NUM_INTERP 2000000000\nX1 0 1\nX1 1 0\nX1 2 1\n"),
         "",
         "\n\nError: The number of interpolation points [2000000000] for table 1 in link 1 is "
         "invalid. (Range is 1-30000.) \n",
         ERR_STOP},
        {"NPAIRS beyond the pair limit",
         bp("NPAIRS 2147483647\nNUM_INTERP 2\nX1 0 1\nX1 1 0\nX1 2 1\n"), "",
         "NPAIRS 2147483647 is outside 3..10000.", ERR_STOP},
        {"erodible sections of more pairs than can be held",
         chan_file(1, 5000, one,
                   "LINK 1\nBREAKPOINT_ERODE\nNODES 3\nMANNINGS_N 0.04\nNODE 1\nNPAIRS 10000\n"
                   "NUM_INTERP 2\nX1 0 1\nX1 1 0\nX1 2 1\n"),
         "",
         "chan.txt, with MAXNODES 5000 and NPAIRS up to 10000, give more cross-section pairs "
         "than can be held.",
         ERR_STOP},
        {"lake cell outside the watershed",
         chan_file(1, 3, one, "LINK 1\nLAKE\nINITWSE 101\nNUMPTS 2\n1 1 3 4\n"), "",
         "line 12: row 3, column 4 is not a watershed cell.", ERR_STOP},
        {"grid-stream header in lower case", chan_file(1, 3, one, trap),
         "gridstreamfile\nSTREAMCELLS 1\n", "Error: the grid-stream file ", ERR_STOP},
        {"grid-stream without STREAMCELLS", chan_file(1, 3, one, trap),
         "GRIDSTREAMFILE\nCELLIJ 1 1\n",
         "The second card in the grid-stream file must be STREAMCELLS\nFile format error, "
         "program terminating.\n",
         kFatal},
        {"STREAMCELLS 0", chan_file(1, 3, one, trap), "GRIDSTREAMFILE\nSTREAMCELLS 0\n",
         "The number of STREAMCELLS in the grid-stream (.gst) file\nmust be greater than 0.  "
         "File format error, program terminating\n",
         kFatal},
        {"stream cell outside the grid", chan_file(1, 3, one, trap),
         gst_ok_head + "CELLIJ 4 1\nNUMNODES 1\nLINKNODE 1 1 1.0\n",
         "line 3: row 4, column 1 is outside the grid of 3 rows and 4 columns.", ERR_STOP},
        {"stream cell outside the watershed", chan_file(1, 3, one, trap),
         gst_ok_head + "CELLIJ 3 4\nNUMNODES 1\nLINKNODE 1 1 1.0\n",
         "line 3: row 3, column 4 is not a watershed cell.", ERR_STOP},
        {"more CELLIJ cards than STREAMCELLS", chan_file(1, 3, one, trap),
         gst_ok_head + "CELLIJ 1 1\nNUMNODES 1\nLINKNODE 1 1 1.0\nCELLIJ 1 2\n",
         "line 6: more CELLIJ cards than STREAMCELLS (1).", ERR_STOP},
        {"more NUMNODES cards than STREAMCELLS", chan_file(1, 3, one, trap),
         gst_ok_head + "CELLIJ 1 1\nNUMNODES 1\nLINKNODE 1 1 1.0\nNUMNODES 1\n",
         "line 6: more NUMNODES cards than STREAMCELLS (1).", ERR_STOP},
        {"more LINKNODE cards than NUMNODES", chan_file(1, 3, one, trap),
         gst_ok_head + "CELLIJ 1 1\nNUMNODES 1\nLINKNODE 1 1 0.5\nLINKNODE 1 2 0.5\n",
         "line 6: more LINKNODE cards than the NUMNODES (1) of stream cell 1.", ERR_STOP},
        {"LINKNODE beyond the computational nodes", chan_file(1, 3, one, trap),
         gst_ok_head + "CELLIJ 1 1\nNUMNODES 1\nLINKNODE 1 3 1.0\n",
         "line 5: node 3 is outside the computational nodes 1..2 of link 1.", ERR_STOP},
        {"LINKNODE before CELLIJ", chan_file(1, 3, one, trap),
         gst_ok_head + "NUMNODES 1\nLINKNODE 1 1 1.0\n",
         "line 4: LINKNODE has no CELLIJ card before it.", ERR_STOP},
        {"fewer stream cells than STREAMCELLS", chan_file(1, 3, one, trap),
         "GRIDSTREAMFILE\nSTREAMCELLS 2\nCELLIJ 1 1\nNUMNODES 1\nLINKNODE 1 1 1.0\n",
         "line 2: STREAMCELLS 2, but the file gives 1 NUMNODES cards.", ERR_STOP},
        {"a stream node without its ELEV",
         chan_file(1, 3, one, trap.substr(0, trap.find("NODE 2")) + "NODE 2\nNODE 3\nELEV 99\n"),
         "", "chan.txt gives NODES 3, but node 2 has no NODE block with its ELEV card", ERR_STOP},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        var = std::make_unique<run_record>();
        grid({"1111", "1111", "1110"}, 100.0);
        errptr = err_struct();
        // known_elev is an elevation series and known_ts a time series, so the release and
        // rule-curve cases that name a series of the other kind are refused as missing.
        elCreateEmptyElevSeries()->name = "known_elev";
        tsCreateEmptyTimeSeries()->name = "known_ts";
        read(c.chan, c.gst);
        // Each case must stop (stop flag 1) with its own code.
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(errptr.code, c.code) << out;
        EXPECT_EQ(errptr.stop, 1);
        // Fatal input errors name the file they were found in: the grid-stream file when the case
        // gives one, else the channel file.
        if (c.code == kFatal) {
            const std::string named = c.gst.empty() ? var->channel_opts->channel_input
                                                    : var->channel_opts->stream_cell_file;
            EXPECT_EQ(errptr.file, named);
        }
        // No refused file gets as far as the closing "Finished reading" message.
        EXPECT_EQ(out.find("Finished reading"), std::string::npos);
    }
}

TEST_F(ChanTest, MessagesReportedAsTheyHappen) {
    // Errors the reader reports at once: the stop flag is left raised, the code consumed.
    struct reported {
        const char* name;
        std::string chan;
        const char* message;
    };
    const std::string one = "CONNECT 1 0 0\n";
    // The pump flow type is refused in lower case, where ELEVATION and TSX pass in the pump test;
    // an all-flat erodible section has no depth over which to build levels.
    const std::vector<reported> cases = {
        {"pump flow type in lower case",
         chan_file(1, 3, one, trapezoid_link(1) + "PUMPTO 1 2 elev pumpcurve\n"),
         "\n\nError in the channel input file: Flow type for pump is incorrectly\ndefined for "
         "link 1. Must be ELEV or TS.\n"},
        {"flat erodible section",
         chan_file(1, 3, one,
                   "LINK 1\nBREAKPOINT_ERODE\nNODES 3\nMANNINGS_N 0.04\nNODE 1\nNPAIRS 3\n"
                   "NUM_INTERP 2\nX1 0 1\nX1 1 1\nX1 2 1\n"),
         "Error: the break-point cross section of node 1 in link 1 is flat (all elevations "
         "equal), so its depth table cannot be built.\n"},
    };
    for (const reported& c : cases) {
        SCOPED_TRACE(c.name);
        var = std::make_unique<run_record>();
        grid({"1111", "1111", "1110"}, 100.0);
        errptr = err_struct();
        read(c.chan);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(errptr.stop, 1);
        EXPECT_EQ(errptr.code, 0);
    }
}

TEST_F(ChanTest, LevelCountOutsideItsRangeStopsTheRun) {
    // NUM_INTERP 30001 is one above the 30000 limit the message gives.
    const std::string file = chan_file(
        1, 3, "CONNECT 1 0 0\n",
        "LINK 1\nBREAKPOINT\nNODES 3\nMANNINGS_N 0.04\nNODE 1\nNPAIRS 3\nNUM_INTERP 30001\n"
        "X1 0 1\nX1 1 0\nX1 2 1\n");
    read(file);
    EXPECT_NE(out.find("\n\nError: The number of interpolation points [30001] for table 1 in "
                       "link 1 is invalid. (Range is 1-30000.) \n"),
              std::string::npos)
        << out;
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(ChanTest, ManyUpstreamLinksWarnAndStopAfterReading) {
    // Links 1 to 21 all drain to link 22, whose CONNECT card ends up listing all 21 upstream
    // links.
    std::string connects = "CONNECT 22 0 21";
    std::string blocks;
    for (int l = 1; l <= 21; ++l) {
        // Each upstream card goes in front, so the cards run from link 21 down to 1 and link 22's
        // card comes last, its upstream list growing by one link per pass.
        connects = "CONNECT " + std::to_string(l) + " 22 0\n" + connects;
        connects += " " + std::to_string(l);
        blocks += trapezoid_link(l);
    }
    connects += "\n";
    blocks += trapezoid_link(22);
    read(chan_file(22, 3, connects, blocks));
    // 21 upstream dependencies only warn while reading: the stop flag is raised, but reading goes
    // on to fill every link.
    EXPECT_NE(out.find("Warning:  Maximum number of upstream dependencies is very high\nin the "
                       "read_chan_input subroutine was equal to 21, which is, frankly, a\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(errptr.stop, 1);
    // Reading went on to the end.
    EXPECT_EQ(var->chan->ndep[22], 21);
    EXPECT_EQ(var->chan->uslinks[22][21], 21);
    EXPECT_EQ(var->chan->nx[22], 2);
    // Link 22 is read like the first test's link: two computational nodes, with node 1 at 99.75.
    EXPECT_DOUBLE_EQ(var->chan->bel[1][22], 99.75);
}

TEST_F(ChanTest, SubsurfaceLinksWithoutBedCards) {
    // A subsurface trapezoid with no K_RIVER or M_RIVER card.
    const std::string file =
        chan_file(1, 3, "CONNECT 1 0 0\n", trapezoid_link(1, "SUBSURFACE_TRAPEZOID"));
    const char* mismatch = " ===> Error: the number of specified subsurface links does not "
                           "match the number of subsurface \nparameters. Check your subsurface "
                           "links to ensure that they specify the bed concuctivity and "
                           "thickness\n";
    // Without exchange the message stands and the run goes on.
    read(file);
    EXPECT_NE(out.find(mismatch), std::string::npos) << out;
    EXPECT_EQ(errptr.stop, 0);
    // With stream-aquifer exchange the link would exchange nothing: the run stops.
    var = std::make_unique<run_record>();
    grid({"11"}, 100.0);
    var->chan->stream_loss = 1;
    read(file);
    EXPECT_NE(out.find(mismatch), std::string::npos) << out;
    EXPECT_NE(out.find("subsurface link 1 of the channel input file"), std::string::npos);
    EXPECT_EQ(errptr.stop, 1);
    EXPECT_EQ(errptr.code, ERR_STOP);
    // Quiet: no summary, but the message still comes before the stop.
    var = std::make_unique<run_record>();
    grid({"11"}, 100.0);
    // The previous read raised the stop flag, so it is cleared first.
    errptr = err_struct();
    // Groundwater simulation, in place of stream_loss, stops the run as well.
    var->subsurface->gw_simulation = 1;
    var->super_quiet = 1;
    read(file);
    EXPECT_EQ(out.find("Channel input data"), std::string::npos);
    EXPECT_NE(out.find(mismatch), std::string::npos) << out;
    EXPECT_EQ(errptr.stop, 1);
}

TEST_F(ChanTest, NotAChannelFileIsRefused) {
    read("channel data\n");
    // A file that does not start with the header word sets ERR_STOP and reads no link.
    EXPECT_NE(out.find("does not begin with the word KORVE_CHAN"), std::string::npos);
    EXPECT_EQ(errptr.code, ERR_STOP);
    EXPECT_EQ(var->chan->links, 0);
    // Any letter case of the header word is accepted.
    var = std::make_unique<run_record>();
    grid({"11"}, 100.0);
    errptr = err_struct();
    // substr(11) drops KORVE_CHAN and its newline; the header word may carry more after it, as _v2
    // does here.
    read("Korve_Chan_v2\n" + chan_file(1, 3, "CONNECT 1 0 0\n", trapezoid_link(1)).substr(11));
    EXPECT_EQ(errptr.stop, 0) << out;
    EXPECT_EQ(var->chan->links, 1);
}

TEST_F(ChanTest, SectionCardsAndPointSources) {
    ts_struct* src = tsCreateEmptyTimeSeries();
    src->name = "inflow";
    // The trapezoid's NODE blocks stand out of order here (node 3 before node 2) and are accepted,
    // unlike the breakpoint sections in the refused files.
    const std::string file =
        chan_file(2, 5, "CONNECT 1 2 0\nCONNECT 2 0 1 1\n",
                  // XSEC on nodes 2 and 5: the last one serves the link.
                  "LINK 1\nDX 20\nTRAPEZOID\nNODES 5\nMANNINGS_N 0.03\n"
                  "NODE 1\nELEV 100\nNODE 3\nELEV 99.8\n"
                  "NODE 2\nELEV 99.9\nXSEC\nBOTTOM_WIDTH 1\nSIDE_SLOPE 2\nBANKFULL_DEPTH 1\n"
                  "NODE 5\nELEV 99.6\nXSEC\nBOTTOM_WIDTH 3\nSIDE_SLOPE 4\nBANKFULL_DEPTH 2\n"
                  "X_Y 10 20\n"
                  // a stream link's last given node feeds no computational node
                  "NODE 4\nELEV 99.7\nPOINTSOURCE inflow\n"
                  "LINK 2\nLAKE\nNODE 1\nELEV 95\nPOINTSOURCE \"inflow\"\nINITWSE 96\n"
                  "NUMPTS 1\n1 1\n");
    read(file);
    // ASSERT ends the test if the read stopped, since the checks below index its arrays.
    ASSERT_EQ(errptr.stop, 0) << out;
    for (int k = 1; k <= 5; ++k) {
        EXPECT_DOUBLE_EQ(var->chan->bottom[k][1], 3.0);
        EXPECT_DOUBLE_EQ(var->chan->sslope[k][1], 4.0);
        EXPECT_DOUBLE_EQ(var->chan->bankfull_dep[k][1], 2.0);
    }
    // X_Y sets lnx and lny of node 5 to its two numbers.
    EXPECT_DOUBLE_EQ(var->chan->lnx[5][1], 10.0);
    EXPECT_DOUBLE_EQ(var->chan->lny[5][1], 20.0);
    // The point source is bound by name to the series created above; quoted or not, the lake's
    // card finds the same one.
    EXPECT_EQ(var->chan->stream_pointsource[4][1], src);
    // In a lake the source enters at node 1.
    EXPECT_EQ(var->chan->stream_pointsource[1][2], src);
}

TEST_F(ChanTest, PumpCards) {
    ts_struct* q = tsCreateEmptyTimeSeries();
    q->name = "pumpq";
    elv_struct* curve = elCreateEmptyElevSeries();
    curve->name = "curve";
    // Link 1 pumps to node 3 of link 2 from a time series; the erodible link 2 pumps to node 2 of
    // link 1 from an elevation series. ELEVATION and TSX are taken as ELEV and TS.
    const std::string file =
        chan_file(2, 3, "CONNECT 1 2 0\nCONNECT 2 0 1 1\n",
                  trapezoid_link(1) + "PUMPTO 2 3 TSX pumpq\n" +
                      trapezoid_link(2, "TRAPEZOID_ERODE") + "PUMPTO 1 2 ELEVATION curve\n");
    read(file);
    ASSERT_EQ(errptr.stop, 0) << out;
    // On a plain trapezoid link the pump's node is 1, whatever the card says.
    const pump_struct* p1 = var->chan->stream_pumps[3][1];
    ASSERT_NE(p1, nullptr);
    EXPECT_EQ(p1->type, 0);
    EXPECT_EQ(p1->link, 2);
    EXPECT_EQ(p1->node, 1);
    EXPECT_EQ(p1->flow_type, 1);
    EXPECT_EQ(p1->ts, q);
    const pump_struct* p2 = var->chan->stream_pumps[3][2];
    ASSERT_NE(p2, nullptr);
    // On the erodible link the card's node 2 is kept.
    EXPECT_EQ(p2->node, 2);
    EXPECT_EQ(p2->flow_type, 0);
    EXPECT_EQ(p2->elev_series, curve);
    // Newest first on the channel list.
    EXPECT_EQ(pm_listhead, p2);
    EXPECT_EQ(p2->next, p1);
}

TEST_F(ChanTest, RatingTableLakes) {
    // NUMRATE rows give elevation, volume and area: the initial 100.5 m lies midway between the
    // rows at 100 and 101, so the volume is midway between 1000 and 3000 and the area midway
    // between 500 and 1500.
    const std::string block = "LINK 1\nLAKE\nMLAKE 2.5\nINITWSE 100.5\nMINWSE 99\nMAXWSE 102\n"
                              "NUMRATE 2\n100 1000 500\n101 3000 1500\nNUMPTS 3\n1 1 1 2 1 3\n";
    const std::string file = chan_file(1, 2, "CONNECT 1 0 0\n", block);
    // With groundwater simulation on, lake cells get boundary code 7, so gwbound is allocated
    // before reading.
    var->subsurface->gw_simulation = 1;
    var->subsurface->gwbound.alloc(var->num_cells, "gwbound");
    // Cell 2 stands 0.2 m above the lake's initial surface, so the rating-table lake leaves it
    // dry: two lake cells, with mask 0 and code 0 at cell 2.
    var->elev[2] = 100.7;     // above the initial surface
    EXPECT_EQ(read(file), 1); // the MLAKE flag
    ASSERT_EQ(errptr.stop, 0) << out;
    // yes_defined_curve_lake marks a lake that has a rating table.
    EXPECT_EQ(var->chan->yes_defined_curve_lake[1], 1);
    EXPECT_EQ(var->chan->numrate[1], 2);
    EXPECT_DOUBLE_EQ(var->chan->lake_volume[1], 2000.0);
    EXPECT_DOUBLE_EQ(var->chan->lake_area[1], 1000.0);
    EXPECT_DOUBLE_EQ(var->chan->lake_elev[1], 100.5);
    EXPECT_DOUBLE_EQ(var->chan->prevlake_volume[1], 2000.0);
    // lake_volume_last_chan stays 0 for a rating-table lake, whereas the level-pool lake above set
    // it to its volume.
    EXPECT_DOUBLE_EQ(var->chan->lake_volume_last_chan[1], 0.0);
    EXPECT_EQ(var->chan->lake_cells[1], 2);
    EXPECT_EQ(var->chan->lake_mask[2], 0);
    EXPECT_EQ(var->subsurface->gwbound[1], 7);
    EXPECT_EQ(var->subsurface->gwbound[2], 0);
    EXPECT_DOUBLE_EQ(var->chan->Mlake[1], 2.5);
    // MLAKE's 2.5 is echoed as centimetres.
    EXPECT_NE(out.find("Simulating Lake Losses for Lake #1, Bed Thickness: 2.5 cm\n"),
              std::string::npos);
    // A static lake holds every search cell.
    var = std::make_unique<run_record>();
    grid({"1111", "1111", "1110"}, 100.0);
    var->elev[2] = 100.7;
    // With STATIC the lake takes every search cell, even cell 2 above its surface.
    read(chan_file(1, 2, "CONNECT 1 0 0\n",
                   "LINK 1\nLAKE\nSTATIC\nINITWSE 100.5\nNUMRATE 2\n100 1000 500\n"
                   "101 3000 1500\nNUMPTS 3\n1 1 1 2 1 3\n"));
    EXPECT_EQ(var->chan->lake_cells[1], 3);
    EXPECT_EQ(var->chan->lake_mask[2], 1);
}

TEST_F(ChanTest, LevelPoolLakeBelowEveryCell) {
    // The initial surface floods neither search cell; the reader warns and goes on as if one were
    // flooded: one cell, no volume, one cell's 100 m² of area, and cell 1 left out of the mask.
    read(chan_file(1, 2, "CONNECT 1 0 0\n",
                   "LINK 1\nLAKE\nINITWSE 100.00000001\nNUMPTS 2\n1 1 1 2\n"));
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_NE(out.find("The initial water surface elevation specified for lake 1 is below all "
                       "overland cell elevations in the lake \nConsider raising you initial "
                       "lake elevation to inundate at least one overland cell in the lake \n"
                       "KORVE will proceed with your specified initial water surface elevation "
                       "assuming one overland cell is inundated \nExpect problems if you choose "
                       "to proceed in this manner \n"),
              std::string::npos)
        << out;
    EXPECT_EQ(var->chan->lake_cells[1], 1);
    EXPECT_DOUBLE_EQ(var->chan->lake_volume[1], 0.0);
    EXPECT_DOUBLE_EQ(var->chan->lake_area[1], 100.0);
    EXPECT_EQ(var->chan->lake_mask[1], 0);
}

TEST(LakeRating, LookupBetweenRows) {
    double** x = nullptr;
    double** y = nullptr;
    // One lake (row 1) with two rating rows: elevations 10 and 20, with values 100 and 300.
    d2_alloc(1, 2, &x, "x");
    d2_alloc(1, 2, &y, "y");
    x[1][1] = 10.0;
    x[1][2] = 20.0;
    y[1][1] = 100.0;
    y[1][2] = 300.0;
    // Below the first row, the line from (0, 0) is used: 5 / 10 × 100 = 50.
    EXPECT_DOUBLE_EQ(lake_rating_curve_interpolator(1, 5.0, 2, x, y), 50.0); // from row 0
    EXPECT_DOUBLE_EQ(lake_rating_curve_interpolator(1, 10.0, 2, x, y), 100.0);
    // 15 lies halfway from 10 to 20, so the value lies halfway from 100 to 300.
    EXPECT_DOUBLE_EQ(lake_rating_curve_interpolator(1, 15.0, 2, x, y), 200.0);
    testing::internal::CaptureStdout();
    // Above the last row the lookup prints an error and returns 0.
    EXPECT_DOUBLE_EQ(lake_rating_curve_interpolator(1, 25.0, 2, x, y), 0.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error: something is really messed up with your lake rating curve for lake [1].\n");
    // A value outside the table must not pass for an empty lake.
    EXPECT_EQ(errptr.code, ERR_STOP);
    // Cleared so the stop reaches no other test; the tables are then freed with the matching call.
    errptr = err_struct();
    d2_free(&x);
    d2_free(&y);
}

// A line longer than 255 characters is one line: the words beyond character 255 are not read
// as a card of their own, in the channel file or in the grid-stream file.
TEST_F(ChanTest, LongLinesAreReadWhole) {
    const std::string pad(260, '#');
    // If read as cards of their own, CELLIJ 9 9 would lie outside the grid and LINK 7 outside the
    // one link, and either would stop the run; the real stream cell is row 1, column 2, cell
    // number 2.
    const std::string gst = "GRIDSTREAMFILE\nSTREAMCELLS 1\n" + pad + " CELLIJ 9 9\n" +
                            "CELLIJ 1 2\nNUMNODES 1\nLINKNODE 1 1 1.0\n";
    read(chan_file(1, 3, "CONNECT 1 0 0\n", trapezoid_link(1) + pad + " LINK 7\n"), gst);
    EXPECT_EQ(errptr.stop, 0) << out;
    EXPECT_EQ(var->chan->gst_gnum[1][1], 2);
}

TEST_F(ChanTest, GridStreamFilePlacesNodesOnCells) {
    // Trailing words after GRIDSTREAMFILE are accepted; cell (2, 3) is number 7 on the 4-column
    // grid, split between nodes 1 and 2 of link 1 with shares 0.25 and 0.75.
    const std::string gst = "GRIDSTREAMFILE version 2\nSTREAMCELLS 2\n"
                            "CELLIJ 1 2\nNUMNODES 1\nLINKNODE 1 1 1.0\n"
                            "CELLIJ 2 3\nNUMNODES 2\nLINKNODE 1 1 0.25\nLINKNODE 1 2 0.75\n";
    read(chan_file(1, 3, "CONNECT 1 0 0\n", trapezoid_link(1)), gst);
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_NE(out.find("Finished reading non-orthogonal channel information from gst file.\n"),
              std::string::npos);
    EXPECT_EQ(var->chan->streamcells, 2);
    // gst_maxnodes is the largest NUMNODES; the gst arrays are indexed by stream cell first, then
    // by the cell's LINKNODE entry.
    EXPECT_EQ(var->chan->gst_maxnodes, 2);
    EXPECT_EQ(var->chan->gst_ncellsingrid[1], 1);
    EXPECT_EQ(var->chan->gst_ncellsingrid[2], 2);
    EXPECT_EQ(var->chan->gst_gnum[1][1], 2);
    EXPECT_EQ(var->chan->gst_row[2][2], 2);
    EXPECT_EQ(var->chan->gst_col[2][2], 3);
    EXPECT_EQ(var->chan->gst_gnum[2][2], 7);
    EXPECT_EQ(var->chan->gst_link[2][2], 1);
    EXPECT_EQ(var->chan->gst_node[2][2], 2);
    EXPECT_DOUBLE_EQ(var->chan->gst_pct[2][1], 0.25);
    EXPECT_DOUBLE_EQ(var->chan->gst_pct[2][2], 0.75);
    // The reader also allocates the per-cell work arrays.
    EXPECT_NE(var->chan->gst_sac_weight, nullptr);
    EXPECT_NE(var->chan->gst_Vlat, nullptr);
}

TEST_F(ChanTest, OutputLocationsMustBeComputationalNodes) {
    read(chan_file(1, 3, "CONNECT 1 0 0\n", trapezoid_link(1)));
    ASSERT_EQ(errptr.stop, 0);
    // Both location files are named so that each message can cite its file.
    var->input->in_hyd_location_file = "hyd.loc";
    std::snprintf(var->input->in_sed_loc_file, sizeof var->input->in_sed_loc_file, "sed.loc");
    var->input->hlink.alloc(2, "hlink");
    var->input->hnode.alloc(2, "hnode");
    var->input->num_hyd_locations = 1;
    var->input->hlink[1] = 1;
    var->input->hnode[1] = 2;
    // Node 2 is the last computational node of the one link, so this record passes.
    EXPECT_TRUE(chan_check_output_locations(var.get()));
    struct bad {
        int link, node;
        bool sed;
        const char* message;
    };
    const std::vector<bad> cases = {
        {1, 3, false,
         "Error: record 1 of location file hyd.loc names node 3 of link 1, outside its "
         "computational nodes 1..2.\n"},
        {2, 1, false,
         "Error: record 1 of location file hyd.loc names link 2, outside the links "
         "1..1.\n"},
        {1, 0, true,
         "Error: record 1 of location file sed.loc names node 0 of link 1, outside its "
         "computational nodes 1..2.\n"},
    };
    for (const bad& c : cases) {
        errptr = err_struct();
        // Each case rewrites the link and node of the first record; the sediment case switches to
        // the sediment arrays.
        int* links = var->input->hlink.get();
        int* nodes = var->input->hnode.get();
        // The sediment case puts the hydrograph record back to node 2 of link 1, so only the
        // sediment record is at fault.
        if (c.sed) {
            var->input->slink.alloc(1, "slink");
            var->input->snode.alloc(1, "snode");
            var->input->num_sed_locations = 1;
            links = var->input->slink;
            nodes = var->input->snode;
            var->input->hnode[1] = 2;
            var->input->hlink[1] = 1;
        }
        links[1] = c.link;
        nodes[1] = c.node;
        capture();
        EXPECT_FALSE(chan_check_output_locations(var.get()));
        // Messages are compared whole: record number, file, the node or link named and the valid
        // range.
        EXPECT_EQ(captured(), c.message);
        // A bad location returns false and sets ERR_STOP.
        EXPECT_EQ(errptr.code, ERR_STOP);
    }
}

TEST(ChannelCards, KeywordsAnyCaseWholeWords) {
    struct card_case {
        const char* line;
        int code;
        const char* rest;
    };
    // Leading blanks and tabs are skipped, and the word is matched in any case and as a whole:
    // linksx is no card, though its word is still consumed; a comma does not end a word; aliases
    // such as GW_BED_CONDUCTIVITY and break_erode map to their cards.
    const std::vector<card_case> cases = {
        {"LINK 1", CC_LINK, " 1"},
        {"  \tLink\t2", CC_LINK, "\t2"},
        {"links 3", CC_LINKS, " 3"},
        {"linksx 3", CC_OTHER, " 3"},
        {"link,1", CC_OTHER, ""},
        {"", CC_OTHER, ""},
        {"   \t ", CC_OTHER, ""},
        {"STRUCTTYPE WEIR", CC_STRUCTTYPE, " WEIR"},
        {"GW_BED_CONDUCTIVITY 1e-5", CC_K_RIVER, " 1e-5"},
        {"Trapezoid_Erode_Subsurface", CC_TRAPEZOID_SUBSURFACE_ERODE, ""},
        {"break_erode", CC_BREAKPOINT_ERODE, ""},
        {"x_y 1 2", CC_X_Y, " 1 2"},
        {"STREAMCELLS 4", CC_STREAMCELLS, " 4"},
        // A carriage return is a blank.
        {"TRAPEZOID\r", CC_TRAPEZOID, "\r"},
        {"Link\r3", CC_LINK, "\r3"},
    };
    for (const card_case& c : cases) {
        // dqGetChannelCard consumes the first word of the line, and rest() is what follows it,
        // separator included.
        da_line line(c.line);
        EXPECT_EQ(dqGetChannelCard(line), c.code) << c.line;
        EXPECT_STREQ(line.rest(), c.rest) << c.line;
    }
}
