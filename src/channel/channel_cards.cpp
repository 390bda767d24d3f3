#include "channel/channel_cards.h"

#include <string>

#include "channel/channel_messages.h"
#include "channel/channel_options.h"
#include "channel/channel_state.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/cards.h"
#include "input/input_view.h"
#include "subsurface/subsurface_options.h"

template <> inline channel_options& dq_record_of<channel_options>(dq_records& r) {
    return *static_cast<channel_options*>(r.group[dq_group_channel]);
}

namespace {

using namespace dq_build;

// Routing method codes of the job record (card CHAN_*).
constexpr int CHAN_DRAIN = 2;
constexpr int CHAN_EXPLIC = 3;
constexpr int CHAN_MESH = 4;

// M_LAKE: the lake bed's thickness (0 when left out, and refused), and the option switch, which the
// card clears. fields: exponent, switch.
bool act_m_lake(dq_reader& r, const dq_card& c) {
    *static_cast<int*>(c.fields[1].at(r.rec)) = 0;
    // The lake bed's thickness divides every exchange with the aquifer.
    const read_place at{r.path, r.line_number};
    auto* thickness = static_cast<double*>(c.fields[0].at(r.rec));
    return read_optional_double(r.line, at, "M_LAKE value", thickness) &&
           check_bound(*thickness, phys_bound::positive, at, "M_LAKE value");
}

#define CHAN(m) dq_member<&channel_options::m>(#m)
#define JOB(m) dq_member<&dunveljobcontrolrecord::m>(#m)
// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, CHAN(x##_file), CHAN(x))
// A number card whose field is x and whose presence flag is x_given.
#define NUMBER_GIVEN(w, x) number(w, CHAN(x), CHAN(x##_given))

constexpr dq_card CARDS[] = {
    // channels (the methods without a setting of the channel's own are input's cards)
    code("chan_explic", 3, JOB(chan_method), CHAN(chan_explic_option)),
    code("diffusive_wave", 3, JOB(chan_method), CHAN(chan_explic_option)),
    flag("non_ortho_channels", CHAN(chan_explic_option)),
    file("channel_input", CHAN(channel_input)),
    file("stream_cell", CHAN(stream_cell_file)),
    file("chan_point_input", CHAN(chan_point_input_file)),
    file("section_table", CHAN(section_table_file)),
    file("links", CHAN(links_file)),
    file("nodes", CHAN(nodes_file)),
    file("materials", CHAN(materials_file)),
    file("dis_profile", CHAN(dis_profile_file)),
    file("dis_profile_out", CHAN(dis_profile_out_file)),
    file("wat_surf_profile", CHAN(wat_surf_profile_file)),
    file("wat_surf_profile_out", CHAN(wat_surf_profile_out_file)),
    flag("overbank_flow", CHAN(overbank_flow)),
    NUMBER_GIVEN("overbank_max_dv", overbank_max_dv),
    flag("head_bound", CHAN(head_bound)),
    number("bound_depth", CHAN(bound_depth)),
    file("bound_ts", CHAN(bound_ts).up_to(BOUND_TS_MAX), CHAN(bound_ts_given)),
    number("k_river", CHAN(k_river)),
    number("m_river", CHAN(m_river)),
    number("first_order_chan_q", CHAN(first_order_chan_q)),
    number("max_courant_number", CHAN(max_courant_number)),
    flag("stream_loss", CHAN(stream_loss)),
    file("explic_backwater", CHAN(chan_hotstart_out_file), CHAN(explic_backwater)),
    file("write_chan_hotstart", CHAN(chan_hotstart_out_file), CHAN(write_chan_hotstart)),
    file("explic_hotstart", CHAN(chan_hotstart_in_file), CHAN(explic_hotstart)),
    file("read_chan_hotstart", CHAN(chan_hotstart_in_file), CHAN(read_chan_hotstart)),
    flag("hotstart_is_depth", CHAN(hotstart_is_depth)),
    action_on("m_lake", act_m_lake, CHAN(m_lake), CHAN(m_lake_option)),
    FILE_FLAG("lake_output", lake_output),
    FILE_FLAG("lake_pump", lake_pump),
    inert("lake"),
    inert("lake_elev"),
    inert("lakes_mask"),
    inert("lakes_elevation"),
    inert("fline"),
    echo_double("alpha", channel_msg::kEchoAlpha),
    echo_double("beta", channel_msg::kEchoBeta),
    echo_double("theta", channel_msg::kEchoTheta),
    echo_double("channel_gridsize", channel_msg::kEchoChannelGridsize),
    echo_double("q_min", channel_msg::kEchoMinimumFlow),
    echo_int("channel_deltat", channel_msg::kEchoChannelTimeStep),
    echo_int("drain_time", channel_msg::kEchoDrainageTime),
    echo_int("n_links", channel_msg::kEchoLinks),
    echo_int("max_nodes", channel_msg::kEchoNodes),
};

#undef CHAN
#undef JOB
#undef FILE_FLAG
#undef NUMBER_GIVEN

constexpr dq_card_section SECTION{dq_group_channel, CARDS, dq_reset_group<channel_options>,
                                  channel_derive_switches};

} // namespace

const dq_card_section& channel_card_section() {
    return SECTION;
}

void channel_derive_switches(main_var_struct* var) {
    const channel_options& o = *var->channel_opts;
    channel_state& ch = *var->chan;
    const int method = var->job->chan_method;
    const bool explic = method == CHAN_EXPLIC;
    ch.chan_drain = method == CHAN_DRAIN ? 1 : 0;
    ch.chan_mesh = method == CHAN_MESH ? 1 : 0;
    // The explicit routing's settings count only with it.
    ch.gst_active = explic ? 1 : 0;
    ch.overbank_flow = explic ? o.overbank_flow : 0;
    ch.write_chan_hotstart = explic && (o.explic_backwater || o.write_chan_hotstart) ? 1 : 0;
    ch.read_chan_hotstart = explic && (o.explic_hotstart || o.read_chan_hotstart) ? 1 : 0;
    // Stream-aquifer exchange always goes with simulated groundwater (a water table given).
    ch.stream_loss = explic ? o.stream_loss : 0;
    const subsurface_options& gw = *var->subsurface_opts;
    if (gw.water_table && gw.gw_simulation) ch.stream_loss = 1;
    // The hot-start names, given or not: the base name with the depth or discharge extension.
    ch.read_chan_hotstart_depth_file = o.chan_hotstart_in_file + ".dht";
    ch.read_chan_hotstart_discharge_file = o.chan_hotstart_in_file + ".qht";
    ch.write_chan_hotstart_discharge_file = o.chan_hotstart_out_file + ".qht";
    ch.write_chan_hotstart_depth_file = o.chan_hotstart_out_file + ".dht";
}

bool chan_check_courant_number(main_var_struct* var) {
    // The channel sub-step divides by the Courant limit.
    if (input_view(var)->chan_explic != 1 || var->channel_opts->max_courant_number > 0.0)
        return true;
    raise_error(ERR_STOP, channel_msg::kCourantNotPositive);
    return false;
}
