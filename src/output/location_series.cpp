/*
 * Writes the per-location time series lines of the hydrograph output: channel discharge,
 * stream-aquifer exchange, cell depth and discharge, storm-sewer and drain flows, channel depth,
 * concentration and mass, soil moisture, well and overland levels, lakes, sediment and the
 * permafrost temperature profile. Each writer returns unless its option is on and its stream is
 * open; it then writes a time prefix (put_series_time in most), its values and a newline, and in
 * most of them a missing source array leaves a line holding the time only.
 * write_channel_location_series and write_cell_location_series run the two groups, with discharges
 * scaled by series_discharge_factor. The exchange writer keeps the time of its last line in the
 * output state between calls.
 */
#include "output/location_series.h"

#include <cmath>

#include "channel/channel_options.h"
#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/calendar.h"
#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/map_output.h"
#include "output/output_messages.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/overland_view.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "snow/snow_options.h"
#include "snow/snow_view.h"
#include "soil/soil_view.h"
#include "subsurface/drains.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// The permafrost profile shows one fixed watershed cell with the nodes of one soil type.
constexpr int kGiplCell = 45;
// The availability check, the writer and the start-up warning all use this cell and soil type, so
// changing one of them changes all three.
constexpr int kGiplSoilType = 1;

constexpr const char* kGiplHeader = "Time             Air Temp(C) ";
// The header prints this pair once per output depth, after the time and air temperature columns.
constexpr const char* kGiplHeaderDepth = "Depth(m) Soil Temp(C)";

// Second-layer moisture printed for a soil that has no second layer.
constexpr double kNoSecondLayer = 999.99;
// Index in a three-layer soil record of the first layer's thickness (cm).
constexpr int kLayer1Thickness = 22;

// Junction codes of the drain outlets that the drain output has columns for: onto the
// overland cell, into the channel, into the storm sewer.
constexpr int kOutletToOverland = 888;
// These codes are compared with inlet_type[0][j]; any other junction gets no column in the drain
// output.
constexpr int kOutletToChannel = 999;
constexpr int kOutletToSuperlink = 666;

constexpr double kSecondsPerDay = 86400.0;

// Flattened channel index of a link and node.
int flat(const main_var_struct* var, int link, int node) {
    // For example, node_dim 10, link 3 and node 4 give index 34.
    return chan_view(var)->node_dim * link + node;
}

// Cell number of a 1-based grid position; 0 (the spare entry of every cell array) outside the
// grid or the watershed.
int cell_at(const main_var_struct* var, int row, int col) {
    // A null mask or a position such as row 0 gives cell 0, so callers read the spare entry
    // instead of indexing outside the grid.
    if (var->mask == nullptr || row < 1 || col < 1 || row > var->grid_rows || col > var->grid_cols)
        return 0;
    return var->mask[row][col];
}

// a / b, or 0 when b is no positive depth.
double per_depth(double a, double b) {
    // For example, a 0.09 over b 0.3 gives 0.3; a b of 0 gives 0 instead of a division by zero.
    return b > 1e-16 ? a / b : 0.0;
}

void end_line(FILE* fp) {
    std::fputs("\n", fp);
}

void write_hyd_location_discharge(const main_var_struct* var, double cfs) {
    FILE* fp = var->output->out_hyd_location_fp.get_fp();
    // The option must equal 1 exactly; each column is qp at [node][link] of a hydrograph location,
    // scaled by cfs.
    if (var->output_opts->in_hyd_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    for (int i = 1; chan_view(var)->qp != nullptr && i <= input_view(var)->num_hyd_locations; ++i)
        std::fprintf(fp, "%16.8lf ",
                     chan_view(var)->qp[input_view(var)->hnode[i]][input_view(var)->hlink[i]] *
                         cfs);
    end_line(fp);
}

// Mean stream-aquifer exchange (m3/s, positive into the stream) at each location since the
// last line: the exchange volume its node received over the interval divided by the
// interval's length, whatever steps the exchange was booked in. A node listed twice shows the
// same mean twice; the listed nodes start again from 0 after the line (the run's hydrograph row
// has the aquifer clear them). A line at the run's first moment averages over nothing and
// writes 0, keeping what was booked.
void write_gwflux_locations(const main_var_struct* var, double cfs) {
    FILE* fp = var->output->out_gwflux_location_fp.get_fp();
    if (var->subsurface_opts->in_gwflux_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    // last refers into the output state, so it carries across calls; a negative value means no
    // timed line yet, and the first interval then starts at the run's time origin.
    double& last = var->output->gwflux_last_time;
    if (last < 0.0) last = var->time_origin;
    const double now = var->output->series_at.julian;
    // Julian days are converted to seconds: last 2.0 and now 2.25 give 21600 s, and a booked
    // volume of 432 then prints 0.02 times cfs.
    const double length = (now - last) * kSecondsPerDay;
    const bool timed = length > 0.0;
    const fixed_array_2d<double>& vol = subsurface_view(var)->av_qriv;
    const bool have = vol != nullptr;
    const int count = input_view(var)->num_gwflux_locations;
    for (int i = 1; i <= count; ++i) {
        const double v =
            have && timed ? vol[input_view(var)->gwfnode[i]][input_view(var)->gwflink[i]] : 0.0;
        std::fprintf(fp, "%16.8lf ", timed ? v / length * cfs : 0.0);
    }
    end_line(fp);
    // Only a timed line advances last and sets gwflux_line_ended, so volume booked before an
    // untimed line is kept for the next one.
    if (!timed) return;
    var->output->gwflux_line_ended = 1;
    last = now;
}

// Depths (not with QOUT_CFS) and discharge magnitudes of the listed cells, each depth taken
// now from the cell's own water.
void write_cell_depth_discharge(const main_var_struct* var, double cfs) {
    FILE* fp = var->output->out_celldepdis_location_fp.get_fp();
    if (var->output_opts->in_celldepdis_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, "     ");
    // Without h, qx or qy no location is printed, but the spacing between the depth and discharge
    // blocks is still written.
    const int n = overland_view(var)->h != nullptr && overland_view(var)->qx != nullptr &&
                          overland_view(var)->qy != nullptr
                      ? input_view(var)->num_celldepdis_locations
                      : 0;
    // With QOUT_CFS on, the depth columns are dropped but the 8-space gap stays, so discharge
    // columns still follow it.
    if (var->output->qout_cfs == 0)
        for (int i = 1; i <= n; ++i)
            std::fprintf(fp, "%12.6lf  ", map_cell_depth(var, input_view(var)->gnumlocater[i]));
    std::fputs("        ", fp);
    for (int i = 1; i <= n; ++i) {
        const int c = input_view(var)->gnumlocater[i];
        // The value is the discharge magnitude: qx 3 and qy 4 give 5, times cfs.
        std::fprintf(fp, "%12.6lf  ",
                     std::sqrt(overland_view(var)->qx[c] * overland_view(var)->qx[c] +
                               overland_view(var)->qy[c] * overland_view(var)->qy[c]) *
                         cfs);
    }
    end_line(fp);
}

void write_superlink_flows(const main_var_struct* var, double cfs) {
    // Both sewer series need storm_sewer; each is then gated by its own flag equal to 1.
    if (var->subsurface_opts->storm_sewer == 0) return;
    const sewer_network& net = subsurface_view(var)->sewer;
    FILE* fp = var->output->superlink_junc_flow_fp.get_fp();
    if (var->subsurface_opts->superlink_junc_flow == 1 && fp != nullptr) {
        put_series_time(fp, var, " ");
        for (int i = 1; net.Q_junc != nullptr && i <= input_view(var)->num_superlink_junc_locations;
             ++i)
            std::fprintf(fp, "%16.8lf ", net.Q_junc[input_view(var)->sjunc[i]] * cfs);
        end_line(fp);
    }
    fp = var->output->superlink_node_flow_fp.get_fp();
    if (var->subsurface_opts->superlink_node_flow == 1 && fp != nullptr) {
        put_series_time(fp, var, " ");
        for (int i = 1; net.Q_node != nullptr && i <= input_view(var)->num_superlink_node_locations;
             ++i) {
            const int link = input_view(var)->sl_link[i];
            // With superlink_c_opt nonzero, the listed node maps through otc_node of its link to
            // the row of Q_node; with 0 it indexes Q_node directly.
            const int node = net.superlink_c_opt == 0
                                 ? input_view(var)->sl_node[i]
                                 : net.otc_node[input_view(var)->sl_node[i]][link];
            std::fprintf(fp, "%16.8lf ", net.Q_node[node][link] * cfs);
        }
        end_line(fp);
    }
}

void write_drain_outlets(const main_var_struct* var, double cfs) {
    FILE* fp = var->output->drain_output_fp.get_fp();
    if (var->subsurface_opts->storm_drain == 0 || var->subsurface_opts->drain_output != 1 ||
        fp == nullptr)
        return;
    put_series_time(fp, var, " ");
    const drain_var_struct* d = subsurface_view(var)->drain_vars.get();
    const bool have = d != nullptr && d->inlet_type != nullptr && d->Q_junc != nullptr;
    // Columns follow junction order, and only outlet junctions carrying one of the three codes get
    // one; without a drain network the line holds the time only.
    for (int j = 1; have && j <= d->junctions; ++j) {
        const int code = d->inlet_type[0][j];
        if (code == kOutletToOverland || code == kOutletToChannel || code == kOutletToSuperlink)
            std::fprintf(fp, "%16.8lf ", d->Q_junc[j] * cfs);
    }
    end_line(fp);
}

void write_channel_depth_locations(const main_var_struct* var) {
    FILE* fp = var->output->out_dep_location_fp.get_fp();
    // This is gated by the quality option and uses the same hydrograph locations as the discharge
    // series.
    if (var->quality_opts->out_dep_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    for (int i = 1;
         chan_view(var)->chan_depth != nullptr && i <= input_view(var)->num_hyd_locations; ++i)
        std::fprintf(
            fp, "%12.6lf ",
            chan_view(var)->chan_depth[input_view(var)->hnode[i]][input_view(var)->hlink[i]]);
    end_line(fp);
}

void write_concentration_locations(const main_var_struct* var) {
    FILE* fp = var->output->out_con_location_fp.get_fp();
    if (quality_view(var)->out_con_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    for (int i = 1; i <= input_view(var)->num_hyd_locations; ++i) {
        const int x = flat(var, input_view(var)->hlink[i], input_view(var)->hnode[i]);
        // Every constituent is printed for each location in turn; a constituent whose
        // concentration row is null prints nothing in that slot.
        for (int c = 1; c <= quality_view(var)->num_constituents; ++c) {
            const double* row = chan_view(var)->chan_conc[c];
            if (row != nullptr) std::fprintf(fp, "%12.6lf ", row[x]);
        }
    }
    end_line(fp);
}

void write_mass_locations(const main_var_struct* var) {
    FILE* fp = var->output->out_mass_location_fp.get_fp();
    if (quality_view(var)->out_mass_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    // Under sediment contamination with an attached flux, each dissolved column is followed by its
    // attached one, so two constituents give dissolved 1, attached 1, dissolved 2, attached 2 per
    // location.
    const bool attached =
        var->quality_opts->sediment_contam != 0 && quality_view(var)->attached_chan_flux != nullptr;
    for (int i = 1; quality_view(var)->dissolved_chan_flux != nullptr &&
                    i <= input_view(var)->num_hyd_locations;
         ++i) {
        const int x = flat(var, input_view(var)->hlink[i], input_view(var)->hnode[i]);
        for (int c = 1; c <= quality_view(var)->num_constituents; ++c) {
            std::fprintf(fp, "%12.6lf ", quality_view(var)->dissolved_chan_flux[c][x]);
            if (attached) std::fprintf(fp, "%12.6lf ", quality_view(var)->attached_chan_flux[c][x]);
        }
    }
    end_line(fp);
}

// Moisture of the two accounting layers of cell c, each layer's water over its depth; a soil
// thinner than its first layer has no second layer.
void write_accounting_moisture(FILE* fp, const main_var_struct* var, int c) {
    double top = soil_view(var)->top_layer_depth;
    // Layered soil reads the first-layer thickness from the cell's soil-type record; a type
    // outside the table gives 0, which makes theta1 0 and treats the whole soil depth as the
    // second layer.
    if (input_view(var)->inf_layered_soil != 0 && soil_view(var)->soiltype != nullptr) {
        const int type = soil_view(var)->soiltype[c];
        top = type >= 0 && static_cast<std::size_t>(type) < soil_view(var)->soil_layers.size()
                  ? soil_view(var)->soil_layers[type].values[kLayer1Thickness]
                  : 0.0;
    }
    const double soil = soil_view(var)->soil_depth[c];
    double theta1, theta2;
    // For example, top 0.3, soil 1.0, Ws1_L1 0.09 and Ws1_L2 0.21 give 0.3 and 0.3; with soil 0.2,
    // theta1 is 0.09 / 0.2 = 0.45 and theta2 is 999.99.
    if (top <= soil) {
        theta1 = per_depth(soil_view(var)->Ws1_L1[c], top);
        theta2 = per_depth(soil_view(var)->Ws1_L2[c], soil - top);
    } else {
        theta1 = per_depth(soil_view(var)->Ws1_L1[c], soil);
        theta2 = kNoSecondLayer;
    }
    std::fprintf(fp, "%12.6lf %12.6lf ", theta1, theta2);
}

void write_well_levels(const main_var_struct* var, FILE* fp) {
    // The stream comes from the caller; a well whose row or column lies outside the grid reads
    // cell 0.
    if (subsurface_view(var)->gw_well_level == 0 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    for (int i = 1; subsurface_view(var)->elevgw != nullptr && i <= subsurface_view(var)->num_wells;
         ++i)
        std::fprintf(fp, "%12.6lf ",
                     subsurface_view(var)->elevgw[cell_at(var, subsurface_view(var)->well_row[i],
                                                          subsurface_view(var)->well_column[i])]);
    end_line(fp);
}

void write_overland_depths(const main_var_struct* var) {
    FILE* fp = var->output->overland_depths_fp.get_fp();
    if (var->output_opts->overland_depths == 0 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    for (int i = 1; overland_view(var)->h != nullptr && i <= var->output->num_overland_depth_locs;
         ++i)
        std::fprintf(fp, "%12.6lf ",
                     overland_view(var)->h[cell_at(var, var->output->overland_depth_row[i],
                                                   var->output->overland_depth_col[i])]);
    end_line(fp);
}

void write_overland_levels(const main_var_struct* var) {
    FILE* fp = var->output->overland_wse_fp.get_fp();
    if (var->output_opts->overland_wse == 0 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    const bool have = overland_view(var)->h != nullptr && var->elev != nullptr;
    for (int i = 1; have && i <= var->output->num_overland_wse_locs; ++i) {
        const int c =
            cell_at(var, var->output->overland_wse_row[i], var->output->overland_wse_col[i]);
        // The printed level is depth plus ground elevation, for example 0.25 + 102.5 = 102.75.
        std::fprintf(fp, "%12.6lf ", overland_view(var)->h[c] + var->elev[c]);
    }
    end_line(fp);
}

// Lake levels and volumes; long-term lines begin with the calendar date of the current time.
void write_lakes(const main_var_struct* var) {
    FILE* fp = var->output->lake_output_fp.get_fp();
    if (chan_view(var)->lakes_present == 0 || var->channel_opts->lake_output == 0 || fp == nullptr)
        return;
    // Long-term lines start with the calendar date converted from the series Julian time, others
    // with elapsed minutes; neither uses put_series_time.
    if (var->long_term != 0) {
        int year, month, day, hour, minute;
        double seconds;
        calc_date(var->output->series_at.julian, &year, &month, &day, &hour, &minute, &seconds);
        std::fprintf(fp, "%4d %2d %2d %2d %2d ", year, month, day, hour, minute);
    } else {
        std::fprintf(fp, "%14.8lf ", var->output->series_at.elapsed_min);
    }
    const bool have =
        chan_view(var)->lake_elev != nullptr && chan_view(var)->lake_volume != nullptr;
    // Each lake prints two columns, elevation then volume, in lake order.
    for (int l = 1; have && l <= chan_view(var)->num_lakes; ++l)
        std::fprintf(fp, "%9.3lf  %9.3lf ", chan_view(var)->lake_elev[l],
                     chan_view(var)->lake_volume[l]);
    end_line(fp);
}

// Channel sediment discharge by class at the sediment locations: the wash-load classes, then
// the sand classes and one more slot.
void write_sediment_locations(const main_var_struct* var, FILE* fp, double cfs) {
    if (input_view(var)->chan_sed_routing == 0 || input_view(var)->in_sed_loc == 0 || fp == nullptr)
        return;
    put_series_time(fp, var, " ");
    const int wash = quality_view(var)->num_wash_classes;
    // Each location reads the qsmax row at its flattened link-node index: wash classes 1 to wash,
    // then wash + 1 to wash + sand + 1. For example, 2 wash and 3 sand classes give 6 columns per
    // location.
    for (int i = 1; chan_view(var)->gst_active != 0 && quality_view(var)->qsmax != nullptr &&
                    i <= input_view(var)->num_sed_locations;
         ++i) {
        const double* q =
            quality_view(var)
                ->qsmax[flat(var, input_view(var)->slink[i], input_view(var)->snode[i])];
        for (int k = 1; k <= wash; ++k)
            std::fprintf(fp, "%16.10lf ", q[k] * cfs);
        for (int k = 1; k <= quality_view(var)->num_sand_classes + 1; ++k)
            std::fprintf(fp, "%16.10lf ", q[wash + k] * cfs);
    }
    end_line(fp);
}

void write_suspended_sediment_locations(const main_var_struct* var, FILE* fp) {
    if (input_view(var)->chan_sed_routing == 0 || var->quality_opts->out_tss_loc == 0 ||
        fp == nullptr)
        return;
    put_series_time(fp, var, " ");
    for (int i = 1;
         quality_view(var)->chan_sed_conc != nullptr && i <= input_view(var)->num_sed_locations;
         ++i)
        std::fprintf(fp, "%16.4lf",
                     quality_view(var)->chan_sed_conc[flat(var, input_view(var)->slink[i],
                                                           input_view(var)->snode[i])][0]);
    end_line(fp);
}

bool gipl_output_on(const main_var_struct* var) {
    // Either permafrost option turns the temperature series on.
    return var->snow_opts->permafrost_gipl != 0 || var->snow_opts->multi_layer_infil_gipl == 1;
}

} // namespace

double series_discharge_factor(const main_var_struct* var) {
    // A factor of 1 leaves discharges in the model's own units.
    return var->output->qout_cfs != 0 ? var->output->cfs_per_cms : 1.0;
}

void put_series_time(FILE* fp, const main_var_struct* var, const char* tail) {
    // Long-term lines start with lt_output_time in 16 columns, others with elapsed minutes in 14;
    // the tail string sets each file's spacing.
    if (var->long_term != 0)
        std::fprintf(fp, "%16.8lf%s", var->output->lt_output_time, tail);
    else
        std::fprintf(fp, "%14.8lf%s", var->output->series_at.elapsed_min, tail);
}

void write_channel_location_series(const main_var_struct* var) {
    // The factor is computed once for all writers; each writer decides on its own file, so one
    // disabled series does not stop the others.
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

void write_theta_location_series(const main_var_struct* var) {
    FILE* fp = var->output->out_theta_location_fp.get_fp();
    if (var->output_opts->in_theta_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    // A null cell_loc makes n zero, so every branch below prints no locations.
    const int n = input_view(var)->cell_loc != nullptr ? input_view(var)->num_theta_locations : 0;
    // Richards infiltration prints cell_num[i] values per location, THETA of the cell at the nodes
    // listed in cell_num_2; moisture accounting prints two values per location, and only in
    // long-term runs; any other case prints one theta_all value per location.
    if (input_view(var)->inf_richards != 0) {
        for (int i = 1;
             soil_view(var)->THETA != nullptr && input_view(var)->cell_num != nullptr && i <= n;
             ++i)
            for (int k = 1; k <= input_view(var)->cell_num[i]; ++k)
                std::fprintf(fp, "%12.6lf ",
                             soil_view(var)->THETA[input_view(var)->cell_loc[i]]
                                                  [input_view(var)->cell_num_2[i][k]]);
    } else if (input_view(var)->sm_accounting != 0 && var->long_term != 0) {
        const bool have = soil_view(var)->soil_depth != nullptr &&
                          soil_view(var)->Ws1_L1 != nullptr && soil_view(var)->Ws1_L2 != nullptr;
        for (int i = 1; have && i <= n; ++i)
            write_accounting_moisture(fp, var, input_view(var)->cell_loc[i]);
    } else {
        for (int i = 1; soil_view(var)->theta_all != nullptr && i <= n; ++i)
            std::fprintf(fp, "%12.6lf ", soil_view(var)->theta_all[input_view(var)->cell_loc[i]]);
    }
    end_line(fp);
}

void write_cell_location_series(const main_var_struct* var, const held_streams& files) {
    const double cfs = series_discharge_factor(var);
    // The well-level and sediment streams come from held_streams instead of the output state.
    write_well_levels(var, files.well_levels);
    write_overland_depths(var);
    write_overland_levels(var);
    write_lakes(var);
    write_sediment_locations(var, files.sed_locations, cfs);
    write_suspended_sediment_locations(var, files.tss_locations);
}

bool gipl_series_has_profile(const main_var_struct* var) {
    const permalayered& p = snow_view(var)->perma_soil;
    // The fixed cell must exist and have a temperature row, otherwise there is no profile.
    if (var->num_cells < kGiplCell || snow_view(var)->perma_tem == nullptr ||
        snow_view(var)->perma_tem[kGiplCell] == nullptr)
        return false;
    // A cell outside the permafrost mask has no soil column: its temperatures are no data.
    if (snow_view(var)->permaf_mask == nullptr || snow_view(var)->permaf_mask[kGiplCell] <= 0)
        return false;
    if (p.num_types < kGiplSoilType || p.Dn_nums == nullptr || p.Depth == nullptr ||
        p.Dn_out_nums == nullptr || p.Dn_out == nullptr || p.Depth[kGiplSoilType] == nullptr ||
        p.Dn_out[kGiplSoilType] == nullptr)
        return false;
    // The soil type's node count must not exceed max_nodes for the profile to be written.
    return p.Dn_nums[kGiplSoilType] <= p.max_nodes;
}

void write_gipl_temperature_series(const main_var_struct* var, FILE* fp) {
    if (!gipl_output_on(var) || fp == nullptr) return;
    const permalayered& p = snow_view(var)->perma_soil;
    const bool profile = gipl_series_has_profile(var);
    const int outputs = profile ? p.Dn_out_nums[kGiplSoilType] : 0;
    const series_time& at = var->output->series_at;
    // The header is written only on the line at elapsed time 0 (below 1e-16), with one depth pair
    // per output depth.
    if (at.elapsed_min < 1e-16) {
        std::fputs(kGiplHeader, fp);
        for (int k = 1; k <= outputs; ++k)
            std::fputs(kGiplHeaderDepth, fp);
        end_line(fp);
    }
    // Long-term lines use the Julian time, others elapsed minutes; the air temperature comes from
    // the forcing.
    const double time = var->long_term != 0 ? at.julian : at.elapsed_min;
    std::fprintf(fp, "%16.8lf %8.3lf ", time, forcing_view(var)->hmet_temper);
    const int nodes = profile ? p.Dn_nums[kGiplSoilType] : 0;
    // A node prints its depth and the fixed cell's temperature only when its depth exactly equals
    // an output depth; an output depth listed twice prints twice, and one matching no node prints
    // nothing.
    for (int j = 1; j <= nodes; ++j) {
        const double depth = p.Depth[kGiplSoilType][j];
        for (int k = 1; k <= outputs; ++k)
            if (p.Dn_out[kGiplSoilType][k] == depth)
                std::fprintf(fp, "%8.4lf  %11.4lf", depth, snow_view(var)->perma_tem[kGiplCell][j]);
    }
    // Without a profile the line still ends here, holding only time and air temperature.
    std::fputs(" \n", fp);
}

void main_check_gipl_output(const main_var_struct* var, const FILE* temperatures) {
    // The warning is given only when the series is on, its stream is present and the profile check
    // fails; it goes to the console and to the summary stream when there is one.
    if (!gipl_output_on(var) || temperatures == nullptr || gipl_series_has_profile(var)) return;
    std::printf(output_msg::kGiplNoProfile, kGiplCell, kGiplSoilType);
    if (FILE* s = summary_stream())
        std::fprintf(s, output_msg::kGiplNoProfile, kGiplCell, kGiplSoilType);
}

void open_drain_output(const main_var_struct* var) {
    const drain_var_struct* net = subsurface_view(var)->drain_vars.get();
    if (var->subsurface_opts->storm_drain == 0 || var->subsurface_opts->drain_output == 0 ||
        net == nullptr)
        return;
    gFILE& out = var->output->drain_output_fp;
    // A failed open is reported and no header is written, so the drain writer later finds no open
    // stream.
    if (!out.open(var->subsurface_opts->drain_output_file, "w")) {
        report_error(ERR_OPEN_FILE, "drain output", var->subsurface_opts->drain_output_file);
        return;
    }
    // The header takes the same unit and long-term flags that select the scale and time prefix of
    // the drain lines.
    drain_output_header(out, *net, var->output->qout_cfs, var->long_term);
}
