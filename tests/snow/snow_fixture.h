// Helpers of the snow tests: a long-term run state over a row of cells with the snow, weather
// and radiation arrays the snow steps read, the melt models chosen by their cards and the
// snow parameters set up as the start-up does; and the hourly weather of every cell.
#pragma once

#include <memory>
#include <string>

#include "forcing/forcing_state.h"
#include "forcing/weather_arrays.h"
#include "framework/balance_state.h"
#include "framework/calendar.h"
#include "input/input_state.h"
#include "input/options.h"
#include "forcing/rain_fixture.h"
#include "snow/snow_arrays.h"
#include "snow/snow_params.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "run/run_record.h"

namespace snow_test {

constexpr double kDx = 10.0;

// The melt model by its card word ("" for the energy balance without any card).
inline void choose_model(main_var_struct* var, const std::string& card) {
    snow_switches& in = var->snow->sw;
    in.nwsrfs_snow = card == "NWSRFS_SNOW";
    in.nwsrfs_snow_w_rad = card == "NWSRFS_SNOW_W_RAD";
    in.eb_snow = card == "EB_SNOW";
    in.hy_snow = card == "HY_SNOW";
    in.reb_snow = card == "REB_SNOW";
}

// n cells of 10 m at 1000 m, long-term, with the model of `card` set up.
inline std::unique_ptr<run_record> make_snow_state(int n, const std::string& card) {
    auto var = rain_test::make_state(1, n, kDx);
    var->long_term = 1;
    var->elev.alloc(n, "elev");
    for (int i = 1; i <= n; ++i)
        var->elev[i] = 1000.0;
    alloc_snow_arrays(var.get());
    alloc_weather_arrays(var.get());
    alloc_snowmelt_arrays(var.get());
    var->forcing->inc_solar_rad.alloc(n, "inc_solar_rad");
    var->forcing->melt_occurred.alloc(n, "melt_occurred");
    var->forcing->albedo_w_snow.alloc(n, "albedo_w_snow");
    var->forcing->Snow_Accumulated_Hr.alloc(n, "Snow_Accumulated_Hr");
    for (int i = 1; i <= n; ++i)
        for (int k = 1; k <= 7; ++k)
            var->snow->snap_korve_params[i][k] = var->snow->snap_param_defaults[k];
    for (int i = 1; i <= n; ++i) {
        var->snow->snap_korve_params[i][8] = 3600.0;
        var->snow->snap_korve_params[i][9] = 1.0;
        var->snow->snap_korve_params[i][10] = var->snow->snap_korve_params[i][11] = 0.077;
    }
    choose_model(var.get(), card);
    Read_NWSRFS_Model(var.get());
    Setup_NWSRFS_Ret(var.get());
    var->forcing->hmet_start_month = 3;
    var->forcing->hmet_start_day = 1;
    return var;
}

// The same weather on every cell: air temperature (deg C), humidity (%), pressure (mbar),
// wind (m/s).
inline void set_weather(main_var_struct* var, double Ta, double rh = 70.0, double pa = 900.0,
                        double u = 2.0) {
    for (int i = 1; i <= var->num_cells; ++i) {
        var->forcing->temper_gridded[i] = Ta;
        var->forcing->rh_gridded[i] = rh;
        var->forcing->pres_gridded[i] = pa;
        var->forcing->vel_gridded[i] = u;
    }
}

// A pack of `swe` m on every cell.
inline void lay_pack(main_var_struct* var, double swe) {
    for (int i = 1; i <= var->num_cells; ++i)
        var->snow->snowdepth[i] = swe;
    var->snow->snow_present = 1;
}

} // namespace snow_test
