/*
 * Holds the card table of the quality option group and the step that turns those options into run
 * switches. Plain cards store straight into quality_options members named through the QUALITY
 * macro. Action cards run the act_ functions instead. The nutrient action cards need a NUTRIENTS
 * card first, because they write into the nutr record that card creates. The section pairs the
 * table with the group's reset and with quality_derive_switches, which copies the options into the
 * quality state.
 */
#include "quality/quality_cards.h"

#include <cctype>
#include <memory>
#include <string>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/cards.h"
#include "input/nutrient_options.h"
#include "input/options.h"
#include "input/setup_books.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"

// Reaches the quality group through its slot in r.group with an unchecked cast, so that slot must
// hold a quality_options object.
template <> inline quality_options& dq_record_of<quality_options>(dq_records& r) {
    return *static_cast<quality_options*>(r.group[dq_group_quality]);
}

namespace {

using namespace dq_build;

// Ends the reading with error 79: a nutrient card stands before NUTRIENTS.
bool need_nutrients(dq_reader& r, const char* group) {
    // The nutr record exists only after a NUTRIENTS card has run act_nutrients. Otherwise the
    // card's name goes into errptr for the message before the error is raised.
    if (dq_record_of<quality_options>(r.rec).nutr != nullptr) return true;
    errptr.name = group;
    raise_error(ERR_NUTRIENTS_CARD_ORDER);
    return false;
}

// Dereferences nutr without a check, so each caller runs need_nutrients first.
nutr_options& nutrients_of(dq_reader& r) {
    return *dq_record_of<quality_options>(r.rec).nutr;
}

// Stores word as a file name in dest, with its length bounded by DQ_LONG_FILE_NAME_MAX.
bool put_name(dq_reader& r, std::string& dest, const std::string& word) {
    return card_name(r, dest, DQ_LONG_FILE_NAME_MAX, word);
}

// The found result is dropped, so only a failing read makes this return false; an absent word
// still returns true with word as the call left it.
bool take_word(dq_reader& r, std::string& word) {
    bool found = false;
    return next_card_word(r, word, found);
}

// A repeated NUTRIENTS card starts again from an empty record.
bool act_nutrients(dq_reader& r, const dq_card&) {
    // make_unique replaces any earlier record, so nutrient cards read before a repeated NUTRIENTS
    // card are lost.
    dq_record_of<quality_options>(r.rec).nutr = std::make_unique<nutr_options>();
    return true;
}

bool act_aq_env(dq_reader& r, const dq_card&) {
    if (!need_nutrients(r, "AQ_ENV")) return false;
    std::string file;
    if (!take_word(r, file)) return false;
    return put_name(r, nutrients_of(r).aqenv.file, file);
}

// Initial condition i: nothing (kind 2), a uniform value (kind 3) or a map file (kind 1).
template <class Input> bool nutrient_init(dq_reader& r, Input& in, int i) {
    std::string word;
    bool found = false;
    // A failing read ends the card, while a missing word is not a failure and only leaves found
    // false.
    if (!next_card_word(r, word, found)) return false;
    double v = 0.0;
    if (!found) {
        in.kind[i] = 2;
    } else if (scan_card_number(word, v)) {
        in.kind[i] = 3;
        in.value[i] = v;
    } else {
        in.kind[i] = 1;
        return put_name(r, in.file[i], word);
    }
    return true;
}

bool act_ov_init(dq_reader& r, const dq_card& c) {
    if (!need_nutrients(r, "OV_INIT_XXX")) return false;
    // c.index picks the constituent slot from the table: 0 to 11 for the overland cards, 0 to 8
    // for the stream cards.
    return nutrient_init(r, nutrients_of(r).ov_input, c.index);
}

bool act_st_init(dq_reader& r, const dq_card& c) {
    if (!need_nutrients(r, "ST_INIT_XXX")) return false;
    return nutrient_init(r, nutrients_of(r).st_input, c.index);
}

template <class Output> bool nutrient_output(dq_reader& r, Output& out, int i) {
    std::string file;
    if (!take_word(r, file)) return false;
    // Marks output i on, then records its file name, so one card with one word does both.
    out.flag[i] = 1;
    return put_name(r, out.file[i], file);
}

bool act_out_ov(dq_reader& r, const dq_card& c) {
    if (!need_nutrients(r, "OUT_OV_XX")) return false;
    return nutrient_output(r, nutrients_of(r).ov_output, c.index);
}

bool act_out_st(dq_reader& r, const dq_card& c) {
    if (!need_nutrients(r, "OUT_ST_XX")) return false;
    return nutrient_output(r, nutrients_of(r).st_output, c.index);
}

bool act_out_hyd(dq_reader& r, const dq_card& c) {
    if (!need_nutrients(r, "OUT_HYD_XXX")) return false;
    return nutrient_output(r, nutrients_of(r).oh_output, c.index);
}

// The first property card creates the record of twelve zero values; a value left out is 0.
bool act_kvl_property(dq_reader& r, const dq_card& c) {
    double v = 0.0;
    // The card word is upper-cased only to label read_optional_double's message; no3_km, for
    // example, gives "NO3_KM value".
    std::string what = c.word;
    for (char& ch : what)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!read_optional_double(r.line, read_place{r.path, r.line_number}, (what + " value").c_str(),
                              &v))
        return false;
    quality_options& o = dq_record_of<quality_options>(r.rec);
    // The record is created on the first property card, so it exists only when some property is
    // given. Later cards then fill their own index from 0 to 11 in the same record.
    if (o.kvl_nutrient_properties == nullptr)
        o.kvl_nutrient_properties = std::make_unique<KVLNutrientProperties>();
    o.kvl_nutrient_properties->value[c.index] = v;
    return true;
}

// Pairs a pointer to a quality_options member with the member's own name as text, for the card
// entries below.
#define QUALITY(m) dq_member<&quality_options::m>(#m)
// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, QUALITY(x##_file), QUALITY(x))
// A number card whose field is x and whose presence flag is x_given.
#define NUMBER_GIVEN(w, x) number(w, QUALITY(x), QUALITY(x##_given))

// Cards with within(non_negative) bound their values to non-negative numbers. soil_contam writes
// the same field as soil_con_trans. The nutrients flag card also runs act_nutrients, which creates
// the record every nutrient action card after it needs.
constexpr dq_card CARDS[] = {
    // sediment
    NUMBER_GIVEN("soil_erosion", soil_erosion),
    flag("adjust_channel_bed", QUALITY(adjust_channel_bed)),
    number("sand_size", QUALITY(sand_size)),
    number("silt_size", QUALITY(silt_size)),
    number("clay_size", QUALITY(clay_size)),
    number("water_temp", QUALITY(water_temp)),
    number("sed_porosity", QUALITY(sed_porosity)),
    FILE_FLAG("in_sed_loc", in_sed_loc),
    FILE_FLAG("outlet_sed_tss", outlet_sed_tss),
    FILE_FLAG("out_tss_loc", out_tss_loc),
    FILE_FLAG("adjust_elev", adjust_elev),
    file("vol_sed_susp", QUALITY(vol_sed_susp), QUALITY(vol_sed_susp_given)),
    file("max_sed_flux", QUALITY(max_sed_flux), QUALITY(max_sed_flux_given)),
    file("net_sed_volume", QUALITY(net_sed_volume), QUALITY(net_sed_volume_given)),
    file("outlet_sed_flux", QUALITY(outlet_sed_flux_file)),
    file("out_sed_loc", QUALITY(out_sed_loc_file)),
    file("soil_erodability", QUALITY(soil_erodability_file)),
    file("crop_management", QUALITY(crop_management_file)),
    file("conservation_practice", QUALITY(conservation_practice_file)),
    file("sand_map", QUALITY(sand_map_file)),
    file("silt_map", QUALITY(silt_map_file)),

    // contaminants
    FILE_FLAG("contam_map", contam_map),
    flag("chan_con_trans", QUALITY(chan_con_trans)),
    flag("ov_con_trans", QUALITY(ov_con_trans)),
    flag("all_contam_output", QUALITY(all_contam_output)),
    flag("soil_static_conc", QUALITY(soil_static_conc)),
    flag("soil_noflux", QUALITY(soil_noflux)),
    flag("sediment_contam", QUALITY(sediment_contam)),
    flag("soil_con_trans", QUALITY(soil_con_trans)),
    flag("soil_contam", QUALITY(soil_con_trans)),
    number("chan_decay_coef", QUALITY(chan_decay_coef)).within(phys_bound::non_negative),
    number("chan_disp_coef", QUALITY(chan_disp_coef)).within(phys_bound::non_negative),
    number("init_chan_conc", QUALITY(init_chan_conc)).within(phys_bound::non_negative),
    number("ov_decay_coef", QUALITY(ov_decay_coef)).within(phys_bound::non_negative),
    number("ov_disp_coef", QUALITY(ov_disp_coef)).within(phys_bound::non_negative),
    number("ov_uptake_rate", QUALITY(ov_uptake_rate)).within(phys_bound::non_negative),
    number("ov_mass_load", QUALITY(ov_mass_load)).within(phys_bound::non_negative),
    number("kinetics_timestep_factor", QUALITY(kinetics_timestep_factor)),
    number("soil_kinetics_timestep_factor", QUALITY(soil_kinetics_timestep_factor)),
    FILE_FLAG("ov_point_source", ov_point_source),
    FILE_FLAG("ov_con_map", ov_con_map),
    FILE_FLAG("out_dep_location", out_dep_location),
    FILE_FLAG("out_con_location", out_con_location),
    FILE_FLAG("out_mass_location", out_mass_location),
    FILE_FLAG("sourcefile", sourcefile),

    // nutrients
    flag("nutrients", QUALITY(nutrients)).then(act_nutrients),
    action("aq_env", act_aq_env),
    action("ov_init_no2", act_ov_init, 0),
    action("ov_init_no3", act_ov_init, 1),
    action("ov_init_nh4", act_ov_init, 2),
    action("ov_init_on", act_ov_init, 3),
    action("ov_init_op", act_ov_init, 4),
    action("ov_init_dp", act_ov_init, 5),
    action("ov_init_alg", act_ov_init, 6),
    action("ov_init_cbod", act_ov_init, 7),
    action("ov_init_do", act_ov_init, 8),
    action("ov_doc_init", act_ov_init, 9),
    action("ov_doc_foc", act_ov_init, 10),
    action("ov_dispersion", act_ov_init, 11),
    action("st_init_no2", act_st_init, 0),
    action("st_init_no3", act_st_init, 1),
    action("st_init_nh4", act_st_init, 2),
    action("st_init_on", act_st_init, 3),
    action("st_init_op", act_st_init, 4),
    action("st_init_dp", act_st_init, 5),
    action("st_init_alg", act_st_init, 6),
    action("st_init_cbod", act_st_init, 7),
    action("st_init_do", act_st_init, 8),
    action("out_ov_no2", act_out_ov, 0),
    action("out_ov_no3", act_out_ov, 1),
    action("out_ov_nh4", act_out_ov, 2),
    action("out_ov_on", act_out_ov, 3),
    action("out_ov_op", act_out_ov, 4),
    action("out_ov_dp", act_out_ov, 5),
    action("out_ov_alg", act_out_ov, 6),
    action("out_ov_cbod", act_out_ov, 7),
    action("out_ov_do", act_out_ov, 8),
    action("out_st_no2", act_out_st, 0),
    action("out_st_no3", act_out_st, 1),
    action("out_st_nh4", act_out_st, 2),
    action("out_st_on", act_out_st, 3),
    action("out_st_op", act_out_st, 4),
    action("out_st_dp", act_out_st, 5),
    action("out_st_alg", act_out_st, 6),
    action("out_st_cbod", act_out_st, 7),
    action("out_st_do", act_out_st, 8),
    action("out_hyd_no2", act_out_hyd, 0),
    action("out_hyd_no3", act_out_hyd, 1),
    action("out_hyd_nh4", act_out_hyd, 2),
    action("out_hyd_on", act_out_hyd, 3),
    action("out_hyd_op", act_out_hyd, 4),
    action("out_hyd_dp", act_out_hyd, 5),
    action("out_hyd_alg", act_out_hyd, 6),
    action("out_hyd_cbod", act_out_hyd, 7),
    action("out_hyd_do", act_out_hyd, 8),
    FILE_FLAG("total_ov_n", total_ov_n),
    FILE_FLAG("total_ov_p", total_ov_p),
    FILE_FLAG("total_chan_n", total_chan_n),
    FILE_FLAG("total_chan_kn", total_chan_kn),
    FILE_FLAG("total_chan_p", total_chan_p),
    number("chan_ph", QUALITY(chan_ph)),
    code("soils_kvl_p", 2, QUALITY(soils_kvl_p)),
    code("soils_kvl_n", 2, QUALITY(soils_kvl_n)),
    code("soils_kvl_c", 2, QUALITY(soils_kvl_c)),
    action("no2_km", act_kvl_property, 0),
    action("no3_km", act_kvl_property, 1),
    action("nh4_km", act_kvl_property, 2),
    action("on_km", act_kvl_property, 3),
    action("op_km", act_kvl_property, 4),
    action("dp_km", act_kvl_property, 5),
    action("no2_koc", act_kvl_property, 6),
    action("no3_koc", act_kvl_property, 7),
    action("nh4_koc", act_kvl_property, 8),
    action("on_koc", act_kvl_property, 9),
    action("op_koc", act_kvl_property, 10),
    action("dp_koc", act_kvl_property, 11),
    inert("ntr_sum"),
};

#undef QUALITY
#undef FILE_FLAG
#undef NUMBER_GIVEN

// Binds the group id, the card table, the reset for quality_options and quality_derive_switches
// into the one section this file exposes.
constexpr dq_card_section SECTION{dq_group_quality, CARDS, dq_reset_group<quality_options>,
                                  quality_derive_switches};

} // namespace

// SECTION is a namespace-scope constant, so the returned reference stays valid for the whole
// program.
const dq_card_section& quality_card_section() {
    return SECTION;
}

void quality_derive_switches(main_var_struct* var) {
    // Both quality_opts and quality must already exist, since they are dereferenced without a
    // check.
    const quality_options& o = *var->quality_opts;
    quality_state& q = *var->quality;
    q.ov_con_trans = o.ov_con_trans;
    // Overland transport also turns on ov_contaminants and con_trans. With ov_con_trans 0, those
    // two switches keep whatever they held before.
    if (q.ov_con_trans == 1) {
        q.ov_contaminants = 1;
        q.con_trans = 1;
    }
    q.kinetics_timestep_factor = o.kinetics_timestep_factor;
    // Taken before the channel-method test, so the sediment switches are handed on whatever the
    // channel routing.
    input_sed_switches_taken(var, o.soil_erosion_given, o.adjust_channel_bed);
    // The channel's constituent settings count with explicit channel routing only
    // (CHAN_EXPLIC, DIFFUSIVE_WAVE).
    if (var->job->chan_method != 3) return;
    q.chan_decay_coef_per_day = o.chan_decay_coef;
    q.chan_disp_coef = o.chan_disp_coef;
    q.init_chan_conc = o.init_chan_conc;
    q.out_con_location = o.out_con_location;
    q.out_mass_location = o.out_mass_location;
    q.chan_con_trans = o.chan_con_trans;
    // con_trans is only ever set to 1 in this function, never cleared, so overland or channel
    // transport each leaves it on.
    if (q.chan_con_trans == 1) q.con_trans = 1;
}
