/*
 * Computes one cell's overland sediment quantities: the median grain size of its sediment, a
 * transport capacity by one of six methods, rain-splash detachment and flow detachment. Each works
 * through a sed_cell view of the cell's per-class volumes in the suspended, deposited and soil
 * stores. describing_store picks which store's class fractions describe the cell and, as a side
 * effect, refreshes the class-0 totals of the suspended and deposited stores. Both detachment
 * routines lift deposits first, in proportion to the deposited classes. Only when the deposits
 * fall short do they empty them and detach from the soil, which channel cells skip, adding every
 * moved volume to `eroded` per class and in class 0.
 */
#include "quality/sed_transport.h"

#include <algorithm>
#include <cmath>

#include "quality/sediment.h"

namespace {

// Threshold under which a volume, depth, slope or discharge counts as none.
constexpr double kTiny = 1e-16;
constexpr double kG = 9.81;
// Mass per volume of solid grains; it turns the detached masses into the volumes the stores hold.
constexpr double kSolidDensity = kSedWaterDensity * kSedSolidGravity;

// Coefficients of one d50 band of the unit-discharge and shear-velocity methods.
struct d50_band {
    double lower; // lowest d50 of the band, um
    double c5, a5, b5;
    double c6, t6, e6;
};
// The bands must stay in ascending order of `lower`, because band_of keeps the last band whose
// bound is reached.
constexpr d50_band kBands[] = {
    {0.0, 6.16595, 1.9, 1.1, 0.035, 1.4, 2.88},
    {33.0, 10.96478, 1.94, 1.19, 0.052, 1.4, 2.95},
    {61.0, 9.332543, 1.77, 1.79, 0.029, 1.45, 3.74},
    {122.0, 64.56542, 2.96, 2.18, 0.024, 1.55, 4.14},
    {190.0, 20.41738, 2.81, 3.1, 0.0092, 1.8, 5.06},
};

// A d50 below the second band's bound, including zero from an empty cell, falls in the first band;
// for example, d50 = 100 selects the band starting at 61.
const d50_band& band_of(double d50) {
    int b = 0;
    for (int i = 1; i < static_cast<int>(sizeof kBands / sizeof kBands[0]); ++i)
        if (d50 >= kBands[i].lower) b = i;
    return kBands[b];
}

// The store that describes the cell's sediment: suspended, else deposited, else the soil.
// Writes the totals of stores 2 and 3 into class 0 and the chosen store's class fractions.
int describing_store(const sed_cell& c) {
    double*** vol = c.sed.vol_sed;
    double*** fr = c.sed.sed_fract;
    double** v = vol[c.cell];
    double susp = 0.0, dep = 0.0;
    for (int k = 1; k <= c.classes; ++k) {
        susp += v[k][SED_STORE_SUSPENDED];
        dep += v[k][SED_STORE_DEPOSITED];
    }
    v[0][SED_STORE_SUSPENDED] = susp;
    v[0][SED_STORE_DEPOSITED] = dep;
    int store = SED_STORE_SOIL;
    double total = 0.0;
    // The suspended store describes the cell once it holds any sediment, even when the deposits
    // are larger; the soil fractions are used as they stand and are never rewritten here.
    if (susp >= kTiny) {
        store = SED_STORE_SUSPENDED;
        total = susp;
    } else if (dep >= kTiny) {
        store = SED_STORE_DEPOSITED;
        total = dep;
    }
    if (store != SED_STORE_SOIL)
        for (int k = 1; k <= c.classes; ++k)
            fr[c.cell][k][store] = v[k][store] / total;
    return store;
}

// Moves `amount` (not above the deposits' total `dep`) from the deposits into suspension,
// class by class in proportion to the deposited volumes.
void lift_deposits(const sed_cell& c, double amount, double dep, double** eroded) {
    double** v = c.sed.vol_sed[c.cell];
    for (int k = 1; k <= c.classes; ++k) {
        // `dep` must be positive; both callers pass it only when it exceeds kTiny. For example,
        // lifting 2 from deposits of 3 and 1 moves 1.5 and 0.5.
        const double m = amount * v[k][SED_STORE_DEPOSITED] / dep;
        v[k][SED_STORE_DEPOSITED] -= m;
        v[k][SED_STORE_SUSPENDED] += m;
        eroded[c.cell][k] += m;
        eroded[c.cell][0] += m;
    }
}

// Moves every deposit into suspension and detaches `from_soil` more from the soil by the
// soil's class fractions.
void lift_all_and_detach(const sed_cell& c, double from_soil, double** eroded) {
    double** v = c.sed.vol_sed[c.cell];
    double** fr = c.sed.sed_fract[c.cell];
    for (int k = 1; k <= c.classes; ++k) {
        const double soil = from_soil * fr[k][SED_STORE_SOIL];
        const double m = v[k][SED_STORE_DEPOSITED] + soil;
        v[k][SED_STORE_DEPOSITED] = 0.0;
        v[k][SED_STORE_SOIL] -= soil;
        v[k][SED_STORE_SUSPENDED] += m;
        eroded[c.cell][k] += m;
        eroded[c.cell][0] += m;
    }
}

double deposited_total(const sed_cell& c) {
    double d = 0.0;
    for (int k = 1; k <= c.classes; ++k)
        d += c.sed.vol_sed[c.cell][k][SED_STORE_DEPOSITED];
    return d;
}

} // namespace

// Accumulates class fractions from class n downwards until half is reached, then interpolates
// log-linearly between the two diameters. For example, with fractions 0.3 for class n and 0.4 for
// class n-1, F = 0.7 and the exponent goes (0.5-0.3)/(0.7-0.3) = half the way from ln d[n] to ln
// d[n-1]. The result is 1000 times the diameter, the scale the band bounds use.
double Search_D50(const sed_cell& c) {
    const int n = c.classes;
    if (n < 1) return 0.0;
    const double* d = c.sed.part_diam;
    const int store = describing_store(c);
    double** fr = c.sed.sed_fract[c.cell];
    // The finest class alone holds half of the sediment or more: nothing finer to share it.
    if (n == 1 || fr[n][store] >= 0.5) return 1000.0 * d[n];
    double F = fr[n][store];
    for (int i = n - 1; i >= 1; --i) {
        F += fr[i][store];
        if (F >= 0.5) {
            const double f_next = fr[i + 1][store];
            return 1000.0 * std::exp(std::log(d[i + 1]) +
                                     (0.5 - f_next) * std::log(d[i] / d[i + 1]) / (F - f_next));
        }
    }
    // Reached only when the fractions never sum to one half.
    return 1000.0 * d[n];
}

double Tc_Calculation(int method, const sed_cell& c, double S, double h, double q, double dt,
                      double W, double sed_K, double k, double f) {
    // A dry or still cell carries nothing, which also keeps the velocity q/h from dividing by
    // zero.
    if (q < kTiny || h < kTiny) return 0.0;
    const double V = q / h;
    switch (method) {
    case 1: {
        const int store = describing_store(c);
        double** fr = c.sed.sed_fract[c.cell];
        double sum = 0.0;
        for (int j = 1; j <= c.classes; ++j) {
            const double s1 = c.sed.spec_grav[j] - 1.0;
            const double dj = c.sed.part_diam[j] / 1000.0;
            sum += 0.05 * V * V * std::pow(h * S, 1.5) * fr[j][store] * W /
                   (std::sqrt(kG) * s1 * s1 * dj);
        }
        return dt * sed_K * f * sum;
    }
    case 2:
        return 1.7e8 * std::pow(q, 2.035) * std::pow(S, 1.6667) * sed_K * k;
    case 3: {
        const double d50 = Search_D50(c);
        const double w = 100.0 * S * V;
        // The split at 122 matches the lower bound of the fourth band.
        const double v = d50 < 122.0 ? 0.006025596 * std::pow(w, 1.52) * std::pow(d50, 0.59)
                                     : 0.316227766 * std::pow(w, 2.59) * std::pow(d50, -0.39);
        return v / 10.0 * k * f;
    }
    case 4: {
        const double d50 = Search_D50(c);
        const double P = std::pow(kG * kSedWaterDensity * h * S * V * 1000.0, 1.5);
        const double v = d50 < 122.0 ? 1.977e-06 * std::pow(P, 1.044) * std::pow(d50, 0.478)
                                     : 4.6e-07 * std::pow(P, 1.75) * std::pow(d50, -0.56);
        return v / 10.0 * k * f;
    }
    case 5: {
        const d50_band& b = band_of(Search_D50(c));
        const double Q = 10000.0 * q;
        return b.c5 * std::pow(S, b.a5) * std::pow(Q, b.b5) / 10.0 * k * f;
    }
    case 6: {
        const d50_band& b = band_of(Search_D50(c));
        const double u = 100.0 * std::sqrt(kG * h * S);
        // Below the band's threshold shear velocity the flow has no capacity at all.
        if (u <= b.t6) return 0.0;
        return b.c6 * std::pow(u - b.t6, b.e6) / 10.0 * k * f;
    }
    default:
        return 0.0;
    }
}

void Drainfall(const sed_cell& c, double I, double h, double dt, double W, double K, double a,
               double b, int channel_cell, double** eroded) {
    if (!(I > kTiny)) return;
    // The splash is full up to the depth hc and decays exponentially beyond it; at h = 2·hc the
    // factor is e^-1, about 0.37.
    const double hc = 0.00124 * std::pow(I, 0.182);
    const double m = h <= hc ? 1.0 : std::exp(1.0 - h / hc);
    const double Vs = K * m * a * std::pow(I, b) * dt * W * W / kSolidDensity;
    const double D = deposited_total(c);
    // When the deposits cover the splash, only the deposits move, and the soil keeps its volume.
    if (D > kTiny && D > Vs) {
        lift_deposits(c, Vs, D, eroded);
        return;
    }
    // Channel cells never detach soil; they only re-suspend deposits.
    if (channel_cell != 0) return;
    // Deposits below the presence threshold may exceed a smaller splash: the soil then gives
    // nothing rather than take sediment back.
    lift_all_and_detach(c, std::max(Vs - D, 0.0), eroded);
}

void Detachment_Calculation(const sed_cell& c, double S, double h, double dt, double W, double coef,
                            double ex, double crit, int channel_cell, double** eroded, double Tc,
                            double open_area) {
    if (!(h > kTiny) || !(S > kTiny)) return;
    const double A = W * W * open_area;
    double Qs = 0.0;
    for (int k = 1; k <= c.classes; ++k)
        Qs += c.sed.vol_sed[c.cell][k][SED_STORE_SUSPENDED];
    // Nothing detaches once the suspended volume reaches capacity. `room` scales detachment down
    // linearly as the suspension approaches Tc, and a zero Tc also stops here.
    if (!(Qs < Tc)) return;
    const double D = deposited_total(c);
    const double tau = kG * kSedWaterDensity * h * S;
    const double room = 1.0 - Qs / Tc;
    const double Da = room * coef * std::pow(tau, ex) * dt * A / kSolidDensity;
    // The soil erodes only with shear above the critical value, while deposits respond to the full
    // shear in Da.
    const double E = tau > crit ? room * coef * std::pow(tau - crit, ex) : 0.0;
    // When the deposits cannot meet Da, the soil supplies E scaled by the share of Da the deposits
    // left unmet.
    if (D > Da) {
        lift_deposits(c, Da, D, eroded);
        return;
    }
    if (channel_cell != 0) return;
    // Without re-entrainment potential (no open area) the soil gives nothing either.
    const double from_soil = Da > 0.0 ? (1.0 - D / Da) * E * dt * A / kSolidDensity : 0.0;
    lift_all_and_detach(c, from_soil, eroded);
}
