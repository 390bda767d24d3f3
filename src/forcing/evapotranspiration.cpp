/*
 * Computes the hour's energy balance, ground temperature and evapotranspiration for every cell.
 * evapo_trans may first seed ground temperatures with the air temperature. It then derives the
 * terms common to all cells once: sun position, beam and diffuse radiation, incoming longwave, air
 * density and humidity. Next it runs et_cell on each cell, possibly in parallel. et_cell gives
 * snow-covered cells zero evapotranspiration. For the others it takes shortwave on the cell's
 * slope, solves the ground temperature by Newton's method, and gives potential and actual
 * evapotranspiration, either from the bulk evaporation or by Penman-Monteith with aerodynamic and
 * canopy resistances. Fault bits are stored per cell and printed afterwards in cell order.
 */
#include "forcing/evapotranspiration.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "forcing/forcing_messages.h"
#include "forcing/interception.h"
#include "framework/threads.h"

namespace {

// Indexed by month 1..12. February has 28 days, and the leap day is added separately for months
// after February.
constexpr int kMonthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// Hourly multiplier of the canopy resistance by local hour: lowest late in the morning.
constexpr double kRsRatio[24] = {4.023803564, 3.837220945, 3.588557905, 3.210454452, 2.430375714,
                                 1.617231413, 1.196049428, 1.066950368, 1.014336754, 0.995198325,
                                 0.976059896, 0.976059896, 1.0,         1.052613613, 1.167444189,
                                 1.354095078, 1.636506383, 2.043283344, 2.660309947, 3.215256127,
                                 3.507134242, 3.688915186, 3.818082516, 3.923343877};
constexpr double kCp = 1.013;       // kJ/kg/K
constexpr double kSigma = 5.67e-08; // W/m2/K4
constexpr double kRhoWater = 1000.0;
constexpr double kRv = 461.0;  // J/kg/K
constexpr double kCh = 0.0025; // bulk transfer coefficient of heat and vapour
constexpr double kStep = 1.0;  // hours
// The energy balance takes pi as 22/7 throughout.
constexpr double kPi = 22.0 / 7.0;
constexpr double kSolar = 1353.0; // W/m2
constexpr double kClearExponent = 2.0;
constexpr double kCloudBase = 0.4;
constexpr double kKelvin = 273.15;
constexpr double kTiny = 1e-16;
constexpr double kCalm = 0.0001;     // m/s
constexpr double kTolerance = 0.001; // K
constexpr int kMaxEvaluations = 1000;
constexpr double kRoughWater = 0.001; // m, roughness height without vegetation

// The quantities of the hour shared by every cell.
struct hour_terms {
    double P, Ta, Tc, r, c, u, D0, e_a, L_in, rho_a, q_a, lamda;
    bool sun_up;
    double sin_alpha, cos_alpha, azimuth, m, beam; // beam: intensity before m cos(theta)
    double season;
    int hour;
};

hour_terms hour_terms_of(const et_hour& w) {
    hour_terms t{};
    // Multiplied by 0.1 so that a pressure in mbar becomes kPa, the unit Es returns, as the
    // specific-humidity formulas need.
    t.P = w.pres * 0.1;
    t.Ta = w.temper + kKelvin;
    t.Tc = t.Ta - kKelvin;
    // Relative humidity in percent becomes a fraction, and cloud cover in tenths a fraction. Cloud
    // above 1 is kept for longwave and capped only for the beam.
    t.r = w.rh / 100.0;
    t.c = w.cloud_cover / 10.0;
    // Wind is floored at kCalm so the transfer terms never reach zero.
    t.u = w.vel > kCalm ? w.vel : kCalm;
    t.D0 = w.diffuse / kStep;
    // Day of year, for example 5 March gives 5 + 31 + 28 = 64, or 65 when the year is divisible by
    // 4. February only adds January's 31 days.
    int J = w.day;
    if (w.month == 2) J = w.day + 31;
    if (w.month > 2 && w.month <= 12) {
        for (int m = 1; m < w.month; ++m)
            J += kMonthDays[m];
        if (w.year % 4 == 0) J += 1;
    }
    t.season = interception_season_factor(w.month, w.seasonal_rs, w.latitude, w.spring, w.fall,
                                          w.summer_start, w.summer_end);
    const double phi = w.latitude * kPi / 180.0;
    // Declination, greatest at 23.45 deg on day 172.
    const double d = (kPi * 23.45 / 180.0) * std::cos((172 - J) * 2.0 * kPi / 365.0);
    const double tt = w.hour * kStep;
    // Hour angle in radians. Hour 10 gives 15*22 = 330 deg, hour 14 gives 30 deg and hour 12 gives
    // 360 deg, so cos(ha) is 1 at noon.
    const double ha = (tt <= 12.0 ? 15.0 * (tt + 12.0) : 15.0 * (tt - 12.0)) * kPi / 180.0;
    t.sin_alpha = std::sin(d) * std::sin(phi) + std::cos(d) * std::cos(phi) * std::cos(ha);
    const double alpha = std::asin(t.sin_alpha);
    const double alpha_deg = alpha * 180.0 / kPi;
    // With the sun down, beam, m and azimuth stay 0 from the zeroed struct.
    t.sun_up = alpha > 0.0;
    t.cos_alpha = std::cos(alpha);
    const double c_sky = std::min(t.c, 1.0);
    if (t.sun_up) {
        // Air mass: near 1 with the sun overhead and growing as the sun sinks.
        t.m = 1.0 / (t.sin_alpha + 0.15 * std::pow(alpha_deg + 3.885, -1.253));
        const double tau = 0.128 - 0.054 * std::log10(t.m);
        t.azimuth = std::asin(std::sin(ha) * std::cos(d) / t.cos_alpha);
        const double G = 2.0 * kPi * (J - 1) / 365.0;
        const double E0 = 1.00011 + 0.034221 * std::cos(G) + 0.00128 * std::sin(G) +
                          0.000719 * std::cos(2.0 * G) + 7.7e-05 * std::sin(2.0 * G);
        const double b = 0.18 + 0.0853 * kCloudBase;
        // A direct value below 9999 is a measured reading, multiplied by m. Otherwise a clear-sky
        // beam is cut by cloud: c_sky 1 leaves the factor b = 0.18 + 0.0853*0.4 = 0.21412.
        t.beam = w.direct < 9999.0 ? w.direct * t.m
                                   : (1.0 - (1.0 - b) * c_sky) *
                                         std::exp(-kClearExponent * tau * t.m) * kSolar * E0;
    }
    t.e_a = t.r * Es(t.Ta);
    // Incoming longwave from air temperature and vapour pressure, raised by the uncapped cloud
    // fraction.
    t.L_in = kSigma * std::pow(t.Ta, 4.0) * (0.74 + 0.0049 * t.e_a) * (1.0 + 0.17 * t.c * t.c);
    t.rho_a = 3.486 * t.P / (t.Tc + 275.0);
    t.q_a = 0.622 * t.e_a / (t.P - 0.378 * t.e_a);
    t.lamda = (2.501 - 0.002361 * t.Tc) * 1000.0;
    // Wraps the hour into 0..23 so it can index kRsRatio: -1 becomes 23 and 24 becomes 0.
    t.hour = ((w.hour % 24) + 24) % 24;
    return t;
}

// Aerodynamic resistance (s/m) over vegetation v metres high in wind u.
double aerodynamic_resistance(double v, double u) {
    // Example: v = 1 and u = 2 give z = 2.33, ln(18.94)*ln(189.4) = 15.42, and 15.42/(0.1681*2) =
    // 45.9 s/m.
    const double z = v + 2.0 - 0.67 * v;
    return std::log(z / (0.123 * v)) * std::log(z / (0.0123 * v)) / (0.41 * 0.41 * u);
}

// One cell of the hour; returns its fault bits.
unsigned char et_cell(const et_hour& w, const hour_terms& t, et_cells& c, int i) {
    unsigned char faults = 0;
    // A snow-covered cell has no evapotranspiration or faults, and its ground temperature is
    // capped at freezing.
    if (c.snowdepth_m[i] > kTiny) {
        c.pot_et[i] = c.pot_aet[i] = 0.0;
        if (c.Ts[i] > kKelvin) c.Ts[i] = kKelvin;
        return 0;
    }
    const double lamda = t.lamda;
    const double hc = w.penman ? c.veg[i] : kRoughWater;
    // A water depth reaching the roughness height gives the water albedo of 0.08.
    const double albedo = c.h[i] >= hc ? 0.08 : c.albedo_w_snow[i];

    double R_sw = 0.0;
    if (t.sun_up) {
        // Slope angle from the gradient's magnitude; a flat cell has beta 0.
        const double beta = std::atan(std::sqrt(c.sox[i] * c.sox[i] + c.soy[i] * c.soy[i]));
        // The direction the slope faces, from south toward west as the sun's azimuth: the
        // ground falls east where sox > 0 and south where soy > 0. Both components give it,
        // so north and south slopes (sox 0) and east and west ones differ; a flat cell has 0.
        const double psi = std::atan2(-c.sox[i], c.soy[i]);
        const double cos_theta =
            std::cos(beta) * t.sin_alpha + std::sin(beta) * t.cos_alpha * std::cos(t.azimuth - psi);
        // A negative incidence means the slope faces away from the sun, so it gets no beam.
        const double S_b = t.beam * cos_theta;
        double K = w.penman ? c.Kt[i] : 1.0;
        // A near-zero coefficient is flagged but kept; a negative one is flagged and replaced by
        // 1. Without Penman, K is always 1.
        if (K < kTiny) {
            faults |= ET_TRANSMISSION_ZERO;
            if (K < -kTiny) {
                faults |= ET_TRANSMISSION_NEGATIVE;
                K = 1.0;
            }
        }
        const double S_v = S_b < 0.0 ? 0.0 : K * S_b;
        // Diffuse light is scaled by the sky view cos^2(beta/2), which is 1 on flat ground.
        const double cb = std::cos(beta / 2.0);
        R_sw = (1.0 - albedo) * (S_v + cb * cb * t.D0);
    }

    // Ground temperature: Newton's method on the balance of net radiation against latent,
    // sensible and ground heat.
    const double start = c.Ts[i];
    // Newton starts from the cell's previous ground temperature.
    double T = start, E = 0.0, H = 0.0, R_n = 0.0, result = start;
    for (int k = 1;; ++k) {
        const double es = Es(T);
        const double q_s = 0.622 * es / (t.P - 0.378 * es);
        // Evaporation is counted only when the surface is moister than the air; condensation is
        // never counted.
        E = q_s > t.q_a ? kCh * t.rho_a * t.u * (q_s - t.q_a) : 0.0;
        const double LE = lamda * E;
        H = kCp * t.rho_a * kCh * t.u * (T - t.Ta);
        // Divided by 1000, so W/m2 become kW/m2 to match kCp in kJ.
        R_n = (R_sw + t.L_in - kSigma * std::pow(T, 4.0)) / 1000.0;
        // Ground heat is taken as a third of the sensible heat.
        const double F = LE + H + H / 3.0 - R_n;
        c.fTs[i] = R_n - LE - H;
        const double dF = 4.0 * kSigma * std::pow(T, 3.0) / 1000.0 + kCp * t.rho_a * kCh * t.u +
                          kCh * t.rho_a * t.u * lamda * (lamda / ((kRv / 1000.0) * T * T)) *
                              (t.P / (t.P - 0.378 * es)) * q_s +
                          t.rho_a * kCp * kCh * t.u / 3.0;
        const double T_new = T - F / dF;
        const double change = T_new - T;
        // Written as a negated comparison, so a NaN change also ends the loop here.
        if (!(std::fabs(change) > kTolerance)) {
            result = T_new;
            break;
        }
        if (k == kMaxEvaluations) {
            faults |= ET_NOT_CONVERGING;
            // After 1000 evaluations, a last change above 0.002 K restores the starting
            // temperature; any other change keeps T_new.
            result = change > 0.002 ? start : T_new;
            break;
        }
        T = T_new;
    }
    c.Ts[i] = result;

    double pet = 0.0, aet = 0.0;
    if (!w.penman) {
        // Bulk evaporation flux turned into depth per second, multiplied by 100.
        pet = aet = E / kRhoWater * 100.0;
    } else {
        const double VPD = Es(c.Ts[i]) - t.e_a;
        const double delta = 4098.0 * Es(t.Ta) / ((t.Tc + 237.3) * (t.Tc + 237.3));
        const double gamma = kCp * t.P / (0.622 * lamda);
        // Available energy: net radiation less the ground heat.
        const double A_e = R_n - H / 3.0;
        // Only in wind above kCalm are the aerodynamic and canopy resistances used; in calm air
        // only the radiation term is left.
        if (w.vel > kCalm) {
            // The vegetation-height floor is written back into the array, so later hours and the
            // messages see 0.001.
            if (c.veg[i] < 0.001) c.veg[i] = 0.001;
            const double r_a = aerodynamic_resistance(c.veg[i], w.vel);
            // Canopy resistance scaled by the hour's multiplier and the season factor.
            const double r_s = kRsRatio[t.hour] * c.Rs[i] * t.season;
            const double top = delta * A_e + kCp * t.rho_a * VPD / r_a;
            aet = top / (delta + gamma * (1.0 + r_s / r_a)) / (lamda * kRhoWater);
            // Potential evapotranspiration is the same formula with no canopy resistance.
            pet = top / (delta + gamma) / (lamda * kRhoWater);
            if (r_a < 0.0) faults |= ET_RA_NEGATIVE;
            if (std::isnan(r_a)) faults |= ET_RA_NOT_A_NUMBER;
        } else {
            pet = aet = delta * A_e / (delta + gamma) / (lamda * kRhoWater);
        }
        pet *= 100.0;
        aet *= 100.0;
    }
    // Area reduction scales only the actual rate.
    if (w.area_reduction) aet *= c.area_redux[i];
    if (pet < 0.0) pet = 0.0;
    if (std::isnan(pet)) {
        faults |= ET_PET_NOT_A_NUMBER;
        pet = 0.0;
    }
    if (std::isnan(aet)) {
        faults |= ET_AET_NOT_A_NUMBER;
        aet = 0.0;
    }
    if (aet < 0.0) aet = 0.0;
    c.pot_et[i] = pet;
    c.pot_aet[i] = aet;
    return faults;
}

// The aerodynamic resistance is computed again here for the message, from the stored height and
// the raw wind.
void print_faults(const et_hour& w, const hour_terms& t, const et_cells& c, int i,
                  unsigned char f) {
    if (f & ET_TRANSMISSION_ZERO) std::printf(forcing_msg::kTransmissionZero, i);
    if (f & ET_TRANSMISSION_NEGATIVE) {
        std::printf(forcing_msg::kTransmissionNegative, i);
        std::printf("%s", forcing_msg::kTransmissionSetToOne);
    }
    if (f & ET_NOT_CONVERGING) {
        std::printf(forcing_msg::kGroundTempNotConverging, i);
        std::printf(forcing_msg::kGroundTempWeather, t.P, t.Ta, t.r, w.vel, std::min(t.c, 1.0),
                    t.sun_up ? t.beam : 0.0, t.D0);
    }
    if (f & ET_RA_NEGATIVE)
        std::printf(forcing_msg::kRaNegative, i, aerodynamic_resistance(c.veg[i], w.vel), w.vel);
    if (f & ET_RA_NOT_A_NUMBER) std::printf("%s", forcing_msg::kRaNotANumber);
    if (f & ET_PET_NOT_A_NUMBER) std::printf(forcing_msg::kPetNotANumber, i);
    if (f & ET_AET_NOT_A_NUMBER) std::printf(forcing_msg::kAetNotANumber, i);
}

} // namespace

// Saturation vapour pressure in kPa from a temperature in K, giving 0.6108 at 273.15.
double Es(double T) {
    return 0.6108 * std::exp(17.27 * (T - kKelvin) / (T - kKelvin + 237.3));
}

double evapo_trans(const et_hour& w, et_cells& c) {
    const int n = c.n;
    const bool parallel = n >= kParallelHeavy;
    if (w.first_hour) {
        const double Ta = w.temper + kKelvin;
#pragma omp parallel for schedule(static) if (parallel)
        for (int i = 1; i <= n; ++i)
            c.Ts[i] = Ta;
    }
    const hour_terms t = hour_terms_of(w);
    int faulty = 0;
#pragma omp parallel for schedule(static) if (parallel) reduction(+ : faulty)
    for (int i = 1; i <= n; ++i) {
        c.faults[i] = et_cell(w, t, c, i);
        faulty += c.faults[i] != 0;
    }
    // The cloud warning comes at the first cell without snow, before that cell's messages.
    int first_bare = 0;
    // The cloud warning is printed at most once per hour, and not at all when every cell has snow.
    if (t.c > 1.0)
        for (int i = 1; i <= n && first_bare == 0; ++i)
            if (!(c.snowdepth_m[i] > kTiny)) first_bare = i;
    // The loop stops early once every faulty cell and the warning have been printed.
    for (int i = 1; i <= n && (faulty > 0 || first_bare > 0); ++i) {
        if (i == first_bare) {
            std::printf("%s", forcing_msg::kCloudAboveOne);
            first_bare = 0;
        }
        if (c.faults[i] != 0) {
            print_faults(w, t, c, i, c.faults[i]);
            --faulty;
        }
    }
    // Returns the hour's input air temperature unchanged.
    return w.temper;
}
