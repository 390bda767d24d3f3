#include "output/location_series.h"

#include <cmath>

#include "channel/channel_state.h"
#include "forcing/forcing_state.h"
#include "framework/calendar.h"
#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_state.h"
#include "input/options.h"
#include "output/map_output.h"
#include "output/output_messages.h"
#include "output/output_state.h"
#include "overland/overland_state.h"
#include "quality/quality_state.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/soil_state.h"
#include "subsurface/drains.h"
#include "subsurface/gw_step.h"
#include "subsurface/subsurface_state.h"

namespace {

// The permafrost profile shows one fixed watershed cell with the nodes of one soil type.
constexpr int kGiplCell = 45;
constexpr int kGiplSoilType = 1;

constexpr const char* kGiplHeader = "Time             Air Temp(C) ";
constexpr const char* kGiplHeaderDepth = "Depth(m) Soil Temp(C)";

// Second-layer moisture printed for a soil that has no second layer.
constexpr double kNoSecondLayer = 999.99;
// Index in a three-layer soil record of the first layer's thickness (cm).
constexpr int kLayer1Thickness = 22;

// Junction codes of the drain outlets that the drain output has columns for: onto the
// overland cell, into the channel, into the storm sewer.
constexpr int kOutletToOverland = 888;
constexpr int kOutletToChannel = 999;
constexpr int kOutletToSuperlink = 666;

constexpr double kSecondsPerDay = 86400.0;

// Flattened channel index of a link and node.
int flat(const main_var_struct* var, int link, int node) {
    return var->chan->node_dim * link + node;
}

// Cell number of a 1-based grid position; 0 (the spare entry of every cell array) outside the
// grid or the watershed.
int cell_at(const main_var_struct* var, int row, int col) {
    if (var->mask == nullptr || row < 1 || col < 1 || row > var->grid_rows || col > var->grid_cols)
        return 0;
    return var->mask[row][col];
}

// a / b, or 0 when b is no positive depth.
double per_depth(double a, double b) {
    return b > 1e-16 ? a / b : 0.0;
}

void end_line(FILE* fp) {
    std::fputs("\n", fp);
}

void write_hyd_location_discharge(main_var_struct* var, double cfs) {
    FILE* fp = var->input->out_hyd_location_fp.get_fp();
    if (var->options->in_hyd_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    for (int i = 1; var->chan->qp != nullptr && i <= var->input->num_hyd_locations; ++i)
        std::fprintf(fp, "%16.8lf ",
                     var->chan->qp[var->input->hnode[i]][var->input->hlink[i]] * cfs);
    end_line(fp);
}

// Mean stream-aquifer exchange (m3/s, positive into the stream) at each location since the
// last line: the exchange volume its node received over the interval divided by the
// interval's length, whatever steps the exchange was booked in. A node listed twice shows the
// same mean twice; the listed nodes start again from 0 after the line. A line at the run's
// first moment averages over nothing and writes 0, keeping what was booked.
void write_gwflux_locations(main_var_struct* var, double cfs) {
    FILE* fp = var->input->out_gwflux_location_fp.get_fp();
    if (var->options->in_gwflux_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    double& last = var->output->gwflux_last_time;
    if (last < 0.0) last = var->time_origin;
    const double length = (var->now - last) * kSecondsPerDay;
    const bool timed = length > 0.0;
    fixed_array_2d<double>& vol = var->subsurface->av_qriv;
    const bool have = vol != nullptr;
    const int count = var->input->num_gwflux_locations;
    for (int i = 1; i <= count; ++i) {
        const double v = have && timed ? vol[var->input->gwfnode[i]][var->input->gwflink[i]] : 0.0;
        std::fprintf(fp, "%16.8lf ", timed ? v / length * cfs : 0.0);
    }
    end_line(fp);
    if (!timed) return;
    for (int i = 1; have && i <= count; ++i)
        gw_clear_exchange_volume(var, var->input->gwfnode[i], var->input->gwflink[i]);
    last = var->now;
}

// Depths (not with QOUT_CFS) and discharge magnitudes of the listed cells, each depth taken
// now from the cell's own water.
void write_cell_depth_discharge(main_var_struct* var, double cfs) {
    FILE* fp = var->input->out_celldepdis_location_fp.get_fp();
    if (var->options->in_celldepdis_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, "     ");
    const int n = var->ov->h != nullptr && var->ov->qx != nullptr && var->ov->qy != nullptr
                      ? var->input->num_celldepdis_locations
                      : 0;
    if (var->output->qout_cfs == 0)
        for (int i = 1; i <= n; ++i)
            std::fprintf(fp, "%12.6lf  ", map_cell_depth(var, var->input->gnumlocater[i]));
    std::fputs("        ", fp);
    for (int i = 1; i <= n; ++i) {
        const int c = var->input->gnumlocater[i];
        std::fprintf(fp, "%12.6lf  ",
                     std::sqrt(var->ov->qx[c] * var->ov->qx[c] + var->ov->qy[c] * var->ov->qy[c]) *
                         cfs);
    }
    end_line(fp);
}

void write_superlink_flows(main_var_struct* var, double cfs) {
    if (var->options->storm_sewer == 0) return;
    const sewer_network& net = var->subsurface->sewer;
    FILE* fp = var->input->superlink_junc_flow_fp.get_fp();
    if (var->options->superlink_junc_flow == 1 && fp != nullptr) {
        put_series_time(fp, var, " ");
        for (int i = 1; net.Q_junc != nullptr && i <= var->input->num_superlink_junc_locations; ++i)
            std::fprintf(fp, "%16.8lf ", net.Q_junc[var->input->sjunc[i]] * cfs);
        end_line(fp);
    }
    fp = var->input->superlink_node_flow_fp.get_fp();
    if (var->options->superlink_node_flow == 1 && fp != nullptr) {
        put_series_time(fp, var, " ");
        for (int i = 1; net.Q_node != nullptr && i <= var->input->num_superlink_node_locations;
             ++i) {
            const int link = var->input->sl_link[i];
            const int node = net.superlink_c_opt == 0 ? var->input->sl_node[i]
                                                      : net.otc_node[var->input->sl_node[i]][link];
            std::fprintf(fp, "%16.8lf ", net.Q_node[node][link] * cfs);
        }
        end_line(fp);
    }
}

void write_drain_outlets(main_var_struct* var, double cfs) {
    FILE* fp = var->output->drain_output_fp.get_fp();
    if (var->options->storm_drain == 0 || var->options->drain_output != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    const drain_var_struct* d = var->subsurface->drain_vars.get();
    const bool have = d != nullptr && d->inlet_type != nullptr && d->Q_junc != nullptr;
    for (int j = 1; have && j <= d->drain_junctions; ++j) {
        const int code = d->inlet_type[0][j];
        if (code == kOutletToOverland || code == kOutletToChannel || code == kOutletToSuperlink)
            std::fprintf(fp, "%16.8lf ", d->Q_junc[j] * cfs);
    }
    end_line(fp);
}

void write_channel_depth_locations(main_var_struct* var) {
    FILE* fp = var->input->out_dep_location_fp.get_fp();
    if (var->options->out_dep_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    for (int i = 1; var->chan->chan_depth != nullptr && i <= var->input->num_hyd_locations; ++i)
        std::fprintf(fp, "%12.6lf ",
                     var->chan->chan_depth[var->input->hnode[i]][var->input->hlink[i]]);
    end_line(fp);
}

void write_concentration_locations(main_var_struct* var) {
    FILE* fp = var->input->out_con_location_fp.get_fp();
    if (var->input->out_con_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    for (int i = 1; i <= var->input->num_hyd_locations; ++i) {
        const int x = flat(var, var->input->hlink[i], var->input->hnode[i]);
        for (int c = 1; c <= var->quality->num_constituents; ++c) {
            const double* row = var->chan->chan_conc[c];
            if (row != nullptr) std::fprintf(fp, "%12.6lf ", row[x]);
        }
    }
    end_line(fp);
}

void write_mass_locations(main_var_struct* var) {
    FILE* fp = var->input->out_mass_location_fp.get_fp();
    if (var->input->out_mass_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    const bool attached =
        var->options->sediment_contam != 0 && var->quality->attached_chan_flux != nullptr;
    for (int i = 1;
         var->quality->dissolved_chan_flux != nullptr && i <= var->input->num_hyd_locations; ++i) {
        const int x = flat(var, var->input->hlink[i], var->input->hnode[i]);
        for (int c = 1; c <= var->quality->num_constituents; ++c) {
            std::fprintf(fp, "%12.6lf ", var->quality->dissolved_chan_flux[c][x]);
            if (attached) std::fprintf(fp, "%12.6lf ", var->quality->attached_chan_flux[c][x]);
        }
    }
    end_line(fp);
}

// Moisture of the two accounting layers of cell c, each layer's water over its depth; a soil
// thinner than its first layer has no second layer.
void write_accounting_moisture(FILE* fp, const main_var_struct* var, int c) {
    double top = var->input->top_layer_depth;
    if (var->input->inf_layered_soil != 0 && var->soil->soiltype != nullptr) {
        const int type = var->soil->soiltype[c];
        top = type >= 0 && static_cast<std::size_t>(type) < var->soil->soil_layers.size()
                  ? var->soil->soil_layers[type].values[kLayer1Thickness]
                  : 0.0;
    }
    const double soil = var->soil->soil_depth[c];
    double theta1, theta2;
    if (top <= soil) {
        theta1 = per_depth(var->soil->Ws1_L1[c], top);
        theta2 = per_depth(var->soil->Ws1_L2[c], soil - top);
    } else {
        theta1 = per_depth(var->soil->Ws1_L1[c], soil);
        theta2 = kNoSecondLayer;
    }
    std::fprintf(fp, "%12.6lf %12.6lf ", theta1, theta2);
}

void write_well_levels(main_var_struct* var) {
    FILE* fp = var->input->gw_well_level_fp.get_fp();
    if (var->input->gw_well_level == 0 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    for (int i = 1; var->subsurface->elevgw != nullptr && i <= var->subsurface->num_wells; ++i)
        std::fprintf(fp, "%12.6lf ",
                     var->subsurface->elevgw[cell_at(var, var->subsurface->well_row[i],
                                                     var->subsurface->well_column[i])]);
    end_line(fp);
}

void write_overland_depths(main_var_struct* var) {
    FILE* fp = var->input->overland_depths_fp.get_fp();
    if (var->options->overland_depths == 0 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    for (int i = 1; var->ov->h != nullptr && i <= var->output->num_overland_depth_locs; ++i)
        std::fprintf(fp, "%12.6lf ",
                     var->ov->h[cell_at(var, var->output->overland_depth_row[i],
                                        var->output->overland_depth_col[i])]);
    end_line(fp);
}

void write_overland_levels(main_var_struct* var) {
    FILE* fp = var->input->overland_wse_fp.get_fp();
    if (var->options->overland_wse == 0 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    const bool have = var->ov->h != nullptr && var->elev != nullptr;
    for (int i = 1; have && i <= var->output->num_overland_wse_locs; ++i) {
        const int c =
            cell_at(var, var->output->overland_wse_row[i], var->output->overland_wse_col[i]);
        std::fprintf(fp, "%12.6lf ", var->ov->h[c] + var->elev[c]);
    }
    end_line(fp);
}

// Lake levels and volumes; long-term lines begin with the calendar date of the current time.
void write_lakes(main_var_struct* var) {
    FILE* fp = var->input->lake_output_fp.get_fp();
    if (var->chan->lakes_present == 0 || var->options->lake_output == 0 || fp == nullptr) return;
    if (var->long_term != 0) {
        int year, month, day, hour, minute;
        double seconds;
        calc_date(var->now, &year, &month, &day, &hour, &minute, &seconds);
        std::fprintf(fp, "%4d %2d %2d %2d %2d ", year, month, day, hour, minute);
    } else {
        std::fprintf(fp, "%14.8lf ", var->elapsed_min);
    }
    const bool have = var->chan->lake_elev != nullptr && var->chan->lake_volume != nullptr;
    for (int l = 1; have && l <= var->chan->num_lakes; ++l)
        std::fprintf(fp, "%9.3lf  %9.3lf ", var->chan->lake_elev[l], var->chan->lake_volume[l]);
    end_line(fp);
}

// Channel sediment discharge by class at the sediment locations: the wash-load classes, then
// the sand classes and one more slot.
void write_sediment_locations(main_var_struct* var, double cfs) {
    FILE* fp = var->input->out_sed_hyd_location_fp.get_fp();
    if (var->input->chan_sed_routing == 0 || var->input->in_sed_loc == 0 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    const int wash = var->quality->num_wash_classes;
    for (int i = 1; var->input->gst_active != 0 && var->quality->qsmax != nullptr &&
                    i <= var->input->num_sed_locations;
         ++i) {
        const double* q =
            var->quality->qsmax[flat(var, var->input->slink[i], var->input->snode[i])];
        for (int k = 1; k <= wash; ++k)
            std::fprintf(fp, "%16.10lf ", q[k] * cfs);
        for (int k = 1; k <= var->quality->num_sand_classes + 1; ++k)
            std::fprintf(fp, "%16.10lf ", q[wash + k] * cfs);
    }
    end_line(fp);
}

void write_suspended_sediment_locations(main_var_struct* var) {
    FILE* fp = var->input->sed_flags.out_tss_loc_fp.get_fp();
    if (var->input->chan_sed_routing == 0 || var->options->out_tss_loc == 0 || fp == nullptr)
        return;
    put_series_time(fp, var, " ");
    for (int i = 1; var->quality->chan_sed_conc != nullptr && i <= var->input->num_sed_locations;
         ++i)
        std::fprintf(
            fp, "%16.4lf",
            var->quality->chan_sed_conc[flat(var, var->input->slink[i], var->input->snode[i])][0]);
    end_line(fp);
}

bool gipl_output_on(const main_var_struct* var) {
    return var->snow_opts->permafrost_gipl != 0 || var->snow_opts->multi_layer_infil_gipl == 1;
}

} // namespace

double series_discharge_factor(const main_var_struct* var) {
    return var->output->qout_cfs != 0 ? var->output->cfs_per_cms : 1.0;
}

void put_series_time(FILE* fp, const main_var_struct* var, const char* tail) {
    if (var->long_term != 0)
        std::fprintf(fp, "%16.8lf%s", var->output->lt_output_time, tail);
    else
        std::fprintf(fp, "%14.8lf%s", var->elapsed_min, tail);
}

void write_channel_location_series(main_var_struct* var) {
    const double cfs = series_discharge_factor(var);
    write_hyd_location_discharge(var, cfs);
    write_gwflux_locations(var, cfs);
    write_cell_depth_discharge(var, cfs);
    write_superlink_flows(var, cfs);
    write_drain_outlets(var, cfs);
    write_channel_depth_locations(var);
    write_concentration_locations(var);
    write_mass_locations(var);
}

void write_theta_location_series(main_var_struct* var) {
    FILE* fp = var->input->out_theta_location_fp.get_fp();
    if (var->options->in_theta_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    const int n = var->input->cell_loc != nullptr ? var->input->num_theta_locations : 0;
    if (var->input->inf_richards != 0) {
        for (int i = 1; var->soil->THETA != nullptr && var->input->cell_num != nullptr && i <= n;
             ++i)
            for (int k = 1; k <= var->input->cell_num[i]; ++k)
                std::fprintf(
                    fp, "%12.6lf ",
                    var->soil->THETA[var->input->cell_loc[i]][var->input->cell_num_2[i][k]]);
    } else if (var->input->sm_accounting != 0 && var->long_term != 0) {
        const bool have = var->soil->soil_depth != nullptr && var->soil->Ws1_L1 != nullptr &&
                          var->soil->Ws1_L2 != nullptr;
        for (int i = 1; have && i <= n; ++i)
            write_accounting_moisture(fp, var, var->input->cell_loc[i]);
    } else {
        for (int i = 1; var->soil->theta_all != nullptr && i <= n; ++i)
            std::fprintf(fp, "%12.6lf ", var->soil->theta_all[var->input->cell_loc[i]]);
    }
    end_line(fp);
}

void write_cell_location_series(main_var_struct* var) {
    const double cfs = series_discharge_factor(var);
    write_well_levels(var);
    write_overland_depths(var);
    write_overland_levels(var);
    write_lakes(var);
    write_sediment_locations(var, cfs);
    write_suspended_sediment_locations(var);
}

bool gipl_series_has_profile(const main_var_struct* var) {
    const permalayered& p = var->soil->perma_soil;
    if (var->num_cells < kGiplCell || var->soil->perma_tem == nullptr ||
        var->soil->perma_tem[kGiplCell] == nullptr)
        return false;
    if (p.num_types < kGiplSoilType || p.Dn_nums == nullptr || p.Depth == nullptr ||
        p.Dn_out_nums == nullptr || p.Dn_out == nullptr || p.Depth[kGiplSoilType] == nullptr ||
        p.Dn_out[kGiplSoilType] == nullptr)
        return false;
    return p.Dn_nums[kGiplSoilType] <= p.max_nodes;
}

void write_gipl_temperature_series(main_var_struct* var) {
    FILE* fp = var->snow->out_gipl_temp_fp.get_fp();
    if (!gipl_output_on(var) || fp == nullptr) return;
    const permalayered& p = var->soil->perma_soil;
    const bool profile = gipl_series_has_profile(var);
    const int outputs = profile ? p.Dn_out_nums[kGiplSoilType] : 0;
    if (var->elapsed_min < 1e-16) {
        std::fputs(kGiplHeader, fp);
        for (int k = 1; k <= outputs; ++k)
            std::fputs(kGiplHeaderDepth, fp);
        end_line(fp);
    }
    const double time = var->long_term != 0 ? var->now : var->elapsed_min;
    std::fprintf(fp, "%16.8lf %8.3lf ", time, var->forcing->hmet_temper);
    const int nodes = profile ? p.Dn_nums[kGiplSoilType] : 0;
    for (int j = 1; j <= nodes; ++j) {
        const double depth = p.Depth[kGiplSoilType][j];
        for (int k = 1; k <= outputs; ++k)
            if (p.Dn_out[kGiplSoilType][k] == depth)
                std::fprintf(fp, "%8.4lf  %11.4lf", depth, var->soil->perma_tem[kGiplCell][j]);
    }
    std::fputs(" \n", fp);
}

void main_check_gipl_output(main_var_struct* var) {
    if (!gipl_output_on(var) || !var->snow->out_gipl_temp_fp || gipl_series_has_profile(var))
        return;
    std::printf(output_msg::kGiplNoProfile, kGiplCell, kGiplSoilType);
    if (FILE* s = var->input->summary_fp.get_fp())
        std::fprintf(s, output_msg::kGiplNoProfile, kGiplCell, kGiplSoilType);
}

void open_drain_output(main_var_struct* var) {
    const drain_var_struct* net = var->subsurface->drain_vars.get();
    if (var->options->storm_drain == 0 || var->options->drain_output == 0 || net == nullptr) return;
    gFILE& out = var->output->drain_output_fp;
    if (!out.open(var->options->drain_output_file, "w")) {
        report_error(ERR_OPEN_FILE, "drain output", var->options->drain_output_file);
        return;
    }
    drain_output_header(out, *net, var->output->qout_cfs, var->long_term);
}
