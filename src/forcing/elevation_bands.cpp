/*
 * Builds elevation bands for the hourly meteorological forcing and uses them to spread gage
 * weather over the cells. Determine_HMET_Elevation_Bands_Information must run first: it sets the
 * band range, height and count in the shared forcing_state. main_setup_hmet_elevation_adjustments
 * then fills the gage rows, the cell-to-gage distances, each cell's band (LR_Num) and the band
 * elevations. Each hour, Determine_Variable_HMET_for_Entire_Basin rebuilds every gage's band table
 * of temperature, pressure, vapour pressures and lapse rate, stepping up and down from the gage
 * band. It then reads each cell's values between two band rows, weights them over the gages by
 * distance, and passes them to the cell's radiation.
 */
#include "forcing/elevation_bands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "forcing/radiation.h"
#include "forcing/shading.h"
#include "forcing/sun.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/options.h"
#include "snow/snow_view.h"

namespace {

constexpr double kGravity = 9.81;              // m/s2
constexpr double kCpAir = 1005.0;              // J/kg/K
constexpr double kRdry = 287.04;               // J/kg/K
// Dry adiabatic lapse rate: 9.81 / 1005 ≈ 0.00976 K per metre.
constexpr double kDryRate = kGravity / kCpAir; // K/m
constexpr double kKelvin = 273.15;
constexpr double kTiny = 1e-16;
// The cells' latitude in radians takes this pi, as the radiation of the cells does.
constexpr double kPi = 22.0 / 7.0;
// Albedo a cell takes in the hour snow accumulates on it; its hours-since-snow count then restarts
// at 0.
constexpr double kFreshSnow = 0.83;

// Saturation vapour pressure over water (mbar) at t deg C, of the band table.
double band_es(double t) {
    // At 20 deg C: 17.67 x 20 / 263.5 = 1.341, exp gives 3.823, so es ≈ 23.4 mbar; at 0 deg C it
    // is 6.112.
    return 6.112 * std::exp(17.67 * t / (t + 243.5));
}

void band_fault() {
    std::printf("%s", forcing_msg::kBandAssignError);
}

// Gage band number of the table's gage 0.
int gage_band_of(const forcing_state& f) {
    // Column 3 holds a fractional band number; the 0.001 keeps a value such as 3.9999999 from
    // truncating to 3. For example, a gage at 250 m over a lowest band elevation of 100 m gives
    // 3.5, so band 3.
    return static_cast<int>(f.Gage_XYZ_Lev_P_rh_c_w_t_qh[0][3] + 0.001);
}

} // namespace

void Determine_HMET_Elevation_Bands_Information(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    const int n = var->num_cells;
    f.hmet_gage_elevation =
        var->forcing_opts->hmet_elev_gage_given ? var->forcing_opts->hmet_elev_gage : 0.0;
    if (n <= 0 || var->elev == nullptr) return;
    // Sentinels, replaced by the first cell's elevation.
    double hi = -999999999999.9, lo = 999999999999.9;
    for (int i = 1; i <= n; ++i) {
        hi = std::max(hi, var->elev[i]);
        lo = std::min(lo, var->elev[i]);
    }
    // A gage elevation below kTiny, whether not given or given as zero, falls back to the lowest
    // cell.
    if (f.hmet_gage_elevation < kTiny) f.hmet_gage_elevation = lo;
    f.elev_band_max = std::max(hi, f.hmet_gage_elevation);
    f.elev_band_min = std::min(lo, f.hmet_gage_elevation);
    f.elev_band_height = 100.0;
    // A range of 850 m gives 8 + 4 = 12 bands. The spare bands leave room for the offset of 2 that
    // column 3 of the gage rows adds.
    f.num_elev_bands =
        static_cast<int>((f.elev_band_max - f.elev_band_min) / f.elev_band_height) + 4;
}

void Assign_Elevation_Bands_to_Cells(int num_cells, const double* elev, double band_height, double,
                                     double lowest, double gage_elevation, int gage_band,
                                     int num_bands, int* LR_Num, double** bands) {
    // Rows 0..num_bands are anchored so that the gage band's row lies exactly at the gage
    // elevation. Example: gage 250 m, gage band 3, height 100 gives rows -50, 50, 150, 250, and so
    // on.
    for (int b = 0; b <= num_bands; ++b)
        bands[b][0] = gage_elevation + (b - gage_band) * band_height;
    // Band elevation b, or NaN outside the table so that no comparison holds.
    auto band = [&](int b) { return b >= 0 && b <= num_bands ? bands[b][0] : std::nan(""); };
    for (int i = 1; i <= num_cells; ++i) {
        const double z = elev[i];
        // A cell's band is the row at the top of its bracket, so bands[found-1] <= z <=
        // bands[found]. With the rows above, a cell at 180 m gives k = 0 and j = 2. Row 1 to row 2
        // (50..150) fails, row 2 to row 3 (150..250) holds, so the band is k + 3 = 3.
        const int k = static_cast<int>((z - lowest) / band_height);
        const int j = k + 2;
        int found = -1;
        if (band(j - 1) <= z && z <= band(j))
            found = j;
        else if (band(j) <= z && z <= band(j + 1))
            found = k + 3;
        else if (band(j - 2) <= z && z <= band(j - 1))
            found = k + 1;
        else
            // The gage's anchor can put a cell just beyond the three bands around its estimate.
            for (int b = 1; b <= num_bands && found < 0; ++b)
                if (band(b - 1) <= z && z <= band(b)) found = b;
        // A cell with no bracketing row keeps its earlier LR_Num.
        if (found < 0) {
            band_fault();
            continue;
        }
        // The message is also printed when the estimate j lies outside rows 0..num_bands, yet the
        // band found is still kept.
        if (j < 0 || j > num_bands || found > num_bands) band_fault();
        LR_Num[i] = found;
    }
}

void main_setup_hmet_elevation_adjustments(main_var_struct* var) {
    if (var->long_term != 1) return;
    forcing_state& f = *var->forcing;
    const int n = var->num_cells;
    double** gages = f.Gage_XYZ_Lev_P_rh_c_w_t_qh;
    // Every gage row takes the single configured gage position and elevation.
    for (int g = 0; g < f.num_hmet_gages; ++g) {
        gages[g][0] = f.hmet_gage_x;
        gages[g][1] = f.hmet_gage_y;
        gages[g][2] = f.hmet_gage_elevation;
        gages[g][3] = (gages[g][2] - f.elev_band_min) / f.elev_band_height + 2.0;
        for (int i = 1; i <= n; ++i) {
            const double dx = var->cell_x[i] - gages[g][0];
            const double dy = var->cell_y[i] - gages[g][1];
            const double dz = var->elev[i] - gages[g][2];
            // The distance includes the elevation difference.
            f.Dist_Cell2Gage[i][g] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
    }
    // Band elevations go into gage 0's table, anchored on gage 0's band.
    Assign_Elevation_Bands_to_Cells(n, var->elev, f.elev_band_height, f.elev_band_max,
                                    f.elev_band_min, f.hmet_gage_elevation, gage_band_of(f),
                                    f.num_elev_bands, f.LR_Num, f.El_T_P_e_es_LR[0]);
    for (int g = 1; g < f.num_hmet_gages; ++g) {
        for (int b = 0; b <= f.num_elev_bands; ++b)
            f.El_T_P_e_es_LR[g][b][0] = f.El_T_P_e_es_LR[0][b][0];
        // Each further gage snaps to the first band row within one band height. Column 3 becomes b
        // + 0.1 so that truncation yields b.
        for (int b = 0; b <= f.num_elev_bands; ++b)
            if (std::fabs(gages[g][2] - f.El_T_P_e_es_LR[g][b][0]) < f.elev_band_height) {
                gages[g][2] = f.El_T_P_e_es_LR[g][b][0];
                gages[g][3] = b + 0.1;
                break;
            }
    }
    // Per-cell fault counts, filled inside the parallel hourly loop.
    f.band_faults.alloc_once(n, "band_faults");
}

double Calculate_Lapse_Rate(double, double P, double, double T0, double f, double Tb,
                            double L_reach, int, double* row) {
    const double TbK = Tb + kKelvin;
    // Pressure at the band temperature through the lapse rate L_reach. At the gage, Tb equals T
    // and so TbK / T0 is 1, and Pb equals P whatever the rate.
    const double Pb = P * std::pow(TbK / T0, kGravity / (L_reach * kRdry));
    const double es = band_es(Tb);
    // f is e / P at the gage, so the ratio of vapour pressure to pressure is held at every band.
    const double e = f * Pb;
    const double Lv = (2.501 - 0.00236 * Tb) * 1000000.0;
    row[2] = Pb;
    row[3] = e;
    row[4] = es;
    double rate = kDryRate;
    // The rate is dry adiabatic unless the band is saturated (es <= e). It is then the moist rate,
    // with latent heat Lv in J/kg.
    if (!(es > e)) {
        const double d = Pb - 0.378 * es;
        const double num =
            kDryRate + (0.622 * es / (d * d)) * (Lv / kCpAir) * Pb * kGravity / (kRdry * TbK);
        const double den = 1.0 + (0.235116 * es / (d * d) + 0.622 / d) * (Lv / kCpAir) *
                                     (4105.29 * es / ((Tb + 237.3) * (Tb + 237.3)));
        rate = num / den;
    }
    row[5] = rate;
    return rate;
}

void Distribute_Lapse_Rates(double, double, double band_height, double gage_elevation,
                            int gage_band, int num_bands, double T, double P, double rh,
                            double** bands) {
    const double es0 = band_es(T);
    const double e0 = rh * es0;
    const double T0 = T + kKelvin;
    const double q = 0.622 * e0 / (P - 0.378 * e0);
    // Algebraically f = e0 / P.
    const double f = q / (0.378 * q + 0.622);
    // With an invalid gage band, the table keeps its previous contents.
    if (gage_band < 0 || gage_band > num_bands) {
        std::printf("%s", forcing_msg::kBandLapseError);
        return;
    }
    bands[gage_band][0] = gage_elevation;
    bands[gage_band][1] = T;
    const double L_gage = Calculate_Lapse_Rate(T, P, rh, T0, f, T, 1.0, 0, bands[gage_band]);
    // Up, then down, each starting again from the gage's band and its rate.
    for (int dir : {+1, -1}) {
        double L = L_gage, z = gage_elevation, t = T;
        for (int b = gage_band + dir; b >= 0 && b <= num_bands; b += dir) {
            z += dir * band_height;
            // A mismatch with the band table's elevation is only reported; stepping continues.
            if (std::fabs(z - bands[b][0]) > 1e-6) std::printf("%s", forcing_msg::kBandLapseError);
            t -= dir * band_height * L;
            bands[b][1] = t;
            L = Calculate_Lapse_Rate(T, P, rh, T0, f, t, L, 0, bands[b]);
        }
    }
}

double Interpolate_Gage_Data_Based_on_Bands(double z_lo, double z_hi, double z, double*** bands,
                                            double** gages, int num_gages, int b,
                                            const double* distances, double capture, double* T,
                                            double* rh, double* P, double* cloud, double* wind,
                                            double* e, double* es, int* faults) {
    // A cell outside its bracket is counted as a fault but still extrapolated with w outside 0..1.
    if (z_lo > z || z_hi < z) ++*faults;
    const double w = (z - z_lo) / (z_hi - z_lo);
    double sum[7] = {}, weights = 0.0;
    for (int g = 0; g < num_gages; ++g) {
        double** rows = bands[g];
        auto at = [&](int col) { return rows[b - 1][col] + w * (rows[b][col] - rows[b - 1][col]); };
        double v[7];
        v[0] = at(1);                      // temperature
        v[1] = at(2);                      // pressure
        v[5] = at(3);                      // vapour pressure
        v[6] = at(4);                      // saturation vapour pressure
        // Relative humidity is taken as e / es, capped at 1; cloud and wind come straight from
        // gage columns 6 and 7.
        v[2] = std::min(1.0, v[5] / v[6]); // relative humidity
        v[3] = gages[g][6];
        v[4] = gages[g][7];
        // A gage closer than the capture distance replaces whatever earlier gages summed, and the
        // loop stops.
        if (distances[g] < capture) {
            std::copy(v, v + 7, sum);
            weights = 1.0;
            break;
        }
        const double d = distances[g] / 1000.0;
        // Inverse-square weights in km. Gages at 2 and 4 km weigh 0.25 and 0.0625, so the nearer
        // one counts 80 percent. A lone gage weighs 1 at any distance.
        const double weight = num_gages == 1 ? 1.0 : 1.0 / (d * d);
        for (int k = 0; k < 7; ++k)
            sum[k] += weight * v[k];
        weights += weight;
    }
    *T = sum[0] / weights;
    *P = sum[1] / weights;
    *rh = sum[2] / weights;
    *cloud = sum[3] / weights;
    *wind = sum[4] / weights;
    *e = sum[5] / weights;
    *es = sum[6] / weights;
    return *es;
}

void Determine_Variable_HMET_for_Entire_Basin(main_var_struct* var, int, int month, int day,
                                              int hour) {
    forcing_state& f = *var->forcing;
    const snow_state& s = *snow_view(var);
    const int n = var->num_cells;
    double** gages = f.Gage_XYZ_Lev_P_rh_c_w_t_qh;
    const int gage_band = gage_band_of(f);
    // With a fixed lapse rate, the band tables are not rebuilt.
    if (f.yes_dalr_flag != 1)
        for (int g = 0; g < f.num_hmet_gages; ++g)
            Distribute_Lapse_Rates(f.elev_band_max, f.elev_band_min, f.elev_band_height,
                                   f.hmet_gage_elevation, gage_band, f.num_elev_bands, gages[g][8],
                                   gages[g][4], gages[g][5] / 100.0, f.El_T_P_e_es_LR[g]);
    if (shade_renewal_due(day, hour)) shade_table_update(var);

    const double T = gages[0][8], P = gages[0][4], rh_gage = gages[0][5];
    // Latitude in radians for the per-cell aspect angle.
    const double lat = f.latitude * kPi / 180.0;
    const bool midnight = hour == 0;
    const bool fixed_rate = f.yes_dalr_flag == 1;
    double** band0 = f.El_T_P_e_es_LR[0];
#pragma omp parallel for schedule(static) if (n >= kParallelHeavy)
    for (int i = 1; i <= n; ++i) {
        int faults = 0;
        const double lai =
            s.LAI_Max[i] > kTiny ? Calculate_LAI(month, s.LAI_Max[i], s.LAI_Min[i]) : 0.0;
        double e = 0.0, es = 0.0;
        if (fixed_rate) {
            // Example: a cell 200 m above the gage with rate 0.0065 is 1.3 deg C colder.
            const double ti = (f.hmet_gage_elevation - var->elev[i]) * f.yes_dalr_value + T;
            f.temper_gridded[i] = ti;
            f.pres_gridded[i] = P;
            es = 6.108 * std::exp(17.27 * ti / (ti + 237.3));
            f.rh_gridded[i] = std::min(1.0, rh_gage / 100.0);
            e = es * f.rh_gridded[i];
        } else {
            const int b = f.LR_Num[i];
            // Rows b-1 and b must both be read, so b must lie in 1..num_bands-1. In this case
            // temper_gridded keeps its previous value.
            if (b < 1 || b > f.num_elev_bands - 1) {
                // No bracketing rows to read: the cell keeps the basin values of the hour.
                ++faults;
                f.rh_gridded[i] = std::min(1.0, rh_gage / 100.0);
                es = 6.108 * std::exp(17.27 * f.temper_gridded[i] / (f.temper_gridded[i] + 237.3));
                e = es * f.rh_gridded[i];
            } else {
                Interpolate_Gage_Data_Based_on_Bands(
                    band0[b - 1][0], band0[b][0], var->elev[i], f.El_T_P_e_es_LR, gages,
                    f.num_hmet_gages, b, f.Dist_Cell2Gage[i], var->gridsize, &f.temper_gridded[i],
                    &f.rh_gridded[i], &f.pres_gridded[i], &f.cloud_cover_gridded[i],
                    &f.vel_gridded[i], &e, &es, &faults);
            }
        }
        // Both branches leave a fraction, so humidity returns to percent here.
        f.rh_gridded[i] *= 100.0;

        double v = 1.0;
        // Canopy transmissivity is 1 while snow reaches the vegetation height. Otherwise it is Kt,
        // or, with LAI strictly between its minimum and maximum, linear from Kt at the minimum
        // toward veg_trans_min at the maximum.
        if (!(s.snowdepth_m[i] >= f.veg[i] - kTiny)) {
            v = f.Kt[i];
            if (lai > -0.0001 && std::fabs(lai - s.LAI_Max[i]) > 0.0001 &&
                std::fabs(lai - s.LAI_Min[i]) > 0.0001)
                v = (1.0 - (lai - s.LAI_Min[i]) / (s.LAI_Max[i] - s.LAI_Min[i])) *
                        (f.Kt[i] - f.veg_trans_min) +
                    f.veg_trans_min;
        }
        Calculate_Aspect_Angle_To_Each_Cell_Duffie(i, f.Cell_Aspect_Eff_Rad_Percent, var->sox2[i],
                                                   var->soy2[i], f.solar_declination, f.hour_angle,
                                                   lat);
        if (midnight) radiation_snow_albedo(var, i);
        f.temper_gridded_sum[i] += f.temper_gridded[i];
        if (f.Snow_Accumulated_Hr[i] == 1) {
            f.albedo_w_snow[i] = kFreshSnow;
            f.Hours_Since_Snow[i] = 0;
            f.Snow_Accumulated_Hr[i] = 0;
        } else {
            f.Hours_Since_Snow[i] += 1;
        }
        radiation_cell(var, i, hour, v, e, lai);
        f.band_faults[i] = faults;
    }
    // Messages are printed on one thread in cell order, once per counted fault.
    for (int i = 1; i <= n; ++i)
        for (int k = 0; k < f.band_faults[i]; ++k)
            band_fault();
    // After the reset, the count is 1 in hour 0, so it counts the hours since the last midnight
    // including this one.
    if (midnight) f.snow_albedo_hours = 0;
    f.snow_albedo_hours += 1;
}
