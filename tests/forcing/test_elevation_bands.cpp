// Elevation bands, lapse rates and the hourly weather step: the bands around the gage and the
// cells' bands, dry and moist rates, the cells' weather from the bands or one fixed rate, the
// orographic rate, and the step's catch-up, end of data, clocks and the order of the hours.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "forcing/forcing_state.h"
#include "forcing/hmet_step.h"
#include "framework/errors.h"
#include "soil/soil_state.h"
#include "weather_fixture.h"
#include "run/scheduler.h"

using namespace weather_test;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

constexpr double kDry = 0.009761194029850746;

TEST(ElevationBands, BandsAroundTheGageAndTheCellsBands) {
    struct c {
        std::vector<double> elevs;
        double gage;
        int bands, gage_band;
        double band0;
        std::vector<int> want;
    };
    const std::vector<c> cases = {
        // 250 m basin, gage at its lowest cell (no card): bands gage - 200 .. gage + 400; a
        // cell at a band elevation takes the band whose upper elevation it equals.
        {{100.0, 200.0, 350.0}, 0.0, 6, 2, -100.0, {2, 3, 5}},
        {{100.0, 200.0, 350.0}, 100.0, 6, 2, -100.0, {2, 3, 5}},
        // A cell none of the three estimated bands holds is found by its bracket.
        {{100.0, 199.97}, 199.95, 4, 3, -100.05, {3, 4}},
    };
    for (const c& t : cases) {
        SCOPED_TRACE(t.elevs.back());
        auto var = make_weather_state(t.elevs, t.gage);
        CaptureStdout();
        main_setup_hmet_elevation_adjustments(var.get());
        EXPECT_EQ(GetCapturedStdout(), "");
        const forcing_state& f = *var->forcing;
        EXPECT_EQ(f.num_elev_bands, t.bands);
        EXPECT_EQ(static_cast<int>(f.Gage_XYZ_Lev_P_rh_c_w_t_qh[0][3] + 0.001), t.gage_band);
        EXPECT_NEAR(f.El_T_P_e_es_LR[0][0][0], t.band0, 1e-9);
        EXPECT_DOUBLE_EQ(f.El_T_P_e_es_LR[0][t.gage_band][0], f.hmet_gage_elevation);
        for (size_t i = 0; i < t.want.size(); ++i)
            EXPECT_EQ(f.LR_Num[i + 1], t.want[i]) << i + 1;
        EXPECT_NEAR(f.Dist_Cell2Gage[1][0],
                    std::hypot(std::hypot(50.0, 50.0), t.elevs[0] - f.hmet_gage_elevation), 1e-9);
    }
}

TEST(ElevationBands, DryRateInUnsaturatedBandsAndMoistRates) {
    auto var = make_weather_state({100.0, 200.0, 350.0});
    main_setup_hmet_elevation_adjustments(var.get());
    forcing_state& f = *var->forcing;
    Distribute_Lapse_Rates(0, 0, 100.0, f.hmet_gage_elevation, 2, f.num_elev_bands, 20.0, 1000.0,
                           0.3, f.El_T_P_e_es_LR[0]);
    for (int b = 0; b <= f.num_elev_bands; ++b) {
        EXPECT_DOUBLE_EQ(f.El_T_P_e_es_LR[0][b][5], kDry) << b;
        EXPECT_NEAR(f.El_T_P_e_es_LR[0][b][1], 20.0 - (b - 2) * 100.0 * kDry, 1e-9) << b;
    }
    EXPECT_DOUBLE_EQ(f.El_T_P_e_es_LR[0][2][2], 1000.0);
    EXPECT_LT(f.El_T_P_e_es_LR[0][3][2], 1000.0);
    EXPECT_GT(f.El_T_P_e_es_LR[0][1][2], 1000.0);

    // Saturated air near 1000 mbar: about 6.5 K/km at 0 deg C and 4.3 K/km at 20 deg C.
    double row[6] = {};
    const double cold = Calculate_Lapse_Rate(0, 1000.0, 0, 273.15, 1.0, 0.0, 1.0, 0, row);
    EXPECT_NEAR(cold, 0.0065, 0.0001);
    const double warm = Calculate_Lapse_Rate(0, 1000.0, 0, 293.15, 1.0, 20.0, 1.0, 0, row);
    EXPECT_NEAR(warm, 0.0043, 0.0001);
    // A band that becomes saturated takes the moist rate for the next step up.
    Distribute_Lapse_Rates(0, 0, 100.0, f.hmet_gage_elevation, 2, f.num_elev_bands, 0.0, 1000.0,
                           1.0, f.El_T_P_e_es_LR[0]);
    EXPECT_LT(f.El_T_P_e_es_LR[0][3][5], kDry);
}

TEST(ElevationBands, CellsTakeTheGageValuesWithinOneCellSize) {
    auto var = make_weather_state({100.0, 200.0});
    main_setup_hmet_elevation_adjustments(var.get());
    forcing_state& f = *var->forcing;
    // Two gages with made-up band rows: the near one within capture gives its values alone.
    fixed_array_3d<double> bands;
    bands.alloc(1, 2, 6, "bands");
    fixed_array_2d<double> gages;
    gages.alloc(1, 9, "gages");
    for (int g = 0; g <= 1; ++g)
        for (int b = 0; b <= 2; ++b) {
            bands[g][b][0] = 100.0 * b;
            bands[g][b][1] = 10.0 * (g + 1);
            bands[g][b][2] = 900.0;
            bands[g][b][3] = 5.0;
            bands[g][b][4] = 10.0;
            gages[g][6] = 3.0 + g;
            gages[g][7] = 2.0 + g;
        }
    double T, rh, P, cc, w, e, es;
    int faults = 0;
    const double near[2] = {50.0, 5000.0};
    Interpolate_Gage_Data_Based_on_Bands(0.0, 100.0, 50.0, bands, gages, 2, 1, near, 100.0, &T, &rh,
                                         &P, &cc, &w, &e, &es, &faults);
    EXPECT_DOUBLE_EQ(T, 10.0);
    EXPECT_DOUBLE_EQ(cc, 3.0);
    EXPECT_DOUBLE_EQ(rh, 0.5);
    const double far[2] = {1000.0, 2000.0};
    Interpolate_Gage_Data_Based_on_Bands(0.0, 100.0, 50.0, bands, gages, 2, 1, far, 100.0, &T, &rh,
                                         &P, &cc, &w, &e, &es, &faults);
    EXPECT_DOUBLE_EQ(T, (10.0 * 1.0 + 20.0 * 0.25) / 1.25);
    EXPECT_EQ(faults, 0);
    (void)f;
}

// Specific humidity and the orographic lapse rate, with its limits and its file's faults.
TEST(HourlyWeather, SpecificHumidityAndOrographicRate) {
    EXPECT_NEAR(Calculate_Specific_Humidity(20.0, 1013.25, 100.0), 0.01435, 0.00001);
    struct c {
        std::string line;
        double want;
        std::string out;
    };
    const std::vector<c> cases = {
        {"2004 3 10 1 0.0\n", 0.00981, ""}, // 10 deg C colder 1000 m up: 0.01, limited
        {"2004 3 10 1 5.0\n", 0.005, ""},
        {"2004 3 10 1 12.0\n", 0.0, ""}, // warmer aloft
        {"", -1.0, "has no readable line 4"},
        {"2004 3 10 x\n", -1.0, "line 4: the orographic date field \"x\" is not a number"},
        {"2004 3 10 1 1e999\n", -1.0,
         "line 4: the orographic temperature \"1e999\" is not a finite"},
    };
    for (const c& t : cases) {
        SCOPED_TRACE(t.line);
        auto var = make_weather_state({100.0});
        korve_test::TempDir dir;
        const std::string path = dir.file("orog.txt");
        korve_test::write_file(path, t.line);
        std::snprintf(var->forcing->hmet_orog_gages_file, sizeof var->forcing->hmet_orog_gages_file,
                      "%s", path.c_str());
        var->forcing->hmet_orog_gages_fp.open(path.c_str(), "r");
        var->forcing->orog_line = 3;
        var->forcing->orog_gage_elev1 = 0.0;
        var->forcing->orog_gage_elev2 = 1000.0;
        var->forcing->hmet_temper = 10.0;
        var->forcing->yes_dalr_value = -1.0;
        CaptureStdout();
        date when;
        hmet_orographic_rate(var.get(), &when);
        const std::string out = GetCapturedStdout();
        if (t.want >= 0.0) {
            EXPECT_NEAR(var->forcing->yes_dalr_value, t.want, 1e-12);
            EXPECT_EQ(errptr.stop, 0);
        } else {
            EXPECT_NE(out.find(t.out), std::string::npos) << out;
            EXPECT_NE(out.find(path), std::string::npos) << out;
            EXPECT_EQ(errptr.stop, 1);
        }
    }
    rain_test::clear_errors();
}

// The hour's weather on the cells: with one fixed rate a cell 1000 m above the gage is
// 6.5 deg C colder; with bands the gage's own elevation gets the gage's temperature.
TEST(HourlyWeather, StepPutsTheRecordOnTheCells) {
    for (int fixed : {1, 0}) {
        SCOPED_TRACE(fixed);
        auto var = make_weather_state({100.0, 1100.0});
        main_setup_hmet_elevation_adjustments(var.get());
        forcing_state& f = *var->forcing;
        f.yes_dalr_flag = fixed;
        f.yes_dalr_value = 0.0065;
        korve_test::TempDir dir;
        std::string text;
        for (int h = 0; h < 4; ++h)
            text += qta(2004, 3, 10, h, 68 + h);
        open_qta(var.get(), dir, text, greg_2_jul(2004, 3, 10, 0, 0, 0.0));
        CaptureStdout();
        sched_after_step(var.get(), mainloop_Read_HMET(var.get()));
        GetCapturedStdout();
        ASSERT_EQ(errptr.stop, 0);
        EXPECT_EQ(f.hmet_start_hour, 0);
        EXPECT_NEAR(f.hmet_temper, 20.0, 1e-9);
        EXPECT_NEAR(f.temper_gridded[1], 20.0, 1e-9);
        if (fixed)
            EXPECT_NEAR(f.temper_gridded[2], 13.5, 1e-9);
        else
            EXPECT_NEAR(f.temper_gridded[2], 20.0 - 1000.0 * kDry, 1e-6);
        EXPECT_NEAR(f.rh_gridded[1], 50.0, 1e-9);
        EXPECT_DOUBLE_EQ(f.direct_gridded[2], f.hmet_direct);
        EXPECT_DOUBLE_EQ(f.Gage_XYZ_Lev_P_rh_c_w_t_qh[0][8], f.hmet_temper);
        EXPECT_EQ(f.hmet_read_count, 3);
        EXPECT_DOUBLE_EQ(f.hmet_clock.next, var->now + 1.0 / 24.0);
        // Not due: nothing is read.
        sched_after_step(var.get(), mainloop_Read_HMET(var.get()));
        EXPECT_EQ(f.hmet_read_count, 3);
    }
}

// Catch-up to the start date, a start date after the data, and the end of the data in the
// last running event.
TEST(HourlyWeather, CatchUpAndEndOfData) {
    struct c {
        int start_hour, start_day;
        bool last_event;
        int want_hour; // record of the first hour; -1: the run ends
    };
    const std::vector<c> cases = {
        {6, 10, false, 7},
        {0, 12, false, -1},
        {0, 12, true, -1},
    };
    for (const c& t : cases) {
        SCOPED_TRACE(t.start_day * 100 + t.start_hour);
        auto var = make_weather_state({100.0});
        main_setup_hmet_elevation_adjustments(var.get());
        forcing_state& f = *var->forcing;
        korve_test::TempDir dir;
        std::string text;
        for (int h = 0; h < 10; ++h)
            text += qta(2004, 3, 10, h, 50 + h);
        open_qta(var.get(), dir, text, greg_2_jul(2004, 3, t.start_day, t.start_hour, 0, 0.0));
        f.start_date_given = 1;
        f.num_precip_events = 2;
        var->event_num = t.last_event ? 2 : 1;
        var->soil->event_running = 1;
        var->running = 1;
        CaptureStdout();
        sched_after_step(var.get(), mainloop_Read_HMET(var.get()));
        std::string out = GetCapturedStdout();
        ASSERT_EQ(errptr.stop, 0) << out;
        if (t.want_hour >= 0) {
            EXPECT_EQ(f.hmet_start_hour, t.want_hour);
            EXPECT_NEAR(f.hmet_temper, (50 + t.want_hour - 32) * 5.0 / 9.0, 1e-9);
            continue;
        }
        // The first hour keeps the last record; the next one acts on the end.
        EXPECT_EQ(f.hmet_start_hour, 9);
        EXPECT_EQ(f.hmet_read_status, -1);
        var->now = f.hmet_clock.next;
        CaptureStdout();
        sched_after_step(var.get(), mainloop_Read_HMET(var.get()));
        out = GetCapturedStdout();
        if (t.last_event) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(f.hmet_clock.next, -10.0);
            EXPECT_EQ(f.et_clock.next, -10.0);
            EXPECT_EQ(var->running, 1);
        } else {
            EXPECT_EQ(out, "End of meteorology data reached.  KORVE terminated");
            EXPECT_EQ(var->running, 0);
        }
    }
}

// Runs the weather step hour by hour until the run stops or the weather has ended; the screen.
std::string weather_hours(main_var_struct* var) {
    var->running = 1;
    std::string out;
    for (int k = 0; k < 80 && var->running && !errptr.stop; ++k) {
        CaptureStdout();
        sched_after_step(var, mainloop_Read_HMET(var));
        out += GetCapturedStdout();
        var->now = var->forcing->hmet_clock.next;
    }
    return out;
}

// A weather record or orographic line that is not an hour after the one before it (an hour
// left out or written twice, in every format; a QTA hour 24 is the next day's hour 0), or
// weather that begins more than an hour after the start date, stops the run naming the file,
// the line, the date found and the one expected. Files whose hours follow one another run to
// the end of the weather, an orographic file with one line per weather record among them.
TEST(HourlyWeather, RecordsOutOfStepStopTheRun) {
    auto qta_hours = [](std::vector<std::pair<int, int>> day_hours) {
        std::string text;
        for (const auto& [day, hour] : day_hours)
            text += qta(2004, 3, day, hour);
        return text;
    };
    auto hours = [&qta_hours](std::vector<int> list) {
        std::vector<std::pair<int, int>> day_hours;
        for (int h : list)
            day_hours.push_back({10, h});
        return qta_hours(day_hours);
    };
    auto samson = [](std::vector<int> list) {
        std::string text = samson_head();
        for (int h : list)
            text += samson_data(4, 3, 10, h, 100, 200, 5, 10.0, 50, 1000, 2.0);
        return text;
    };
    auto orog = [](std::vector<int> list) {
        std::string text;
        for (int h : list)
            text += "2004 3 10 " + std::to_string(h) + " 5.0\n";
        return text;
    };
    const std::string qta_gap = ", line 3: the record of 2004 3 10 hour 3 is not one hour after "
                                "the record before it; 2004 3 10 hour 2 was expected.";
    const std::string qta_twice = ", line 3: the record of 2004 3 10 hour 1 is not one hour "
                                  "after the record before it; 2004 3 10 hour 2 was expected.";
    struct c {
        std::string name;
        format f;
        std::string weather, orog; // no orographic file when empty
        double start;              // 0: no start date
        std::string message;       // empty: the weather runs to its end
    };
    const double at5 = greg_2_jul(2004, 3, 10, 5, 0, 0.0);
    const std::vector<c> cases = {
        {"QTA", QTA, hours({0, 1, 2, 3}), "", 0, ""},
        {"QTA hours 1-24", QTA, qta_hours({{10, 22}, {10, 23}, {10, 24}, {11, 1}}), "", 0, ""},
        {"QTA hour left out", QTA, hours({0, 1, 3, 4}), "", 0, qta_gap},
        {"QTA hour twice", QTA, hours({0, 1, 1, 2}), "", 0, qta_twice},
        {"QTA hour 24 and the next day's 0", QTA, qta_hours({{10, 23}, {10, 24}, {11, 0}}), "", 0,
         ", line 3: the record of 2004 3 11 hour 0 is not one hour after the record before it; "
         "2004 3 11 hour 1 was expected."},
        {"SAMSON hour left out", SAMSON, samson({1, 2, 4}), "", 0,
         ", line 5: the record of 1904 3 10 hour 4 is not one hour after the record before it; "
         "1904 3 10 hour 3 was expected."},
        {"SAMSON hour 24 twice", SAMSON, samson({23, 24, 24}), "", 0,
         ", line 5: the record of 1904 3 11 hour 0 is not one hour after the record before it; "
         "1904 3 11 hour 1 was expected."},
        {"Surface Airways", AIRWAYS, airways_day(10) + airways_day(11), "", 0, ""},
        {"Surface Airways day left out", AIRWAYS, airways_day(10) + airways_day(12), "", 0,
         ", line 8: the record of 2004 3 12 hour 0 is not one hour after the record before it; "
         "2004 3 11 hour 0 was expected."},
        {"Surface Airways day twice", AIRWAYS, airways_day(10) + airways_day(10), "", 0,
         ", line 8: the record of 2004 3 10 hour 0 is not one hour after the record before it; "
         "2004 3 11 hour 0 was expected."},
        {"gridded hour left out", ASCII, "00 01 03 04", "", 0, qta_gap},
        {"gridded hour twice", ASCII, "00 01 01 02", "", 0, qta_twice},
        {"orographic line per record", QTA, hours({0, 1, 2, 3}), orog({0, 1, 2, 3}), 0, ""},
        {"orographic line left out", QTA, hours({0, 1, 2, 3}), orog({0, 1, 3, 4}), 0,
         ", line 6: 2004 3 10 hour 3 is not one hour after the line before it; 2004 3 10 hour 2 "
         "was expected."},
        {"orographic line twice", QTA, hours({0, 1, 2, 3}), orog({0, 1, 1, 2}), 0,
         ", line 6: 2004 3 10 hour 1 is not one hour after the line before it; 2004 3 10 hour 2 "
         "was expected."},
        {"start date", QTA, hours({3, 4, 5, 6, 7}), orog({3, 4, 5, 6, 7}), at5, ""},
        {"start between two hours", QTA, hours({5, 6, 7}), "", greg_2_jul(2004, 3, 10, 4, 30, 0.0),
         ""},
        {"weather begins after the start", QTA, hours({6, 7, 8}), "",
         greg_2_jul(2004, 3, 10, 4, 30, 0.0),
         ", line 1: the first record at or after the start date is 2004 3 10 hour 6, more than "
         "an hour after the start, 2004 3 10 04:30."},
        {"hour left out before the start", QTA, hours({0, 1, 3, 4, 5, 6}), "", at5, qta_gap},
    };
    for (const c& t : cases) {
        SCOPED_TRACE(t.name);
        auto var = make_weather_state({100.0});
        main_setup_hmet_elevation_adjustments(var.get());
        forcing_state& f = *var->forcing;
        korve_test::TempDir dir;
        std::string weather = t.weather;
        if (t.f == ASCII) {
            // Stems of the hours named; the first hour's grids, which the later hours keep.
            std::istringstream list(t.weather);
            weather.clear();
            for (std::string h; list >> h;)
                weather += dir.file("w20040310" + h) + "\n";
            const std::string stem = dir.file("w2004031000");
            const std::string head = "ncols 1\nnrows 1\nxllcorner 0\nyllcorner -100\ncellsize "
                                     "100\nNODATA_value -9999\n";
            const std::pair<const char*, const char*> grids[] = {
                {"_Clod.asc", "5"},   {"_Prcp.asc", "0"},  {"_Pres.asc", "29.92"},
                {"_RlHm.asc", "50"},  {"_Temp.asc", "50"}, {"_Drad.asc", "100"},
                {"_Grad.asc", "300"}, {"_WndS.asc", "2"}};
            for (const auto& [suffix, value] : grids)
                korve_test::write_file(stem + suffix, head + value + "\n");
        }
        open_hourly(var.get(), dir, weather, t.f, t.start > 0 ? t.start : at5);
        f.start_date_given = t.start > 0;
        const std::string orog_path = dir.file("orog.txt");
        if (!t.orog.empty()) {
            korve_test::write_file(orog_path, t.orog);
            std::snprintf(f.hmet_orog_gages_file, sizeof f.hmet_orog_gages_file, "%s",
                          orog_path.c_str());
            f.hmet_orog_gages_fp.open(orog_path.c_str(), "r");
            f.hmet_orog_gages = 1;
            f.orog_line = 3; // past the header the set-up reads
            f.orog_gage_elev1 = 0.0;
            f.orog_gage_elev2 = 1000.0;
        }
        const std::string out = weather_hours(var.get());
        if (t.message.empty()) {
            EXPECT_EQ(errptr.stop, 0) << out;
            EXPECT_NE(out.find("End of meteorology data reached."), std::string::npos) << out;
            continue;
        }
        const bool in_orog = t.name.rfind("orographic", 0) == 0;
        const std::string want =
            (in_orog ? "Error: the orographic gage file " + orog_path
                     : "Error: hourly weather file " + std::string(f.hmet_file)) +
            t.message;
        EXPECT_NE(out.find(want), std::string::npos) << out << "\n" << want;
        EXPECT_EQ(errptr.stop, 1);
        rain_test::clear_errors();
    }
}

} // namespace

namespace {

// With gridded weather the hour's grids are the cells' weather: no copy of the basin values,
// no distribution, no orographic line and no first-hour albedo or shading.
TEST(HourlyWeather, GriddedHoursSkipTheBasinSteps) {
    auto var = make_weather_state({100.0, 1100.0});
    main_setup_hmet_elevation_adjustments(var.get());
    forcing_state& f = *var->forcing;
    korve_test::TempDir dir;
    const std::string stem = dir.file("w2004031000");
    const std::string head = "ncols 2\nnrows 1\nxllcorner 0\nyllcorner -100\ncellsize 100\n"
                             "NODATA_value -9999\n";
    korve_test::write_file(stem + "_Temp.asc", head + "50 68\n");
    for (const char* other : {"_Clod.asc", "_Pres.asc", "_RlHm.asc", "_Drad.asc", "_Grad.asc",
                              "_WndS.asc"})
        korve_test::write_file(stem + other, head + (other[1] == 'P' ? "29.92 29.92\n" : "5 5\n"));
    korve_test::write_file(dir.file("weather.lst"), stem + "\n");
    std::snprintf(var->forcing->hmet_file, sizeof var->forcing->hmet_file, "%s",
                  dir.file("weather.lst").c_str());
    var->forcing->hmet_fp.open(dir.file("weather.lst").c_str(), "r");
    var->forcing->hmet_ascii = 1;
    var->forcing->hmet_orog_gages = 1; // no file: a read would stop the run
    f.yes_dalr_flag = 1;
    f.yes_dalr_value = 0.004;
    for (int i = 1; i <= 2; ++i)
        var->forcing->alb[i] = 0.5;
    f.hmet_read_count = 1;
    CaptureStdout();
    read_hmet(var.get());
    f.hmet_read_count = 2;
    var->now = f.hmet_clock.next = greg_2_jul(2004, 3, 10, 0, 0, 0.0);
    f.hmet_clock.dt_days = 1.0 / 24.0;
    sched_after_step(var.get(), mainloop_Read_HMET(var.get()));
    const std::string out = GetCapturedStdout();
    ASSERT_EQ(errptr.stop, 0) << out;
    EXPECT_NEAR(f.temper_gridded[1], 10.0, 1e-9);
    EXPECT_NEAR(f.temper_gridded[2], 20.0, 1e-9); // not lapsed to its elevation
    EXPECT_DOUBLE_EQ(f.yes_dalr_value, 0.004);
    EXPECT_DOUBLE_EQ(f.albedo_w_snow[1], 0.0);
    EXPECT_EQ(f.hmet_read_count, 3);
    EXPECT_DOUBLE_EQ(f.Gage_XYZ_Lev_P_rh_c_w_t_qh[0][8], f.hmet_temper);
}

} // namespace
