#include "forcing/hmet_step.h"

#include <cmath>
#include <cstdio>

#include "forcing/elevation_bands.h"
#include "forcing/forcing_messages.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "forcing/hmet.h"
#include "forcing/radiation.h"
#include "forcing/shading.h"
#include "forcing/sun.h"
#include "framework/calendar.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "snow/snow_view.h"
#include "soil/soil_view.h"

namespace {

// The orographic lapse rate is at most the dry adiabatic rate and never negative (K/m).
constexpr double kDryRateLimit = 0.00981;
constexpr double kTiny = 1e-16;
constexpr double kFreshSnow = 0.83;

// Julian time of the weather record last read.
double record_time(const forcing_state& f) {
    return greg_2_jul(f.hmet_start_year, f.hmet_start_month, f.hmet_start_day, f.hmet_start_hour, 0,
                      0.0);
}

bool orographic(const main_var_struct* var) {
    return var->forcing->hmet_orog_gages == 1 && !var->forcing->hmet_ascii;
}

// First weather hour of a run with a start date: records before the start are passed over,
// each with its orographic line.
void catch_up_to_start(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    while (true) {
        const int got = read_hmet(var);
        if (errptr.stop || got == -1) return;
        if (orographic(var)) {
            hmet_orographic_rate(var);
            if (errptr.stop) return;
        }
        if (record_time(f) >= var->now - var->time_tol) return;
    }
}

} // namespace

void Read_OrogVar_HMET(main_var_struct* var) {
    var->forcing->hmet_gage_x = var->forcing_opts->hmet_xcoord_gage;
    var->forcing->hmet_gage_y = var->forcing_opts->hmet_ycoord_gage;
}

double Calculate_Specific_Humidity(double T, double P, double rh) {
    const double es = 0.6108 * std::exp(17.27 * T / (237.3 + T)); // kPa
    const double e = rh / 100.0 * es;
    return 0.622 * e / (0.1 * P);
}

void hmet_orographic_rate(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    ++f.orog_line;
    // Year, month, day and hour are read (each a whole number) and not used.
    word_stream in(var->forcing->hmet_orog_gages_fp);
    const read_place at{var->forcing->hmet_orog_gages_file, f.orog_line};
    double t = 0.0;
    for (int field = 1; field <= 5; ++field) {
        const std::string_view w = in.next();
        if (w.empty()) {
            raise_error(ERR_STOP, forcing_msg::kOrogLineMissing, var->forcing->hmet_orog_gages_file,
                        f.orog_line);
            return;
        }
        int date_field = 0;
        const bool read = field < 5 ? checked_int_word(w, at, "orographic date field", &date_field)
                                    : checked_double_word(w, at, "orographic temperature", &t);
        if (!read) return;
    }
    double rate = (t - f.hmet_temper) / (f.orog_gage_elev1 - f.orog_gage_elev2);
    if (rate > kDryRateLimit) rate = kDryRateLimit;
    if (rate < kTiny) rate = 0.0;
    f.yes_dalr_value = rate;
}

step_report mainloop_Read_HMET(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    if (!var->long_term || !(std::fabs(f.hmet_clock.next - var->now) < var->time_tol)) return {};
    const bool ascii = f.hmet_ascii != 0;
    const int n = var->num_cells;

    if (f.hmet_read_count == 2 && f.start_date_given == 1) {
        catch_up_to_start(var);
        if (errptr.stop) return {};
    }
    if (f.hmet_read_status == -1) {
        if (soil_view(var)->event_running && var->event_num == f.num_precip_events) {
            f.hmet_clock.next = -10.0;
            f.et_clock.next = -10.0;
        } else {
            std::printf("%s", forcing_msg::kEndOfMeteorology);
            step_report report;
            report.note(step_report::data_ended);
            return report;
        }
        return {};
    }
    f.hmet_read_status = read_hmet(var);
    if (errptr.stop) return {};

    if (!ascii) {
        const double basin[7] = {f.hmet_direct, f.hmet_diffuse, f.hmet_cloud_cover, f.hmet_temper,
                                 f.hmet_rh,     f.hmet_pres,    f.hmet_vel};
        double* cells[7] = {f.direct_gridded, f.diffuse_gridded, f.cloud_cover_gridded,
                            f.temper_gridded, f.rh_gridded,      f.pres_gridded,
                            f.vel_gridded};
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
        for (int i = 1; i <= n; ++i)
            for (int k = 0; k < 7; ++k)
                cells[k][i] = basin[k];
    }
    double* gage = f.Gage_XYZ_Lev_P_rh_c_w_t_qh[0];
    gage[4] = f.hmet_pres;
    gage[5] = f.hmet_rh;
    gage[6] = f.hmet_cloud_cover;
    gage[7] = f.hmet_vel;
    gage[8] = f.hmet_temper;
    gage[9] = Calculate_Specific_Humidity(f.hmet_temper, f.hmet_pres, f.hmet_rh);

    const int year = f.hmet_start_year, month = f.hmet_start_month, day = f.hmet_start_day;
    const int hour = f.hmet_start_hour;
    sun_position_update(var, year, month, day, hour);
    if (errptr.stop) return {};

    if (f.hmet_read_count == 2 && !ascii) {
        for (int i = 1; i <= n; ++i)
            f.albedo_w_snow[i] =
                snow_view(var)->snowdepth[i] > kTiny ? kFreshSnow : var->forcing->alb[i];
        f.snow_albedo_hours = 0;
        shade_table_update(var);
        if (errptr.stop) return {};
    }
    if (orographic(var)) {
        hmet_orographic_rate(var);
        if (errptr.stop) return {};
    }
    if (!ascii) Determine_Variable_HMET_for_Entire_Basin(var, year, month, day, hour);
    if (snow_view(var)->sw.nwsrfs_snow_w_rad == 1) radiation_sw_update(var, year, month, day, hour);

    f.hmet_clock.last = var->now;
    f.hmet_clock.next = var->now + f.hmet_clock.dt_days;
    f.hmet_read_count += 1;
    return {};
}
