#include "forcing/forcing_files.h"

#include <cstring>

#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/openfiles.h"
#include "input/options.h"

namespace {

// Copies an option's file name into the state's field of the same width.
template <std::size_t N> void copy_name(char (&dst)[N], const char (&src)[N]) {
    const std::size_t n = strnlen(src, N - 1);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

} // namespace

void forcing_open_weather_and_rain(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    const input_state& in = *input_view(var);
    dunveloptions& o = *var->options;
    if (var->long_term) {
        if (in.hmet_surfaways || in.hmet_samson || in.hmet_qta || in.hmet_ascii)
            copy_name(f.hmet_file, o.hmet_file);
        if (in.hmet_orog_gages == 1) copy_name(f.hmet_orog_gages_file, o.hmet_orog_gages_file);
        const bool et = in.mtable_flags.evapotranspiration != 0;
        const bool pm = in.et_calc_penman != 0;
        if (!open_option_file(f.hmet_fp, f.hmet_file, "r", "hydromet data") ||
            (in.hmet_orog_gages &&
             !open_option_file(f.hmet_orog_gages_fp, f.hmet_orog_gages_file, "r",
                               "orog met data")) ||
            (in.albedo && !open_option_file(f.albedo_fp, o.albedo_file, "r", "albedo", et)) ||
            (pm && in.vheight &&
             !open_option_file(f.vheight_fp, o.vheight_file, "r", "veg. height", et)) ||
            (pm && in.tcoeff &&
             !open_option_file(f.tcoeff_fp, o.tcoeff_file, "r", "trans. coeff", et)) ||
            (pm && in.canopy &&
             !open_option_file(f.canopy_fp, o.canopy_file, "r", "canopy resist.", et)) ||
            (pm && in.wilting_point &&
             !open_option_file(f.wilting_point_fp, o.wilting_point_file, "r", "wilting point",
                               et)))
            return;
    }
    if (in.precip_file_given)
        open_option_file(f.precip_file_fp, var->precip->precip_file, "r", "raingage data");
}

void forcing_close_files(main_var_struct* var) {
    if (!var->forcing) return;
    auto& s = *var->forcing;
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
    };
    for (gFILE* f : files)
        f->close();
}
