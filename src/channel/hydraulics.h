// Hydraulic state of the channel nodes: converts between flow area, depth, water-surface
// elevation, top width and conveyance for every node of every stream link (trapezoid,
// compound trapezoid, breakpoint tables); lake and structure links are left alone. Called by
// the channel set-up, the channel step, the routing scheme, the overland-channel exchange,
// groundwater and the end-of-event bed update.
//
// Modes: EX_AREA_TO_DEPTH (1) reads `area` and writes `chan_depth`, `yp` and `conv`;
// EX_STAGE_TO_AREA (2) reads `yp` and writes `area`, `topw`, `conv` and `dconv`. Any other
// mode changes nothing. Lengths in m, areas in m2, conveyance in m3/s.
#pragma once

class main_var_struct;
struct channel_state;

enum ex_section_mode : int {
    EX_AREA_TO_DEPTH = 1, // flow area -> depth, water-surface elevation, conveyance
    EX_STAGE_TO_AREA = 2, // water-surface elevation -> area, top width, conveyance, dK/dy
};

// Converts the state of all stream-link nodes of `chan` (links 1..links, nodes 1..nx[link])
// in place; the flow areas are those of `area` (the channel's own, or the routing scheme's
// trial areas). Trapezoid parameters are read at [node][ldex[link]]. A node above its
// breakpoint table is extrapolated and sets xsec_table_exceeded to 1 (never cleared here).
// The first error prints its lines, stores code 4000 in the error record and ends the call;
// nodes processed before it keep their new values.
void ex_section(channel_state& chan, int mode, double** area);

// ex_section on the run state's own arrays.
void ex_section_all(main_var_struct* var, int mode);
// ex_section on the run state's arrays with the flow areas of `area` (the routing scheme's
// trial areas, or the run state's own).
void ex_section_on(main_var_struct* var, int mode, double** area);

// Conveyance (m3/s) of the section of node `node` of stream link `link` at `depth` m above its
// bed, from the same forms as EX_STAGE_TO_AREA; 0 for no depth or a link without a section.
// Nothing is written.
double section_conveyance(const channel_state& chan, int node, int link, double depth);
