/*
 * Registers forcing's cards with the card reader and derives the forcing state from what they
 * stored. Each entry in the card table binds a card word to members of forcing_options: file
 * names, flags, codes and numbers. The table goes to the reader as one section, together with the
 * group reset and forcing_derive_switches. Derivation copies the option group into the forcing
 * state: the rain mode first, then the long-term weather and evapotranspiration switches, then
 * which parameter maps are at hand. The three checks read only the derived state, so they must run
 * after derivation, whereas the interception opener reads the options directly.
 */
#include "forcing/forcing_cards.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <string>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/calendar.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/cards.h"
#include "input/event_dates.h"
#include "input/input_view.h"
#include "input/openfiles.h"
#include "input/readprj.h"

// Gives the generic card machinery typed access to forcing's option group. The records keep each
// group as an untyped pointer in group[], and this casts the forcing slot back to forcing_options.
// The slot must really hold a forcing_options object.
template <> inline forcing_options& dq_record_of<forcing_options>(dq_records& r) {
    return *static_cast<forcing_options*>(r.group[dq_group_forcing]);
}

namespace {

using namespace dq_build;

// Stringizing makes each bound member carry its own name as text, so the name and the member
// pointer cannot drift apart.
#define FORCING(m) dq_member<&forcing_options::m>(#m)

// A file card whose name field is x_file and whose flag is x.
#define FILE_FLAG(w, x) file(w, FORCING(x##_file), FORCING(x))

// A storm's intensity and length: a negative one would only be met at the first rain step,
// far from the card that gave it, so it is refused on its line.
bool act_not_negative(dq_reader& r, const dq_card& c) {
    // peek_word only looks at the first word. The store further down reads the value again from
    // the start of r.line.
    std::size_t after = 0;
    const std::string_view word = peek_word(r.line, &after);
    // An empty word skips the range check and goes straight to the store below.
    if (!word.empty()) {
        // The label for the checked read is the card word in upper case plus " value", e.g.
        // "rain_intensity" becomes "RAIN_INTENSITY value".
        std::string what = c.word;
        for (char& ch : what)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        what += " value";
        double v = 0.0;
        // The accepted range is 0..DBL_MAX, so any negative word makes the card fail here, on its
        // own line.
        if (!checked_double_word(word, read_place{r.path, r.line_number}, what.c_str(), &v, 0.0,
                                 DBL_MAX))
            return false;
    }
    // The field's kind picks the store: integer fields are read again with their own range
    // 0..INT_MAX, and every other kind is read as a double.
    void* p = c.fields[0].at(r.rec);
    if (c.fields[0].kind == dq_kind::int_value)
        return read_card_int(r, c.word, static_cast<int*>(p), 0, INT_MAX);
    daReadDouble(r.line, static_cast<double*>(p));
    return true;
}
// A number card whose field is x and whose presence flag is x_given.
#define NUMBER_GIVEN(w, x) number(w, FORCING(x), FORCING(x##_given))

// The four weather-format cards all write the one hmet_file name but each sets its own flag, so
// after several format cards only the last name remains. precip_unif and precip_file both write
// precip_mode, and derive_rain tells them apart by its value.
constexpr dq_card CARDS[] = {
    // interception
    file("storage_capacity", FORCING(storage_capacity_file), FORCING(storage_capacity)),
    file("interception_coeff", FORCING(interception_coeff_file), FORCING(interception)),
    flag("interception", FORCING(interception), FORCING(storage_capacity)),

    // rainfall
    code("precip_unif", 0, FORCING(precip_mode)),
    action_on("rain_intensity", act_not_negative, FORCING(rain_intensity)),
    action_on("rain_duration", act_not_negative, FORCING(rain_duration)),
    file("precip_file", FORCING(precip_file), FORCING(precip_mode)),
    code("rain_inv_distance", 0, FORCING(rain_distribution)),
    code("rain_thiessen", 1, FORCING(rain_distribution)),
    flag("radar_mm", FORCING(radar_mm)),
    inert("radar_intensity"),
    FILE_FLAG("rainfall_mmph", rainfall_mmph),

    // hourly weather and evapotranspiration
    file("hmet_surfaways", FORCING(hmet_file), FORCING(hmet_surfaways)),
    file("hmet_samson", FORCING(hmet_file), FORCING(hmet_samson)),
    file("hmet_qta", FORCING(hmet_file), FORCING(hmet_qta)),
    file("hmet_ascii", FORCING(hmet_file), FORCING(hmet_ascii)),
    inert("hmet_ascii_pet"),
    file("hmet_orog_gages", FORCING(hmet_orog_gages_file), FORCING(hmet_orog_gages),
         FORCING(orogvar_hmet)),
    flag("orogvar_hmet", FORCING(orogvar_hmet)),
    NUMBER_GIVEN("hmet_elev_gage", hmet_elev_gage),
    number("hmet_xcoord_gage", FORCING(hmet_xcoord_gage)),
    number("hmet_ycoord_gage", FORCING(hmet_ycoord_gage)),
    NUMBER_GIVEN("hmet_lapse_rate", hmet_lapse_rate),
    NUMBER_GIVEN("yes_dalr_flag", yes_dalr_flag),
    NUMBER_GIVEN("veg_trans_min", veg_trans_min),
    FILE_FLAG("albedo", albedo),
    FILE_FLAG("vheight", vheight),
    FILE_FLAG("tcoeff", tcoeff),
    FILE_FLAG("canopy", canopy),
    FILE_FLAG("wilting_point", wilting_point),
    flag("et_calc_penman", FORCING(et_calc_penman)),
    flag("et_calc_deardorff", FORCING(et_calc_deardorff)),
    flag("seasonal_rs", FORCING(seasonal_rs)),
    number("seasonal_rs_spring", FORCING(seasonal_rs_spring)),
    number("seasonal_rs_fall", FORCING(seasonal_rs_fall)),
    number("seasonal_rs_summer_start", FORCING(seasonal_rs_summer_start)),
    number("seasonal_rs_summer_end", FORCING(seasonal_rs_summer_end)),
};

#undef FORCING
#undef FILE_FLAG
#undef NUMBER_GIVEN

// Binds the group id, the table, the reset that gives a fresh group before reading, and the
// derivation that runs after it.
constexpr dq_card_section SECTION{dq_group_forcing, CARDS, dq_reset_group<forcing_options>,
                                  forcing_derive_switches};

// The rain's switches; a uniform storm starts the run's calendar and its one event at START_DATE
// and START_TIME, raining from the first step, while a rain file waits for its first event (the
// run sets its clock and rain switch from these, run/driver).
void derive_rain(main_var_struct* var) {
    // All four rain switches are cleared first. A precip_mode other than 0 or 1 therefore leaves
    // the run with none of them set.
    const forcing_options& o = *var->forcing_opts;
    forcing_state& f = *var->forcing;
    f.precip_unif = 0;
    f.rain_thiessen = 0;
    f.rain_inv_distance = 0;
    f.precip_file_given = 0;
    // Mode 0 is the uniform storm: the calendar comes from the start cards, and the one event,
    // start_time and event_start_time all get the same Julian time.
    if (o.precip_mode == 0) {
        f.precip_unif = 1;
        f.rain_intensity = o.rain_intensity;
        f.rain_duration = static_cast<double>(o.rain_duration);
        set_calendar_from_start_cards(var);
        input_set_event_date(var, var->year, var->month, var->day, var->hour, var->minute);
        // The Julian time is built with zero seconds from the date that
        // set_calendar_from_start_cards just put into var.
        const double start =
            greg_2_jul(var->year, var->month, var->day, var->hour, var->minute, 0.0);
        var->start_time = start;
        var->event_start_time = start;
        input_set_event_start(var, 1, start);
    } else if (o.precip_mode == 1) {
        f.precip_file_given = 1;
        // Code 1 selects Thiessen and code 0 inverse distance; any other code leaves both off.
        if (o.rain_distribution == 1)
            f.rain_thiessen = 1;
        else if (o.rain_distribution == 0)
            f.rain_inv_distance = 1;
    }
}

} // namespace

// Returns the constant table at namespace scope, so the reference stays valid for the whole
// program.
const dq_card_section& forcing_card_section() {
    return SECTION;
}

void forcing_open_interception_maps(main_var_struct* var) {
    forcing_options& o = *var->forcing_opts;
    // Without INTERCEPTION nothing is opened. The coefficient map is tried only after the storage
    // map opens.
    if (!o.interception) return;
    const bool table = input_view(var)->mtable_flags.interception != 0;
    if (open_option_file(var->forcing->storage_capacity_fp, o.storage_capacity_file, "r",
                         "interception storage", table))
        open_option_file(var->forcing->interception_coeff_fp, o.interception_coeff_file, "r",
                         "interception coeff.", table);
}

void forcing_derive_switches(main_var_struct* var) {
    const forcing_options& o = *var->forcing_opts;
    forcing_state& f = *var->forcing;
    derive_rain(var);
    // Only long-term runs copy these switches; event runs keep whatever the state already held.
    if (var->long_term) {
        f.hmet_surfaways = o.hmet_surfaways;
        f.hmet_samson = o.hmet_samson;
        f.hmet_qta = o.hmet_qta;
        f.hmet_ascii = o.hmet_ascii;
        f.et_calc_penman = o.et_calc_penman;
        f.et_calc_deardorff = o.et_calc_deardorff;
        f.seasonal_rs = o.seasonal_rs;
        // The four seasonal dates are copied only when seasonal_rs is 1 and the spring value is
        // positive. Otherwise the state keeps the dates it had.
        if (f.seasonal_rs == 1 && o.seasonal_rs_spring > 0) {
            f.seasonal_rs_spring = o.seasonal_rs_spring;
            f.seasonal_rs_fall = o.seasonal_rs_fall;
            f.seasonal_rs_summer_start = o.seasonal_rs_summer_start;
            f.seasonal_rs_summer_end = o.seasonal_rs_summer_end;
        }
        f.hmet_orog_gages = o.hmet_orog_gages;
    }
    // The mapping table's Evapotranspiration section stands for every parameter map.
    const int et_table = input_view(var)->mtable_flags.evapotranspiration;
    // Any non-zero et_table turns on all five map switches, whether or not their cards were given.
    f.albedo = o.albedo || et_table;
    f.vheight = o.vheight || et_table;
    f.tcoeff = o.tcoeff || et_table;
    f.canopy = o.canopy || et_table;
    f.wilting_point = o.wilting_point || et_table;
}

bool forcing_check_weather_and_et_method(main_var_struct* var) {
    const forcing_state& f = *var->forcing;
    // Both methods are refused before the format clash is checked. The format pairs are checked in
    // every run, and hmet_ascii is in none of them.
    if (var->long_term && f.et_calc_penman && f.et_calc_deardorff)
        return raise_refusal(ERR_ET_METHOD_BOTH);
    if ((f.hmet_surfaways && f.hmet_samson) || (f.hmet_surfaways && f.hmet_qta) ||
        (f.hmet_qta && f.hmet_samson))
        return raise_refusal(ERR_HMET_FORMAT_BOTH);
    if (var->long_term && !f.et_calc_penman && !f.et_calc_deardorff)
        return raise_refusal(ERR_ET_METHOD_NONE);
    return true;
}

bool forcing_check_uniform_rain(main_var_struct* var) {
    const forcing_state& f = *var->forcing;
    // The check passes unless the storm is uniform and its intensity or its duration is zero. For
    // example, intensity 25 with duration 0 is refused.
    if (!f.precip_unif || (f.rain_intensity != 0.0 && f.rain_duration != 0.0)) return true;
    // Rain events start a run's events: a long-term run without rain has none to start.
    if (var->long_term) std::fputs(forcing_msg::kLongTermNeedsRainFile, stdout);
    return raise_refusal(ERR_PRECIP_MISSING);
}

bool forcing_check_et_parameters(main_var_struct* var) {
    const forcing_state& f = *var->forcing;
    // Richards columns and the table's Evapotranspiration section bring their own parameters.
    const bool own =
        input_view(var)->inf_richards || input_view(var)->mtable_flags.evapotranspiration;
    // Albedo is needed with either method; the other four maps are needed with Penman-Monteith
    // only. Richards columns or the table's section excuse all five.
    if (!f.albedo && !own) return raise_refusal(ERR_ALBEDO_MISSING);
    if (f.et_calc_penman) {
        if (!f.vheight && !own) return raise_refusal(ERR_VEG_HEIGHT_MISSING);
        if (!f.tcoeff && !own) return raise_refusal(ERR_TRANS_COEFF_MISSING);
        if (!f.canopy && !own) return raise_refusal(ERR_STOMATAL_RES_MISSING);
        if (!f.wilting_point && !own) return raise_refusal(ERR_WILTING_POINT_MISSING);
    }
    return true;
}
