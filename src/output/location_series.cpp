#include "output/location_series.h"

#include <cmath>

#include "framework/calendar.h"
#include "framework/run_state.h"
#include "output/map_output.h"
#include "output/output_messages.h"
#include "subsurface/drains.h"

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

int hyd_interval(const main_var_struct* v) {
    return v->hyd_interval < 1 ? 1 : v->hyd_interval;
}

// Flattened channel index of a link and node.
int flat(const main_var_struct* v, int link, int node) {
    return v->node_dim * link + node;
}

// Cell number of a 1-based grid position; 0 (the spare entry of every cell array) outside the
// grid or the watershed.
int cell_at(const main_var_struct* v, int row, int col) {
    if (v->mask == nullptr || row < 1 || col < 1 || row > v->grid_rows || col > v->grid_cols)
        return 0;
    return v->mask[row][col];
}

// a / b, or 0 when b is no positive depth.
double per_depth(double a, double b) {
    return b > 1e-16 ? a / b : 0.0;
}

void end_line(FILE* fp) {
    std::fputs("\n", fp);
}

void write_hyd_location_discharge(main_var_struct* v, double cfs) {
    FILE* fp = v->out_hyd_location_fp.get_fp();
    if (v->in_hyd_location != 1 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    for (int i = 1; v->qp != nullptr && i <= v->num_hyd_locations; ++i)
        std::fprintf(fp, "%16.8lf ", v->qp[v->hnode[i]][v->hlink[i]] * cfs);
    end_line(fp);
}

// Mean stream-aquifer exchange of the interval at each location; the accumulator of the
// location's node starts again from 0.
void write_gwflux_locations(main_var_struct* v, double cfs) {
    FILE* fp = v->out_gwflux_location_fp.get_fp();
    if (v->in_gwflux_location != 1 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    const bool have = v->av_qriv != nullptr && v->chan_dx != nullptr;
    for (int i = 1; have && i <= v->num_gwflux_locations; ++i) {
        const int node = v->gwfnode[i];
        const int link = v->gwflink[i];
        double& acc = v->av_qriv[node][link];
        std::fprintf(fp, "%16.8lf ", acc / hyd_interval(v) * v->chan_dx[link] * cfs);
        acc = 0.0;
    }
    end_line(fp);
}

// Depths (not with QOUT_CFS) and discharge magnitudes of the listed cells, each depth taken
// now from the cell's own water.
void write_cell_depth_discharge(main_var_struct* v, double cfs) {
    FILE* fp = v->out_celldepdis_location_fp.get_fp();
    if (v->in_celldepdis_location != 1 || fp == nullptr) return;
    put_series_time(fp, v, "     ");
    const int n =
        v->h != nullptr && v->qx != nullptr && v->qy != nullptr ? v->num_celldepdis_locations : 0;
    if (v->qout_cfs == 0)
        for (int i = 1; i <= n; ++i)
            std::fprintf(fp, "%12.6lf  ", map_cell_depth(v, v->gnumlocater[i]));
    std::fputs("        ", fp);
    for (int i = 1; i <= n; ++i) {
        const int c = v->gnumlocater[i];
        std::fprintf(fp, "%12.6lf  ", std::sqrt(v->qx[c] * v->qx[c] + v->qy[c] * v->qy[c]) * cfs);
    }
    end_line(fp);
}

void write_superlink_flows(main_var_struct* v, double cfs) {
    if (v->storm_sewer == 0) return;
    FILE* fp = v->superlink_junc_flow_fp.get_fp();
    if (v->superlink_junc_flow == 1 && fp != nullptr) {
        put_series_time(fp, v, " ");
        for (int i = 1; v->Q_junc != nullptr && i <= v->num_superlink_junc_locations; ++i)
            std::fprintf(fp, "%16.8lf ", v->Q_junc[v->sjunc[i]] * cfs);
        end_line(fp);
    }
    fp = v->superlink_node_flow_fp.get_fp();
    if (v->superlink_node_flow == 1 && fp != nullptr) {
        put_series_time(fp, v, " ");
        for (int i = 1; v->Q_node != nullptr && i <= v->num_superlink_node_locations; ++i) {
            const int link = v->sl_link[i];
            const int node =
                v->superlink_c_opt == 0 ? v->sl_node[i] : v->otc_node[v->sl_node[i]][link];
            std::fprintf(fp, "%16.8lf ", v->Q_node[node][link] * cfs);
        }
        end_line(fp);
    }
}

void write_drain_outlets(main_var_struct* v, double cfs) {
    FILE* fp = v->drain_output_fp.get_fp();
    if (v->storm_drain == 0 || v->drain_output != 1 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    const drain_var_struct* d = v->drain_vars;
    const bool have = d != nullptr && d->inlet_type != nullptr && d->Q_junc != nullptr;
    for (int j = 1; have && j <= d->drain_junctions; ++j) {
        const int code = d->inlet_type[0][j];
        if (code == kOutletToOverland || code == kOutletToChannel || code == kOutletToSuperlink)
            std::fprintf(fp, "%16.8lf ", d->Q_junc[j] * cfs);
    }
    end_line(fp);
}

void write_channel_depth_locations(main_var_struct* v) {
    FILE* fp = v->out_dep_location_fp.get_fp();
    if (v->out_dep_location != 1 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    for (int i = 1; v->chan_depth != nullptr && i <= v->num_hyd_locations; ++i)
        std::fprintf(fp, "%12.6lf ", v->chan_depth[v->hnode[i]][v->hlink[i]]);
    end_line(fp);
}

void write_concentration_locations(main_var_struct* v) {
    FILE* fp = v->out_con_location_fp.get_fp();
    if (v->out_con_location != 1 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    for (int i = 1; i <= v->num_hyd_locations; ++i) {
        const int x = flat(v, v->hlink[i], v->hnode[i]);
        for (int c = 1; c <= v->num_constituents; ++c) {
            const double* row = v->chan_conc[c];
            if (row != nullptr) std::fprintf(fp, "%12.6lf ", row[x]);
        }
    }
    end_line(fp);
}

void write_mass_locations(main_var_struct* v) {
    FILE* fp = v->out_mass_location_fp.get_fp();
    if (v->out_mass_location != 1 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    const bool attached = v->sediment_contam != 0 && v->attached_chan_flux != nullptr;
    for (int i = 1; v->dissolved_chan_flux != nullptr && i <= v->num_hyd_locations; ++i) {
        const int x = flat(v, v->hlink[i], v->hnode[i]);
        for (int c = 1; c <= v->num_constituents; ++c) {
            std::fprintf(fp, "%12.6lf ", v->dissolved_chan_flux[c][x]);
            if (attached) std::fprintf(fp, "%12.6lf ", v->attached_chan_flux[c][x]);
        }
    }
    end_line(fp);
}

// Moisture of the two accounting layers of cell c, each layer's water over its depth; a soil
// thinner than its first layer has no second layer.
void write_accounting_moisture(FILE* fp, const main_var_struct* v, int c) {
    double top = v->top_layer_depth;
    if (v->inf_layered_soil != 0 && v->soiltype != nullptr) {
        const int type = v->soiltype[c];
        top = type >= 0 && static_cast<std::size_t>(type) < v->soil_layers.size()
                  ? v->soil_layers[type].values[kLayer1Thickness]
                  : 0.0;
    }
    const double soil = v->soil_depth[c];
    double theta1, theta2;
    if (top <= soil) {
        theta1 = per_depth(v->Ws1_L1[c], top);
        theta2 = per_depth(v->Ws1_L2[c], soil - top);
    } else {
        theta1 = per_depth(v->Ws1_L1[c], soil);
        theta2 = kNoSecondLayer;
    }
    std::fprintf(fp, "%12.6lf %12.6lf ", theta1, theta2);
}

void write_well_levels(main_var_struct* v) {
    FILE* fp = v->gw_well_level_fp.get_fp();
    if (v->gw_well_level == 0 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    for (int i = 1; v->elevgw != nullptr && i <= v->num_wells; ++i)
        std::fprintf(fp, "%12.6lf ", v->elevgw[cell_at(v, v->well_row[i], v->well_column[i])]);
    end_line(fp);
}

void write_overland_depths(main_var_struct* v) {
    FILE* fp = v->overland_depths_fp.get_fp();
    if (v->overland_depths == 0 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    for (int i = 1; v->h != nullptr && i <= v->num_overland_depth_locs; ++i)
        std::fprintf(fp, "%12.6lf ",
                     v->h[cell_at(v, v->overland_depth_row[i], v->overland_depth_col[i])]);
    end_line(fp);
}

void write_overland_levels(main_var_struct* v) {
    FILE* fp = v->overland_wse_fp.get_fp();
    if (v->overland_wse == 0 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    const bool have = v->h != nullptr && v->elev != nullptr;
    for (int i = 1; have && i <= v->num_overland_wse_locs; ++i) {
        const int c = cell_at(v, v->overland_wse_row[i], v->overland_wse_col[i]);
        std::fprintf(fp, "%12.6lf ", v->h[c] + v->elev[c]);
    }
    end_line(fp);
}

// Lake levels and volumes; long-term lines begin with the calendar date of the current time.
void write_lakes(main_var_struct* v) {
    FILE* fp = v->lake_output_fp.get_fp();
    if (v->lakes_present == 0 || v->lake_output == 0 || fp == nullptr) return;
    if (v->long_term != 0) {
        int year, month, day, hour, minute;
        double seconds;
        calc_date(v->now, &year, &month, &day, &hour, &minute, &seconds);
        std::fprintf(fp, "%4d %2d %2d %2d %2d ", year, month, day, hour, minute);
    } else {
        std::fprintf(fp, "%14.8lf ", v->elapsed_min);
    }
    const bool have = v->lake_elev != nullptr && v->lake_volume != nullptr;
    for (int l = 1; have && l <= v->num_lakes; ++l)
        std::fprintf(fp, "%9.3lf  %9.3lf ", v->lake_elev[l], v->lake_volume[l]);
    end_line(fp);
}

// Channel sediment discharge by class at the sediment locations: the wash-load classes, then
// the sand classes and one more slot.
void write_sediment_locations(main_var_struct* v, double cfs) {
    FILE* fp = v->out_sed_hyd_location_fp.get_fp();
    if (v->chan_sed_routing == 0 || v->in_sed_loc == 0 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    const int wash = v->num_wash_classes;
    for (int i = 1; v->gst_active != 0 && v->qsmax != nullptr && i <= v->num_sed_locations; ++i) {
        const double* q = v->qsmax[flat(v, v->slink[i], v->snode[i])];
        for (int k = 1; k <= wash; ++k)
            std::fprintf(fp, "%16.10lf ", q[k] * cfs);
        for (int k = 1; k <= v->num_sand_classes + 1; ++k)
            std::fprintf(fp, "%16.10lf ", q[wash + k] * cfs);
    }
    end_line(fp);
}

void write_suspended_sediment_locations(main_var_struct* v) {
    FILE* fp = v->sed_flags.out_tss_loc_fp.get_fp();
    if (v->chan_sed_routing == 0 || v->out_tss_loc == 0 || fp == nullptr) return;
    put_series_time(fp, v, " ");
    for (int i = 1; v->chan_sed_conc != nullptr && i <= v->num_sed_locations; ++i)
        std::fprintf(fp, "%16.4lf", v->chan_sed_conc[flat(v, v->slink[i], v->snode[i])][0]);
    end_line(fp);
}

bool gipl_output_on(const main_var_struct* v) {
    return v->options.permafrost_gipl != 0 || v->options.multi_layer_infil_gipl == 1;
}

} // namespace

double series_discharge_factor(const main_var_struct* var) {
    return var->qout_cfs != 0 ? var->cfs_per_cms : 1.0;
}

void put_series_time(FILE* fp, const main_var_struct* var, const char* tail) {
    if (var->long_term != 0)
        std::fprintf(fp, "%16.8lf%s", var->lt_output_time, tail);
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
    FILE* fp = var->out_theta_location_fp.get_fp();
    if (var->in_theta_location != 1 || fp == nullptr) return;
    put_series_time(fp, var, " ");
    const int n = var->cell_loc != nullptr ? var->num_theta_locations : 0;
    if (var->inf_richards != 0) {
        for (int i = 1; var->THETA != nullptr && var->cell_num != nullptr && i <= n; ++i)
            for (int k = 1; k <= var->cell_num[i]; ++k)
                std::fprintf(fp, "%12.6lf ", var->THETA[var->cell_loc[i]][var->cell_num_2[i][k]]);
    } else if (var->sm_accounting != 0 && var->long_term != 0) {
        const bool have =
            var->soil_depth != nullptr && var->Ws1_L1 != nullptr && var->Ws1_L2 != nullptr;
        for (int i = 1; have && i <= n; ++i)
            write_accounting_moisture(fp, var, var->cell_loc[i]);
    } else {
        for (int i = 1; var->theta_all != nullptr && i <= n; ++i)
            std::fprintf(fp, "%12.6lf ", var->theta_all[var->cell_loc[i]]);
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
    const permalayered& p = var->perma_soil;
    if (var->num_cells < kGiplCell || var->perma_tem == nullptr ||
        var->perma_tem[kGiplCell] == nullptr)
        return false;
    if (p.num_types < kGiplSoilType || p.Dn_nums == nullptr || p.Depth == nullptr ||
        p.Dn_out_nums == nullptr || p.Dn_out == nullptr || p.Depth[kGiplSoilType] == nullptr ||
        p.Dn_out[kGiplSoilType] == nullptr)
        return false;
    return p.Dn_nums[kGiplSoilType] <= p.max_nodes;
}

void write_gipl_temperature_series(main_var_struct* var) {
    FILE* fp = var->out_gipl_temp_fp.get_fp();
    if (!gipl_output_on(var) || fp == nullptr) return;
    const permalayered& p = var->perma_soil;
    const bool profile = gipl_series_has_profile(var);
    const int outputs = profile ? p.Dn_out_nums[kGiplSoilType] : 0;
    if (var->elapsed_min < 1e-16) {
        std::fputs(kGiplHeader, fp);
        for (int k = 1; k <= outputs; ++k)
            std::fputs(kGiplHeaderDepth, fp);
        end_line(fp);
    }
    const double time = var->long_term != 0 ? var->now : var->elapsed_min;
    std::fprintf(fp, "%16.8lf %8.3lf ", time, var->hmet_temper);
    const int nodes = profile ? p.Dn_nums[kGiplSoilType] : 0;
    for (int j = 1; j <= nodes; ++j) {
        const double depth = p.Depth[kGiplSoilType][j];
        for (int k = 1; k <= outputs; ++k)
            if (p.Dn_out[kGiplSoilType][k] == depth)
                std::fprintf(fp, "%8.4lf  %11.4lf", depth, var->perma_tem[kGiplCell][j]);
    }
    std::fputs(" \n", fp);
}

void main_check_gipl_output(main_var_struct* var) {
    if (!gipl_output_on(var) || !var->out_gipl_temp_fp || gipl_series_has_profile(var)) return;
    std::printf(output_msg::kGiplNoProfile, kGiplCell, kGiplSoilType);
    if (FILE* s = var->summary_fp.get_fp())
        std::fprintf(s, output_msg::kGiplNoProfile, kGiplCell, kGiplSoilType);
}
