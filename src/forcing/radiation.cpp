/*
 * Computes each cell's radiation-related values for long-term runs: the month's leaf area index,
 * the midnight snow albedo, the hourly long-wave and absorbed short-wave radiation, and a
 * flat-ground noon short-wave input. The wrappers at the end take arrays from the run's forcing
 * state and pass them to the core routines. radiation_count_melt raises a per-cell melt count, and
 * the albedo update later reads and clears it. radiation_sw_update keeps the flat-ground incidence
 * in the extra slot num_cells + 1 of the same incidence array that radiation_cell reads per cell.
 */
#include "forcing/radiation.h"

#include <algorithm>
#include <cmath>

#include "forcing/forcing_state.h"
#include "forcing/sun.h"
#include "framework/run_state.h"
#include "snow/snow_view.h"

namespace {

// Pi of the cells' radiation.
constexpr double kPi = 22.0 / 7.0;
constexpr double kStefanBoltzmann = 5.67e-08; // W/m2/K4
constexpr double kSolarConstant = 1366.0;     // W/m2
constexpr double kKelvin = 273.15;
constexpr double kTiny = 1e-16;
// Albedo of fresh snow, its lowest value, and its daily losses without melt above and below
// freezing.
constexpr double kFreshSnow = 0.83;
constexpr double kOldSnow = 0.38;
constexpr double kWarmDayLoss = 0.17;
constexpr double kColdDayLoss = 0.013;
// Loss of albedo per hour since the snowfall, taken at a melt.
constexpr double kMeltLossPerHour = 0.011 / 24.0;

// Earth-sun distance factor of day `jday`, largest (1.017) on day 186.
double earth_sun(int jday) {
    return 1.0 + 0.017 * std::cos((186 - jday) * 2.0 * kPi / 365.0);
}

} // namespace

// Winter runs November to March and summer May to September, with April and October at the
// midpoint. For example, LAI_Max 4 and LAI_Min 1 give 2.5 in April.
double Calculate_LAI(int month, double LAI_Max, double LAI_Min) {
    switch (month) {
    case 1:
    case 2:
    case 3:
    case 11:
    case 12:
        return LAI_Min;
    case 4:
    case 10:
        return 0.5 * LAI_Min + 0.5 * LAI_Max;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return LAI_Max;
    default:
        return 0.0;
    }
}

void Calculate_Snow_Albedo_Values(int cell, const double* alb, double* albedo_w_snow,
                                  const int* Hours_Since_Snow, const double* snowdepth,
                                  int* melt_occurred, int hours, const double* temper_gridded,
                                  double* temper_gridded_sum) {
    // Dividing by hours only when it is positive avoids a zero division, so a first update with no
    // summed hours uses the current temperature instead.
    const double mean = hours > 0 ? temper_gridded_sum[cell] / hours : temper_gridded[cell];
    // A cell without snow takes its snow-free albedo, and its melt count is left uncleared.
    if (snowdepth[cell] < kTiny) {
        albedo_w_snow[cell] = alb[cell];
    } else {
        double a = albedo_w_snow[cell];
        if (melt_occurred[cell] > 0) {
            // After melt, albedo restarts from fresh snow minus the hourly loss. For example, 48
            // hours since snowfall gives 0.83 - 0.022 = 0.808.
            a = kFreshSnow - Hours_Since_Snow[cell] * kMeltLossPerHour;
            melt_occurred[cell] = 0;
        } else {
            // Without melt, the daily loss depends on the mean temperature. The clamp then holds
            // the result within 0.38..0.83: a warm day from 0.45 gives 0.28, which becomes 0.38.
            a -= mean > 0.0 ? kWarmDayLoss : kColdDayLoss;
        }
        albedo_w_snow[cell] = std::clamp(a, kOldSnow, kFreshSnow);
    }
    // The sum is zeroed for every cell, snowy or not, so the next mean covers only the hours since
    // this call.
    temper_gridded_sum[cell] = 0.0;
}

void Calculate_Radiation_Using_KORVE_Methods(
    int cell, const double* temper_gridded, double* eff_temp_gridded,
    const double* cloud_cover_gridded, const double* snowdepth, int julian_day, int hour,
    double veg_trans, const double* albedo_w_snow, double* R_short, double* R_long,
    bool** hourly_shade, const double* incidence, double sun_zenith, double vapour_pressure,
    double lai, const double* elev, double* inc_solar_rad) {
    const double t = temper_gridded[cell];
    const double tk4 = std::pow(t + kKelvin, 4.0);
    const double c = cloud_cover_gridded[cell] / 10.0;
    // The snow-free emissivity rises with vapour pressure: 10 mbar gives 0.789. Full cloud (c = 1)
    // then raises long-wave by 17%.
    const double emissivity = snowdepth[cell] > 0.0 ? 0.757 : 0.74 + 0.0049 * vapour_pressure;
    double r_long = emissivity * kStefanBoltzmann * tk4 * (1.0 + 0.17 * c * c);
    // The canopy radiates as a black body over the share of the sky it hides; a sparse
    // canopy (ln LAI below -0.55 / 0.29) hides none.
    const double fc = lai > kTiny ? std::max(0.0, 0.55 + 0.29 * std::log(lai)) : 0.0;
    // LAI 1 gives fc = 0.55. LAI 0.1 gives a negative value, which the max turns into 0.
    r_long = fc * kStefanBoltzmann * tk4 + (1.0 - fc) * r_long;
    R_long[cell] = r_long;

    const double d = earth_sun(julian_day);
    // Full cloud leaves 35% of the input. The elevation term is 0.77 at 1000 m.
    const double s = kSolarConstant / (d * d) * incidence[cell] * veg_trans * (1.0 - 0.65 * c * c) *
                     (0.75 + 2e-05 * elev[cell]);
    inc_solar_rad[cell] = s;
    double r_short = (1.0 - albedo_w_snow[cell]) * s;
    // Hour 24 reads shade slot 0. Hours outside 0..24 are never shaded.
    if (hour >= 0 && hour <= 24 && hourly_shade[cell][hour % 24] && r_short > 0.0) r_short = 0.0;

    // When the sun is at or below the horizon, short-wave is zeroed and eff_temp_gridded keeps its
    // earlier value.
    const double a = kPi / 2.0 - sun_zenith;
    if (a > 0.0 && a < kPi / 2.0)
        eff_temp_gridded[cell] =
            std::pow((r_short + r_long) / kStefanBoltzmann, 0.25) - kKelvin - t;
    else
        r_short = 0.0;
    R_short[cell] = r_short;
}

double Calculate_SW_Contribution(int num_cells, int year, int month, int day, int hour,
                                 double latitude, double* incidence, double z_mean) {
    const int jday = Julian_Day(year, month, day);
    const double delta = Solar_Declination_Angle(jday);
    const double w = Hour_Angle(hour);
    // Slope and aspect 0 describe flat ground. Its result goes to index num_cells + 1, so the
    // incidence array must hold that index.
    Calculate_Aspect_Angle_To_Each_Cell_Duffie(num_cells + 1, incidence, 0.0, 0.0, delta, w,
                                               latitude * kPi / 180.0);
    const double d = earth_sun(jday);
    return (0.75 + 2e-05 * z_mean) * incidence[num_cells + 1] * kSolarConstant / (d * d);
}

void radiation_snow_albedo(main_var_struct* var, int cell) {
    forcing_state& f = *var->forcing;
    Calculate_Snow_Albedo_Values(cell, f.alb, f.albedo_w_snow, f.Hours_Since_Snow,
                                 snow_view(var)->snowdepth, f.melt_occurred, f.snow_albedo_hours,
                                 f.temper_gridded, f.temper_gridded_sum);
}

void radiation_cell(main_var_struct* var, int cell, int hour, double veg_trans,
                    double vapour_pressure, double lai) {
    forcing_state& f = *var->forcing;
    Calculate_Radiation_Using_KORVE_Methods(
        cell, f.temper_gridded, f.eff_temp_gridded, f.cloud_cover_gridded,
        snow_view(var)->snowdepth, f.julian_day, hour, veg_trans, f.albedo_w_snow, f.R_short,
        f.R_long, f.hourly_shade, f.Cell_Aspect_Eff_Rad_Percent, f.sun_zenith, vapour_pressure, lai,
        var->elev, f.inc_solar_rad);
}

void radiation_sw_update(main_var_struct* var, int year, int month, int day, int hour) {
    forcing_state& f = *var->forcing;
    const int n = var->num_cells;
    // While the count is below 3, the year's maximum is rebuilt, and the current day's value is
    // then computed at whatever hour this is.
    if (f.hmet_read_count < 3) {
        double sum = 0.0;
        for (int i = 1; i <= n; ++i)
            sum += var->elev[i];
        // With no cells the mean elevation is 0 rather than a division by zero.
        f.mean_cell_elev = n > 0 ? sum / n : 0.0;
        // 2008 is a leap year: February has its 29 days.
        constexpr int kDays2008[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The maximum is reset and then taken over the noon input of all 366 days.
        f.sw_contribution_max = 0.0;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= kDays2008[m - 1]; ++d)
                f.sw_contribution_max = std::max(
                    f.sw_contribution_max,
                    Calculate_SW_Contribution(n, 2008, m, d, 12, f.latitude,
                                              f.Cell_Aspect_Eff_Rad_Percent, f.mean_cell_elev));
    } else if (hour != 0) {
        // On other hours the day's value computed at hour 0 stands.
        return;
    }
    f.sw_contribution = Calculate_SW_Contribution(n, year, month, day, 12, f.latitude,
                                                  f.Cell_Aspect_Eff_Rad_Percent, f.mean_cell_elev);
}

void radiation_count_melt(main_var_struct* var, int cell) {
    // Any positive count makes the next albedo update treat the cell as melted and reset the count
    // to 0.
    var->forcing->melt_occurred[cell] += 1;
}
