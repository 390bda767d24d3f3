/*
 * Opens and closes the forcing state's file handles. The weather-and-rain opener copies file names
 * from the option group into the state's fixed character fields. It then opens the files in a
 * fixed order and stops at the first failure. The evaporation-output opener writes the column
 * header line. The closer walks one list holding every handle.
 */
#include "forcing/forcing_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/openfiles.h"
#include "forcing/forcing_options.h"

namespace {

// Copies a file name of the option group into the state's field (names are at most
// DQ_FILE_NAME_MAX characters, which the field holds).
template <std::size_t N> void copy_name(char (&dst)[N], const std::string& src) {
    // Copies at most N-1 characters and always terminates the result, e.g. N 5 and "abcdef" give
    // "abcd".
    const std::size_t n = std::min(src.size(), N - 1);
    std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

// Header of the soil-moisture diagnostics file, with the two layer columns of soil-moisture
// accounting runs.
constexpr char kEvapHeader[] =
    "yr/mo/day  hour     avg_theta    avg_pot      avgetrate    avgfav  "
    "    avgbottomfav  CFGI         temp(C) gridded_temp(C) soil_temp(C)  ";
constexpr char kEvapLayers[] = " avg_theta_L1  avg_theta_L2";
// The assertion fixes the header lengths at 136 and 27 characters, so a changed column text fails
// at compile time.
static_assert(sizeof kEvapHeader - 1 == 136 && sizeof kEvapLayers - 1 == 27);

} // namespace

void forcing_open_weather_and_rain(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    const input_state& in = *input_view(var);
    forcing_options& o = *var->forcing_opts;
    if (var->long_term) {
        if (f.hmet_surfaways || f.hmet_samson || f.hmet_qta || f.hmet_ascii)
            copy_name(f.hmet_file, o.hmet_file);
        if (f.hmet_orog_gages == 1) copy_name(f.hmet_orog_gages_file, o.hmet_orog_gages_file);
        // et lets the parameter maps be missing when the mapping table's section supplies them.
        const bool et = in.mtable_flags.evapotranspiration != 0;
        const bool pm = f.et_calc_penman != 0;
        // The || chain short-circuits: the first open that fails returns before any later map or
        // the rain file is tried.
        if (!open_option_file(f.hmet_fp, f.hmet_file, "r", "hydromet data") ||
            (f.hmet_orog_gages &&
             !open_option_file(f.hmet_orog_gages_fp, f.hmet_orog_gages_file, "r",
                               "orog met data")) ||
            (f.albedo && !open_option_file(f.albedo_fp, o.albedo_file, "r", "albedo", et)) ||
            (pm && f.vheight &&
             !open_option_file(f.vheight_fp, o.vheight_file, "r", "veg. height", et)) ||
            (pm && f.tcoeff &&
             !open_option_file(f.tcoeff_fp, o.tcoeff_file, "r", "trans. coeff", et)) ||
            (pm && f.canopy &&
             !open_option_file(f.canopy_fp, o.canopy_file, "r", "canopy resist.", et)) ||
            (pm && f.wilting_point &&
             !open_option_file(f.wilting_point_fp, o.wilting_point_file, "r", "wilting point",
                               et)))
            return;
    }
    // Reached in event runs, or after every long-term open succeeded.
    if (f.precip_file_given)
        open_option_file(f.precip_file_fp, o.precip_file, "r", "raingage data");
}

void forcing_open_evap_output(main_var_struct* var) {
    const input_state& in = *input_view(var);
    // With neither Richards columns nor soil-moisture accounting there is no series to write, so
    // no file is made.
    if (!in.inf_richards && !in.sm_accounting) return;
    forcing_state& f = *var->forcing;
    std::string name = "evap_out";
    if (!open_option_file(f.evap_out_fp, name, "w", "evaporation output")) return;
    std::fputs(kEvapHeader, f.evap_out_fp);
    // The layer columns go only with soil-moisture accounting, before the single newline that ends
    // the header.
    if (in.sm_accounting) std::fputs(kEvapLayers, f.evap_out_fp);
    std::fputs("\n", f.evap_out_fp);
}

void forcing_close_files(main_var_struct* var) {
    if (!var->forcing) return;
    auto& s = *var->forcing;
    // Listing handle addresses lets one loop close all twelve, each through its own close().
    gFILE* const files[] = {
        &s.storage_capacity_fp,
        &s.interception_coeff_fp,
        &s.optimize_fp,
        &s.hmet_fp,
        &s.hmet_orog_gages_fp,
        &s.albedo_fp,
        &s.vheight_fp,
        &s.tcoeff_fp,
        &s.canopy_fp,
        &s.wilting_point_fp,
        &s.precip_file_fp,
        &s.evap_out_fp,
    };
    for (gFILE* f : files)
        f->close();
}

// Only stores the name; nothing here opens the file.
void forcing_set_optimize_file(main_var_struct* var, const std::string& name) {
    var->forcing->optimize_file = name;
}
