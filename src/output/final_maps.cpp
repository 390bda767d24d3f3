#include "output/final_maps.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/options.h"
#include "output/entry_points_output.h"
#include "output/grid_dataset.h"
#include "output/grid_writers.h"
#include "output/linknode_dataset.h"
#include "output/output_messages.h"
#include "output/qrz_hydrograph.h"

namespace {

constexpr const char* kFloodFallbackName = "maxdep_failsafe.asc";
constexpr const char* kGwHotstartName = "hotstart_file";
constexpr const char* kSatSourceName = "satsource_file";
constexpr const char* kSedimentSeparator =
    "\n----------------------------------------------------------\n";

// Prints the open failure of a map the run cannot do without and reports the stop.
void stop_for(const char* text, const std::string& name) {
    std::printf(text, name.c_str());
    raise_stop();
    main_err(&errptr);
}

// The fallback file in the working directory, whatever the output folder.
std::string working_directory_name(const char* name) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return name;
    return std::string(cwd) + "/" + name;
}

// Writes `values` as a GRASS float map into `name`; false when it cannot be opened.
bool float_map(main_var_struct* v, const std::string& name, const double* values) {
    gFILE file;
    if (!file.open(name, "w")) return false;
    write_float_grass_map(file, v->mask, v->north, v->south, v->east, v->west, v->map_rows,
                          v->map_cols, values);
    file.close();
    return true;
}

// Step 1.
void flood_grid(main_var_struct* v) {
    if (!v->flood_grid || v->h_max_flood == nullptr) return;
    if (v->map_type == 0) {
        write_QRZ_map(v->flood_grid_fp, v->elapsed_min, v->map_rows, v->map_cols, v->mask,
                      v->h_max_flood, v->qrz_binary_maps);
        write_QRZ_end(v->flood_grid_fp, v->qrz_binary_maps);
        return;
    }
    gFILE file;
    if (!file.open(v->flood_grid_file, "w") &&
        !file.open(working_directory_name(kFloodFallbackName), "w"))
        return;
    write_double_ascii_map(file, v->mask, v->north, v->south, v->east, v->west, v->rows, v->cols,
                           v->h_max_flood, v->gridsize);
    file.close();
}

// Step 2.
void flood_stream(main_var_struct* v) {
    if (!v->flood_stream || v->yp_max_flood == nullptr) return;
    WriteLNTimeStep(v->flood_stream_fp, v->links, v->nx1, v->og_nx1, v->ltype, 1, v->yp_max_flood,
                    nullptr, 0, v->lake2link, v->lake_elev);
}

// Step 3.
void dataset_end_records(main_var_struct* v) {
    if (!v->qrz_maps || v->chan_drain) return;
    const int binary = v->qrz_binary_maps;
    struct dataset {
        bool on;
        gFILE& file;
    };
    const bool erosion = v->sed_flags.soil_erosion != 0;
    const dataset order[] = {
        {v->depth != 0, v->depth_map_fp},
        {v->discharge != 0, v->discharge_map_fp},
        {v->gw_output != 0, v->gw_output_map_fp},
        {v->dis_rain != 0, v->dis_rain_map_fp},
        {v->gw_recharge_cum != 0, v->gw_recharge_cum_map_fp},
        {v->gw_recharge_inc != 0, v->gw_recharge_inc_map_fp},
        {v->inf_depth != 0, v->inf_depth_map_fp},
        {v->rate_of_infil != 0, v->rate_of_infil_map_fp},
        {v->surf_moist != 0, v->surf_moist_map_fp},
        {erosion && v->sed_flags.net_sed_volume != 0, v->sed_flags.net_sed_volume_fp},
        {erosion && v->sed_flags.max_sed_flux != 0, v->sed_flags.max_sed_flux_fp},
        {erosion && v->sed_flags.vol_sed_susp != 0, v->sed_flags.vol_sed_susp_fp},
        {v->ov_con_trans != 0 && v->ov_con_map != 0, v->ov_con_map_fp},
    };
    for (const dataset& d : order)
        if (d.on) write_QRZ_end(d.file, binary);
}

// Step 5.
void channel_hotstart(main_var_struct* v) {
    if (v->write_chan_hotstart != 1 || v->yp == nullptr || v->qp == nullptr) return;
    FILE* depth = v->write_chan_hotstart_depth_fp.get_fp();
    FILE* flow = v->write_chan_hotstart_discharge_fp.get_fp();
    auto write_node = [&](int n, int l) {
        if (depth != nullptr) std::fprintf(depth, "%d %d %lf \n", n, l, v->yp[n][l]);
        if (flow != nullptr) std::fprintf(flow, "%d %d %lf\n", n, l, v->qp[n][l]);
    };
    if (!v->lakes_present) {
        for (int l = 1; l <= v->links; ++l) {
            if (is_structure(v->ltype[l])) continue;
            for (int n = 1; n <= v->nx[l]; ++n)
                write_node(n, l);
        }
        return;
    }
    for (int l = 1; l <= v->og_links; ++l) {
        if (is_lake_or_structure(v->ltype[l])) continue;
        const double level = v->lake_elev[v->lake2link[l]];
        if (is_flooded_stream(v->ltype[l]))
            for (int n = 1; n <= v->og_nx1[l]; ++n) {
                v->qp[n][l] = 0.0;
                v->yp[n][l] = level;
            }
        for (int n = 1; n <= v->og_nx1[l]; ++n) {
            if (n > v->nx[l]) {
                v->qp[n][l] = 0.0;
                v->yp[n][l] = level;
            }
            write_node(n, l);
        }
    }
}

// Step 8.
bool saturated_source(main_var_struct* v) {
    if (v->gw_exfiltration != 1) return true;
    gFILE file;
    if (!file.open(kSatSourceName, "w")) {
        stop_for(output_msg::kSatSourceFail, kSatSourceName);
        return false;
    }
    std::fprintf(file, "north: %9.2lf\n", v->north);
    std::fprintf(file, "south: %9.2lf\n", v->south);
    std::fprintf(file, "east: %9.2lf\n", v->east);
    std::fprintf(file, "west: %9.2lf\n", v->west);
    std::fprintf(file, "rows: %5d\n", v->map_rows);
    std::fprintf(file, "cols: %5d\n", v->map_cols);
    int cell = 0;
    for (int r = 1; r <= v->rows; ++r) {
        for (int c = 1; c <= v->cols; ++c) {
            if (v->mask[r][c] < 1)
                std::fputs("0 ", file);
            else
                std::fprintf(file, "%d ", v->yes_exfil[++cell]);
        }
        std::fputc('\n', file);
    }
    file.close();
    return true;
}

// Reopens a series written during the run for reading from its start; false when it fails.
bool reopen_for_reading(gFILE& written, gFILE& reading) {
    const std::string name = written.get_file_name();
    if (written) {
        std::fflush(written);
        written.close();
    }
    return !name.empty() && reading.open(name, "r");
}

// Step 9: the written series must be complete on disk before they are read back.
void qrz_hydrograph(main_var_struct* v) {
    if (!v->qrz_hydro) return;
    gFILE outlet;
    const bool outlet_ok = reopen_for_reading(v->outlet_hydro_fp, outlet);
    bool locations_ok = true;
    if (v->in_hyd_location)
        locations_ok = reopen_for_reading(v->out_hyd_location_fp, v->out_hyd_location_final_fp);
    const bool qrz_open = v->qrz_hydro_fp.open(v->qrz_hydro_file, "w");
    if (!outlet_ok || !locations_ok) {
        std::puts(output_msg::kQrzAbort);
        return;
    }
    if (!qrz_open) return;
    WriteQrzHydrograph(outlet, v->qrz_hydro_fp, v->out_hyd_location_final_fp, v->qrz_hydro_file,
                       v->start_yyyymmdd, v->start_hhmm, v->hyd_interval, v->hyd_output_count,
                       v->num_hyd_locations, v->hlink, v->hnode);
}

// Step 15.
void lateral_sediment_table(main_var_struct* v) {
    if (!(v->sed_flags.soil_erosion && v->chan_sed_routing && v->options.fyssi)) return;
    if (v->qlat_tot_sed == nullptr) return;
    gFILE file;
    if (!file.open(v->options.fyssi_file, "a")) return;
    for (int k = 1; k <= v->sed_flags.num_sed_classes; ++k) {
        for (int l = 1; l <= v->link_dim; ++l)
            for (int n = 1; n <= v->nx[l]; ++n)
                std::fprintf(file, "%6.2lf ", v->qlat_tot_sed[n][l][k]);
        std::fputc('\n', file);
    }
    std::fputs(kSedimentSeparator, file);
    file.close();
}

// Step 16.
void snow_dataset_ends(main_var_struct* v) {
    if (v->options.snow_temp) v->snow_temp_dataset.end_file();
    if (v->options.snow_swe_file_given) write_QRZ_end(v->snow_swe_map_fp, v->qrz_binary_maps);
    if (v->options.snow_sd_file_given) write_QRZ_end(v->snow_sd_map_fp, v->qrz_binary_maps);
}

} // namespace

void main_final_maps(main_var_struct* var) {
    flood_grid(var);
    flood_stream(var);
    dataset_end_records(var);
    if (var->nutrients) finish_nutrient_datasets(var);
    channel_hotstart(var);
    if (var->gw_simulation && !float_map(var, kGwHotstartName, var->elevgw)) {
        stop_for(output_msg::kGwHotstartFail, kGwHotstartName);
        return;
    }
    if (var->adjust_elev == 1 && !float_map(var, var->adjust_elev_file, var->elev)) {
        stop_for(output_msg::kAdjustElevFail, var->adjust_elev_file);
        return;
    }
    if (!saturated_source(var)) return;
    qrz_hydrograph(var);
    if (var->q8_opts != nullptr && var->q8_opts->q8_input) q8FinalizeWrite();
    var->ov_init_depth_fp.close();
    const dunveloptions& o = var->options;
    if (o.write_ov_hotstart && !float_map(var, o.write_ov_hotstart_file, var->h))
        std::printf(output_msg::kOvHotstartFail, o.write_ov_hotstart_file);
    var->read_sm_hotstart_fp.close();
    if (o.write_sm_hotstart && var->theta_all != nullptr)
        float_map(var, o.write_sm_hotstart_file, var->theta_all);
    lateral_sediment_table(var);
    snow_dataset_ends(var);
}
