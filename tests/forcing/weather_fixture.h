// Helpers of the hourly weather tests: a long-term run state over a row of cells of given
// elevations, with the weather, radiation and snow arrays of such a run allocated, and a QTA
// weather file of hourly records opened and scanned as the long-term start-up does.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "forcing/elevation_bands.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "forcing/hmet.h"
#include "forcing/weather_arrays.h"
#include "framework/calendar.h"
#include "input/options.h"
#include "rain_fixture.h"
#include "snow/snow_arrays.h"
#include "run/run_record.h"

namespace weather_test {

// A row of cells 100 m wide at `elevs`; the gage at `gage` m when given (> 0), else at the
// lowest cell.
inline std::unique_ptr<run_record> make_weather_state(const std::vector<double>& elevs,
                                                           double gage = 0.0) {
    const int n = static_cast<int>(elevs.size());
    auto var = rain_test::make_state(1, n, 100.0);
    var->long_term = 1;
    var->elev.alloc(n, "elev");
    var->sox.alloc(n, "sox");
    var->soy.alloc(n, "soy");
    var->sox2.alloc(n, "sox2");
    var->soy2.alloc(n, "soy2");
    var->cell_x.add_cells(n + 1);
    var->cell_y.add_cells(n + 1);
    for (int i = 1; i <= n; ++i) {
        var->elev[i] = elevs[i - 1];
        var->cell_x[i] = (i - 0.5) * 100.0;
        var->cell_y[i] = -50.0;
    }
    var->forcing_opts->hmet_elev_gage_given = gage > 0.0;
    var->forcing_opts->hmet_elev_gage = gage;
    Determine_HMET_Elevation_Bands_Information(var.get());
    alloc_snow_arrays(var.get());
    alloc_weather_arrays(var.get());
    alloc_radiation_arrays(var.get());
    return var;
}

// One QTA line: the date, then pressure (inches of mercury), humidity (percent), sky cover
// (tenths), wind (knots), temperature (deg F), direct and global radiation (W/m2).
inline std::string qta(int y, int m, int d, int h, int temp_f = 50, int rh = 50) {
    return std::to_string(y) + " " + std::to_string(m) + " " + std::to_string(d) + " " +
           std::to_string(h) + " 29.92 " + std::to_string(rh) + " 5 10 " + std::to_string(temp_f) +
           " 100.0 300.0\n";
}

enum format { QTA, SAMSON, AIRWAYS, ASCII };

// Writes `text` as the weather file of `var` in format `f` and opens it.
inline void open_weather(main_var_struct* var, const korve_test::TempDir& dir,
                         const std::string& text, format f) {
    const std::string path = dir.file("weather.txt");
    korve_test::write_file(path, text);
    std::snprintf(var->forcing->hmet_file, sizeof var->forcing->hmet_file, "%s", path.c_str());
    ASSERT_TRUE(var->forcing->hmet_fp.open(path.c_str(), "r"));
    var->forcing->hmet_qta = f == QTA;
    var->forcing->hmet_samson = f == SAMSON;
    var->forcing->hmet_surfaways = f == AIRWAYS;
    var->forcing->hmet_ascii = f == ASCII;
}

// Writes `text` as the run's weather file in format `f`, scans it as the long-term start-up
// does and sets the weather clock at `now`.
inline void open_hourly(main_var_struct* var, const korve_test::TempDir& dir,
                        const std::string& text, format f, double now) {
    open_weather(var, dir, text, f);
    var->forcing->hmet_read_count = 1;
    testing::internal::CaptureStdout();
    read_hmet(var);
    testing::internal::GetCapturedStdout();
    var->forcing->hmet_read_count = 2;
    var->now = now;
    var->forcing->hmet_clock.next = now;
    var->forcing->hmet_clock.dt_days = 1.0 / 24.0;
    var->forcing->et_clock.next = now;
    var->forcing->et_clock.dt_days = 1.0 / 24.0;
}

// The same with a QTA file.
inline void open_qta(main_var_struct* var, const korve_test::TempDir& dir, const std::string& text,
                     double now) {
    open_hourly(var, dir, text, QTA, now);
}

// Text placed at columns from..to (counted from 1) of a line, right-aligned, cut to the
// columns' width.
inline void place(std::string& line, int from, int to, const std::string& text) {
    if (line.size() < static_cast<size_t>(to)) line.resize(to, ' ');
    const std::string t =
        text.size() > size_t(to - from + 1) ? text.substr(0, to - from + 1) : text;
    line.replace(to - t.size(), t.size(), t);
}

// A SAMSON data line (two-digit year, hour 1-24; wind written to the width of its columns).
inline std::string samson_data(int y, int m, int d, int h, int direct, int diffuse, int sky, double temp,
                        int rh, int pres, double wind) {
    std::string s;
    char b[32];
    auto num = [&b](const char* f, double v) {
        std::snprintf(b, sizeof b, f, v);
        return std::string(b);
    };
    place(s, 2, 3, num("%02.0f", y));
    place(s, 5, 6, num("%02.0f", m));
    place(s, 8, 9, num("%02.0f", d));
    place(s, 11, 12, num("%02.0f", h));
    place(s, 34, 37, num("%.0f", direct));
    place(s, 42, 45, num("%.0f", diffuse));
    place(s, 50, 51, num("%.0f", sky));
    place(s, 56, 60, num("%.1f", temp));
    place(s, 68, 70, num("%.0f", rh));
    place(s, 72, 75, num("%.0f", pres));
    place(s, 80, 85, num("%.6g", wind));
    return s + "\n";
}

// The two SAMSON header lines.
inline std::string samson_head() {
    std::string s;
    place(s, 1, 6, "~23183");
    place(s, 8, 29, "PHOENIX               ");
    place(s, 40, 44, "33 26");
    place(s, 48, 53, "112 01");
    return s + "\n~YR MO DA HR I    1    2\n";
}

// A Surface Airways line of one element and day with `values` in hour order.
inline std::string airways(const std::string& code, int y, int m, int d, const std::vector<int>& values) {
    char b[64];
    std::snprintf(b, sizeof b, "HLY23183999%-4s  %04d%02d  %02d%03d", code.c_str(), y, m, d,
                  static_cast<int>(values.size()));
    std::string s = b;
    for (size_t k = 0; k < values.size(); ++k) {
        std::snprintf(b, sizeof b, "%02d00 %05d  ", int(k + 1) % 100, values[k]);
        s += b;
    }
    return s + "\n";
}

// One Surface Airways day of all seven elements but `skip`, with the sky cover values `sky`.
inline std::string airways_day(int d, const std::string& skip = "",
                               const std::vector<int>& sky = std::vector<int>(24, 505)) {
    std::string s;
    const std::vector<std::pair<std::string, std::vector<int>>> rows = {
        {"DRAD", std::vector<int>(24, 1000)},  {"GRAD", std::vector<int>(24, 3000)},
        {"PRES", std::vector<int>(24, 29920)}, {"RHUM", std::vector<int>(24, 60)},
        {"TMPD", std::vector<int>(24, 77)},    {"TSKC", sky},
        {"WIND", std::vector<int>(24, 18010)}};
    for (const auto& r : rows)
        if (r.first != skip) s += airways(r.first, 2004, 3, d, r.second);
    return s;
}

} // namespace weather_test
