// Options of the reservoir-model (Q8) cards: the block of output's option group (`q8`) that the
// Q8 cards fill. Output's reservoir-model files (output/q8) read it there.
#pragma once

#include <string>

// Q8 options, filled by the Q8 cards; all clear when constructed. Names are empty when their
// card was not given.
struct q8_options {
    int q8_input = 0;                   // 1 when Q8_INPUT was given
    std::string q8_input_file;          // inflow file of Q8_INPUT
    int q8_fluxes = 0;                  // 1 when Q8_FLUXES was given
    std::string q8_nodes_to_segs_file;  // link/node-to-segment list (Q8_NODES_TO_SEGS)
    std::string q8_segment_map_file;    // segment map (Q8_SEGMENT_MAP)
    std::string q8_segment_fluxes_file; // segment flux output (Q8_SEGMENT_FLUXES)
};
