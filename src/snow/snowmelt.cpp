/*
 * Runs the hourly snow step of long-term runs. mainloop_snowmelt keeps the snow clock and adds up
 * elapsed hours; when an hour is due and snow lies, it runs canopy interception and then
 * snow_melt. snow_melt goes over every cell: it picks the melt models from the switches, forms the
 * energy terms and the temperature-index melt, carries the heat deficit (D_2) and liquid water
 * (Wq) through the accounting, caps melt at the water equivalent, updates depth with SNAP or the
 * NWSRFS method, and adds the melt to the cell's melt waves. The hour's precipitation H_Val enters
 * SNOW_PRECIP_6HR slot 1 inside snow_melt and is cleared per cell; the history moves back one hour
 * only after that.
 */
#include "snow/snowmelt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "forcing/radiation.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "snow/melt_waves.h"
#include "snow/snap.h"
#include "snow/snow_canopy.h"
#include "snow/snow_depth.h"
#include "snow/snow_messages.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_view.h"

namespace {

// Below this, a water equivalent, depth or melt counts as none.
constexpr double kTiny = 1e-16;
// 0.999861111 h is 3599.5 s, so an hour counts as elapsed half a second early and rounding in the
// step length cannot delay the hourly step.
constexpr double kHourLessHalfSecond = 0.999861111;
// Returned for a month outside 1..12; real offsets lie between -21 and 344, so it cannot clash
// with one.
constexpr int kBadMonth = -1000;

// The melt models the cards select.
struct models {
    bool ti;   // temperature-index accounting (NWSRFS_SNOW, NWSRFS_SNOW_W_RAD or HY_SNOW)
    bool nws;  // NWSRFS_SNOW or NWSRFS_SNOW_W_RAD
    bool wrad; // NWSRFS_SNOW_W_RAD
    bool hy;   // HY_SNOW
    bool reb;  // REB_SNOW
};

// HY_SNOW alone also turns on the temperature-index accounting; REB_SNOW is independent of the
// others.
models selected(const main_var_struct* var) {
    const snow_switches& in = var->snow->sw;
    models m{};
    m.nws = in.nwsrfs_snow == 1 || in.nwsrfs_snow_w_rad == 1;
    m.wrad = in.nwsrfs_snow_w_rad == 1;
    m.hy = in.hy_snow == 1;
    m.ti = m.nws || m.hy;
    m.reb = in.reb_snow == 1;
    return m;
}

// A cell whose pack the step leaves alone: a head boundary of types 2, 3 and 9, an overland
// lake, a channel lake.
bool skipped(const main_var_struct* var, int i) {
    // Boundary types are read only when the overland boundary switch is on.
    if (overland_view(var)->sw.ov_boundary) {
        const int t = overland_view(var)->boundary_type[i];
        if (t == 2 || t == 3 || t == 9) return true;
    }
    if (var->overland_opts->overland_lake_map && overland_view(var)->oland_lake_new[i] >= 1) return true;
    return chan_view(var)->lakes_present && chan_view(var)->lake_mask[i] >= 1;
}

// Temperature index A0 moved toward Ta; set to Ta after heavy cold precipitation; never above 0.
void Adjust_Temperature_Indices(snow_state& s, int i, double A0, double Ta, double P1, double dth) {
    // TIPM is a weight per six hours, so it is scaled to the step: TIPM 0.5 and dth 1 give h =
    // 0.5^(1/6) ≈ 0.891, and A0 moves about 11% of the way to Ta.
    const double h = std::pow(1.0 - s.TIPM[i], dth / 6.0);
    // More than 1.5 mm per hour falling at or below 0 degrees resets the index straight to Ta.
    double a = P1 > 1.5 * dth && Ta <= 0.0 ? Ta : A0 + (1.0 - h) * (Ta - A0);
    if (a > 0.0) a = 0.0;
    s.ATI_2[i] = a;
}

// What the temperature-index accounting reads of one cell's hour.
struct ti_input {
    double W;   // water equivalent (m)
    double P1;  // precipitation on the pack this hour (mm)
    double Ta;  // air temperature (deg C)
    double fr;  // rain share of the rain melt
    double Mr;  // rain-on-snow melt (mm)
    double Mn;  // melt without rain (mm)
    double Mhy; // hybrid melt (mm)
    double dDp; // deficit change from heat exchange
};

// Heat deficit and water input of the hour; returns the water input M.
double Accounting_for_Water_and_Heat_Step_1(snow_state& s, int i, const ti_input& t,
                                            const models& md) {
    // Cold snowfall adds deficit P1·(-Ta)/160; for example, 8 mm at -4 degrees adds 0.2 mm.
    double dDs = t.P1 > 0.0 && t.Ta <= 0.0 ? -t.P1 * std::min(t.Ta, 0.0) / (80.0 * 0.5) : 0.0;
    // The accounting runs in millimetres of water (M, D and the outflow): the ice part, and
    // the holding capacity taken from it, are the pack's water equivalent in mm too.
    s.Wi[i] = 1000.0 * t.W * (1.0 - s.PLWHC[i]);
    double dDp = t.dDp;
    if (dDs < 0.0) dDs = 0.0;
    if (dDp < 0.0) dDp = 0.0;
    if (t.Mr > 0.0 && t.Mn > 0.0) std::fputs(snow_msg::kTwoMeltSources, stdout);
    // With both NWSRFS and HY_SNOW selected, the NWSRFS sum is used and Mhy is ignored.
    double M = md.nws ? t.P1 * t.fr + t.Mr + t.Mn : t.Mhy;
    const double D0 = s.D_2[i];
    // The deficit is never negative, and it is cleared once the pack is below kTiny.
    s.D_2[i] = std::max(D0 + dDs + dDp, 0.0);
    if (t.W < kTiny) s.D_2[i] = 0.0;
    return std::max(M, 0.0);
}

// Liquid water held, refrozen and let out of the pack; returns the outflow (mm).
double Accounting_for_Water_and_Heat_Step_2_3_4(snow_state& s, int i, double M, double Wqx) {
    double D = s.D_2[i];
    double outflow = 0.0;
    // X is the water left once the deficit D and the liquid D·PLWHC that refreezes with it are met
    // and the pack is at capacity. Example: Wq 2, M 5, Wqx 3, D 1, PLWHC 0.05 give X = 2.95, which
    // all flows out. With less water, the deficit is met and the rest is held; with less still,
    // all of M refreezes and only lowers D.
    const double X = s.Wq[i] + M - Wqx - D - D * s.PLWHC[i];
    if (X >= 0.0) {
        outflow = X;
        s.Wq[i] = Wqx;
        s.Wi[i] += D;
        D = 0.0;
    } else if (s.Wq[i] + M - D > 0.0) {
        s.Wq[i] = s.Wq[i] + M - D;
        s.Wi[i] += D;
        D = 0.0;
    } else {
        D -= M;
        s.Wi[i] += M;
    }
    if (D < 0.0) D = 0.0;
    // The ice part keeps what is neither let out nor held as liquid, and it never goes below 0.
    s.Wi[i] = std::max(s.Wi[i] - outflow - s.Wq[i], 0.0);
    s.D_2[i] = D;
    return outflow;
}

// This step's melt m (m) into the cell's waves.
void to_melt_waves(main_var_struct* var, int i, double m) {
    snow_state& s = *var->snow;
    double total = 0.0;
    // A running total of melt handed on for the cell; the waves' own total is checked against it.
    s.snow_melt_to_ov[i] += m;
    // Without snowpack retention, the melt is added to the last wave, both of its entries are set
    // to the new value, and the total is the sum of entry 0 over waves 1..num_melt_waves.
    if (var->snow->sw.snap_retention == 1) {
        total = Create_Melt_Wave(i, s.Melt_Waves, m, s.snap_korve_params, s.num_melt_waves,
                                 overland_view(var)->sw.snow_darcy);
    } else {
        double* w = s.Melt_Waves[i][s.num_melt_waves];
        w[0] += m;
        w[1] = w[0];
        for (int k = 1; k <= s.num_melt_waves; ++k)
            total += s.Melt_Waves[i][k][0];
    }
    // A difference above 1e-8 m is only reported with the cell number; nothing is corrected.
    if (std::fabs(total - s.snow_melt_to_ov[i]) > 1e-8) std::printf(snow_msg::kMeltMismatch, i);
}

} // namespace

int Calculate_day_since_March_21st(int month, int day) {
    (void)day;
    static constexpr int kOffset[13] = {0, 285, 316, 0, 10, 40, 71, 101, 132, 163, 193, 224, 254};
    if (month < 1 || month > 12) {
        std::printf("%s\n", snow_msg::kDatesProblem);
        std::printf("%s\n", snow_msg::kHitAKey);
        return kBadMonth;
    }
    // In March, days from the 21st on give day-21 (for example, 25 March gives 4); earlier days
    // give 344+day (1 March gives 345, counted from the previous 21 March). Example: June gives
    // 71, and 71+21 = 92 days for 21 June.
    if (month == 3) return day >= 21 ? -21 : 344;
    return kOffset[month];
}

double snow_season_factor(double n) {
    // On 21 March (n = 0) the weight is 0.5.
    return 0.5 * std::sin(2.0 * 3.14159265 * n / 366.0) + 0.5;
}

void Adjust_SNOW_PRECIP_6HR(double** SNOW_PRECIP_6HR, int num_cells) {
    for (int i = 1; i <= num_cells; ++i) {
        double* p = SNOW_PRECIP_6HR[i];
        // Copying from the oldest slot downward moves each hour before it is overwritten; hour 6
        // drops out.
        for (int j = 6; j >= 2; --j)
            p[j] = p[j - 1];
        p[1] = 0.0;
    }
}

void snap_snow_depth(main_var_struct* var, int i, double W, double W0) {
    snow_state& s = *var->snow;
    double* p = s.snap_korve_params[i];
    if (W > kTiny) {
        // Every call for a pack that remains starts fresh from the parameter vector.
        s.sn_stat[i][21] = 0.0;
        // SNAP takes centimetres; without a known depth, it starts from ten times the water
        // equivalent in cm.
        p[6] = 100.0 * W0;
        p[5] = s.snowdepth_m[i] > kTiny ? 100.0 * s.snowdepth_m[i] : 100.0 * W0 * 10.0;
    }
    const forcing_state& f = *forcing_view(var);
    // The time-step count p[8] gets 0.01 added before truncation, so a stored 2.9999 still gives
    // 3.
    SNAP(0, s.H_Val[i] / 10.0, f.hmet_temper, f.rh_gridded[i], f.vel_gridded[i], 0.0, 0.0, 0.0,
         p[1], p[2], p[3], p[4], p[5], p[6], p[7], static_cast<int>(p[8] + 0.01), s.sn_stat[i],
         s.wave[i], p[9], p[10], p[11], i);
    // SNAP's depth in cm goes back to metres.
    s.snowdepth_m[i] = p[5] / 100.0;
}

int snow_melt(main_var_struct* var, double dt) {
    snow_state& s = *var->snow;
    const forcing_state& f = *forcing_view(var);
    const models md = selected(var);
    const double dth = dt / 3600.0;
    double Sv = 0.0;
    const double Av = 1.0;
    if (md.ti) {
        // The season factor comes from the weather file's start date, computed again at each call.
        const int offset = Calculate_day_since_March_21st(f.hmet_start_month, f.hmet_start_day);
        if (offset == kBadMonth) {
            // The run stops before any cell is touched; snow_present is returned unchanged.
            raise_error(ERR_STOP);
            return s.snow_present;
        }
        const double n = offset + f.hmet_start_day;
        Sv = snow_season_factor(n);
    }
    const double Tb = s.snow_base_temp;
    int result = 0;
    for (int i = 1; i <= var->num_cells; ++i) {
        // Cleared for every cell, so a skipped or bare cell leaves with no ice part.
        if (s.Wi != nullptr) s.Wi[i] = 0.0;
        // Skipped or bare cells only lose their liquid water and S2; the depth and precipitation
        // history stay as they are.
        if (skipped(var, i) || s.snowdepth[i] < kTiny) {
            s.Wq[i] = 0.0;
            if (s.S2 != nullptr) s.S2[i] = 0.0;
            continue;
        }
        const double W0 = s.snowdepth[i];
        double W = W0;
        // One shared default slot holds the current cell's water equivalent in cm, overwritten
        // cell by cell.
        var->snow->snap_param_defaults[6] = 100.0 * W0;
        if (s.sn_stat != nullptr) s.sn_stat[i][12] = 100.0 * W0;

        const double Ta = f.temper_gridded[i], RH = f.rh_gridded[i], Pa = f.pres_gridded[i];
        const double u = f.vel_gridded[i];
        // The effective temperature rise dT is used only with radiation (NWSRFS_SNOW_W_RAD);
        // otherwise it is 0, and REB's longwave then uses plain Ta.
        const double dT = md.wrad ? f.eff_temp_gridded[i] : 0.0;
        const double TK = Ta + 273.15;
        const double fu = 0.0002 * u / 1000.0 * 3600.0;
        const double es = 2.749e8 * std::exp(-4278.6 / (242.8 + Ta));
        const double Qe = (RH / 100.0 * es - 6.11) * fu * 600.0;
        const double Qh = 0.00061 * Pa * 600.0 * fu * Ta;
        const double Ql =
            md.reb ? 4.956e-9 * std::pow(Ta + dT + 273.15, 4) : 4.956e-9 * std::pow(TK, 4);

        ti_input t{};
        t.W = W;
        t.Ta = Ta;
        double MF = 0.0;
        bool rain_on_snow = false;
        if (md.ti) {
            // The hour's precipitation joins the newest slot. Rain on snow needs more than 1.5 per
            // hour over six hours and more than 0.25 this hour; for example, S6 = 12 and P1 = 1
            // qualify.
            s.SNOW_PRECIP_6HR[i][1] += s.H_Val[i];
            double S6 = 0.0;
            for (int j = 1; j <= 6; ++j)
                S6 += s.SNOW_PRECIP_6HR[i][j];
            t.P1 = s.SNOW_PRECIP_6HR[i][1];
            rain_on_snow = S6 / 6.0 > 1.5 && t.P1 > 0.25;
            // The melt factor varies with the season between MF_Min and MF_Max and is scaled from
            // six hours to dth. Example: 0.5 and 1.5 at Sv 0.5 give 1.0 per six hours, so 1/6 for
            // one hour.
            MF = md.wrad ? s.mf_constant / 6.0
                         : ((s.MF_Max[i] - s.MF_Min[i]) * Sv * Av + s.MF_Min[i]) * dth / 6.0;
        }
        double m = 0.0, E = 0.0, Qp = 0.0;
        // Energy-balance melt is formed unless the temperature-index model runs alone; Qp is the
        // heat the precipitation brings.
        if (!md.ti || md.hy || md.reb) {
            Qp = s.H_Val[i] / 10.0 * Ta / dth;
            E = Ql - s.snow_melt_param_b + Qe + Qh + Qp;
            m = E / s.snow_melt_param_a * 0.01 * dt / 3600.0;
        }
        if (md.nws) {
            double Tr = 0.0;
            // At or below 0 degrees, the rain share fr and the rain temperature Tr stay 0, so the
            // rain terms vanish.
            if (Ta > kTiny) {
                t.fr = s.fr_use[i];
                Tr = Ta;
            }
            if (Ta + dT > kTiny) {
                if (rain_on_snow)
                    t.Mr = 6.12e-10 * (std::pow(Ta + dT + 273.15, 4) - std::pow(273.15, 4)) +
                           0.0125 * t.P1 * t.fr * Tr;
                else
                    t.Mn = 0.0125 * t.P1 * t.fr * Tr + (Ta + dT - Tb) * MF;
            } else {
                // A cold hour makes no melt: the old index A0 sets the deficit gain, scaled by the
                // shortwave ratio (with radiation) or by MF/MF_Max. The gain is positive only when
                // Ta is below min(A0, 0).
                const double A0 = s.ATI_2[i];
                Adjust_Temperature_Indices(s, i, A0, Ta, t.P1, dth);
                double scale = 0.0;
                if (md.wrad)
                    scale = forcing_view(var)->sw_contribution_max > 0.0
                                ? forcing_view(var)->sw_contribution /
                                      forcing_view(var)->sw_contribution_max
                                : 0.0;
                else
                    scale = s.MF_Max[i] > 0.0 ? MF / s.MF_Max[i] : 0.0;
                t.dDp = std::max((std::min(A0, 0.0) - Ta) * s.NMF[i] * dth / 6.0 * scale, 0.0);
            }
        }
        if (md.hy) {
            t.fr = 1.0;
            const double Tr = Ta > 0.0 ? Ta : 0.0;
            // HY_SNOW melt leaves out Qp; rain-on-snow melt Mh, in mm, is added in metres.
            m = (E - Qp) / s.snow_melt_param_a * dth / 100.0;
            if (rain_on_snow) {
                const double Mh = 6.12e-10 * (std::pow(273.15 + Ta, 4) - std::pow(273.15, 4)) +
                                  0.0125 * t.P1 * t.fr * Tr;
                if (Mh > 0.0) m += Mh / 1000.0;
                t.Mr = t.Mn = 0.0;
            }
            const double A0 = s.ATI_2[i];
            Adjust_Temperature_Indices(s, i, A0, Ta, t.P1, dth);
            t.dDp = std::max((std::min(A0, 0.0) - Ta) * s.NMF[i] * dth / 6.0, 0.0);
            m = std::max(m, 0.0);
            t.Mhy = 1000.0 * m;
        }
        if (md.ti) {
            // Wqx is the liquid the ice part can hold, from the Wi that Step 1 just set; the
            // outflow in mm becomes melt in metres.
            const double M = Accounting_for_Water_and_Heat_Step_1(s, i, t, md);
            const double Wqx = s.Wi[i] * s.PLWHC[i];
            m = Accounting_for_Water_and_Heat_Step_2_3_4(s, i, M, Wqx) / 1000.0;
        }
        // With NWSRFS, a base temperature above the effective temperature cancels all melt,
        // including the accounting's outflow.
        if (md.nws && Tb > Ta + dT) m = 0.0;

        if (m > kTiny) {
            radiation_count_melt(var, i);
            // Melt never exceeds the pack; a pack melted out loses its liquid water.
            if (W < m) {
                m = W;
                W = 0.0;
            } else {
                W -= m;
            }
            if (W <= kTiny) s.Wq[i] = 0.0;
        } else {
            m = 0.0;
        }
        if (var->snow->sw.snap_snow_depth == 1) {
            snap_snow_depth(var, i, W, W0);
            // On a SNAP stop, the cells updated so far keep their new state and the rest are
            // untouched.
            if (errptr.stop) return result;
        } else {
            Calculate_Snow_Depth_NWSRFS_Method(
                i, W, &s.snowdepth_m[i], s.snow_melt_to_ov[i], m, Ta, dt, s.H_Val[i],
                &s.Snowpack_Temp[i], &s.Snowpack_Density[i], &s.Prev_Timestep_Temp[i], Tb);
        }
        // Called even with zero melt, so the wave total is still checked each hour.
        to_melt_waves(var, i, m);
        // mainloop_snowmelt uses this flag to start or stop the melt-to-surface clock.
        if (s.snow_melt_to_ov[i] > kTiny) s.melt_water_left = 1;
        if (W > kTiny) {
            result = 1;
        } else {
            // The pack is gone, down to what is too small to count: that trace leaves with it.
            if (W > 0.0) {
                // The trace below kTiny goes into the waves rather than being lost, so the water
                // is kept.
                to_melt_waves(var, i, W);
                W = 0.0;
            }
            s.Wi[i] = s.Wq[i] = 0.0;
            if (s.S2 != nullptr) s.S2[i] = 0.0;
            s.snowdepth_m[i] = s.Snowpack_Density[i] = 0.0;
            // The cell's snowpack-model parameters go back through Adjust_SNAP_KORVE_Params with
            // the shared defaults.
            Adjust_SNAP_KORVE_Params(i, s.snap_korve_params, var->snow->snap_param_defaults[4],
                                     var->snow->snap_param_defaults[3], var->snow->snap_timestep);
        }
        s.snowdepth[i] = W;
        // Cleared so that this hour's precipitation does not enter the pack again next hour.
        s.H_Val[i] = 0.0;
    }
    return result;
}

void mainloop_snowmelt(main_var_struct* var) {
    snow_state& s = *var->snow;
    if (!var->long_term || !s.snow_clock.due(var->now, var->time_tol)) return;
    // The clock runs in days; dt is in seconds.
    const double dt = (var->now - s.snow_clock.last) * 86400.0;
    // Energy-balance runs update at every due step; the others wait until the hours added up pass
    // one, then restart the count.
    bool hourly = var->snow->sw.eb_snow == 1;
    s.time_from_update += dt / 3600.0;
    if (!hourly && s.time_from_update > kHourLessHalfSecond) {
        hourly = true;
        s.time_from_update = 0.0;
    }
    if (s.snow_present == 1 && hourly) {
        s.melt_water_left = 0;
        int canopy_holds = 0;
        if (var->snow->sw.snow_canopy_intercept == 1) {
            const forcing_state& f = *forcing_view(var);
            canopy_interception_sublimation_and_drip(
                var->num_cells, dt, var->gridsize, var->month, f.veg, f.albedo_w_snow,
                f.vel_gridded, var->snow->sw.snow_canopy_intercept, s.snowdepth, f.temper_gridded,
                s.pxtemp, f.rh_gridded, f.inc_solar_rad, s.SHD, s.LAI_Min, s.LAI_Max,
                var->snow->Intercepted_Snow, &var->snow->tot_canopy_sublimation_vol,
                s.Sublimated_from_Canopy, s.Drip_from_Canopy, s.H_Val, &canopy_holds);
        }
        // An error returns before the clock is marked as run.
        s.snow_present = snow_melt(var, dt);
        if (errptr.stop) return;
        // Snow left in a canopy keeps the step awake, so that it still sublimates and drips.
        if (canopy_holds) s.snow_present = 1;
        // Melt water has appeared: the melt-to-surface clock starts now, with last set one full
        // interval back, so its first step covers a whole interval.
        if (s.melt_water_left == 1 && s.melt_to_ov_active == 0) {
            s.melt_to_ov_active = 1;
            s.snow_to_ov_clock.next = var->now;
            s.snow_to_ov_clock.last = var->now - s.snow_to_ov_clock.dt_days;
        }
        // No melt water left: that clock waits until rain_start_time.
        if (s.melt_to_ov_active == 1 && s.melt_water_left == 0) {
            s.melt_to_ov_active = 0;
            s.snow_to_ov_clock.next = forcing_view(var)->rain_start_time;
        }
    }
    // The history moves back after snow_melt, so this hour's precipitation stayed in slot 1 for
    // the step; it moves even when no snow lies, once an hour is due.
    if (var->snow->sw.eb_snow == 0 && hourly)
        Adjust_SNOW_PRECIP_6HR(s.SNOW_PRECIP_6HR, var->num_cells);
    if (var->snow_opts->snow_no_infiltrate == 1) {
        // The flags are made again at every due step: a cell blocks infiltration when it holds
        // snow and is not a lake.
        for (int i = 1; i <= var->num_cells; ++i) {
            s.snow_no_infil_cell[i] = 0;
            const bool lake =
                (var->overland_opts->overland_lake_map && overland_view(var)->oland_lake_new[i] > 0) ||
                (chan_view(var)->lakes_present && chan_view(var)->lake_mask[i] > 0);
            if (s.snowdepth[i] > kTiny && !lake) s.snow_no_infil_cell[i] = 1;
        }
    }
    // The clock is marked as run only after the whole step.
    s.snow_clock.ran(var->now);
}
