#include "output/hydrograph_output.h"

#include <cstdio>

#include "channel/channel_view.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_view.h"
#include "framework/calendar.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/linknode_dataset.h"
#include "output/location_series.h"
#include "output/output_messages.h"
#include "input/nutrient_options.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/q8.h"
#include "output/xy_output.h"
#include "overland/overland_view.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "quality/sediment.h"
#include "snow/permafrost_diag.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

constexpr double kMinutesPerDay = 1440.0;
constexpr double kMinutesCommonYear = 525600.0;
constexpr double kMinutesLeapYear = 527040.0;
// The link-node sediment flux is written in cm3/s.
constexpr double kSedFluxScale = 1.0e6;

// Record kinds of the channel link-node writer.
constexpr int kValues = 0;
constexpr int kDifference = 1;
constexpr int kRatio = 2;

// Day of the year with its fraction, the time of the reservoir-model rows.
double fractional_day(const series_time& at) {
    return at.day_of_year + at.hour / 24.0 + at.minute / kMinutesPerDay;
}

// The lines of a pass stand at the pass's own clock.
series_time pass_time(const main_var_struct* var) {
    series_time at;
    at.julian = var->now;
    at.elapsed_min = var->elapsed_min;
    at.year = var->year;
    at.day_of_year = var->day_of_year;
    at.hour = var->hour;
    at.minute = var->minute;
    return at;
}

// The pass that ends a long-term run has run its step up to the next base step: the lines
// that close the run stand there (the end of the run's period, when TOT_TIME gives it).
series_time closing_time(const main_var_struct* var) {
    series_time at;
    const int next = var->step + 1;
    at.julian = var->time_origin + next * var->dt_days;
    at.elapsed_min = next * var->dt / 60.0;
    int month = 0, day = 0;
    double seconds = 0.0;
    calc_date(at.julian, &at.year, &month, &day, &at.hour, &at.minute, &seconds);
    at.day_of_year = day_of_year(at.year, month, day);
    return at;
}

// Basin runoff (mm/h over the watershed) and cell-mean rainfall (mm/h); these two files keep
// the event time in long-term runs.
void write_basin_rates(const main_var_struct* var) {
    const char* form =
        var->options->strict_julian_date != 0 ? "%16.6lf %16.8lf\n" : "%8.2lf %16.8lf\n";
    const series_time& at = var->output->series_at;
    const double time = var->options->strict_julian_date != 0 ? at.julian : at.elapsed_min;
    FILE* fp = var->output->runoff_mmph_fp.get_fp();
    if (var->output_opts->runoff_mmph != 0 && fp != nullptr) {
        const double area = var->num_cells * var->gridsize * var->gridsize;
        const double rate =
            area > 0.0 ? overland_view(var)->q_outlet * 3600.0 / area * 1000.0 : 0.0;
        std::fprintf(fp, form, time, rate);
    }
    fp = var->output->rainfall_mmph_fp.get_fp();
    if (var->forcing_opts->rainfall_mmph != 0 && fp != nullptr)
        std::fprintf(fp, form, time, forcing_view(var)->mean_rainfall);
}

// Outlet sediment: the overland outflow rate without channel sediment routing, else the
// outlet discharge of every wash-load and sand class (and the outlet concentration).
void write_outlet_sediment(const main_var_struct* var, const held_streams& files, double time,
                           double cfs) {
    FILE* fp = files.outlet_sed_flux;
    if (input_view(var)->chan_sed_routing == 0) {
        if (fp == nullptr) return;
        const ov_sed_var_struct* sp = quality_view(var)->ov_sed.get();
        const double volume = sp != nullptr ? sp->outlet_sed_vol : 0.0;
        double rate =
            overland_view(var)->clock.dt > 0.0 ? volume / overland_view(var)->clock.dt : 0.0;
        // carried as constituents, the classes leave on the constituent step's own clock
        if (sp != nullptr && quality_view(var)->sed_scheme == 2) rate = sp->outlet_sed_rate;
        std::fprintf(fp, "%16.8lf %16.10lf\n", time, rate * cfs);
        return;
    }
    if (fp != nullptr) {
        const char* time_form = "%16.8lf";
        if (var->long_term == 0 && var->output->qout_cfs == 0)
            time_form = "%16.10lf";
        else if (var->long_term == 0 && var->options->strict_julian_date != 0)
            time_form = "%16.8lf ";
        std::fprintf(fp, time_form, time);
        for (int k = 1; quality_view(var)->qs_out_chan_wash != nullptr &&
                        k <= quality_view(var)->num_wash_classes;
             ++k)
            std::fprintf(fp, " %16.10lf", quality_view(var)->qs_out_chan_wash[k] * cfs);
        for (int k = 1; quality_view(var)->qs_out_chan_sand != nullptr &&
                        k <= quality_view(var)->num_sand_classes + 1;
             ++k)
            std::fprintf(fp, " %16.10lf", quality_view(var)->qs_out_chan_sand[k] * cfs);
        std::fputs("\n", fp);
    }
    FILE* tss = files.outlet_sed_tss;
    if (var->quality_opts->outlet_sed_tss != 0 && tss != nullptr &&
        input_view(var)->chan_explic != 0 && quality_view(var)->chan_sed_conc != nullptr &&
        chan_view(var)->nx != nullptr && chan_view(var)->links > 0) {
        const int outlet = chan_view(var)->node_dim * chan_view(var)->links +
                           chan_view(var)->nx[chan_view(var)->links];
        std::fprintf(tss, "%16.4lf %16.4lf \n", time, quality_view(var)->chan_sed_conc[outlet][0]);
    }
}

// The outlet hydrograph line, its second copy, and the outlet sediment of the same time.
void write_outlet(const main_var_struct* var, const held_streams& files) {
    const double cfs = series_discharge_factor(var);
    const double q = overland_view(var)->q_outlet * cfs;
    double time = var->output->series_at.elapsed_min;
    const char* form = var->output->qout_cfs != 0 ? "%8.2lf %10.3lf\n" : "%8.2lf %16.8lf\n";
    if (var->long_term != 0) {
        time = var->output->lt_output_time;
        form = var->output->qout_cfs != 0 ? "%16.8lf %16.8lf\n" : "%16.8lf %11.4lf\n";
    } else if (var->options->strict_julian_date != 0) {
        time = var->output->series_at.julian;
        form = "%16.8lf %16.8lf\n";
    }
    if (FILE* fp = var->output->outlet_hydro_fp.get_fp()) {
        std::fprintf(fp, form, time, q);
        ++var->output->hyd_output_count;
    }
    if (FILE* sig = var->output->sig_outlet_hydro_fp.get_fp();
        var->output_opts->sig_outlet_hydro != 0 && sig != nullptr)
        std::fprintf(sig, "%8.2lf %16.8lf\n", time, q);
    if (input_view(var)->sed_flags.soil_erosion != 0) write_outlet_sediment(var, files, time, cfs);
}

void write_channel_record(const main_var_struct* var, gFILE& file, int& counter,
                          const double* const* values, const double* const* second, int kind) {
    if (values == nullptr || (kind != kValues && second == nullptr)) return;
    WriteLNTimeStep(file, chan_view(var)->links, chan_view(var)->nx, chan_view(var)->og_nx1,
                    chan_view(var)->ltype, counter, values, second, kind, chan_view(var)->lake2link,
                    chan_view(var)->lake_elev);
    ++counter;
}

// Channel sediment flux record: the class sums of the node sediment discharges (x 1e6) are
// added to the work sums, written, and the sums start again from 0. The sums take the bed
// material's slot too, so that sand moved from the starting beds shows in the flux. The record
// has no counter of its own: it takes and advances the depth record's, so with both written
// each file's records carry every second index.
void write_sediment_flux_record(const main_var_struct* var) {
    if (quality_view(var)->qsmax == nullptr || chan_view(var)->nx == nullptr) return;
    // The work sums live for the run from the first record on.
    var->output->qsmax_total.alloc_once(chan_view(var)->node_dim, chan_view(var)->link_dim,
                                        "qsmax_total");
    double** total = var->output->qsmax_total.get();
    if (total == nullptr) return;
    const int slots = input_view(var)->sed_flags.num_sed_classes + 1;
    for (int l = 1; l <= chan_view(var)->links; ++l)
        for (int n = 1; n <= chan_view(var)->nx[l]; ++n) {
            const double* q = quality_view(var)->qsmax[chan_view(var)->node_dim * l + n];
            double sum = 0.0;
            for (int k = 1; k <= slots; ++k)
                sum += kSedFluxScale * q[k];
            total[n][l] += sum;
        }
    write_channel_record(var, var->output->chan_sed_flux_fp, var->output->chan_depth_ts, total,
                         nullptr, kValues);
    for (int l = 1; l <= chan_view(var)->links; ++l)
        for (int n = 1; n <= chan_view(var)->nx[l]; ++n)
            total[n][l] = 0.0;
}

void write_superlink_record(const main_var_struct* var, gFILE& file, int& counter,
                            const double* const* values, int exact_count) {
    const sewer_network& net = subsurface_view(var)->sewer;
    if (values == nullptr || net.nnodes == nullptr) return;
    WriteSuperlinkLNTimeStep(file, net.links, net.nnodes, counter, values, nullptr, 0, exact_count);
    ++counter;
}

void write_link_node_records(const main_var_struct* var) {
    if (var->output_opts->chan_depth != 0 && input_view(var)->chan_explic != 0)
        write_channel_record(var, var->output->chan_depth_fp, var->output->chan_depth_ts,
                             chan_view(var)->yp, chan_view(var)->bel, kDifference);
    if (input_view(var)->chan_sed_routing != 0 && var->output_opts->chan_sed_flux != 0)
        write_sediment_flux_record(var);
    if (var->output_opts->chan_discharge != 0 && input_view(var)->chan_explic != 0)
        write_channel_record(var, var->output->chan_discharge_fp, var->output->chan_discharge_ts,
                             chan_view(var)->qp, nullptr, kValues);
    if (var->output_opts->chan_velocity != 0 && input_view(var)->chan_explic != 0)
        write_channel_record(var, var->output->chan_velocity_fp, var->output->chan_velocity_ts,
                             chan_view(var)->qp, chan_view(var)->area, kRatio);
    if (var->output_opts->chan_stage != 0 && input_view(var)->chan_explic != 0)
        write_channel_record(var, var->output->chan_stage_fp, var->output->chan_stage_ts,
                             chan_view(var)->yp, chan_view(var)->bel, kValues);
    if (var->subsurface_opts->storm_sewer == 0) return;
    const sewer_network& net = subsurface_view(var)->sewer;
    if (var->subsurface_opts->pipe_flow != 0)
        write_superlink_record(var, var->output->pipe_flow_fp, var->output->pipe_flow_ts,
                               net.Q_node.get(), 1);
    // Heads: the depths alone, each link with its node count plus one values.
    if (var->subsurface_opts->pipe_head != 0)
        write_superlink_record(var, var->output->pipe_head_fp, var->output->pipe_head_ts,
                               net.slink_node_depth.get(), 0);
    // Tile inflow of the last sewer step per input pipe; only leaky sewers have the array.
    if (var->subsurface_opts->pipe_tile != 0 && net.leaky != 0)
        write_superlink_record(var, var->output->pipe_tile_fp, var->output->pipe_tile_ts,
                               net.superlink_tile_flow.get(), 1);
}

void write_constituent_datasets(const main_var_struct* var) {
    if (var->output->num_contam_datasets <= 0 || quality_view(var)->chan_con_trans == 0) return;
    for (int c = 1; c <= var->output->num_contam_datasets; ++c) {
        output_ln_dataset* row = var->output->st_contam_datasets[c];
        if (row == nullptr) return;
        row[1].write_ts();
        row[2].write_ts();
    }
}

} // namespace

double decimal_year(int year, int day_of_year, int hour, int minute) {
    const double minutes = year % 4 == 0 ? kMinutesLeapYear : kMinutesCommonYear;
    return year + ((day_of_year - 1) * kMinutesPerDay + hour * 60.0 + minute) / minutes;
}

void ntr_write_outlet_nutrient_graphs(const main_var_struct* var) {
    const nutr_main* model = quality_view(var)->nutr.get();
    const nutr_options* nutr = var->quality_opts->nutr.get();
    if (model == nullptr || nutr == nullptr) return;
    const double t =
        var->long_term ? var->output->lt_output_time : var->output->series_at.elapsed_min;
    // The outlet is the last node of the last link, or the outlet cell without a network.
    const channel_state& ch = *chan_view(var);
    const nutr_st& st = model->st;
    const bool network = st.node_dim > 0 && ch.links > 0 && ch.nx != nullptr;
    const int e = network ? ch.nx[ch.links] + ch.links * st.node_dim : var->outlet_cell;
    for (int k = 0; k < kNumKvlSpecies; ++k) {
        if (nutr->oh_output.flag[k] != 1) continue;
        const KORVE_KVL_AQUATIC_SPECIES& s = network ? st.species[k] : model->ov.species[k];
        const bool inside = e >= 1 && e <= s.mass.cell_count;
        std::fprintf(var->output->nutr_hyd_mass_fp[k], output_msg::kNutrientOutletLine, t,
                     inside ? s.mass.data()[e] : 0.0);
        std::fprintf(var->output->nutr_hyd_conc_fp[k], output_msg::kNutrientOutletLine, t,
                     inside ? s.conc.data()[e] : 0.0);
    }
}

void mainloop_hydrograph_output(const main_var_struct* var, const held_streams& files) {
    var->output->gwflux_line_ended = var->output->series_written = 0;
    const q8_options& q8 = var->output_opts->q8;
    if (q8.q8_fluxes != 0)
        q8TrackFlux(var->output->q8_data.get(), overland_view(var)->qx, overland_view(var)->qy,
                    input_view(var)->chan_explic, chan_view(var)->qp);

    const int interval = var->hyd_interval < 1 ? 1 : var->hyd_interval;
    const bool due = var->step % interval == 0;
    // A long-term run ends where its period, its last event or its weather ends, seldom on an
    // output time: the pass that ends it writes the lines of its last interval, which the
    // run's totals already hold. An END_TIME on an output time has its line already: the
    // passes that reach past it add none.
    const bool end_written = var->end_time_given != 0 &&
                             var->output->series_at.julian >= var->end_time_julian - var->time_tol;
    const bool closing = !due && var->long_term != 0 && var->running == 0 && !end_written;
    if (!(due || closing) || my_partition_rank() != 0) return;
    var->output->series_written = 1;

    const series_time& at = var->output->series_at = closing ? closing_time(var) : pass_time(var);
    if (var->long_term != 0)
        var->output->lt_output_time =
            var->options->strict_julian_date != 0
                ? at.julian
                : decimal_year(at.year, at.day_of_year, at.hour, at.minute);
    if (q8.q8_input != 0)
        q8WriteTimeStep(var->output->q8_inflow_fp, fractional_day(at),
                        static_cast<float>(overland_view(var)->q_outlet));
    if (q8.q8_fluxes != 0) q8WriteFlux(var->output->q8_data.get(), fractional_day(at));

    write_basin_rates(var);
    write_outlet(var, files);

    write_channel_location_series(var);
    write_theta_location_series(var);
    write_cell_location_series(var, files);

    // Both outlet files are complete on disk after every output time.
    if (FILE* fp = var->output->outlet_hydro_fp.get_fp()) std::fflush(fp);
    if (FILE* fp = var->output->sig_outlet_hydro_fp.get_fp();
        var->output_opts->sig_outlet_hydro != 0 && fp != nullptr)
        std::fflush(fp);

    write_link_node_records(var);

    write_gipl_temperature_series(var, files.gipl_temperatures);
    if (var->quality_opts->nutrients != 0) ntr_write_outlet_nutrient_graphs(var);
    write_constituent_datasets(var);
    Do_XY_Output(var, at.julian);
}
