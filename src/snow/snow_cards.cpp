/*
 * Lists the snow, frozen-ground and permafrost cards as a constexpr table that maps each card name
 * to a snow_options member. The table is bundled with the group's reset and its derivation step
 * into the section that the card reader uses. After reading, snow_derive_switches copies the
 * options into the run's snow switches; for the number cards, the presence flags become the
 * switches. Two openers then open the permafrost temperature output and the initial SWE map when
 * the cards ask for them.
 */
#include "snow/snow_cards.h"

#include <string>

#include "framework/run_state.h"
#include "input/cards.h"
#include "input/openfiles.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"

// Lets the card builders reach snow_options through the records' slot for dq_group_snow; the cast
// relies on that slot holding a snow_options.
template <> inline snow_options& dq_record_of<snow_options>(dq_records& r) {
    return *static_cast<snow_options*>(r.group[dq_group_snow]);
}

namespace {

using namespace dq_build;

// Pairs a member pointer with its name turned into a string, so the card's field and its label
// come from the same token.
#define SNOW(m) dq_member<&snow_options::m>(#m)
// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, SNOW(x##_file), SNOW(x))
// A number card whose field is x and whose presence flag is x_given.
#define NUMBER_GIVEN(w, x) number(w, SNOW(x), SNOW(x##_given))

// Each entry binds a card name to its store: a flag, a number with an optional presence flag and
// range check, a file name with its flag, or a value-or-file action. Both permafrost cards store
// their file name in the same gipl_file field.
constexpr dq_card CARDS[] = {
    // snow
    flag("snow_canopy_intercept", SNOW(snow_canopy_intercept)),
    flag("nwsrfs_snow", SNOW(nwsrfs_snow)),
    flag("nwsrfs_snow_w_rad", SNOW(nwsrfs_snow_w_rad)),
    flag("eb_snow", SNOW(eb_snow)),
    flag("hy_snow", SNOW(hy_snow)),
    flag("reb_snow", SNOW(reb_snow)),
    flag("nwsrfs_retention", SNOW(nwsrfs_retention)),
    flag("snap_retention", SNOW(snap_retention)),
    flag("multiple_melt_waves", SNOW(multiple_melt_waves)),
    flag("snap_snow_depth", SNOW(snap_snow_depth)),
    flag("snow_no_infiltrate", SNOW(snow_no_infiltrate)),
    flag("snow_calibrate", SNOW(snow_calibrate)),
    inert("tobus_waves"),
    // melt factors and the catch correction scale water, shares and weights are fractions
    NUMBER_GIVEN("nwsrfs_mf_max", nwsrfs_mf_max).within(phys_bound::non_negative),
    NUMBER_GIVEN("nwsrfs_mf_min", nwsrfs_mf_min).within(phys_bound::non_negative),
    NUMBER_GIVEN("nwsrfs_fr_use", nwsrfs_fr_use).within(phys_bound::fraction),
    NUMBER_GIVEN("nwsrfs_scf", nwsrfs_scf).within(phys_bound::non_negative),
    NUMBER_GIVEN("nwsrfs_tipm", nwsrfs_tipm).within(phys_bound::fraction),
    NUMBER_GIVEN("nwsrfs_nmf", nwsrfs_nmf).within(phys_bound::non_negative),
    NUMBER_GIVEN("nwsrfs_fua", nwsrfs_fua),
    NUMBER_GIVEN("nwsrfs_plwhc", nwsrfs_plwhc).within(phys_bound::fraction),
    NUMBER_GIVEN("snow_temp_base", snow_temp_base),
    NUMBER_GIVEN("snow_pxtemp", snow_pxtemp),
    number("nwsrfs_mf_constant", SNOW(nwsrfs_mf_constant)),
    FILE_FLAG("nwsrfs_elev_snow", nwsrfs_elev_snow),
    file("snow_swe_file", SNOW(snow_swe_file), SNOW(snow_swe_file_given)),
    file("snow_sd_file", SNOW(snow_sd_file), SNOW(snow_sd_file_given)),
    FILE_FLAG("snow_temp", snow_temp),
    action_on("init_swe_depth", dq_act_value_or_name, SNOW(init_swe_depth),
              SNOW(init_swe_depth_value), SNOW(init_swe_depth_file)),

    // frozen ground and permafrost
    flag("cfgi", SNOW(cfgi)),
    number("cfgi_index", SNOW(cfgi_index)),
    number("cfgi_k", SNOW(cfgi_k)),
    flag("gtfsm", SNOW(gtfsm)),
    file("permafrost_gipl", SNOW(gipl_file), SNOW(permafrost_gipl)),
    file("multi_layer_infil_gipl", SNOW(gipl_file), SNOW(multi_layer_infil_gipl)),
    file("out_gipl_temp", SNOW(out_gipl_temp_file)),
    number("gipl_timestep", SNOW(gipl_timestep), SNOW(gipl_timestep_flag)),
};

#undef SNOW
#undef FILE_FLAG
#undef NUMBER_GIVEN

// The section holds the group id, the cards, the reset that gives a reading a fresh group, and the
// derivation that runs after it.
constexpr dq_card_section SECTION{dq_group_snow, CARDS, dq_reset_group<snow_options>,
                                  snow_derive_switches};

} // namespace

const dq_card_section& snow_card_section() {
    return SECTION;
}

void snow_derive_switches(main_var_struct* var) {
    // An event run returns here and leaves the switches as they were.
    if (!var->long_term) return;
    const snow_options& o = *var->snow_opts;
    snow_switches& sw = var->snow->sw;
    sw.snow_canopy_intercept = o.snow_canopy_intercept;
    sw.nwsrfs_snow = o.nwsrfs_snow;
    sw.nwsrfs_snow_w_rad = o.nwsrfs_snow_w_rad;
    sw.eb_snow = o.eb_snow;
    sw.hy_snow = o.hy_snow;
    sw.reb_snow = o.reb_snow;
    sw.nwsrfs_retention = o.nwsrfs_retention;
    sw.snap_retention = o.snap_retention;
    sw.multiple_melt_waves = o.multiple_melt_waves;
    sw.snap_snow_depth = o.snap_snow_depth;
    // For number cards the switch records only whether the card was given; the values themselves
    // stay in the option group.
    sw.nwsrfs_mf_max = o.nwsrfs_mf_max_given;
    sw.nwsrfs_mf_min = o.nwsrfs_mf_min_given;
    sw.nwsrfs_fr_use = o.nwsrfs_fr_use_given;
    sw.nwsrfs_scf = o.nwsrfs_scf_given;
    sw.nwsrfs_tipm = o.nwsrfs_tipm_given;
    sw.nwsrfs_nmf = o.nwsrfs_nmf_given;
    sw.nwsrfs_fua = o.nwsrfs_fua_given;
    sw.nwsrfs_plwhc = o.nwsrfs_plwhc_given;
    sw.snow_temp_base = o.snow_temp_base_given;
    sw.snow_pxtemp = o.snow_pxtemp_given;
    sw.nwsrfs_elev_snow = o.nwsrfs_elev_snow;
    // The elevation file name is copied only when its flag is on.
    if (sw.nwsrfs_elev_snow == 1) sw.nwsrfs_elev_snow_file = o.nwsrfs_elev_snow_file;
    sw.cfgi_index = o.cfgi_index;
    sw.cfgi_k = o.cfgi_k;
    // The CFGI card sets cfgi_flag, which alloc_snow_arrays tests before making the temperature
    // register.
    sw.cfgi_flag = o.cfgi;
    sw.gtfsm = o.gtfsm;
}

void snow_open_gipl_output(main_var_struct* var) {
    snow_options& o = *var->snow_opts;
    // Either permafrost card opens the same output file for writing.
    if (o.permafrost_gipl == 1 || o.multi_layer_infil_gipl == 1)
        open_option_file(var->snow->out_gipl_temp_fp, o.out_gipl_temp_file, "w",
                         "permafrost_temperature_output");
}

void snow_open_swe_hotstart(main_var_struct* var) {
    snow_options& o = *var->snow_opts;
    // An event run ignores the card, so its map need not exist.
    if (o.init_swe_depth == 1 && var->long_term)
        open_option_file(var->snow->init_swe_depth_fp, o.init_swe_depth_file, "r",
                         "SWE input hotstart");
}
