// Sun position for the hourly weather of long-term runs: day of the year, declination, hour
// angle, elevation, zenith and azimuth of the sun, and the cosine of the sun's incidence on a
// sloping cell. The hourly weather step calls sun_position_update once per weather hour; the
// shading table, the basin distribution and the radiation routines use the single routines.
// Angles are in radians, except latitudes given in degrees.
#pragma once

class main_var_struct;

// Pi of the sun-position routines.
inline constexpr double kSunPi = 3.14159265;

// Day of the year, with no leap day: Julian_Day(2004, 3, 1) is 60 in every year. Month 0
// gives the day; a month below 0 or above 12 prints a message and gives 0.
int Julian_Day(int year, int month, int day);
// Solar declination of day `jday` of the year.
double Solar_Declination_Angle(int jday);
// Hour angle of `hour` (0..24), negative in the morning; 0 within 0.01 h of noon. An hour
// outside 0..24 prints a message and gives 0.
double Hour_Angle(double hour);
// Sun's elevation above the horizon for hour angle w, declination and latitude (degrees).
double Solar_Elevation_Angle(double w, double declination, double latitude_deg);
// Sun's zenith angle; of the arguments only the latitude (degrees), w and the declination count.
double Sun_Zenith_Angle(int year, int month, int day, double hour, double latitude_deg, int jday,
                        double w, double declination);
// Sun's true azimuth, clockwise from north, in [0, 2 pi); of the arguments only the latitude
// (degrees), w and the declination count.
double Sun_Azimuth_Angle(int year, int month, int day, double hour, double latitude_deg, int jday,
                         double w, double declination, double elevation);
// Surface azimuth of a cell whose surface falls sx eastward and sy northward (m/m): 0 facing
// south, negative toward east, positive toward west; a flat cell faces west (22/14).
double Calculate_Aspect_of_Cell(double sx, double sy);
// Cosine of the sun's incidence angle on cell `cell` (slopes sx, sy as above; latitude in
// radians), at least 0; also stored in out[cell].
double Calculate_Aspect_Angle_To_Each_Cell_Duffie(int cell, double* out, double sx, double sy,
                                                  double declination, double w, double latitude);

// The sun of one weather hour (date and hour of the record) into the forcing state: day of the
// year, declination, hour angle, elevation, azimuth and zenith at the run's latitude. An hour
// outside 0..24 stops the run (code 4000): it would index the hours of the shading table.
void sun_position_update(main_var_struct* var, int year, int month, int day, int hour);
