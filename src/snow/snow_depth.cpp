#include "snow/snow_depth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kTiny = 1e-16;
constexpr double kDensityCap = 0.6;
constexpr double kPi = 3.14159;

// (e^x - 1) / x, whose limit at 0 is 1.
double growth_ratio(double x) {
    return x == 0.0 ? 1.0 : (std::exp(x) - 1.0) / x;
}

} // namespace

void Calculate_Snow_Depth_NWSRFS_Method(int, double W, double* depth, double waiting, double melt,
                                        double Ta, double dt, double H, double* Ts, double* density,
                                        double* prev_temp, double Tb) {
    if (W <= kTiny) {
        *depth = *Ts = *density = 0.0;
        *prev_temp = Ta;
        return;
    }
    double rho = *density;
    double hs = 100.0 * *depth;
    const double L = 1000.0 * (waiting + melt);
    if (hs <= kTiny || rho <= kTiny) hs = rho = 0.0;
    const bool snowing = Ta <= Tb;
    double Wo = snowing && H > kTiny ? 1000.0 * W - H : 1000.0 * W;
    if (Wo < 1e-6) Wo = 0.0;

    const double c5 = L > kTiny ? 2.0 : 0.0;
    const double c6 = rho > 0.15 ? 23.0 : 0.0;
    const double Bm = 0.005 * c5 * dt * std::exp(0.1 * *Ts - 151.0 * c6 * (rho - 0.15));
    const double Bc = 0.026 * dt * std::exp(0.08 * *Ts - 21.0 * rho);
    double rho1 = rho * std::exp(Bm) * growth_ratio(0.1 * Bc * Wo);
    hs = rho1 > kTiny ? 0.1 * Wo / rho1 : 0.0;
    // An hour's compaction of a light pack holding much water carries its density so far past
    // the cap (past the range of exp, even) that its depth would vanish while it keeps its
    // water: such a pack stands at the cap.
    if (Wo > kTiny && rho1 > kTiny && !(hs > kTiny)) {
        rho1 = kDensityCap;
        hs = 0.1 * Wo / kDensityCap;
    }

    const double rhon = Ta <= -15.0 ? 0.05 : 0.05 + 0.0017 * std::pow(Ta + 15.0, 1.5);
    double hn = 0.0, ht = hs, rhot = rho1;
    if (snowing) {
        hn = 0.1 * H / rhon;
        ht = hs + hn;
        rhot = hs > kTiny ? 0.1 * (Wo + H) / ht : rhon;
    }
    if (rhot > kDensityCap) {
        ht = ht * rhot / kDensityCap;
        rhot = kDensityCap;
    }

    double T = *Ts;
    if (Wo <= kTiny || hs <= kTiny || Wo + L < kTiny || hs + hn < kTiny) {
        T = Ta;
    } else if (!(std::fabs(hs - hn) < 1e-5)) {
        const double f = L / (Wo + L);
        // An hour's compaction can carry the old pack's density far past the cap (past 1
        // even), where the heat capacity turns negative and the temperature, and from the next
        // hour on the depth, become undefined: the pack conducts with the density it keeps.
        const double rho_c = std::min(rho1, kDensityCap);
        const double k = 0.0442 * std::exp(5.181 * rho_c);
        const double C = 2100000.0 * rho_c * (1.0 - rho_c - f) + 4200000.0 * f;
        const double a = std::sqrt(C * kPi / (2.0 * k * 3600.0 * dt));
        const double Tp = *prev_temp;
        double dT = Ta - Tp;
        if (Tp > kTiny && Ta > kTiny)
            dT = std::fabs(Ta - Tp);
        else if (Tp > kTiny)
            dT = Ta;
        *prev_temp = Ta;
        const double T1 = hn > kTiny
                              ? *Ts + (std::exp(-0.01 * a * hn) - std::exp(-0.01 * a * hs)) /
                                          (0.01 * a * (hs - hn)) * dT
                              : *Ts + (1.0 - std::exp(-0.01 * a * hs)) / (0.01 * a * hs) * dT;
        T = (Ta * hn + T1 * hs) / (hs + hn);
    }
    if (T > kTiny) T = 0.0;
    *Ts = T;
    *depth = ht / 100.0;
    *density = rhot;
    *prev_temp = Ta;
}
