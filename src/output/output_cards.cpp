#include "output/output_cards.h"

#include <cstdio>

#include "channel/channel_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/output_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "snow/snow_options.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// Processes whose per-cell arrays outputs read.
bool infiltration(const main_var_struct* var) {
    return input_view(var)->green_ampt != 0 || input_view(var)->inf_redist != 0 ||
           input_view(var)->inf_layered_soil != 0 || input_view(var)->inf_richards != 0;
}
bool long_term(const main_var_struct* var) {
    return var->long_term != 0;
}
// Groundwater heads are kept (read and stepped) only under a water table; other runs hold a
// zeroed work array that no inset model should take for heads.
bool water_table(const main_var_struct* var) {
    return var->subsurface_opts->water_table != 0;
}
// The channel discharges exist with explicit channel routing.
bool channel_routing(const main_var_struct* var) {
    return input_view(var)->chan_explic != 0;
}
// The groundwater-head array exists with Richards infiltration, a water table, stream losses
// and channel constituent or sediment transport.
bool groundwater_head(const main_var_struct* var) {
    return input_view(var)->inf_richards != 0 || var->subsurface_opts->water_table != 0 ||
           chan_view(var)->stream_loss != 0 || quality_view(var)->chan_con_trans != 0 ||
           input_view(var)->chan_sed_routing != 0;
}

// Channel constituents exist only in a routed channel network.
bool channel_constituents(const main_var_struct* var) {
    return quality_view(var)->chan_con_trans != 0 && input_view(var)->chan_explic != 0;
}

// Overland constituents: the card, or the sediment scheme that carries its classes as
// constituents (its reader switches the transport on later in the start-up).
bool overland_constituents(const main_var_struct* var) {
    return quality_view(var)->ov_con_trans != 0 ||
           (var->quality_opts->soil_erosion_given != 0 && var->quality_opts->soil_erosion >= 10);
}

// An output card, its switch, and the process that allocates what it reads.
struct output_card_need {
    const char* card;
    bool (*on)(const main_var_struct*);
    bool (*process)(const main_var_struct*);
    const char* process_name;
};

const output_card_need kNeeds[] = {
    {"INF_DEPTH", [](const main_var_struct* var) { return var->options->inf_depth != 0; },
     infiltration, output_msg::kNeedsInfiltration},
    {"RATE_OF_INFIL",
     [](const main_var_struct* var) { return input_view(var)->rate_of_infil != 0; }, infiltration,
     output_msg::kNeedsInfiltration},
    {"SURF_MOIST", [](const main_var_struct* var) { return var->options->surf_moist != 0; },
     infiltration, output_msg::kNeedsInfiltration},
    {"GW_RECHARGE_CUM",
     [](const main_var_struct* var) { return var->options->gw_recharge_cum != 0; }, infiltration,
     output_msg::kNeedsInfiltration},
    {"GW_RECHARGE_INC",
     [](const main_var_struct* var) { return var->options->gw_recharge_inc != 0; }, infiltration,
     output_msg::kNeedsInfiltration},
    {"IN_THETA_LOCATION",
     [](const main_var_struct* var) { return var->options->in_theta_location != 0; }, infiltration,
     output_msg::kNeedsInfiltration},
    {"WRITE_SM_HOTSTART",
     [](const main_var_struct* var) { return var->options->write_sm_hotstart != 0; }, infiltration,
     output_msg::kNeedsInfiltration},
    {"GW_OUTPUT", [](const main_var_struct* var) { return subsurface_view(var)->gw_output != 0; },
     groundwater_head, output_msg::kNeedsWaterTable},
    {"SNOW_SWE_FILE",
     [](const main_var_struct* var) { return var->snow_opts->snow_swe_file_given != 0; }, long_term,
     output_msg::kNeedsLongTerm},
    {"SNOW_SD_FILE",
     [](const main_var_struct* var) { return var->snow_opts->snow_sd_file_given != 0; }, long_term,
     output_msg::kNeedsLongTerm},
    {"SNOW_TEMP", [](const main_var_struct* var) { return var->snow_opts->snow_temp != 0; },
     long_term, output_msg::kNeedsLongTerm},
    {"XYBDYOUTPUT_GWHEAD",
     [](const main_var_struct* var) { return var->options->xy_out.gw_output_file[0] != '\0'; },
     water_table, output_msg::kNeedsWaterTable},
    {"XYBDYOUTPUT_STFLOW",
     [](const main_var_struct* var) { return var->options->xy_out.st_output_file[0] != '\0'; },
     channel_routing, output_msg::kNeedsChannel},
    {"OV_CON_MAP", [](const main_var_struct* var) { return var->quality_opts->ov_con_map != 0; },
     overland_constituents, output_msg::kNeedsOvConTrans},
    {"OUT_CON_LOCATION",
     [](const main_var_struct* var) { return quality_view(var)->out_con_location != 0; },
     channel_constituents, output_msg::kNeedsChanConTrans},
    {"OUT_MASS_LOCATION",
     [](const main_var_struct* var) { return quality_view(var)->out_mass_location != 0; },
     channel_constituents, output_msg::kNeedsChanConTrans},
};

} // namespace

int main_check_output_cards(main_var_struct* var) {
    int refused = 0;
    for (const output_card_need& n : kNeeds) {
        if (!n.on(var) || n.process(var)) continue;
        std::printf(output_msg::kCardRefused, n.card, n.process_name);
        ++refused;
    }
    // Each refused card wrote its own line.
    if (refused > 0) raise_error(ERR_STOP);
    return refused;
}
