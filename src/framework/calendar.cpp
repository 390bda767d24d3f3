/*
 * Converts between civil dates and the model's Julian-date clock in integer arithmetic, and checks
 * and formats dates. greg_2_jul and calc_date invert each other to within the hundredth of a
 * second that calc_date adds. minute_text of a Julian date goes through calc_date, so it shares
 * that rounding.
 */
#include "framework/calendar.h"

#include <cstdio>

int days_month[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Both conversions count in 64 bits and truncate divisions toward zero.

double greg_2_jul(int year, int month, int day, int hour, int minute, double second) {
    double s = 60.0 * minute + 3600.0 * hour + second; // seconds since midnight
    std::int64_t y_full = year;
    std::int64_t m;
    // Months count from March (m 0), so February's leap day ends the counted year; January and
    // February become months 10 and 11 of the year before.
    if (month > 2) {
        m = month - 3;
    } else {
        m = month + 9;
        y_full -= 1;
    }
    const std::int64_t c = y_full / 100;
    const std::int64_t y = y_full - 100 * c;
    // Traced for 2000-01-01 12:00: m 10, year 1999, c 19, y 99, so 693960 + 36159 + 306 + 1 +
    // 1721119 = 2451545, and s becomes 0, giving 2451545.0; midnight that day gives 2451544.5.
    std::int64_t j = (146097 * c) / 4 + (1461 * y) / 4 + (153 * m + 2) / 5 + day + 1721119;
    // The Julian day begins at noon.
    if (s < 43200.0) {
        j -= 1;
        s += 43200.0;
    } else {
        s -= 43200.0;
    }
    return static_cast<double>(j) + s / 3600.0 / 24.0;
}

void calc_date(double jd, int* year, int* month, int* day, int* hour, int* minute, double* second) {
    // 1.1574074074074074e-7 day is 0.01 s (0.01 / 86400). Traced: 2451544.5 gives 2000-01-01 00:00
    // with second about 0.01, the added time.
    jd += 1.1574074074074074e-7;
    std::int64_t j = static_cast<std::int64_t>(jd);
    double f = jd - static_cast<double>(j);
    // Shift to the civil day, which begins at midnight.
    if (f >= 0.5) {
        f -= 0.5;
        j += 1;
    } else {
        f += 0.5;
    }
    j -= 1721119;
    const std::int64_t c = (4 * j - 1) / 146097;
    j = 4 * j - 1 - 146097 * c;
    std::int64_t d = j / 4;
    const std::int64_t y = (4 * d + 3) / 1461;
    d = 4 * d + 3 - 1461 * y;
    d = (d + 4) / 4;
    const std::int64_t m = (5 * d - 3) / 153;
    d = 5 * d - 3 - 153 * m;
    d = (d + 5) / 5;
    std::int64_t yr = 100 * c + y;
    if (m < 10) {
        *month = static_cast<int>(m + 3);
    } else {
        *month = static_cast<int>(m - 9);
        yr += 1;
    }
    *year = static_cast<int>(yr);
    *day = static_cast<int>(d);
    double s = f * 24.0 * 3600.0;
    const int h = static_cast<int>(s / 3600.0);
    s -= 3600.0 * h;
    const int mi = static_cast<int>(s / 60.0);
    *hour = h;
    *minute = mi;
    *second = s - 60.0 * mi;
}

int dayofweek(double jd) {
    // Adding 1.5 and truncating gives one value for a whole civil day: 2451544.5 (2000-01-01
    // 00:00) gives 2451546 % 7 = 6, Saturday.
    return static_cast<int>(static_cast<std::int64_t>(jd + 0.5 + 1.0) % 7);
}

int day_of_year(int year, int month, int day) {
    static constexpr int kDaysBefore[13] = {0,   0,   31,  59,  90,  120, 151,
                                            181, 212, 243, 273, 304, 334};
    if (month < 1 || month > 12) return day;
    // 1 March 2024 gives 59 + 1 + 1 = 61; a month outside 1..12 returns the day unchanged.
    return kDaysBefore[month] + day + (month > 2 && year % 4 == 0 ? 1 : 0);
}

bool calendar_day(int year, int month, int day) {
    static const int kDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1) return false;
    // Unlike day_of_year this keeps the full Gregorian rule: 1900-02-29 is refused, 2000-02-29
    // accepted.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month] + (month == 2 && leap ? 1 : 0);
}

bool clock_time(int hour, int minute) {
    return (hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59) || (hour == 24 && minute == 0);
}

std::string minute_text(const date& d) {
    char text[64];
    std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d", d.year, d.month, d.day, d.hour,
                  d.minute);
    return text;
}

std::string minute_text(double jd) {
    date d;
    double second = 0.0;
    calc_date(jd, &d.year, &d.month, &d.day, &d.hour, &d.minute, &second);
    return minute_text(d);
}
