/*
 * Refuses projects that ask for a process this build lacks. Each entry of kUnbuilt pairs a card
 * word with a test of the run's variables that is true when the project gave that card, whether as
 * a nonzero option flag, a method number or a non-empty output file name.
 * main_check_unbuilt_features tests the entries in table order. At the first true one it prints an
 * error naming that card, calls raise_stop and returns, so one call reports at most one card.
 */
#include "framework/unbuilt.h"

#include <cstdio>

#include "framework/errors.h"
#include "framework/run_state.h"

namespace {

// One card of a process that is not built: its word and whether the project gave it.
struct unbuilt_card {
    // The card word as it appears in the error message.
    const char* card;
    // Captureless lambdas convert to this plain function pointer, which keeps the table constexpr.
    bool (*given)(const main_var_struct&);
};

// The one list of such cards, tested in this order.
constexpr unbuilt_card kUnbuilt[] = {
    {"NUTRIENTS", [](const main_var_struct& v) { return v.options.nutrients != 0; }},
    {"Q8_INPUT", [](const main_var_struct& v) { return v.options.q8.q8_input != 0; }},
    {"Q8_FLUXES", [](const main_var_struct& v) { return v.options.q8.q8_fluxes != 0; }},
    {"LONG_TERM", [](const main_var_struct& v) { return v.options.long_term != 0; }},
    {"INF_RICHARDS", [](const main_var_struct& v) { return v.job.infil_method == 4; }},
    {"CHAN_PREISS", [](const main_var_struct& v) { return v.job.chan_method == 1; }},
    {"CHAN_DRAIN", [](const main_var_struct& v) { return v.job.chan_method == 2; }},
    {"CHAN_MESH", [](const main_var_struct& v) { return v.job.chan_method == 4; }},
    {"CHAN_BACKWATER", [](const main_var_struct& v) { return v.job.chan_method == 5; }},
    {"STREAM_LOSS", [](const main_var_struct& v) { return v.options.stream_loss != 0; }},
    {"GW_SIMULATION", [](const main_var_struct& v) { return v.options.gw_simulation != 0; }},
    {"STORM_SEWER", [](const main_var_struct& v) { return v.options.storm_sewer != 0; }},
    {"STORM_DRAIN", [](const main_var_struct& v) { return v.options.storm_drain != 0; }},
    {"SACRAMENTO", [](const main_var_struct& v) { return v.options.sacramento != 0; }},
    {"CONCEPTUAL_GW", [](const main_var_struct& v) { return v.options.conceptual_gw != 0; }},
    {"PERMAFROST_GIPL", [](const main_var_struct& v) { return v.options.permafrost_gipl != 0; }},
    {"MULTI_LAYER_INFIL_GIPL",
     [](const main_var_struct& v) { return v.options.multi_layer_infil_gipl != 0; }},
    {"SOIL_EROSION", [](const main_var_struct& v) { return v.options.soil_erosion_given != 0; }},
    {"OV_CON_TRANS", [](const main_var_struct& v) { return v.options.ov_con_trans != 0; }},
    {"CHAN_CON_TRANS", [](const main_var_struct& v) { return v.options.chan_con_trans != 0; }},
    {"SOIL_CON_TRANS", [](const main_var_struct& v) { return v.options.soil_con_trans != 0; }},
    {"SEDIMENT_CONTAM", [](const main_var_struct& v) { return v.options.sediment_contam != 0; }},
    {"OV_POINT_SOURCE", [](const main_var_struct& v) { return v.options.ov_point_source != 0; }},
    {"XYBDYOUTPUT_PTS",
     [](const main_var_struct& v) {
         // This entry and XYBDYOUTPUT_MASK split one given XY output option by input type: 1
         // counts as the mask form and any other value as points, so exactly one of the two
         // matches when the option is given.
         return v.options.xy_output_given != 0 && v.options.xy_out.input_type != 1;
     }},
    {"XYBDYOUTPUT_MASK",
     [](const main_var_struct& v) {
         return v.options.xy_output_given != 0 && v.options.xy_out.input_type == 1;
     }},
    {"XYBDYOUTPUT_OVDEP",
     [](const main_var_struct& v) { return v.options.xy_out.ov_output_file[0] != '\0'; }},
    {"XYBDYOUTPUT_GWHEAD",
     [](const main_var_struct& v) { return v.options.xy_out.gw_output_file[0] != '\0'; }},
    {"XYBDYOUTPUT_STFLOW",
     [](const main_var_struct& v) { return v.options.xy_out.st_output_file[0] != '\0'; }},
    {"XWINDOWS", [](const main_var_struct& v) { return v.options.xwindows != 0; }},
    {"ANALYZERS", [](const main_var_struct& v) { return v.options.analyzers != 0; }},
};

} // namespace

// var is dereferenced for every entry, so it must point to the run's filled variables.
void main_check_unbuilt_features(main_var_struct* var) {
    // Entries earlier in kUnbuilt win: with NUTRIENTS and GW_SIMULATION both given, only NUTRIENTS
    // is reported.
    for (const unbuilt_card& c : kUnbuilt) {
        if (!c.given(*var)) continue;
        std::printf("Error: %s is not available in this build.\n", c.card);
        raise_stop();
        return;
    }
}
