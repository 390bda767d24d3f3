/*
 * Holds each cell's melt in a row of waves before it reaches the ground. Each wave is a pair: the
 * water it still holds (slot 0) and its hourly release rate (slot 1). Create_Melt_Wave moves every
 * wave one place toward index 1, merging the old first wave into the second. It puts new melt in
 * the last place, with a rate from the percolation function. Rates are held so that a wave at
 * place k drains within k hours, and a new wave within six. Adjust_SNAP_KORVE_Params resets a
 * cell's parameter vector.
 */
#include "snow/melt_waves.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTiny = 1e-16;
// Saturated conductivity (m/s) per unit of intrinsic permeability (m2): rho g / mu of water.
constexpr double kConductivityPerPermeability = 1000.0 * 9.81 / 0.001569;
constexpr double kLongestTravel = 6.0; // h
constexpr int kRateSlot = 1;

// The rate held between what the wave drains in `hours` hours and all of it in one.
double held_rate(double rate, double water, double hours) {
    // Water 0.006 m over 6 h with rate 0.0005 gives 0.001. A rate above the water gives the water
    // itself.
    return std::min(std::max(rate, water / hours), water);
}

} // namespace

double Determine_Vertical_Percolation_Rate_Through_Snow(int cell, double melt,
                                                        double** snap_korve_params,
                                                        double snow_darcy) {
    const double* p = snap_korve_params[cell];
    // The cell's permeability is in cm2; dividing by 10000 gives m2 before converting to
    // conductivity.
    const double K =
        snow_darcy >= 0.0 ? snow_darcy : kConductivityPerPermeability * p[11] / 10000.0;
    const double q = melt / 3600.0;
    const double c = (3.0 / p[4]) * std::cbrt(K) * std::pow(q, 2.0 / 3.0) * 3600.0;
    // Travel time in hours is the depth in m divided by c. When c is negligible, it falls back to
    // one hour.
    double t = c > kTiny ? (p[5] / 100.0) / c : 1.0;
    // The clamp keeps the rate between melt/6 and melt per hour.
    t = std::clamp(t, 1.0, kLongestTravel);
    return melt / t;
}

double Create_Melt_Wave(int cell, double*** Melt_Waves, double melt, double** snap_korve_params,
                        int num_melt_waves, double snow_darcy) {
    double** w = Melt_Waves[cell];
    const int N = num_melt_waves;
    const double r =
        Determine_Vertical_Percolation_Rate_Through_Snow(cell, melt, snap_korve_params, snow_darcy);
    for (int k = 1; k <= N - 1; ++k) {
        // Wave k takes on the water of wave k+1 and adopts its rate. For k = 1 this merges the old
        // first and second waves.
        w[k][0] += w[k + 1][0];
        w[k][kRateSlot] = w[k + 1][kRateSlot];
        w[k + 1][0] = w[k + 1][kRateSlot] = 0.0;
        // With k = 1, the rate becomes the wave's whole water, so the front wave drains within one
        // hour.
        w[k][kRateSlot] = held_rate(w[k][kRateSlot], w[k][0], k);
    }
    // The new melt always takes the last place, whose previous content has just moved forward.
    w[N][0] = melt;
    w[N][kRateSlot] = held_rate(r, melt, kLongestTravel);
    double total = 0.0;
    for (int k = 1; k <= N; ++k)
        total += w[k][0];
    return total;
}

void Adjust_SNAP_KORVE_Params(int cell, double** snap_korve_params, double porosity,
                              double exponent, double time_step) {
    double* p = snap_korve_params[cell];
    p[1] = p[2] = 0.0;
    p[3] = exponent;
    p[4] = porosity;
    p[5] = p[6] = 0.0;
    p[7] = 0.07;
    p[8] = time_step;
    p[9] = 0.3;
    p[10] = p[11] = 0.077;
}
