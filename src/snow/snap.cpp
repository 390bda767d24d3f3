// The snowpack of the snow-depth model.
#include "snow/snap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/errors.h"
#include "snow/snow_messages.h"

namespace {

constexpr double kNewGrain = 5e-5;    // grain size of fresh snow
constexpr double kLatent = 3330464.0; // latent heat of the surface melt
// Mode 1 of snap_predsndp turns a water equivalent into fresh depth by dividing by this density.
// For example, 0.8 of water becomes 10 of depth.
constexpr double kNewSnowDensity = 0.08;
// Column 5 of a wave row holds this marker when the wave has no tail time. Every test compares the
// column with it exactly.
constexpr double kNoTail = -1.0;

// Only prints the error code. The caller carries on with the values it has.
void bad_mode() {
    std::printf("%s\n", snow_msg::kSnapErrorCode);
}

// Ends a cold spell: the mean cold temperature Tc, its step count and the frozen depth Df all
// return to zero.
void end_spell(snap_pack& s) {
    s.Tc = 0.0;
    s.count = 0;
    s.Df = 0.0;
}

// The wetted depth of held water X; with no saturation any held water wets the whole pack.
double wetted(double X, double S, double D) {
    // X / S is clamped to [0, D]. For example, X = 0.5, S = 0.05 and D = 20 give a wetted depth of
    // 10.
    if (S > 0.0) return std::clamp(X / S, 0.0, std::max(D, 0.0));
    return X > 0.0 ? std::max(D, 0.0) : 0.0;
}

// Front depth z1 of a wave of water W at age a.
double first_front(const snap_pack& s, double W, double a) {
    return s.b * std::pow(W / (s.n - 1.0), 1.0 - 1.0 / s.n) * std::pow(a, 1.0 / s.n);
}

// Arrival at depth Dk of the first wave of water W.
double first_arrival(const snap_pack& s, double W, double Dk) {
    // This is first_front solved for the age at which the front reaches Dk. Degenerate inputs give
    // an arrival time of 0.
    if (s.n == 1.0 || W <= 0.0 || Dk <= 0.0 || s.b <= 0.0) return 0.0;
    return std::pow((s.n - 1.0) / W, s.n - 1.0) * std::pow(Dk / s.b, s.n);
}

// The factor by which a wave that follows another, d later, is ahead of a first wave.
double follow_factor(double n, double T, double d) {
    return std::pow(1.0 - std::pow(T / (T + d), 1.0 / (n - 1.0)), 1.0 / n - 1.0);
}

// Newton step of the arrival iterations.
double newton_slope(double n, double z, double T, double d) {
    const double F1 =
        1.0 / (std::pow(T, 1.0 / (1.0 - n)) - std::pow(T + d, 1.0 / (1.0 - n))) * (1.0 / n - 1.0);
    const double F2 = std::pow(T, n / (1.0 - n)) / (1.0 - n) - std::pow(T + d, n / (1.0 - n));
    return z * F1 * F2;
}

// Solves front(T) = Dk from T = dt / 2; a negative T restarts at base^(j-1) dt, j = 0, -1, ...
template <class Front>
double newton_arrival(const snap_pack& s, double Dk, double d, Front front, double base, int cap,
                      bool report_cap) {
    // Newton starts at half a step. Convergence means the front is within 0.5% of Dk.
    double T = s.dt / 2.0;
    int j = 0;
    for (int it = 0; it < cap; ++it) {
        const double z = front(T);
        if (std::fabs(z - Dk) < 0.005 * Dk) return T;
        T -= (z - Dk) / newton_slope(s.n, z, T, d);
        // The test also catches NaN. With base 4, the restarts go to dt/4, then dt/16, then dt/64,
        // and so on.
        if (!(T >= 0.0)) {
            T = std::pow(base, j - 1) * s.dt;
            --j;
        }
    }
    // After `cap` iterations without convergence, the last T is returned, reported or not as the
    // caller chooses.
    if (report_cap) bad_mode();
    return T;
}

// The state elements saved and restored as they are (the two counts aside).
struct saved {
    // index is the slot in SNAP's state array; member is the pack field kept there.
    int index;
    double snap_pack::*member;
};
// Slots 14 and 15 (count and nw) are ints and are handled separately. Slots 19 to 22 are written
// only by SNAP.
constexpr saved kSaved[] = {
    {1, &snap_pack::Do},  {2, &snap_pack::D},    {3, &snap_pack::rho}, {4, &snap_pack::Dw},
    {5, &snap_pack::Dwo}, {6, &snap_pack::G2},   {7, &snap_pack::G1},  {8, &snap_pack::t},
    {9, &snap_pack::Tc},  {10, &snap_pack::phi}, {11, &snap_pack::S},  {12, &snap_pack::Ws},
    {13, &snap_pack::L},  {16, &snap_pack::n},   {17, &snap_pack::Df}, {18, &snap_pack::X},
};

} // namespace

// Shifts rows w+1..nw down one place over columns 1 to 5. Old row nw is left as it was but falls
// outside the new count.
void snap_remove_wave(snap_pack& s, int w) {
    for (int r = w; r < s.nw; ++r)
        for (int c = 1; c <= 5; ++c)
            s.wave[r][c] = s.wave[r + 1][c];
    --s.nw;
}

// G2 is the grain size over the dry depth D - Dw and G1 over the wetted depth Dw. The routine
// folds in this step's depth changes, ages both grains by dt, and then derives k and b from their
// depth-weighted mean.
void snap_grains(snap_pack& s) {
    if (s.rho == 0.0) s.rho = 0.3;
    if (s.rho > 1.0) s.rho = 1.0;
    const double D = s.D, Do = s.Do, Dw = s.Dw, Dwo = s.Dwo;
    if (Dw > Dwo) {
        // The newly wetted slice brings the dry grain into the wet mean. For example, Dwo = 2, Dw
        // = 4, G2 = 1e-4 and G1 = 3e-4 give G1 = 2e-4.
        s.G1 = ((Dw - Dwo) * s.G2 + Dwo * s.G1) / Dw;
        // New snow, D - Do, joins the dry part at the fresh-grain size.
        if (D > Do && D > Dw) s.G2 = ((D - Do) * kNewGrain + (Do - Dw) * s.G2) / (D - Dw);
    } else if (Dw < Dwo) {
        // v is 0 when nothing is dry, which avoids dividing by zero.
        const double v = D > Dw ? 1.0 / (D - Dw) : 0.0;
        const double H = (Dwo - Dw) * v;
        if (D > Do && Dw < D)
            s.G2 = H * s.G1 + (D - Do) * v * kNewGrain + (Do - Dwo) * v * s.G2;
        else if (Dw < D)
            s.G2 = H * s.G1 + s.G2 * (D - Dwo) * v;
    } else if (D > Do && Dw < D) {
        const double v = 1.0 / (D - Dw);
        s.G2 = (Do - Dw) * v * s.G2 + (D - Do) * v * kNewGrain;
    }
    // When the pack is wetted to its top, the dry grain is fresh.
    if (Dw >= D) s.G2 = kNewGrain;
    // These become the reference depths for the comparisons in the next step.
    s.Do = D;
    s.Dwo = Dw;

    s.G2 += s.dt * 1.25e-11;
    // Wet grains grow faster with saturation relative to density, x = 100 S / rho. Dry grains grow
    // at the base rate only.
    const double x = 100.0 * s.S / s.rho;
    s.G1 += x > 0.0 ? s.dt * (4.22e-13 * x * x * x + 1.25e-11) : s.dt * 1.25e-11;
    double Gm = kNewGrain;
    if (D > 0.0) {
        Gm = ((D - Dw) * s.G2 + Dw * s.G1) / D;
        if (Gm < 0.0) Gm = kNewGrain;
    }
    // g is 0.2 whenever Gm > 0, so Gm only decides whether k is zero. For example, rho = 0.3 gives
    // k = 0.077 * 0.04 * e^-2.34, about 2.97e-4.
    const double g = Gm > 0.0 ? 0.2 : 0.0;
    s.k = (7.8 * s.rho > 50.0 || g == 0.0) ? 0.0 : 0.077 * g * g * std::exp(-7.8 * s.rho);
    // Without pore space the fronts have no celerity (rather than an infinite one).
    s.b = (s.k == 0.0 || s.phi <= 0.0)
              ? 0.0
              : std::pow(54700.0, 1.0 / s.n) * s.n * std::pow(s.k, 1.0 / s.n) / s.phi;
}

// Modes: 0 compacts the pack over dt, 1 adds snowfall of water equivalent `value`, 2 stores
// `value` in L, and 3 removes an outflow `value`. Any other mode prints the error code.
void snap_predsndp(snap_pack& s, int mode, double value) {
    switch (mode) {
    case 0: {
        if (s.D == 0.0) break;
        // Both compaction rates, Cm from air temperature and Co from the pack's own weight, are
        // made non-positive below. Compaction can therefore never deepen the pack.
        const double rd = std::min(0.1, 1.15 * s.rho);
        const double c1 = rd >= s.rho ? 1.0 : std::exp(-46.0 * (s.rho - rd));
        const double c2 = std::min(1.0 + s.Dw / s.D, 2.0);
        double Cm =
            std::fabs(0.04 * s.Ta) >= 50.0 ? 0.0 : -(2.778e-6 * c1 * c2 * std::exp(-0.04 * s.Ta));
        const double P0 = s.D * s.rho * 0.5 * 981.0;
        const double ex = 23.0 * s.rho + 0.08 * s.Ta;
        double Co = std::fabs(ex) >= 50.0 ? 0.0 : -P0 / (9000000.0 * std::exp(ex));
        // Truncates toward zero to a multiple of 1e-10. For example, -2.3456e-9 becomes -2.3e-9.
        Cm = std::trunc(Cm / 1e-10) * 1e-10;
        Co = std::trunc(Co / 1e-10) * 1e-10;
        if (Cm > 0.0) Cm = 0.0;
        if (Co > 0.0) Co = 0.0;
        const double before = s.D;
        s.D = s.D * (1.0 + s.dt * (Co + Cm));
        // Density uses the depth before compaction. Above 0.55 the density is capped, S is reset
        // to 0.07 and Ws is rebuilt from the new depth.
        s.rho = s.Ws * (1.0 - s.S) / before;
        if (s.rho > 0.55) {
            s.rho = 0.55;
            s.S = 0.07;
            s.Ws = s.D * s.rho / (1.0 - s.S);
        }
        s.phi = (1.0 - s.S) * (1.0 - s.rho);
        break;
    }
    case 1: {
        const double fresh = value / kNewSnowDensity;
        // For example, D = 20, rho = 0.2 and value = 0.8 give fresh = 10, rho = 0.16 and D = 30.
        if (fresh + s.D > 0.0) s.rho = (s.D * s.rho + value) / (fresh + s.D);
        s.phi = (1.0 - s.S) * (1.0 - s.rho);
        s.D += fresh;
        s.Ws += value;
        break;
    }
    case 2:
        s.L = value;
        break;
    case 3:
        // Outflow comes from L first, then from Ws. For example, L = 0.3, value = 0.5 and Ws = 4
        // give Ws = 3.8 and L = 0. When Ws <= 0, nothing changes.
        if (s.L > value) {
            s.L -= value;
        } else if (s.Ws > 0.0) {
            s.Ws = s.Ws + s.L - value;
            s.L = 0.0;
        }
        if (s.Ws < 0.0) s.Ws = s.D = s.rho = 0.0;
        break;
    default:
        bad_mode();
        break;
    }
    // A negative depth clears both the depth and the water store.
    if (s.D < 0.0) s.D = s.Ws = 0.0;
}

// Modes: 1 updates the saturation S for the step, lowered in part by the new wave W; 2 adds held
// water `a`; 3 takes `a` off the wetted depth as frost deepens.
void snap_predictswi(snap_pack& s, int mode, double a, double W) {
    switch (mode) {
    case 1:
        if (s.D <= 0.0) {
            s.S = 0.07;
            s.X = s.Dw = 0.0;
        } else {
            const double r = (s.Ta >= 0.0 && s.P > 0.0) ? s.P : 0.0;
            const double f = std::min(s.Df / s.D, 1.0);
            // Warmth, rain, frozen fraction and wave water all lower S. Their sum is scaled by dt
            // / 3600 and the result is kept within [0.005, 0.1].
            s.S += (-5e-06 * s.Ta - 0.04 * r - 0.00015 * f - 0.0015 * W) * s.dt / 3600.0;
            s.S = std::clamp(s.S, 0.005, 0.1);
            // New snow enters at saturation 0.07. For example, Do = 20, D = 30 and S = 0.04 give S
            // = 0.05.
            if (s.Do < s.D && 1.5 * s.dt < s.t)
                s.S = std::clamp(((s.D - s.Do) * 0.07 + s.S * s.Do) / s.D, 0.005, 0.1);
            s.Dw = wetted(s.X, s.S, s.D);
        }
        s.Do = s.D;
        break;
    case 2:
        s.X += a;
        s.Dw = wetted(s.X, s.S, s.D);
        break;
    case 3: {
        const double old = s.Dw;
        // The frozen layer may reach below the pack: the wetted depth then ends at 0.
        s.Dw = std::max(0.0, std::min(std::max(0.0, s.Dw - a), s.D - s.Df));
        // The held water loses what the newly frozen slice held.
        s.X = std::max(0.0, s.X - (old - s.Dw) * s.S);
        break;
    }
    default:
        bad_mode();
        break;
    }
}

// Melt M first pays off the cold content of a spell, then fills the unsaturated pore room N.
// Whatever is left is returned as the volume of a new wave. With M <= 0, the routine instead
// extends the cold spell and frost depth and trims the waves, returning 0.
double snap_satvolume(snap_pack& s, double M) {
    const double r = 1000.0 * s.rho;
    const double kc =
        s.rho > 0.0 ? 0.01 * (2.267 * (7.775e-5 * r + 1.105e-6 * r * r) + 0.023) : 0.0045;
    if (M <= 0.0) {
        if (s.Ta < 0.0) {
            // Tc is the running mean of -Ta over the spell. For example, count = 2, Tc = 3 and Ta
            // = -6 give Tc = 4.
            s.Tc = (s.count * s.Tc - s.Ta) / (s.count + 1);
            s.count += 1;
            const double old = s.Df;
            // Dry snow (no held water) freezes as the driest pack the saturation allows.
            const double S = std::max(s.S, 0.005);
            // Df grows with the square root of the spell's step count. Only an increase is passed
            // to mode 3.
            s.Df = std::sqrt(s.count * s.Tc * 2.0 * kc * s.dt / (S * 333.05));
            if (s.Df > old) snap_predictswi(s, 3, s.Df - old);
        }
        if (s.Df >= s.D) {
            // When the pack is frozen through, all waves are dropped with no outflow.
            s.nw = 0;
        } else {
            // The loop scans from the newest wave. It removes waves the frost has overtaken and,
            // for the first wave it keeps, sets a tail time; that wave is also removed when its
            // tail comes before its arrival.
            int w = s.nw;
            while (w >= 1) {
                double* row = s.wave[w];
                const double a = std::max(0.0, row[1] + s.t);
                const double zf = snap_front_depth(s, w, a);
                // The test is whether Df exceeds the wave's front depth plus D - row[2].
                if (s.Df - zf - s.D + row[2] > 0.0) {
                    snap_remove_wave(s, w);
                    --w;
                    continue;
                }
                const double f = s.Df + row[2] - s.D;
                if (f > 0.0 && s.b > 0.0) {
                    const double age = a <= 0.0 ? 1.0 : a;
                    const double n = s.n;
                    const double V = std::pow(f / s.b, n / (n - 1.0)) * (n - 1.0) *
                                     std::pow(age, 1.0 / (1.0 - n));
                    if (V > 0.0) {
                        // This is the arrival formula of first_arrival, with V in place of the
                        // wave's volume.
                        row[5] = std::pow((n - 1.0) / V, n - 1.0) * std::pow(row[2] / s.b, n);
                        if (row[5] < row[4]) snap_remove_wave(s, w);
                    }
                }
                break;
            }
        }
        return 0.0;
    }
    if (s.Dw > s.D) {
        s.Dw = s.D;
        end_spell(s);
    } else if (s.count > 0 || s.Tc > 0.0) {
        // C is the cold content and E the latent heat of the melt. For example, C = 1 and E = 4
        // keep 0.75 M. Otherwise all the melt is spent and Tc falls to what is left of the cold.
        const double C = 1.0405 * s.rho * s.Df * s.Tc;
        const double E = kLatent * M;
        if (C < E) {
            M = (1.0 - C / E) * M;
            end_spell(s);
        } else {
            M = 0.0;
            s.Tc = (C - E) * 0.9611 / (s.Df * s.rho);
        }
    }
    // N is the pore room over the dry depth. For example, D = 30, Dw = 10 and S = 0.05 give N =
    // 1.0.
    const double N = s.Dw >= s.D ? 0.0 : (s.D - s.Dw) * s.S;
    if (M >= N) {
        snap_predictswi(s, 2, N);
        M -= N;
        end_spell(s);
    } else {
        snap_predictswi(s, 2, M);
        M = 0.0;
        // A spell continues while the melt is held. It ends once its mean Tc falls below 0.
        if (s.count > 0 || s.Tc > 0.0) {
            s.Tc = (s.count * s.Tc - s.Ta) / (s.count + 1);
            s.count += 1;
            if (s.Tc < 0.0) end_spell(s);
        }
    }
    return M;
}

// Returns the front depth of wave k at age a. The first wave moves alone. A later wave depends on
// whether its predecessor has a tail time: with one, its front jumps to z1 or the full depth D;
// without one, it is the follow factor times z1.
double snap_front_depth(const snap_pack& s, int k, double a) {
    const double* row = s.wave[k];
    const double W = row[3];
    const double n = s.n;
    const double z1 = first_front(s, W, a);
    if (k == 1) return z1;
    const double* prev = s.wave[k - 1];
    // Since column 1 holds minus the creation time, d is the gap between the two waves' births.
    const double d = -row[1] + prev[1];
    if (prev[5] != kNoTail) {
        const double H =
            std::pow(prev[5], 1.0 / (n - 1.0)) * std::pow(prev[2] / s.b, n / (n - 1.0)) * (n - 1.0);
        if (W == 0.0 || H == 0.0) return 0.0;
        const double r = std::pow(W / H, n - 1.0) - 1.0;
        if (r == 0.0) return 0.0;
        return (a < d / r || H > W) ? z1 : s.D;
    }
    if (d <= 0.0) return s.D;
    const double z2 = z1 * follow_factor(n, a, d);
    if (z2 < 0.99 * z1) bad_mode();
    return z2;
}

// Returns the age at which wave k reaches its start depth row[2]. A follower is solved by Newton
// on its slowed front.
double snap_arrival(const snap_pack& s, int k) {
    const double* row = s.wave[k];
    const double W = row[3], Dk = row[2], n = s.n;
    const double T0 = first_arrival(s, W, Dk);
    if (k == 1) return T0;
    const double* prev = s.wave[k - 1];
    const double d = prev[1] - row[1];
    double T = 0.0;
    if (prev[5] == kNoTail) {
        auto front = [&](double t) { return first_front(s, W, t) * follow_factor(n, t, d); };
        T = newton_arrival(s, Dk, d, front, 4.0, 1000, true);
    } else {
        // If the wave's own arrival, in absolute time, is no earlier than the predecessor's tail,
        // that arrival stands.
        if (T0 - row[1] >= prev[5] - prev[1]) return T0;
        const double Hp =
            std::pow(prev[5], 1.0 / (1.0 - n)) * std::pow(prev[2] / s.b, n / (1.0 - n)) * (n - 1.0);
        auto front = [&](double t) {
            const double zq = first_front(s, W, t);
            const double lead =
                s.b * std::pow(t + d, 1.0 / n) * std::pow(Hp / (n - 1.0), 1.0 - 1.0 / n);
            if (lead < zq && Hp < W) return first_front(s, W - Hp, t) * follow_factor(n, t, d);
            return zq;
        };
        T = newton_arrival(s, Dk, d, front, 2.0, 100, false);
    }
    if (T > T0) bad_mode();
    return T;
}

// Returns the water a wave releases between ages a1 and a2. Non-positive ages are replaced by 1.
double snap_drained(const snap_pack& s, const double* row, double a1, double a2) {
    if (s.b <= 0.0) return 0.0;
    const double n = s.n;
    if (!(a1 > 0.0)) a1 = 1.0;
    if (!(a2 > 0.0)) a2 = 1.0;
    return (1.0 - n) * std::pow(row[2] / s.b, n / (n - 1.0)) *
           (std::pow(a2, 1.0 / (1.0 - n)) - std::pow(a1, 1.0 / (1.0 - n)));
}

// Mode 1 merges the newest wave into the one before it and recomputes the arrival. Mode 2 merges
// the first wave into the second at time `now` while outflow is drained.
void snap_collide(snap_pack& s, int mode, double now) {
    const double n = s.n;
    const int u = mode == 1 ? s.nw - 1 : 1;
    double* U = s.wave[u];
    const double* V = s.wave[u + 1];
    if (mode == 1) {
        U[1] = V[1];
        U[2] = V[2];
        if (U[5] != kNoTail)
            U[3] = std::max(0.0, U[3] + V[3] -
                                     (n - 1.0) * std::pow(U[2] / s.b, n / (n - 1.0)) *
                                         std::pow(U[5], -1.0 / (n - 1.0)));
        else
            U[3] += V[3];
        U[5] = V[5];
        snap_remove_wave(s, u + 1);
        U[4] = (U[2] > 0.0 && U[3] > 0.0) ? snap_arrival(s, u) : 0.0;
        return;
    }
    const double scale = (n - 1.0) * std::pow(U[2] / s.b, n / (n - 1.0));
    // q is what the first wave still holds at its current age, less what it holds at its tail.
    double q = scale * std::pow(U[1] + now, -1.0 / (n - 1.0));
    if (U[5] != kNoTail) q = std::max(0.0, q - scale * std::pow(U[5], -1.0 / (n - 1.0)));
    U[1] = V[1];
    U[2] = V[2];
    U[3] = V[3] + q;
    // Arrival is set to the absolute time `now`, so the merged wave drains at once.
    U[4] = U[1] + now;
    U[5] = V[5];
    snap_remove_wave(s, u + 1);
}

void snap_check_waves(snap_pack& s) {
    while (s.nw >= 2) {
        const double* a = s.wave[s.nw - 1];
        const double* z = s.wave[s.nw];
        // Merging repeats for as long as the wave before the newest would arrive, in absolute
        // time, after the newest.
        if (!(a[4] - a[1] > z[4] - z[1])) break;
        snap_collide(s, 1, s.t);
    }
}

// Builds one step's input: melt energy from Ta and wind u, an optional depth override p2,
// compaction, then snowfall or rain. Whatever satvolume returns above 1e-4 becomes a new wave.
void snap_getwave(snap_pack& s, double p2) {
    const double Q = s.u == 10000.0 ? 10.0 * s.Ta : s.Ta * (6.0 * s.u + 1.8);
    if (p2 > 0.0) {
        s.D = p2;
        s.Ws = s.rho * s.D;
    } else {
        snap_predsndp(s, 0, 0.0);
    }
    double M = s.D > 0.0 ? s.dt * Q / kLatent : 0.0;
    if (s.Ta < 0.0) {
        snap_predsndp(s, 1, s.P);
    } else {
        // For example, Ta = 8 and P = 0.5 add 0.55 of melt.
        M += (s.Ta / 80.0 + 1.0) * s.P;
        snap_predsndp(s, 2, s.P);
    }
    const double W = snap_satvolume(s, M);
    snap_predictswi(s, 1, 0.0, W);
    if (W > 1e-4) {
        // A full wave table stops the step. SNAP then raises the error.
        if (s.nw >= kSnapMaxWaves) {
            s.full = true;
            return;
        }
        double* row = s.wave[++s.nw];
        // Storing -t makes row[1] + t the wave's age at any later time, and row[4] - row[1] its
        // absolute arrival time.
        row[1] = -s.t;
        row[2] = s.D;
        row[3] = W;
        row[5] = kNoTail;
        row[4] = 0.0;
        row[4] = s.D > 0.0 ? snap_arrival(s, s.nw) : 0.0;
        if (s.nw >= 2) snap_check_waves(s);
    } else if (W > 0.0 && s.nw >= 2) {
        // A small volume is added to the second-newest wave. With fewer than two waves it is not
        // stored.
        s.wave[s.nw - 1][3] += W;
    }
}

// Drains at the bottom over [t, t + dt]. j counts the waves arriving before the step ends. Each
// wave in turn drains until the next wave's arrival, its own tail, or the end of the step, and is
// then removed or merged into the next wave.
double snap_shoveout(snap_pack& s) {
    double out = 0.0;
    const double n = s.n;
    if (s.nw > 0 && s.D > 0.0) {
        const double end = s.t + s.dt;
        int j = 0;
        for (int w = 1; w <= s.nw; ++w)
            if (s.wave[w][4] - s.wave[w][1] < end) ++j;
        double now = s.t;
        int done = 0;
        while (now < end && done < j && s.nw > 0) {
            double* w = s.wave[1];
            const bool last = done == j - 1 || s.nw == 1;
            const double start = std::max(now, w[4] - w[1]);
            double stop = last ? end : s.wave[2][4] - s.wave[2][1];
            bool gone = false;
            if (w[5] != kNoTail && w[5] - w[1] < stop) {
                stop = w[5] - w[1];
                gone = true;
            }
            if (stop > start) out += snap_drained(s, w, w[1] + start, w[1] + stop);
            now = std::max(now, stop);
            if (gone)
                snap_remove_wave(s, 1);
            else if (!last)
                snap_collide(s, 2, now);
            ++done;
        }
    } else if (s.nw > 0) {
        // Every wave leaves a pack that has gone, each with what it still holds.
        for (int w = 1; w <= s.nw; ++w) {
            const double* row = s.wave[w];
            const double a = row[1] + s.t;
            // A wave that has arrived leaves with what it still holds at its age. Otherwise it
            // leaves with its whole volume.
            if (a >= row[4] && s.b > 0.0)
                out += (n - 1.0) * std::pow(row[2] / s.b, n / (n - 1.0)) *
                       std::pow(a, 1.0 / (1.0 - n));
            else
                out += row[3];
        }
        s.nw = 0;
    }
    // The outflow is taken off L, then off Ws.
    if (out > 0.0) snap_predsndp(s, 3, out);
    return out;
}

// Runs one step for one cell. Restores the pack from the state array once state[21] is set,
// updates the grains, adds the step's wave, drains outflow, and writes the state and the reference
// arguments back.
void SNAP(int mode, double P, double Ta, double RH, double u, double z1, double z2, double z3,
          double p1, double p2, double& n, double& phi, double& D, double& Ws, double& S, int dt,
          double* state, double** wave, double& rho, double& k10, double& k11, int cell) {
    (void)mode, (void)RH, (void)z1, (void)z2, (void)z3, (void)p1;
    snap_pack s;
    s.n = n;
    s.phi = phi;
    s.D = D;
    s.Ws = Ws;
    s.S = S;
    s.rho = rho;
    s.k = k10;
    s.dt = dt;
    s.Ta = Ta;
    s.P = P;
    s.u = u;
    s.wave = wave;
    s.cell = cell;
    // state[21] is set to 1 at the end of each step, so only the first call seeds Do, Tc and k.
    if (state[21] != 0.0) {
        for (const saved& e : kSaved)
            s.*e.member = state[e.index];
        s.count = static_cast<int>(state[14]);
        s.nw = std::clamp(static_cast<int>(state[15]), 0, kSnapMaxWaves);
    } else {
        s.Do = s.D;
        s.Tc = Ta;
        s.k = 0.0;
    }
    // An empty pack drops its waves and restarts its clock.
    if (s.D == 0.0) {
        s.nw = 0;
        s.t = 0.0;
    }
    // The clock advances before the step, so a new wave's row[1] is minus the step's end time.
    s.t += s.dt;
    snap_grains(s);
    snap_getwave(s, p2);
    if (s.full) {
        raise_error(ERR_STOP, snow_msg::kSnapWavesFull, cell, kSnapMaxWaves);
        // The return leaves both the state and the outputs unwritten.
        return;
    }
    const double out = snap_shoveout(s);
    if (s.D < 0.1) s.D = s.rho = 0.0;

    const double old_phi = state[10];
    for (const saved& e : kSaved)
        state[e.index] = s.*e.member;
    // An out-of-range phi is replaced only in the state, by the previous saved value or by 0.67.
    // The phi argument still gets s.phi.
    if (!(s.phi > 0.0 && s.phi <= 1.0))
        state[10] = (old_phi > 0.0 && old_phi <= 1.0) ? old_phi : 0.67;
    state[14] = s.count;
    state[15] = s.nw;
    // Slot 19 holds this step's outflow.
    state[19] = out;
    state[20] = state[22] = s.k;
    state[21] = 1.0;

    n = s.n;
    phi = s.phi;
    D = s.D;
    Ws = s.Ws;
    S = s.S;
    rho = s.rho;
    k10 = k11 = s.k;
}
