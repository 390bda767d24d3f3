#include "output/hydrograph_output.h"

#include <cstdio>

#include "framework/run_context.h"
#include "framework/run_state.h"
#include "output/linknode_dataset.h"
#include "output/location_series.h"
#include "output/q8.h"
#include "output/xy_output.h"
#include "quality/sediment.h"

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
double fractional_day(const main_var_struct* v) {
    return v->day_of_year + v->hour / 24.0 + v->minute / kMinutesPerDay;
}

// Basin runoff (mm/h over the watershed) and cell-mean rainfall (mm/h); these two files keep
// the event time in long-term runs.
void write_basin_rates(main_var_struct* v) {
    const char* form = v->strict_julian_date != 0 ? "%16.6lf %16.8lf\n" : "%8.2lf %16.8lf\n";
    const double time = v->strict_julian_date != 0 ? v->now : v->elapsed_min;
    FILE* fp = v->runoff_mmph_fp.get_fp();
    if (v->runoff_mmph != 0 && fp != nullptr) {
        const double area = v->num_cells * v->gridsize * v->gridsize;
        const double rate = area > 0.0 ? v->q_outlet * 3600.0 / area * 1000.0 : 0.0;
        std::fprintf(fp, form, time, rate);
    }
    fp = v->rainfall_mmph_fp.get_fp();
    if (v->rainfall_mmph != 0 && fp != nullptr) std::fprintf(fp, form, time, v->mean_rainfall);
}

// Outlet sediment: the overland outflow rate without channel sediment routing, else the
// outlet discharge of every wash-load and sand class (and the outlet concentration).
void write_outlet_sediment(main_var_struct* v, double time, double cfs) {
    FILE* fp = v->sed_flags.outlet_sed_flux_fp.get_fp();
    if (v->chan_sed_routing == 0) {
        if (fp == nullptr) return;
        const double volume = v->ov_sed != nullptr ? v->ov_sed->outlet_sed_vol : 0.0;
        const double rate = v->ov_dt > 0.0 ? volume / v->ov_dt : 0.0;
        std::fprintf(fp, "%16.8lf %16.10lf\n", time, rate * cfs);
        return;
    }
    if (fp != nullptr) {
        const char* time_form = "%16.8lf";
        if (v->long_term == 0 && v->qout_cfs == 0)
            time_form = "%16.10lf";
        else if (v->long_term == 0 && v->strict_julian_date != 0)
            time_form = "%16.8lf ";
        std::fprintf(fp, time_form, time);
        for (int k = 1; v->qs_out_chan_wash != nullptr && k <= v->num_wash_classes; ++k)
            std::fprintf(fp, " %16.10lf", v->qs_out_chan_wash[k] * cfs);
        for (int k = 1; v->qs_out_chan_sand != nullptr && k <= v->num_sand_classes + 1; ++k)
            std::fprintf(fp, " %16.10lf", v->qs_out_chan_sand[k] * cfs);
        std::fputs("\n", fp);
    }
    FILE* tss = v->sed_flags.outlet_sed_tss_fp.get_fp();
    if (v->outlet_sed_tss != 0 && tss != nullptr && v->chan_explic != 0 &&
        v->chan_sed_conc != nullptr && v->nx != nullptr && v->links > 0) {
        const int outlet = v->node_dim * v->links + v->nx[v->links];
        std::fprintf(tss, "%16.4lf %16.4lf \n", time, v->chan_sed_conc[outlet][0]);
    }
}

// The outlet hydrograph line, its second copy, and the outlet sediment of the same time.
void write_outlet(main_var_struct* v) {
    const double cfs = series_discharge_factor(v);
    const double q = v->q_outlet * cfs;
    double time = v->elapsed_min;
    const char* form = v->qout_cfs != 0 ? "%8.2lf %10.3lf\n" : "%8.2lf %16.8lf\n";
    if (v->long_term != 0) {
        time = v->lt_output_time;
        form = v->qout_cfs != 0 ? "%16.8lf %16.8lf\n" : "%16.8lf %11.4lf\n";
    } else if (v->strict_julian_date != 0) {
        time = v->now;
        form = "%16.8lf %16.8lf\n";
    }
    if (FILE* fp = v->outlet_hydro_fp.get_fp()) {
        std::fprintf(fp, form, time, q);
        ++v->hyd_output_count;
    }
    if (FILE* sig = v->sig_outlet_hydro_fp.get_fp(); v->sig_outlet_hydro != 0 && sig != nullptr)
        std::fprintf(sig, "%8.2lf %16.8lf\n", time, q);
    if (v->sed_flags.soil_erosion != 0) write_outlet_sediment(v, time, cfs);
}

void write_channel_record(main_var_struct* v, gFILE& file, int& counter, double** values,
                          double** second, int kind) {
    if (values == nullptr || (kind != kValues && second == nullptr)) return;
    WriteLNTimeStep(file, v->links, v->nx, v->og_nx1, v->ltype, counter, values, second, kind,
                    v->lake2link, v->lake_elev);
    ++counter;
}

// Channel sediment flux record: the class sums of the node sediment discharges (x 1e6) are
// added to the work sums, written, and the sums start again from 0.
void write_sediment_flux_record(main_var_struct* v) {
    double** total = v->qsmax_total;
    if (total == nullptr || v->qsmax == nullptr || v->nx == nullptr) return;
    const int classes = v->sed_flags.num_sed_classes;
    for (int l = 1; l <= v->links; ++l)
        for (int n = 1; n <= v->nx[l]; ++n) {
            const double* q = v->qsmax[v->node_dim * l + n];
            double sum = 0.0;
            for (int k = 1; k <= classes; ++k)
                sum += kSedFluxScale * q[k];
            total[n][l] += sum;
        }
    write_channel_record(v, v->chan_sed_flux_fp, v->chan_sed_flux_ts, total, nullptr, kValues);
    for (int l = 1; l <= v->links; ++l)
        for (int n = 1; n <= v->nx[l]; ++n)
            total[n][l] = 0.0;
}

void write_superlink_record(main_var_struct* v, gFILE& file, int& counter, double** values,
                            double** second, int exact_count) {
    if (values == nullptr || v->nnodes == nullptr) return;
    WriteSuperlinkLNTimeStep(file, v->superlink_links, v->nnodes, counter, values, second, 0,
                             exact_count);
    ++counter;
}

void write_link_node_records(main_var_struct* v) {
    if (v->chan_depth_output != 0 && v->chan_explic != 0)
        write_channel_record(v, v->chan_depth_fp, v->chan_depth_ts, v->yp, v->bel, kDifference);
    if (v->chan_sed_routing != 0 && v->chan_sed_flux_output != 0) write_sediment_flux_record(v);
    if (v->chan_discharge_output != 0 && v->chan_explic != 0)
        write_channel_record(v, v->chan_discharge_fp, v->chan_discharge_ts, v->qp, nullptr,
                             kValues);
    if (v->chan_velocity_output != 0 && v->chan_explic != 0)
        write_channel_record(v, v->chan_velocity_fp, v->chan_velocity_ts, v->qp, v->area, kRatio);
    if (v->chan_stage_output != 0 && v->chan_explic != 0)
        write_channel_record(v, v->chan_stage_fp, v->chan_stage_ts, v->yp, v->bel, kValues);
    if (v->storm_sewer == 0) return;
    if (v->options.pipe_flow != 0)
        write_superlink_record(v, v->pipe_flow_fp, v->pipe_flow_ts, v->Q_node, nullptr, 1);
    // Heads: the depths alone, each link with its node count plus one values.
    if (v->options.pipe_head != 0)
        write_superlink_record(v, v->pipe_head_fp, v->pipe_head_ts, v->slink_node_depth,
                               v->slink_node_Zinv, 0);
    if (v->options.pipe_tile != 0 && v->tile_drains != 0)
        write_superlink_record(v, v->pipe_tile_fp, v->pipe_tile_ts, v->superlink_tile_flow, nullptr,
                               1);
}

void write_constituent_datasets(main_var_struct* v) {
    if (v->num_contam_datasets <= 0 || v->chan_con_trans == 0) return;
    for (int c = 1; c <= v->num_contam_datasets; ++c) {
        output_ln_dataset* row = v->st_contam_datasets[c];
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

void ntr_write_outlet_nutrient_graphs(main_var_struct*) {
    // The nutrient record keeps no outlet files or outlet values yet: nothing to write.
}

void mainloop_hydrograph_output(main_var_struct* var) {
    const q8_options* q8 = var->q8_opts;
    if (q8 != nullptr && q8->q8_fluxes != 0)
        q8TrackFlux(var->q8_data, var->qx, var->qy, var->num_cells, var->rightcon, var->belowcon,
                    var->chan_explic, var->qp, var->gridsize);

    const int interval = var->hyd_interval < 1 ? 1 : var->hyd_interval;
    if (var->step % interval != 0 || mpidata.GetMyPartitionRank() != 0) return;

    if (var->long_term != 0)
        var->lt_output_time =
            var->strict_julian_date != 0
                ? var->now
                : decimal_year(var->year, var->day_of_year, var->hour, var->minute);
    if (q8 != nullptr && q8->q8_input != 0)
        q8WriteTimeStep(fractional_day(var), static_cast<float>(var->q_outlet));
    if (q8 != nullptr && q8->q8_fluxes != 0) q8WriteFlux(var->q8_data, fractional_day(var));

    write_basin_rates(var);
    write_outlet(var);

    write_channel_location_series(var);
    write_theta_location_series(var);
    write_cell_location_series(var);

    // Both outlet files are complete on disk after every output time.
    if (FILE* fp = var->outlet_hydro_fp.get_fp()) std::fflush(fp);
    if (FILE* fp = var->sig_outlet_hydro_fp.get_fp(); var->sig_outlet_hydro != 0 && fp != nullptr)
        std::fflush(fp);

    write_link_node_records(var);

    write_gipl_temperature_series(var);
    if (var->nutrients != 0) ntr_write_outlet_nutrient_graphs(var);
    write_constituent_datasets(var);
    Do_XY_Output(var);
}
