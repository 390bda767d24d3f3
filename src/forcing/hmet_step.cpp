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

constexpr double kHourDays = 1.0 / 24.0;

// Julian time of the weather record last read (an hour 24 is the next day's hour 0).
double record_time(const forcing_state& f) {
    return greg_2_jul(f.hmet_start_year, f.hmet_start_month, f.hmet_start_day, f.hmet_start_hour, 0,
                      0.0);
}

bool orographic(const main_var_struct* var) {
    return var->forcing->hmet_orog_gages == 1 && !var->forcing->hmet_ascii;
}

// Each record of an hourly file must be dated an hour after the one before it. The files give
// a missing hour as missing-value codes, so a record left out or written twice would move every
// later hour's weather by an hour without a word. `last` and `read` keep the record before.
// False after the stop naming the file, the line, the date found and the one expected.
bool one_hour_on(const char* message, const char* file, int line, int year, int month, int day,
                 int hour, double* last, bool* read) {
    const double t = greg_2_jul(year, month, day, hour, 0, 0.0);
    if (*read && std::llround((t - *last) / kHourDays) != 1) {
        date want;
        double second = 0.0;
        calc_date(*last + kHourDays, &want.year, &want.month, &want.day, &want.hour, &want.minute,
                  &second);
        raise_error(ERR_STOP, message, file, line, year, month, day, hour, want.year, want.month,
                    want.day, want.hour);
        return false;
    }
    *last = t;
    *read = true;
    return true;
}

// The weather record just read follows the one before it; false after the stop.
bool record_in_step(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    return one_hour_on(forcing_msg::kHmetRecordOutOfStep, f.hmet_file, f.hmet_reader.record_line,
                       f.hmet_start_year, f.hmet_start_month, f.hmet_start_day, f.hmet_start_hour,
                       &f.hmet_last_record_time, &f.hmet_record_read);
}

// The hour's orographic line, read in step with the weather record and checked to follow the
// line before it; false after the stop.
bool orographic_hour(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    date found;
    hmet_orographic_rate(var, &found);
    if (errptr.stop) return false;
    return one_hour_on(forcing_msg::kOrogLineOutOfStep, f.hmet_orog_gages_file, f.orog_line,
                       found.year, found.month, found.day, found.hour, &f.orog_last_line_time,
                       &f.orog_line_read);
}

// First weather hour of a run with a start date: records before the start are passed over,
// each with its orographic line. The record the catch-up stops at must lie within an hour of
// the start (a start between two hours stops at the next); one further off means the weather
// does not reach back to the start.
void catch_up_to_start(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    while (true) {
        const int got = read_hmet(var);
        if (errptr.stop || got == -1) return;
        if (!record_in_step(var)) return;
        if (orographic(var) && !orographic_hour(var)) return;
        const double t = record_time(f);
        if (t < var->now - var->time_tol) continue;
        if (t > var->now + kHourDays + var->time_tol) {
            date start;
            double second = 0.0;
            calc_date(var->now, &start.year, &start.month, &start.day, &start.hour, &start.minute,
                      &second);
            raise_error(ERR_STOP, forcing_msg::kHmetStartNotCovered, f.hmet_file,
                        f.hmet_reader.record_line, f.hmet_start_year, f.hmet_start_month,
                        f.hmet_start_day, f.hmet_start_hour, start.year, start.month, start.day,
                        start.hour, start.minute);
        }
        return;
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

void hmet_orographic_rate(main_var_struct* var, date* when) {
    forcing_state& f = *var->forcing;
    ++f.orog_line;
    word_stream in(var->forcing->hmet_orog_gages_fp);
    const read_place at{var->forcing->hmet_orog_gages_file, f.orog_line, false};
    double t = 0.0;
    std::int32_t* const fields[4] = {&when->year, &when->month, &when->day, &when->hour};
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
        if (field < 5) *fields[field - 1] = date_field;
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
    const bool record = f.hmet_read_status != -1;
    if (record && !record_in_step(var)) return {};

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
    // The orographic file ends where the weather does: the hour whose read met the weather's
    // end keeps the last record's values, its lapse rate too.
    if (record && orographic(var) && !orographic_hour(var)) return {};
    if (!ascii) Determine_Variable_HMET_for_Entire_Basin(var, year, month, day, hour);
    if (snow_view(var)->sw.nwsrfs_snow_w_rad == 1) radiation_sw_update(var, year, month, day, hour);

    f.hmet_clock.last = var->now;
    f.hmet_clock.next = var->now + f.hmet_clock.dt_days;
    f.hmet_read_count += 1;
    return {};
}
