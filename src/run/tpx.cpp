/*
 * Exchanges per-cell maps between the model and BRUK at the start of a TPX run and at each event's
 * end. Writes go through write_exchange_map and reads through read_exchange_map, and both share
 * the run's single exchange_map_fp handle and tmpv scratch array, so only one map is open at a
 * time. Saturated conductivity crosses the boundary in cm/h and lives in the model as m/s. At an
 * event's end the maps are written first, then the day file, and then BRUK's maps are read back. A
 * failure at that stage stops the run on the spot through stop_now.
 */
#include "run/tpx.h"

#include <cstdio>
#include <string>

#include "forcing/forcing_state.h"
#include "framework/alloc.h"
#include "framework/calendar.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/grid_writers.h"
#include "overland/overland_state.h"
#include "overland/surface.h"
#include "run/run_messages.h"
#include "run/tpx_options.h"
#include "soil/soil_event.h"
#include "soil/soil_state.h"

namespace {

// The exchange maps hold conductivity in cm/h; the model works in m/s.
constexpr double kCmPerHourPerMetrePerSecond = 360000.0;

// Indexes the per-map failure message tables, so that each kind of map, whether written or read,
// at start-up or at an event's end, prints its own text.
enum exchange_map { kMoisture = 0, kRoughness = 1, kKsat = 2, kPorosity = 3 };

// Allocates an exchange map's target array when the run has none.
void alloc_exchange_target(main_var_struct* var, fixed_array_1d<double>& target) {
    // Allocates num_cells entries only when the array has none yet, so a map read into existing
    // state overwrites it in place.
    target.alloc_once(var->num_cells, "exchange map");
}

// Reads one exchange map of doubles by cell into `target` (allocated when the run has none).
// False after the printed open failure.
bool read_exchange_map(main_var_struct* var, const std::string& file,
                       fixed_array_1d<double>& target,
                       const char* fail_format) {
    // On a failed open nothing is allocated or read, and the target keeps its previous values.
    if (!var->exchange_map_fp.open(file, "r")) {
        std::printf(fail_format, file.c_str());
        return false;
    }
    // Allocating before the read lets a map that the run never set up (for example ks_map without
    // such a soil option) still receive BRUK's values.
    alloc_exchange_target(var, target);
    // Read by cell whatever mode the last reader left in grid_read_type: a grid-mode read
    // would write the values over the mask.
    read_grass_map(var->exchange_map_fp, file, MAPREAD_CELL_VALUES, &var->north, &var->south, &var->east,
                   &var->west, &var->map_rows, &var->map_cols, var->mask, target, var->null_dmap_b,
                   var->null_imap, var->rows, var->cols, var->super_quiet);
    var->exchange_map_fp.close();
    return true;
}

// Writes values[1..num_cells] as an exchange map (zeros when the run has no such array).
// False after the printed open failure.
bool write_exchange_map(main_var_struct* var, const std::string& file, const double* values,
                        const char* fail_format) {
    // On a failed open nothing is written, and the caller stops the run.
    if (!var->exchange_map_fp.open(file, "w")) {
        std::printf(fail_format, file.c_str());
        return false;
    }
    // A process the run does not simulate still gets a map of zeros, so BRUK always finds every
    // file it was asked for.
    if (values == nullptr) {
        for (int i = 1; i <= var->num_cells; ++i)
            var->tmpv[i] = 0.0;
        values = var->tmpv;
    }
    write_float_grass_map(var->exchange_map_fp, var->mask, var->north, var->south, var->east, var->west,
                          var->map_rows, var->map_cols, values);
    var->exchange_map_fp.close();
    return true;
}

// Multiplies values[1..n] in place, since cell arrays are indexed from 1, and does nothing when
// the array is absent.
void scale(double* values, int n, double factor) {
    if (values == nullptr) return;
    for (int i = 1; i <= n; ++i)
        values[i] *= factor;
}

// Stops the run from inside the loop: the message is printed, main_err reports the stop.
bool stop_now() {
    // The stop goes into the error record and main_err reports it at once, because the loop has no
    // later checkpoint that would.
    raise_error(ERR_STOP);
    main_err(&errptr);
    return false;
}

// Maps for BRUK, in their fixed order.
bool write_maps_for_bruk(main_var_struct* var) {
    const int n = var->num_cells;
    if (var->tpx_opts->moist_to_bruk == 1 &&
        !write_exchange_map(var, var->moist_to_bruk_file, var->soil->infdep_all,
                            run_msg::kExchangeWriteFail[kMoisture]))
        return false;
    if (var->tpx_opts->rough_to_bruk == 1 &&
        !write_exchange_map(var, var->rough_to_bruk_file, var->ov->dist_rough,
                            run_msg::kExchangeWriteFail[kRoughness]))
        return false;
    // Converts to cm/h in tmpv, leaving ks_map in m/s: 1e-5 m/s is written as 3.6 cm/h.
    if (var->tpx_opts->ksat_to_bruk == 1) {
        for (int i = 1; i <= n; ++i)
            var->tmpv[i] = var->soil->ks_map != nullptr
                               ? var->soil->ks_map[i] * kCmPerHourPerMetrePerSecond
                               : 0.0;
        // tmpv is never null here, so the zero-fill branch of write_exchange_map cannot overwrite
        // the converted values.
        if (!write_exchange_map(var, var->ksat_to_bruk_file, var->tmpv,
                                run_msg::kExchangeWriteFail[kKsat]))
            return false;
    }
    if (var->tpx_opts->poros_to_bruk == 1 &&
        !write_exchange_map(var, var->poros_to_bruk_file, var->soil->phi_map,
                            run_msg::kExchangeWriteFail[kPorosity]))
        return false;
    return true;
}

// BRUK's maps for the next event.
bool read_maps_from_bruk(main_var_struct* var) {
    const int n = var->num_cells;
    // Flushed so the message appears before a possibly slow read.
    std::fputs(run_msg::kExchangeReadingMaps, stdout);
    std::fflush(stdout);
    if (var->tpx_opts->moist_from_bruk == 1) {
        if (!read_exchange_map(var, var->moist_from_bruk_file, var->soil->thi,
                               run_msg::kExchangeReadFailEvent[kMoisture]))
            return false;
        // Moisture and roughness are adjusted by their own folders straight after each read,
        // before anything uses them.
        soil_limit_exchange_moisture(var);
    }
    if (var->tpx_opts->rough_from_bruk == 1) {
        if (!read_exchange_map(var, var->rough_from_bruk_file, var->ov->dist_rough,
                               run_msg::kExchangeReadFailEvent[kRoughness]))
            return false;
        ov_floor_exchange_roughness(var);
    }
    if (var->tpx_opts->ksat_from_bruk == 1) {
        if (!read_exchange_map(var, var->ksat_from_bruk_file, var->soil->ks_map,
                               run_msg::kExchangeReadFailEvent[kKsat]))
            return false;
        // Brings BRUK's cm/h back to m/s: 3.6 cm/h becomes 1e-5 m/s.
        scale(var->soil->ks_map, n, 1.0 / kCmPerHourPerMetrePerSecond);
    }
    return true;
}

} // namespace

int tpx_day_number(double now, double t) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0.0;
    calc_date(now, &year, &month, &day, &hour, &minute, &second);
    // For a `now` in some year, the reference is 01:00 on 31 December of the year before. A `t` of
    // 01:00 on 2 January of that year gives 2 days, and the cast truncates, so 00:30 on 2 January
    // gives 1.
    const double reference = greg_2_jul(year - 1, 12, 31, 1, 0, 0.0);
    return static_cast<int>(t - reference);
}

void main_tpx_init(main_var_struct* var) {
    // Runs only when all three of TPX, BRUK and BRUK_FIRST are set. It only raises the stop and
    // leaves the reporting to the start-up chain, unlike stop_now.
    if (!(var->options->tpx && var->tpx_opts->bruk && var->tpx_opts->bruk_first)) return;
    if (var->tpx_opts->moist_from_bruk == 1 &&
        !read_exchange_map(var, var->moist_from_bruk_file, var->soil->thi,
                           run_msg::kExchangeReadFailStart[kMoisture])) {
        raise_error(ERR_STOP);
        return;
    }
    if (var->tpx_opts->rough_from_bruk == 1 &&
        !read_exchange_map(var, var->rough_from_bruk_file, var->ov->dist_rough,
                           run_msg::kExchangeReadFailStart[kRoughness])) {
        raise_error(ERR_STOP);
        return;
    }
    if (var->tpx_opts->ksat_from_bruk == 1) {
        if (!read_exchange_map(var, var->ksat_from_bruk_file, var->soil->ks_map,
                               run_msg::kExchangeReadFailStart[kKsat])) {
            raise_error(ERR_STOP);
            return;
        }
        scale(var->soil->ks_map, var->num_cells, 1.0 / kCmPerHourPerMetrePerSecond);
    }
}

bool tpx_exchange_at_event_end(main_var_struct* var) {
    if (!write_maps_for_bruk(var)) return stop_now();

    // Events count from 1, so event_num equal to the file's count means no event follows.
    const bool last_event = var->event_num >= var->forcing->num_precip_events;
    var->tpx_today_day = tpx_day_number(var->now, var->now);
    var->tpx_next_event_day =
        last_event
            ? -1
            : tpx_day_number(var->now, var->input->event_start_julian[var->event_num + 1]);

    if (!var->bruk_share_fp.open(var->bruk_share_file, "w")) {
        std::fputs(run_msg::kExchangeShareFileFail, stdout);
        return stop_now();
    }
    // "999 999" tells BRUK that the run has no next event. Otherwise today's day number and the
    // next event's day number are written, each padded to three characters.
    if (last_event)
        std::fputs("999 999\n", var->bruk_share_fp);
    else
        std::fprintf(var->bruk_share_fp, "%3d %3d\n", var->tpx_today_day, var->tpx_next_event_day);
    var->bruk_share_fp.close();

    // The read is skipped after the last event and when a single TPX event was asked for, because
    // no further event will use the maps.
    if (!last_event && var->options->tpx_event_num_given == 0 && !read_maps_from_bruk(var))
        return stop_now();
    return true;
}
