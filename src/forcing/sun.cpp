#include "forcing/sun.h"

#include <cmath>
#include <cstdio>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_state.h"
#include "framework/errors.h"
#include "framework/run_state.h"

namespace {

// Days before the first of each month, February of 28 days.
constexpr int kDaysBefore[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Pi of the surface azimuth.
constexpr double kAspectPi = 22.0 / 7.0;
// Slopes and cosines below this count as none.
constexpr double kTiny = 1e-16;

} // namespace

int Julian_Day(int /*year*/, int month, int day) {
    if (month > 12 || month < 0) {
        std::printf("%s", forcing_msg::kJulianDayIssue);
        return 0;
    }
    return day + kDaysBefore[month];
}

double Solar_Declination_Angle(int jday) {
    return (23.45 * kSunPi / 180.0) * std::sin(2.0 * kSunPi / 365.0 * jday - 1.405);
}

double Hour_Angle(double hour) {
    if (hour > 24.0 || hour < 0.0) {
        std::printf("%s", forcing_msg::kHourAngleIssue);
        return 0.0;
    }
    if (std::fabs(hour - 12.0) < 0.01) return 0.0;
    return (hour - 12.0) * kSunPi / 12.0;
}

double Solar_Elevation_Angle(double w, double declination, double latitude_deg) {
    const double phi = latitude_deg * kSunPi / 180.0;
    return std::asin(std::sin(phi) * std::sin(declination) +
                     std::cos(phi) * std::cos(declination) * std::cos(w));
}

double Sun_Zenith_Angle(int, int, int, double, double latitude_deg, int, double w,
                        double declination) {
    const double phi = latitude_deg * kSunPi / 180.0;
    return std::acos(std::cos(w) * std::cos(declination) * std::cos(phi) +
                     std::sin(declination) * std::sin(phi));
}

// The azimuth is pi + atan2(sin w, D), built from a = atan(sin w / D) so that mornings keep
// the bits of the one-argument form (plus pi when a is not positive). The one-argument form
// alone puts the afternoon sun in the east half and the noon sun of a place south of it
// (D < 0) due south; those take their true quadrant here.
double Sun_Azimuth_Angle(int, int, int, double, double latitude_deg, int, double w,
                         double declination, double) {
    const double phi = latitude_deg * kSunPi / 180.0;
    const double s = std::sin(w);
    const double d = std::cos(w) * std::sin(phi) - std::tan(declination) * std::cos(phi);
    if (s < 0.0 || (s == 0.0 && d > 0.0)) {
        const double a = std::atan(s / d);
        return a < kTiny ? a + kSunPi : a;
    }
    if (s == 0.0) return d < 0.0 ? 0.0 : kSunPi; // d = 0: the sun at the zenith
    if (d > 0.0) return std::atan(s / d) + kSunPi;
    if (d < 0.0) return std::atan(s / d) + 2.0 * kSunPi;
    return 1.5 * kSunPi;
}

double Calculate_Aspect_of_Cell(double sx, double sy) {
    const double p = kAspectPi;
    if (std::fabs(sy) < kTiny) {
        if (sx < kTiny) return p / 2.0;
        if (sx > kTiny) return -p / 2.0;
        return 0.0;
    }
    // Due north: half a turn from south.
    if (std::fabs(sx) < kTiny) return sy > kTiny ? p : 0.0;
    const double a = std::atan(std::fabs(sy) / std::fabs(sx));
    if (sx > kTiny && sy > kTiny) return -p / 2.0 - a;
    if (sx > kTiny && sy < kTiny) return a - p / 2.0;
    if (sx < kTiny && sy < kTiny) return p / 2.0 - a;
    if (sx < kTiny && sy > kTiny) return p / 2.0 + a;
    return 0.0;
}

double Calculate_Aspect_Angle_To_Each_Cell_Duffie(int cell, double* out, double sx, double sy,
                                                  double declination, double w, double latitude) {
    const double beta = std::atan(std::sqrt(sx * sx + sy * sy));
    double gamma = Calculate_Aspect_of_Cell(sx, sy);
    // Slopes within a hair of north give an azimuth just beyond half a turn: a whole turn
    // brings it back without turning the slope to face south.
    if (gamma > kSunPi) gamma -= 2.0 * kSunPi;
    if (gamma < -kSunPi) gamma += 2.0 * kSunPi;
    const double sd = std::sin(declination), cd = std::cos(declination);
    const double sp = std::sin(latitude), cp = std::cos(latitude);
    const double sb = std::sin(beta), cb = std::cos(beta);
    const double sg = std::sin(gamma), cg = std::cos(gamma);
    const double sw = std::sin(w), cw = std::cos(w);
    double c = sd * sp * cb - sd * cp * sb * cg + cd * cp * cb * cw + cd * sp * sb * cg * cw +
               cd * sb * sg * sw;
    if (!(c >= kTiny)) c = 0.0;
    out[cell] = c;
    return c;
}

void sun_position_update(main_var_struct* var, int year, int month, int day, int hour) {
    forcing_state& f = *var->forcing;
    f.julian_day = Julian_Day(year, month, day);
    f.solar_declination = Solar_Declination_Angle(f.julian_day);
    f.hour_angle = Hour_Angle(hour);
    f.solar_elevation = Solar_Elevation_Angle(f.hour_angle, f.solar_declination, f.latitude);
    f.sun_azimuth = Sun_Azimuth_Angle(year, month, day, hour, f.latitude, f.julian_day,
                                      f.hour_angle, f.solar_declination, f.solar_elevation);
    f.sun_zenith = Sun_Zenith_Angle(year, month, day, hour, f.latitude, f.julian_day, f.hour_angle,
                                    f.solar_declination);
    if (hour < 0 || hour > 24) {
        raise_error(ERR_STOP, forcing_msg::kSunHourOutside, hour);
    }
}
