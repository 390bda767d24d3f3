/*
 * Runs the hourly evapotranspiration step of long-term runs. mainloop_ET acts only when its clock
 * is due within the time tolerance. It first runs run_evapo_trans, which hands the hour's gage
 * weather and forcing's per-cell arrays to evapo_trans. That call updates ground temperature, the
 * ground heat term, potential and actual evapotranspiration, and fault bits. Next come lake
 * evaporation, the frozen-ground index (seeding its temperature register on the first call), and
 * under GTFSM the soil's liquid fraction, which reads the new ground temperatures.
 * et_hourly_report then averages the non-lake cells, turns the change in total evaporated volume
 * into the hour's actual evapotranspiration rate, and prints the screen and file lines. Last, the
 * clock advances one step from now.
 */
#include "forcing/et_step.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_view.h"
#include "channel/lake_step.h"
#include "forcing/evapotranspiration.h"
#include "forcing/forcing_messages.h"
#include "forcing/forcing_state.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "snow/frozen_soil.h"
#include "snow/snow_event.h"
#include "snow/snow_options.h"
#include "snow/snow_view.h"
#include "soil/infil_cells.h"
#include "soil/layered.h"
#include "soil/soil_event.h"
#include "soil/soil_view.h"

namespace {

// Freezing point in K. A ground temperature above it gives a liquid fraction of 1, and the report
// converts ground temperature to deg C with it.
constexpr double kKelvin = 273.15;
constexpr double kTiny = 1e-16;
// Written in a layer column of the report when no cell contributed to that layer.
constexpr double kNoLayer = 999.99;
// Suction head to the soil-ice routine's head: a fraction of it, in metres.
constexpr double kSuctionShare = 0.7;

void run_evapo_trans(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    // The structs only carry pointers to forcing's arrays, so evapo_trans writes Ts, fTs, pot_et,
    // pot_aet and faults in place.
    et_hour w;
    w.pres = f.hmet_pres;
    w.temper = f.hmet_temper;
    w.vel = f.hmet_vel;
    w.rh = f.hmet_rh;
    w.cloud_cover = f.hmet_cloud_cover;
    w.direct = f.hmet_direct;
    w.diffuse = f.hmet_diffuse;
    w.latitude = f.latitude;
    w.year = var->year;
    w.month = var->month;
    w.day = var->day;
    w.hour = var->hour;
    w.penman = f.et_calc_penman;
    w.area_reduction = var->overland_opts->area_reduction;
    w.seasonal_rs = f.seasonal_rs;
    w.spring = f.seasonal_rs_spring;
    w.fall = f.seasonal_rs_fall;
    w.summer_start = f.seasonal_rs_summer_start;
    w.summer_end = f.seasonal_rs_summer_end;
    // True only while hmet_read_count equals 3. In that case evapo_trans sets every ground
    // temperature to the air temperature before the balance.
    w.first_hour = f.hmet_read_count == 3;
    et_cells c;
    c.n = var->num_cells;
    c.sox = var->sox;
    c.soy = var->soy;
    c.Kt = f.Kt;
    c.veg = f.veg;
    c.Rs = f.Rs;
    c.albedo_w_snow = f.albedo_w_snow;
    c.h = overland_view(var)->h;
    c.snowdepth_m = snow_view(var)->snowdepth_m;
    c.area_redux = soil_view(var)->area_redux;
    c.faults = f.et_faults;
    c.Ts = f.Ts;
    c.fTs = f.fTs;
    c.pot_et = f.pot_et;
    c.pot_aet = f.pot_aet;
    // evapo_trans returns the air temperature it was given, so hmet_temper keeps its value.
    f.hmet_temper = evapo_trans(w, c);
}

// Liquid fraction of the soil water from the ground temperature (with GTFSM).
void soil_liquid_fraction(main_var_struct* var) {
    const lake_cells cells = lake_cells_of(var);
    const soil_state& s = *soil_view(var);
    const double* Ts = var->forcing->Ts;
    // The branches are tried in order Richards, layered, accounting. Only the Richards branch
    // skips lake cells, and a cell under none of them keeps its fraction.
    for (int i = 1; i <= var->num_cells; ++i) {
        if (input_view(var)->inf_richards) {
            if (cells.in_overland_lake(i) || cells.in_channel_lake(i)) continue;
            snow_set_soil_liquid_fraction(
                var, i,
                Ts[i] > kKelvin
                    ? 1.0
                    : calculate_soil_ice(Ts[i], s.THETAS[i][1], s.LAM[i][1],
                                         s.BP[i][1] / 100.0));
        } else if (input_view(var)->inf_layered_soil) {
            // Layer parameters come from the cell's soil type, first layer.
            const layered& l = s.soil_layers[s.soiltype[i]];
            snow_set_soil_liquid_fraction(
                var, i,
                Ts[i] > kKelvin
                    ? 1.0
                    : calculate_soil_ice(Ts[i], ly(l, LY_POROSITY, 1), ly(l, LY_PORE_INDEX, 1),
                                         -(ly(l, LY_SUCTION, 1) / kSuctionShare) / 100.0));
        } else if (input_view(var)->sm_accounting) {
            snow_set_soil_liquid_fraction(
                var, i,
                Ts[i] > kKelvin ? 1.0
                                : calculate_soil_ice(Ts[i], s.phi_map[i], s.lam_map[i],
                                                     -s.hc_map[i] / kSuctionShare));
        }
    }
}

// Unlike the start-up readers, this check does not look at the process id.
bool on_screen(const main_var_struct* var) {
    return !var->super_quiet && var->toolbox_mode != 1;
}

} // namespace

void et_seed_temperature_register(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    const snow_state& s = *snow_view(var);
    // Runs once: the flag is set only after seeding, and a run without the register arrays never
    // seeds.
    if (f.temp_hr_seeded || s.temp_hr == nullptr || s.daily_temp == nullptr) return;
    snow_seed_temperature_register(var, f.temper_gridded);
    f.temp_hr_seeded = 1;
}

void et_hourly_report(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    const soil_state& s = *soil_view(var);
    const input_state& in = *input_view(var);
    const int n = var->num_cells;
    const lake_cells cells = lake_cells_of(var);

    // Runs without Richards or accounting soils print only the date and mean theta. The mean stays
    // at its last value when theta_all is absent.
    if (!in.inf_richards && !in.sm_accounting) {
        // The soil-moisture value of this line: the basin mean of theta_all where the run
        // keeps one, else 0.
        if (s.theta_all != nullptr) {
            double sum = 0.0;
            int count = 0;
            for (int i = 1; i <= n; ++i)
                if (!cells.in_overland_lake(i) && !cells.in_channel_lake(i)) {
                    sum += s.theta_all[i];
                    ++count;
                }
            f.avg_theta = count > 0 ? sum / count : 0.0;
        }
        if (on_screen(var)) {
            std::printf(forcing_msg::kLongTermLine, var->year, var->month, var->day, var->hour,
                        f.avg_theta);
            // With flush_buffer 5, stdout is flushed after every fifth line.
            if (in.flush_buffer_given && ++f.et_flush_count >= in.flush_buffer) {
                std::fflush(stdout);
                f.et_flush_count = 0;
            }
        }
        return;
    }

    // For Richards soils, theta_all is rebuilt from the soil columns before it is summed.
    if (in.inf_richards) soil_theta_all_from_columns(var);

    // Sums in fixed blocks: the same totals with any thread count.
    enum { FAV, BOTTOM, THETA, PET, CFGI, TEMP, GROUND, COUNT, TOP, NTOP, BOT, NBOT, W };
    const double* fav = s.fav;
    const double* bottomfav = s.bottomfav;
    const double* theta = s.theta_all;
    const double* pet = f.pot_et;
    const double* cfgi = snow_view(var)->CFGI;
    const double* temper = f.temper_gridded;
    const double* Ts = f.Ts;
    const bool layered_soil = in.inf_layered_soil != 0;
    const bool accounting = in.sm_accounting != 0;
    const auto sums = blocked_sums<W>(n, n >= kParallelLight, [&](int lo, int hi, auto& t) {
        for (int i = lo; i <= hi; ++i) {
            if (cells.in_overland_lake(i) || cells.in_channel_lake(i)) continue;
            t[COUNT] += 1.0;
            t[FAV] += fav != nullptr ? fav[i] : 0.0;
            t[BOTTOM] += bottomfav != nullptr ? bottomfav[i] : 0.0;
            t[THETA] += theta != nullptr ? theta[i] : 0.0;
            // pot_et is multiplied by 3600, the seconds in an hour.
            t[PET] += pet[i] * 3600.0;
            t[CFGI] += cfgi[i];
            t[TEMP] += temper[i];
            t[GROUND] += Ts[i] - kKelvin;
            if (!accounting) continue;
            // Each cell's own first-layer depth with three-layer soils.
            const double top = layered_soil ? ly(s.soil_layers[s.soiltype[i]], LY_THICKNESS, 1)
                                            : soil_view(var)->top_layer_depth;
            const double depth = s.soil_depth[i];
            // A soil no deeper than the first layer counts only in the top mean, and one thinner
            // than kTiny counts nowhere. Example: top 0.3 and depth 1.0 add Ws1_L1/0.3 to the top
            // mean and Ws1_L2/0.7 to the bottom mean.
            if (depth <= top) {
                if (depth > kTiny) {
                    t[TOP] += s.Ws1_L1[i] / depth;
                    t[NTOP] += 1.0;
                }
            } else {
                t[TOP] += s.Ws1_L1[i] / top;
                t[BOT] += s.Ws1_L2[i] / (depth - top);
                t[NTOP] += 1.0;
                t[NBOT] += 1.0;
            }
        }
    });
    // A NaN total starts a scan that names each non-lake cell whose theta is NaN.
    if (theta != nullptr && std::isnan(sums[THETA]))
        for (int i = 1; i <= n; ++i)
            if (!cells.in_overland_lake(i) && !cells.in_channel_lake(i) && std::isnan(theta[i]))
                std::printf(forcing_msg::kThetaAllNotANumber, i);

    const double N = sums[COUNT];
    // With no non-lake cells every mean is 0.
    auto mean = [N](double sum) { return N > 0.0 ? sum / N : 0.0; };
    f.avg_fav = mean(sums[FAV]);
    f.avg_bottomfav = mean(sums[BOTTOM]);
    f.avg_theta = mean(sums[THETA]);
    const double mean_pet = mean(sums[PET]);
    const double mean_cfgi = mean(sums[CFGI]);
    const double mean_temp = mean(sums[TEMP]);
    const double mean_ground = mean(sums[GROUND]);
    const double evap = soil_view(var)->tot_evap_vol;
    // The rate is the evaporated volume added since the last report, spread over the non-lake area
    // and multiplied by 100. Example: 2 m3 over 100 cells of 10 m gives 2/10000*100 = 0.02.
    soil_take_aet_rate(var, N > 0.0 ? (evap - f.prev_evap_vol) /
                                          (N * var->gridsize * var->gridsize) * 100.0
                                    : 0.0);
    // Stored so the next hour uses only its own increment.
    f.prev_evap_vol = evap;

    if (on_screen(var))
        std::printf(forcing_msg::kEtScreenLine, var->year, var->month, var->day, var->hour,
                    mean_pet, s.aet_rate, f.avg_fav, f.avg_theta);
    FILE* out = f.evap_out_fp;
    if (out == nullptr) return;
    std::fprintf(out, forcing_msg::kEvapOutLine, var->year, var->month, var->day, var->hour,
                 f.avg_theta, mean_pet, s.aet_rate, f.avg_fav, f.avg_bottomfav, mean_cfgi,
                 f.hmet_temper, mean_temp, mean_ground);
    // The two layer columns appear only for accounting soils, and the line end follows them.
    if (accounting)
        std::fprintf(out, forcing_msg::kEvapOutLayers,
                     sums[NTOP] >= 1.0 ? sums[TOP] / sums[NTOP] : kNoLayer,
                     sums[NBOT] >= 1.0 ? sums[BOT] / sums[NBOT] : kNoLayer);
    std::fputc('\n', out);
}

void mainloop_ET(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    // Acts only in long-term runs, only when the clock is due within time_tol, and never while
    // snow calibration is 1.
    if (!var->long_term || !(std::fabs(f.et_clock.next - var->now) < var->time_tol) ||
        var->snow_opts->snow_calibrate == 1)
        return;
    run_evapo_trans(var);
    if (chan_view(var)->lakes_present) lake_evap(var, f.hmet_vel, f.hmet_temper, f.hmet_rh);
    // The register is seeded before frost_index reads it.
    if (snow_view(var)->sw.cfgi_flag) {
        et_seed_temperature_register(var);
        frost_index(var);
    }
    // Comes after run_evapo_trans because it reads that step's ground temperatures.
    if (snow_view(var)->sw.gtfsm) soil_liquid_fraction(var);
    et_hourly_report(var);
    f.et_clock.last = var->now;
    // The next time is counted from now rather than from the old next time. With a step of 1/24
    // day, a step taken at now = 10.0 is next due at 10.0417.
    f.et_clock.next = var->now + f.et_clock.dt_days;
}
