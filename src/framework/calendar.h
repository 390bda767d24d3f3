// Calendar of the simulation clock: model time is an astronomical Julian date in a double
// (days begin at noon, so midnight falls on .5). Conversions to and from the civil Gregorian
// calendar, the calendar record and the shared month-length table. Used by the time loop,
// the event logic and every reader of dated input.
#pragma once

#include <cstdint>
#include <string>

// A calendar date and time of day.
struct date {
    std::int32_t year = 0;  // four digits
    std::int32_t month = 0; // 1..12
    std::int32_t day = 0;   // day of the month
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;

    date() = default;
};

// Month lengths, entries 1..12 (entry 0 is 0). Each user sets entry 2 for its year first.
extern int days_month[13];

// Julian date of a civil date and time (second may carry a fraction).
double greg_2_jul(int year, int month, int day, int hour, int minute, double second);
// Civil date and time of a Julian date; 0.01 s is added first so that a time just below a
// whole second, minute or hour reads as that boundary.
void calc_date(double jd, int* year, int* month, int* day, int* hour, int* minute, double* second);
// Day of the week of a Julian date: 0 Sunday .. 6 Saturday.
int dayofweek(double jd);
// Day of the year of a civil date, 1 on 1 January; every year divisible by 4 is a leap year.
int day_of_year(int year, int month, int day);
// True when year, month and day name a day of the civil (Gregorian) calendar.
bool calendar_day(int year, int month, int day);
// "year/mm/dd hh:mm" of a date, as the messages that name a date to the minute print it.
std::string minute_text(const date& d);
// The same of a Julian date.
std::string minute_text(double jd);
// True when hour and minute name a time of day: 0:00 to 23:59, and 24:00, the day's end.
bool clock_time(int hour, int minute);
