/*
 * Reads the basin parameters of a two-reservoir conceptual groundwater store, writes each cell's
 * upslope area, and advances the store once per clock period, sending its outflow to the channel.
 * Read_Conceptual_GW resets the record, reads and bounds it through the card reader, computes
 * upslope areas and starts the channel inflow. mainloop_conceptual_groundwater then turns the
 * infiltration depth gained since its last step into recharge and passes it to
 * conceptual_groundwater, which updates the reservoir contents in place. The record and the step
 * count in the soil state carry from one step to the next.
 */
#include "soil/conceptual_gw.h"

#include <cstdio>

#include "channel/channel_view.h"
#include "channel/lateral_inflow.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_view.h"
#include "input/options.h"
#include "soil/card_file.h"
#include "soil/soil_messages.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "soil/upslope.h"

namespace {

constexpr const char* kHeader = "KORVE_CONCEPTUAL_GW";
// Card 8 stands for a word that matches no card; cards 1 to 7 each carry one value.
constexpr int kUnknownCard = 8;
constexpr int kValueCount = 7;
constexpr const char* kCards[] = {"korve_conceptual_gw", "slow_max",         "fast_max",
                                  "slow_rate",           "fast_rate",        "slow_content",
                                  "fast_content",        "underflow_percent"};
// Replacements for out-of-range values: capacities become 10, and rates, contents and
// underflow_percent become 0.01.
constexpr double kDefaultCapacity = 10.0;
constexpr double kSmallFraction = 0.01;
// Corners of the "upslope.out" header: the grid is placed at these offsets.
constexpr double kNorthSouthOffset = 1000000.0;
constexpr double kEastWestOffset = 100000.0;
constexpr double kMmPerM = 1000.0;
// Divides mm times area by 1000 to get metres and by 3600 to get a per-second rate.
constexpr double kCmsDivisor = 3600.0 * 1000.0;

// Maps a card index to its record field; card 0 is the header and has no field.
double* field(congw_params* r, int card) {
    double* const f[] = {nullptr,       &r->slow_max,     &r->fast_max,     &r->slow_rate,
                         &r->fast_rate, &r->slow_content, &r->fast_content, &r->underflow_percent};
    return f[card];
}

// Replaces a value out of bounds, with its warning.
void bound(double& v, bool out_of_bounds, double replacement, const char* key) {
    if (!out_of_bounds) return;
    v = replacement;
    std::fprintf(stderr, soil_msg::kSacChanged, key);
}

} // namespace

int dqGetCGWCard(da_line& line) {
    return card_number(line, kCards, kUnknownCard);
}

int read_conceptual_gw_params(gFILE& file, congw_params* rec) {
    card_twice twice;
    card_progress progress;
    // Each value card is parsed as a double into its own field; a parse failure ends the read as
    // bad_value.
    const card_read r = read_card_values(
        file, kHeader, kCards, kUnknownCard, kValueCount,
        [rec](int card, da_line& line, const read_place& at) {
            double v = 0.0;
            if (!read_checked_double(line, at, kCards[card], &v)) return card_take::bad_value;
            *field(rec, card) = v;
            return card_take::value;
        },
        &twice, &progress);
    // A bad value returns 0 here without any further message.
    if (r == card_read::bad_value) return 0;
    if (r != card_read::ok) {
        // Cards 1 to 7 are the ones that must carry a value; they are listed for the message
        // naming what is missing.
        static const std::vector<int> values = {1, 2, 3, 4, 5, 6, 7};
        const std::string lack =
            card_file_lack(r, file.get_file_name(), kHeader, kCards, values, progress);
        if (r == card_read::early_end) {
            raise_error(ERR_STOP, std::string(soil_msg::kCgwEarlyEnd) + lack);
            return 0;
        }
        // A duplicate gets its own lead text and the two line numbers; a bad header gets the list
        // of missing cards.
        std::string text = r == card_read::duplicate ? soil_msg::kCgwDuplicate : "";
        text += soil_msg::kCgwTerminated;
        if (r == card_read::duplicate)
            text += err_format(soil_msg::kCardTwice, file.get_file_name().c_str(),
                               kCards[twice.card], twice.first_line, twice.second_line);
        if (r == card_read::bad_header) text += lack;
        raise_error(ERR_STOP, text, err_outlet::error_stream);
        return 0;
    }
    // Negative values are replaced and warned about; underflow_percent is instead bounded above by
    // 1.
    bound(rec->slow_max, rec->slow_max < 0.0, kDefaultCapacity, "slow_max");
    bound(rec->fast_max, rec->fast_max < 0.0, kDefaultCapacity, "fast_max");
    bound(rec->slow_rate, rec->slow_rate < 0.0, kSmallFraction, "slow_rate");
    bound(rec->fast_rate, rec->fast_rate < 0.0, kSmallFraction, "fast_rate");
    bound(rec->slow_content, rec->slow_content < 0.0, kSmallFraction, "slow_content");
    bound(rec->fast_content, rec->fast_content < 0.0, kSmallFraction, "fast_content");
    bound(rec->underflow_percent, rec->underflow_percent > 1.0, kSmallFraction,
          "underflow_percent");
    // Contents are read as fractions of capacity and become depths here: 0.5 of a 20 mm slow
    // reservoir gives 10 mm.
    rec->slow_content *= rec->slow_max;
    rec->fast_content *= rec->fast_max;
    return 1;
}

int calc_upslope_area(const double* elev, int* const* mask, double* upslope_area, int rows,
                      int cols, double gridsize) {
    gFILE out;
    if (!out.open(soil_msg::kUpslopeFile, "w")) {
        raise_error(ERR_STOP, "%s", soil_msg::kUpslopeOpen);
        return 0;
    }
    upslope_grids g;
    // upslope_accumulate signals failure with a negative result; the output file is closed before
    // the run stops.
    if (upslope_accumulate(elev, mask, rows, cols, gridsize, false, g) < 0) {
        out.close();
        raise_error(ERR_STOP, err_outlet::error_stream, "%s", soil_msg::kTopoPasses);
        return 0;
    }
    // The header corners are the grid extent plus fixed offsets: 100 rows of 30 m give 1003000 and
    // 1000000.
    std::fprintf(out, soil_msg::kUpslopeHeader, rows * gridsize + kNorthSouthOffset,
                 kNorthSouthOffset, cols * gridsize + kEastWestOffset, kEastWestOffset, rows, cols);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            std::fprintf(out, soil_msg::kUpslopeValue, g.a(r, c));
            // mask turns a grid position into its cell number, so each cell gets the value printed
            // at its position.
            upslope_area[mask[r][c]] = g.a(r, c);
        }
        std::fputc('\n', out);
    }
    out.close();
    return 1;
}

void conceptual_groundwater(double R, congw_params* rec, double* qs, double* qf) {
    congw_params& p = *rec;
    // Outflow uses the contents from the start of the step, before any recharge: a content of 10
    // at rate 0.1 releases 1 and keeps 9.
    double cs = p.slow_content, cf = p.fast_content;
    *qf = cf * p.fast_rate;
    *qs = cs * p.slow_rate;
    cf *= 1.0 - p.fast_rate;
    cs *= 1.0 - p.slow_rate;
    if (R > 0.0) {
        // Room is the unfilled fraction of each reservoir after release; a zero capacity counts as
        // no room.
        const double room_f = p.fast_max > 0.0 ? 1.0 - cf / p.fast_max : 0.0;
        const double room_s = p.slow_max > 0.0 ? 1.0 - cs / p.slow_max : 0.0;
        double ts = 0.0;
        if (p.fast_max > 0.0 && p.slow_max > 0.0 && room_s + room_f != 0.0) {
            // Example: fast_max 10 and slow_max 30 give h 0.25; with equal room fracf is 0.25, so
            // the slow reservoir takes 0.75 R.
            const double h = p.fast_max / (p.fast_max + p.slow_max);
            const double fracf = room_f * 2.0 * h / (room_s + room_f);
            ts = (1.0 - fracf) * R;
        } else {
            // The split is undefined: the slow reservoir fills to capacity, the fast one takes
            // the rest.
            ts = R;
        }
        cs += ts;
        // Slow overflow is handed on to the fast reservoir, which has no cap in this step.
        if (cs > p.slow_max) {
            ts -= cs - p.slow_max;
            cs = p.slow_max;
        }
        cf += R - ts;
    }
    p.slow_content = cs;
    p.fast_content = cf;
    p.outflow = *qs + *qf;
}

void Read_Conceptual_GW(main_var_struct* var) {
    if (!var->soil_opts->conceptual_gw) return;
    soil_state& soil = *var->soil;
    // Reset so that no value from an earlier read survives.
    soil.congw = congw_params{};
    gFILE& fp = var->soil->conceptual_gw_fp;
    if (!open_basin_card_file(var, "CONCEPTUAL_GW", fp, var->soil->conceptual_gw_file,
                              soil_msg::kCgwOpen))
        return;
    // upslope_area is sized before reading, so it exists even when the read fails.
    soil.upslope_area.alloc(var->num_cells, "upslope_area");
    const int ok = read_conceptual_gw_params(fp, &soil.congw);
    if (ok)
        calc_upslope_area(var->elev, var->mask, soil.upslope_area, var->rows, var->cols,
                          var->gridsize);
    fp.close();
    soil.congw_step_count = 0;
    soil.congw_infil_depth = soil.congw_infil_depth_last = 0.0;
    chan_congw_inflow_start(var);
}

void mainloop_conceptual_groundwater(main_var_struct* var) {
    if (!var->soil_opts->conceptual_gw || !var->soil->congw_clock.due(var->now, var->time_tol))
        return;
    soil_state& soil = *var->soil;
    ++soil.congw_step_count;
    // On the first step the last depth is zeroed, so the first recharge is all the infiltration
    // accumulated so far.
    if (soil.congw_step_count == 1) soil.congw_infil_depth_last = 0.0;
    // The increase of congw_infil_depth, divided by the cell count and scaled by 1000 to mm; for
    // example 0.05 over 100 cells gives 0.5 mm.
    const double R =
        kMmPerM * (soil.congw_infil_depth - soil.congw_infil_depth_last) / var->num_cells;
    // Marks the clock as run at now, so the next due test counts from here.
    soil.congw_clock.ran(var->now);
    double qs = 0.0, qf = 0.0;
    conceptual_groundwater(R, &soil.congw, &qs, &qf);
    const double W = input_view(var)->watershed_area;
    // The outflow is booked as groundwater feeding the channel when the channel takes it.
    chan_congw_inflow_stage(var, W * (qs + qf) / kCmsDivisor, var->now, soil.congw_clock.dt);
    // Saved so that the next step takes only what infiltrates after this one.
    soil.congw_infil_depth_last = soil.congw_infil_depth;
}
