/*
 * Unit tests for the sun-position routines: Julian day, hour angle, declination, noon elevation
 * and zenith, azimuth, surface aspect, incidence on sloped cells, and the run-state update that
 * stores one weather hour's sun position. Most cases are tables of inputs and expected values.
 * Diagnostics are checked by capturing stdout and comparing it with the strings in forcing_msg.
 * Azimuths are checked against a bearing built from the sun's direction cosines with atan2, and
 * morning azimuths also against the one-argument arctangent form below.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_state.h"
#include "forcing/sun.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "rain_fixture.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr double kDeg = kSunPi / 180.0;
// The aspect table is checked against this 22/7 value of pi, not kSunPi, within the tolerance of
// EXPECT_DOUBLE_EQ.
constexpr double kP = 22.0 / 7.0;

// The azimuth as the one-argument arc tangent gives it, plus pi when not positive.
double one_argument_azimuth(double lat_deg, double w, double delta) {
    const double phi = lat_deg * kDeg;
    const double a =
        std::atan(std::sin(w) / (std::cos(w) * std::sin(phi) - std::tan(delta) * std::cos(phi)));
    // Any result below 1e-16, zero included, is moved by pi. For example, a = -0.3 gives pi - 0.3.
    return a < 1e-16 ? a + kSunPi : a;
}

TEST(SunTest, JulianDayCountsNoLeapDay) {
    struct c {
        int year, month, day, want;
        bool message;
    };
    // March 1 is day 60 in both leap year 2004 and 2003, so February 29 is never counted. Month 0
    // returns the day itself. Months 13 and -1 return 0 and print kJulianDayIssue.
    const std::vector<c> cases = {
        {2004, 3, 1, 60, false},    {2003, 3, 1, 60, false},  {2004, 1, 1, 1, false},
        {2004, 12, 31, 365, false}, {2004, 7, 5, 186, false}, {2004, 0, 17, 17, false},
        {2004, 13, 1, 0, true},     {2004, -1, 1, 0, true},
    };
    for (const c& k : cases) {
        CaptureStdout();
        EXPECT_EQ(Julian_Day(k.year, k.month, k.day), k.want) << k.month << "/" << k.day;
        EXPECT_EQ(GetCapturedStdout(), k.message ? forcing_msg::kJulianDayIssue : "");
    }
}

TEST(SunTest, HourAngle) {
    struct c {
        double hour, want;
        bool message;
    };
    // Fifteen degrees per hour from noon: hour 9 gives -pi/4 and hour 18 gives pi/2. Hours 11.995
    // and 12.005 both come out as zero. Hours outside 0..24 return 0 with a message.
    const std::vector<c> cases = {
        {12.005, 0.0, false},  {11.995, 0.0, false},  {18.0, kSunPi / 2.0, false},
        {0.0, -kSunPi, false}, {24.0, kSunPi, false}, {9.0, -kSunPi / 4.0, false},
        {25.0, 0.0, true},     {-0.5, 0.0, true},
    };
    for (const c& k : cases) {
        CaptureStdout();
        EXPECT_DOUBLE_EQ(Hour_Angle(k.hour), k.want) << k.hour;
        EXPECT_EQ(GetCapturedStdout(), k.message ? forcing_msg::kHourAngleIssue : "");
    }
    // Near noon the zero must be exact, not merely within DOUBLE_EQ tolerance.
    EXPECT_EQ(Hour_Angle(12.005), 0.0);
}

TEST(SunTest, DeclinationPeaksAtTheSolstice) {
    // Day 172 gives the northern maximum, day 355 the southern one, and day 81 the equinox with
    // near-zero declination.
    EXPECT_NEAR(Solar_Declination_Angle(172) / kDeg, 23.45, 0.01);
    EXPECT_NEAR(Solar_Declination_Angle(355) / kDeg, -23.45, 0.02);
    EXPECT_NEAR(Solar_Declination_Angle(81), 0.0, 0.01);
}

TEST(SunTest, NoonElevationAndZenith) {
    const std::vector<std::pair<double, double>> cases = {
        {45.0, 0.0}, {30.0, 23.45}, {-30.0, -10.0}, {60.0, -20.0}, {0.0, 10.0}};
    for (auto [lat, dec] : cases) {
        const double delta = dec * kDeg;
        // At noon the elevation is 90 - |lat - dec| degrees. For example, lat 30 and dec 23.45
        // give 83.45, so the zenith is 6.55.
        const double want = 90.0 - std::fabs(lat - dec);
        EXPECT_NEAR(Solar_Elevation_Angle(0.0, delta, lat) / kDeg, want, 1e-6) << lat;
        EXPECT_NEAR(Sun_Zenith_Angle(0, 0, 0, 12, lat, 0, 0.0, delta) / kDeg, 90.0 - want, 1e-6);
    }
}

TEST(SunTest, AzimuthQuadrants) {
    // 45 N at an equinox: morning sun in the south-east, afternoon sun in the south-west.
    EXPECT_NEAR(Sun_Azimuth_Angle(0, 0, 0, 9, 45.0, 0, Hour_Angle(9), 0.0, 0) / kDeg, 125.26,
                0.005);
    EXPECT_NEAR(Sun_Azimuth_Angle(0, 0, 0, 15, 45.0, 0, Hour_Angle(15), 0.0, 0) / kDeg, 234.74,
                0.005);
    // Noon: due south of a place north of the sun, due north of a place south of it.
    EXPECT_EQ(Sun_Azimuth_Angle(0, 0, 0, 12, 45.0, 0, 0.0, 0.0, 0), kSunPi);
    // South of the sun at noon the azimuth is exactly 0, due north, so bearings are read clockwise
    // from north.
    EXPECT_EQ(Sun_Azimuth_Angle(0, 0, 0, 12, -30.0, 0, 0.0, -10.0 * kDeg, 0), 0.0);
}

TEST(SunTest, AzimuthIsTheTrueBearing) {
    // The bearing of the sun from its direction cosines, for every hour of four days at
    // five latitudes; mornings also bit for bit as the one-argument form.
    for (double lat : {-60.0, -30.0, 0.0, 30.0, 65.0})
        for (int jday : {1, 81, 172, 266}) {
            const double delta = Solar_Declination_Angle(jday);
            for (int h = 0; h <= 23; ++h) {
                const double w = Hour_Angle(h);
                const double phi = lat * kDeg;
                const double z = Sun_Zenith_Angle(0, 0, 0, h, lat, jday, w, delta);
                const double east = -std::cos(delta) * std::sin(w);
                const double north =
                    std::sin(delta) * std::cos(phi) - std::cos(delta) * std::sin(phi) * std::cos(w);
                // Skip hours with the sun within about 1e-6 rad of zenith or nadir, where the
                // bearing is undefined.
                if (std::sin(z) < 1e-6) continue;
                const double a = Sun_Azimuth_Angle(0, 0, 0, h, lat, jday, w, delta, 0);
                ASSERT_GE(a, 0.0);
                ASSERT_LT(a, 2.0 * kSunPi);
                const double want = std::atan2(east, north);
                // remainder folds the difference into [-pi, pi], so a bearing of 0 and one of 2*pi
                // agree.
                EXPECT_NEAR(std::remainder(a - want, 2.0 * kSunPi), 0.0, 1e-7)
                    << lat << " " << jday << " " << h;
                // A negative sine of the hour angle means morning. There the result must match the
                // one-argument form bit for bit.
                if (std::sin(w) < 0.0) {
                    EXPECT_EQ(a, one_argument_azimuth(lat, w, delta));
                }
            }
        }
}

TEST(SunTest, SurfaceAzimuthTable) {
    const double a = std::atan(0.5 / 1.0);
    struct c {
        double sx, sy, want;
    };
    // With a = atan(0.5) ≈ 0.4636, the case sx = 1, sy = 0.5 expects -22/14 - 0.4636. The sign of
    // each slope picks the quadrant.
    const std::vector<c> cases = {
        {0.0, 0.0, kP / 2.0},
        {-0.2, 0.0, kP / 2.0},
        {0.2, 0.0, -kP / 2.0},
        {0.0, -0.2, 0.0},
        {0.0, 0.2, kP},
        {1.0, 0.5, -kP / 2.0 - a},
        {1.0, -0.5, a - kP / 2.0},
        {-1.0, -0.5, kP / 2.0 - a},
        {-1.0, 0.5, kP / 2.0 + a},
    };
    for (const c& k : cases)
        EXPECT_DOUBLE_EQ(Calculate_Aspect_of_Cell(k.sx, k.sy), k.want) << k.sx << " " << k.sy;
}

TEST(SunTest, FlatCellSeesTheZenithCosine) {
    double out[3] = {};
    for (double lat : {-40.0, 10.0, 50.0})
        for (int jday : {20, 172})
            for (int h = 0; h <= 23; ++h) {
                const double delta = Solar_Declination_Angle(jday);
                const double w = Hour_Angle(h);
                const double z = Sun_Zenith_Angle(0, 0, 0, h, lat, jday, w, delta);
                const double c = Calculate_Aspect_Angle_To_Each_Cell_Duffie(2, out, 0.0, 0.0, delta,
                                                                            w, lat * kDeg);
                // With zero slopes the incidence cosine is cos(zenith), clipped to 0 when the sun
                // is below the horizon.
                EXPECT_NEAR(c, std::max(0.0, std::cos(z)), 1e-12);
                // The value returned is also stored in out at the given cell index.
                EXPECT_EQ(out[2], c);
            }
}

TEST(SunTest, SlopesFacingAndTurnedFromTheSun) {
    // Equinox noon at 40 N: the sun stands 40 degrees from the zenith, due south.
    const double lat = 40.0 * kDeg;
    const double t = std::tan(lat);
    double out[2] = {};
    auto inc = [&](double sx, double sy, double w) {
        return Calculate_Aspect_Angle_To_Each_Cell_Duffie(1, out, sx, sy, 0.0, w, lat);
    };
    // A south slope tilted by the latitude, 40 degrees, faces the noon sun directly, so the
    // incidence cosine is 1.
    EXPECT_NEAR(inc(0.0, -t, 0.0), 1.0, 1e-12);                 // faces the sun squarely
    EXPECT_NEAR(inc(0.0, t, 0.0), std::cos(80.0 * kDeg), 1e-3); // faces north, tilted 40
    // A negative incidence cosine on a steep slope facing away from the sun is clipped to 0.
    EXPECT_EQ(inc(0.0, 10.0, 0.0), 0.0);                        // steep north face: no sun
    // A slope a hair east of north is lit as a north slope, not as a south one.
    EXPECT_NEAR(inc(1e-5, t, 0.0), inc(0.0, t, 0.0), 1e-4);
    EXPECT_NEAR(inc(-1e-5, t, 0.0), inc(0.0, t, 0.0), 1e-4);
    // Mid-morning an east-facing slope gets more sun than a west-facing one.
    EXPECT_GT(inc(0.3, 0.0, -kSunPi / 4.0), inc(-0.3, 0.0, -kSunPi / 4.0));
    // In the afternoon, with positive w, the order reverses.
    EXPECT_GT(inc(-0.3, 0.0, kSunPi / 4.0), inc(0.3, 0.0, kSunPi / 4.0));
}

TEST(SunTest, PositionOfTheWeatherHour) {
    auto var = rain_test::make_state(2, 2, 10.0);
    var->forcing->latitude = 45.0;
    // March 21, 2004 is day 80, since the leap day is not counted. Hour 9 gives hour angle -pi/4.
    sun_position_update(var.get(), 2004, 3, 21, 9);
    const forcing_state& f = *var->forcing;
    EXPECT_EQ(f.julian_day, 80);
    EXPECT_EQ(f.solar_declination, Solar_Declination_Angle(80));
    EXPECT_EQ(f.hour_angle, -kSunPi / 4.0);
    EXPECT_EQ(f.solar_elevation, Solar_Elevation_Angle(f.hour_angle, f.solar_declination, 45.0));
    EXPECT_EQ(f.sun_azimuth,
              Sun_Azimuth_Angle(0, 0, 0, 9, 45.0, 80, -kSunPi / 4.0, f.solar_declination, 0));
    // The zenith and the elevation are complements, to 1e-12.
    EXPECT_NEAR(f.sun_zenith + f.solar_elevation, std::acos(-1.0) / 2.0, 1e-12);
    EXPECT_EQ(errptr.stop, 0);

    CaptureStdout();
    // Hour 25 prints the hour-angle message, then the stop message, and sets ERR_STOP with stop =
    // 1.
    sun_position_update(var.get(), 2004, 3, 21, 25);
    EXPECT_EQ(GetCapturedStdout(),
              std::string(forcing_msg::kHourAngleIssue) +
                  "Error: the weather hour 25 lies outside 0..24; the sun's position and the "
                  "terrain shading of that hour cannot be found.\n");
    EXPECT_EQ(errptr.code, ERR_STOP);
    EXPECT_EQ(errptr.stop, 1);
    // Reset errptr so that later tests start with no error set.
    rain_test::clear_errors();
}

} // namespace
