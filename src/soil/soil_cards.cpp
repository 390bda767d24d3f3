/*
 * Declares the soil option group's cards in one constant table and hands them to the card reader
 * as a section, together with the group's reset and the derivation step. soil_derive_settings then
 * turns the read options into the soil state's switches, its depths in centimetres and its file
 * names. The generic builders reach the group through the dq_record_of specialisation.
 * soil_layer_depths_defaulted is called separately and fills zero layer depths from the
 * soil-moisture depth.
 */
#include "soil/soil_cards.h"

#include <cstdio>
#include <string>

#include "framework/run_state.h"
#include "input/cards.h"
#include "input/input_view.h"
#include "input/options.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"

// Lets the generic card builders find the soil group: the slot at dq_group_soil is cast to
// soil_options, so whatever is installed in that slot must be of that type.
template <> inline soil_options& dq_record_of<soil_options>(dq_records& r) {
    return *static_cast<soil_options*>(r.group[dq_group_soil]);
}

namespace {

using namespace dq_build;

// choose_keyword maps the card's word to the stored value, here geom to 2 and arit to 1. The last
// argument is KEEP for this option and the C option, and 0 for the upper option.
bool act_richards_k(dq_reader& r, const dq_card& c) {
    return choose_keyword(r, c, {{"geom", 2}, {"arit", 1}}, KEEP);
}
bool act_richards_c(dq_reader& r, const dq_card& c) {
    return choose_keyword(r, c, {{"have", 2}, {"broo", 1}}, KEEP);
}
bool act_richards_upper(dq_reader& r, const dq_card& c) {
    return choose_keyword(r, c, {{"gree", 2}, {"aver", 3}}, 0);
}

// SOIL(m) names a soil_options member together with its name as text, so each card row states the
// member only once.
#define SOIL(m) dq_member<&soil_options::m>(#m)
// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, SOIL(x##_file), SOIL(x))

// Each row ties a card word to the member or members it writes. The sacramento and sacramento_pars
// rows fill the same two members, so either word sets the file and switches the model on.
constexpr dq_card CARDS[] = {
    // infiltration and soils
    flag("no_cont_inf_redist", SOIL(no_cont_inf_redist)),
    file("soil_type_map", SOIL(soil_type_map_file)),
    file("soil_layer_input_file", SOIL(soil_layer_input_file)),
    FILE_FLAG("conductivity", conductivity),
    FILE_FLAG("capillary", capillary),
    FILE_FLAG("porosity", porosity),
    FILE_FLAG("pore_index", pore_index),
    FILE_FLAG("residual_sat", residual_sat),
    make("moisture", dq_shape::file_keep, SOIL(moisture_file), SOIL(moisture)),
    number("soil_moist_depth", SOIL(soil_moist_depth)),
    number("top_layer_depth", SOIL(top_layer_depth)),
    number("mixing_layer_depth", SOIL(mixing_layer_depth)),
    number("richards_weight", SOIL(richards_weight)),
    number("richards_dtheta_max", SOIL(richards_dtheta_max)),
    number("richards_iter_max", SOIL(richards_iter_max)),
    action_on("richards_k_option", act_richards_k, SOIL(richards_k_option)),
    action_on("richards_c_option", act_richards_c, SOIL(richards_c_option)),
    action_on("richards_upper_option", act_richards_upper, SOIL(richards_upper_option)),
    FILE_FLAG("read_sm_hotstart", read_sm_hotstart),
    file("sacramento", SOIL(sacramento_file), SOIL(sacramento)),
    file("sacramento_pars", SOIL(sacramento_file), SOIL(sacramento)),
    flag("topo_index", SOIL(topo_index)),
    flag("topo_index_cgs", SOIL(topo_index_cgs)),
    FILE_FLAG("conceptual_gw", conceptual_gw),
};

#undef SOIL
#undef FILE_FLAG

// The section bundles the group id, the cards, the fresh-group reset and soil_derive_settings as
// the derivation step.
constexpr dq_card_section SECTION{dq_group_soil, CARDS, dq_reset_group<soil_options>,
                                  soil_derive_settings};

} // namespace

const dq_card_section& soil_card_section() {
    return SECTION;
}

void soil_derive_settings(main_var_struct* var) {
    const soil_options& o = *var->soil_opts;
    const input_state& in = *input_view(var);
    soil_state& s = *var->soil;
    // Methods 1 and 2 are Green-Ampt and redistribution, as the two flags below name them; 3 and 4
    // use their own tables.
    const int method = var->job->infil_method;
    const bool green_ampt = method == 1, redist = method == 2;
    // The layered and Richards methods take these parameters from their own soil tables.
    const bool own_tables = method == 3 || method == 4;
    // With a mapping table the initial moisture may come from the table.
    s.moisture = own_tables ? 0 : (var->options->mapping_table ? 1 : o.moisture);
    s.moisture_uniform = 0;
    s.uniform_moisture = 0.15;
    // The table's G&A Infiltration section gives all five maps where they can be used.
    const int table =
        (!green_ampt && !redist && var->long_term == 0) ? 0 : in.mtable_flags.ga_infiltration;
    // A map is read when its own card or the table asks for it, and never with method 3 or 4.
    s.conductivity = !own_tables && (o.conductivity || table);
    s.capillary = !own_tables && (o.capillary || table);
    s.porosity = !own_tables && (o.porosity || table);
    s.pore_index = !own_tables && (o.pore_index || table);
    s.residual_sat = !own_tables && (o.residual_sat || table);
    // Depths arrive in metres and are held in centimetres.
    s.soil_moist_depth = o.soil_moist_depth * 100.0;
    s.top_layer_depth = o.top_layer_depth * 100.0;
    s.mixing_layer_depth = o.mixing_layer_depth * 100.0;
    // The topographic index and the Sacramento file only count when the Sacramento model is on;
    // otherwise both are cleared, so later steps see neither.
    s.topo_index = o.sacramento ? o.topo_index : 0;
    s.sacramento_file = o.sacramento ? o.sacramento_file : std::string();
    // Likewise, the conceptual groundwater settings are kept only when that option equals 1.
    s.topo_index_cgs = o.conceptual_gw == 1 ? o.topo_index_cgs : 0;
    s.conceptual_gw_file = o.conceptual_gw == 1 ? o.conceptual_gw_file : std::string();
    // snprintf copies into the fixed buffer, cutting a longer name at the buffer's size and always
    // ending it with a terminator.
    std::snprintf(s.soil_type_map_file, sizeof s.soil_type_map_file, "%s",
                  o.soil_type_map_file.c_str());
}

void soil_layer_depths_defaulted(main_var_struct* var) {
    soil_state& s = *var->soil;
    // The 1e-16 threshold treats tiny depths as unset. The top layer is defaulted first, so a zero
    // mixing depth takes the already-defaulted top depth; for example, soil 50, top 0 and mixing 0
    // give 50 and 50.
    if (s.top_layer_depth < 1e-16) s.top_layer_depth = s.soil_moist_depth;
    if (s.mixing_layer_depth < 1e-16) s.mixing_layer_depth = s.top_layer_depth;
}
