// Options of the reservoir-model (Q8) cards: the block of the option record (`q8`) that the
// Q8 cards fill. The project reader points the run state's `q8_opts` at it when a Q8 card was
// given; output's reservoir-model files (output/q8) read it from there.
#pragma once

// Q8 options, filled by the Q8 cards; all clear when constructed.
struct q8_options {
    int q8_input = 0;                       // 1 when Q8_INPUT was given
    char q8_input_file[2056] = {};          // inflow file of Q8_INPUT
    int q8_fluxes = 0;                      // 1 when Q8_FLUXES was given
    char q8_nodes_to_segs_file[2056] = {};  // link/node-to-segment list (Q8_NODES_TO_SEGS)
    char q8_segment_map_file[2056] = {};    // segment map (Q8_SEGMENT_MAP)
    char q8_segment_fluxes_file[2056] = {}; // segment flux output (Q8_SEGMENT_FLUXES)
};
