// The channel folder's option group: the settings of its cards as the card table stores them
// (the entries of those cards are the channel's card section, channel/channel_cards). The
// run-state record holds it as `var->channel_opts`; every reading of the project starts it
// afresh. What a run derives from these cards (the routing switches, the hot-start names) is in
// the channel state.
#pragma once

#include <cstddef>
#include <string>

// Longest series name BOUND_TS takes; its card refuses a longer one.
inline constexpr std::size_t BOUND_TS_MAX = 151;

// Field names follow the cards as in input's option record: card X sets the flag `x`, its file
// name `x_file` and a number `x` with the presence flag `x_given`. Kept exceptions:
// `channel_input` and `bound_ts` are names, `chan_hotstart_in_file` and `chan_hotstart_out_file`
// the base names of the hot starts read and written. File names are empty when the card was
// not given.
struct channel_options {
    // CHAN_EXPLIC, DIFFUSIVE_WAVE, NON_ORTHO_CHANNELS (the routing method is the job record's)
    int chan_explic_option = 0;
    std::string channel_input;
    std::string stream_cell_file;
    std::string chan_point_input_file;
    std::string section_table_file;
    std::string links_file;
    std::string nodes_file;
    std::string materials_file;
    std::string dis_profile_file;
    std::string dis_profile_out_file;
    std::string wat_surf_profile_file;
    std::string wat_surf_profile_out_file;
    int overbank_flow = 0;
    int overbank_max_dv_given = 0;
    double overbank_max_dv = 0.0;
    // the outlet's head boundary: a fixed depth or a time series named by BOUND_TS (a series
    // name of at most BOUND_TS_MAX characters)
    int head_bound = 0;
    double bound_depth = 0.0;
    int bound_ts_given = 0;
    std::string bound_ts;
    double k_river = 0.0;
    double m_river = 1.0;
    double first_order_chan_q = 0.0;
    // the Courant limit of the explicit routing's sub-steps (MAX_COURANT_NUMBER)
    double max_courant_number = 0.04;
    int stream_loss = 0;
    // hot starts: EXPLIC_BACKWATER or WRITE_CHAN_HOTSTART name the files written, EXPLIC_HOTSTART
    // or READ_CHAN_HOTSTART the files read
    std::string chan_hotstart_out_file;
    int explic_backwater = 0;
    int write_chan_hotstart = 0;
    std::string chan_hotstart_in_file;
    int explic_hotstart = 0;
    int read_chan_hotstart = 0;
    int hotstart_is_depth = 0;
    // channel lakes: M_LAKE (which clears m_lake_option), LAKE_OUTPUT, LAKE_PUMP
    double m_lake = 10.0;
    int m_lake_option = 0;
    int lake_output = 0;
    std::string lake_output_file;
    int lake_pump = 0;
    std::string lake_pump_file;
};
