/*
 * Computes the hourly frozen-ground index of each cell, the liquid share of soil water below
 * freezing, and the conductivity of partly frozen soil. The run-state overload of frost_index
 * gathers arrays from the snow, forcing, overland and channel views and passes them to the array
 * overload. That overload keeps, per cell, a 24-hour temperature register and its running sum, so
 * it must be called once per hour. The other two functions are plain formulas that share no state.
 */
#include "snow/frozen_soil.h"

#include <algorithm>
#include <cmath>

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "snow/snow_state.h"

namespace {
constexpr double kDecay = 0.99875;
// 1 - kDecay as the hourly index has always used it (the rounding of the subtraction).
constexpr double kDecayRest = 0.0012499999999999734;
constexpr double kFreezing = 273.15;    // K
constexpr double kFullyFrozen = 263.15; // K: below this no water stays liquid
constexpr double kLatentFusion = 334000.0;
constexpr double kGravity = 9.81;
} // namespace

void frost_index(int N, double, const double* snow_depth, int ov_lakes_on,
                 const int* ov_lake_of_cell, double* cfgi, int lakes_on, const int* lake_of_cell,
                 const double* temperature, double K, double** temp_hr, double* daily_temp) {
    // Each cell touches only its own entries: any thread count gives the same index.
    team_for(N, N >= kParallelHeavy, [&](int i) {
        double* reg = temp_hr[i];
        // Running sum kept without re-summing: drop the oldest hour, shift the register, add the
        // new hour. A sum of 48 whose oldest hour is 2, plus a new hour of 5, gives 51, and T24 is
        // 2.125.
        daily_temp[i] -= reg[24];
        for (int k = 24; k >= 2; --k)
            reg[k] = reg[k - 1];
        reg[1] = temperature[i];
        daily_temp[i] += reg[1];
        const double T24 = daily_temp[i] / 24.0;
        // Lake cells return only after the register has moved, so their 24-hour sum stays current.
        if ((ov_lakes_on && ov_lake_of_cell[i] > 0) || (lakes_on && lake_of_cell[i] > 0)) {
            cfgi[i] = 0.0;
            return;
        }
        const double D = 100.0 * snow_depth[i];
        // A freezing daily mean cuts the snow damping to 0.16 K.
        const double k_air = T24 < 0.0 ? 0.16 * K : K;
        // A goes from kDecay with no snow toward kDecay + kDecayRest under deep snow, as the
        // exponential falls to zero.
        const double A = kDecay + kDecayRest * (1.0 - std::exp(-0.4 * K * D));
        // A mean below zero raises the index. With no snow, cfgi 10 and T24 -2.4 gives 0.99875*10
        // + 0.1 = 10.0875. The result is clamped at zero.
        const double next = A * cfgi[i] - std::exp(-0.4 * k_air * D) * T24 / 24.0;
        cfgi[i] = next < 0.0 ? 0.0 : next;
    });
}

void frost_index(main_var_struct* var) {
    snow_state& s = *var->snow;
    // Leaves the index unchanged when any array it needs is missing.
    if (s.CFGI == nullptr || s.temp_hr == nullptr || s.daily_temp == nullptr ||
        s.snowdepth_m == nullptr || forcing_view(var)->temper_gridded == nullptr)
        return;
    const bool ov_lakes =
        var->overland_opts->overland_lake_map != 0 && overland_view(var)->oland_lake_new != nullptr;
    const bool lakes = chan_view(var)->lakes_present != 0 && chan_view(var)->lake_mask != nullptr;
    frost_index(var->num_cells, 0.0, s.snowdepth_m, ov_lakes, overland_view(var)->oland_lake_new,
                s.CFGI, lakes, chan_view(var)->lake_mask, forcing_view(var)->temper_gridded,
                var->snow->sw.cfgi_k, s.temp_hr, s.daily_temp);
}

double calculate_soil_ice(double T, double, double b, double psi) {
    if (T >= kFreezing) return 1.0;
    if (T <= kFullyFrozen) return 0.0;
    // psi_T is negative below freezing, as psi is, so the ratio is positive. T = 272.15 gives
    // psi_T ≈ -125.1. With psi -0.5 and b 5, the fraction is 250.2^-0.2 ≈ 0.331.
    const double psi_T = kLatentFusion * (T - kFreezing) / (kGravity * T);
    return std::pow(psi_T / psi, -1.0 / b);
}

// f = 1 gives K and f = 0 gives 1e-6, or K if that is smaller. K 1e-4 and f 0.5 give 1e-5.
double K_frozen_soil(double K, double f) {
    // Log-linear between an ice-sealed 1e-6 and the unfrozen value.
    return std::min(K, std::exp((1.0 - f) * std::log(1.0e-6) + f * std::log(K)));
}
