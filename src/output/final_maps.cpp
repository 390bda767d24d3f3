/*
 * Writes the end-of-run maps and hot starts in the fixed order that main_final_maps calls its
 * file-local steps. Most datasets were opened earlier and are held as file handles in the output
 * state. Here they get their closing records or one last record. Other files are opened, written
 * and closed within their step. A file the run cannot do without goes through stop_for, which
 * records a stop, and main_final_maps then returns before its later steps. Optional files that
 * fail are skipped, and an overland or soil-moisture hot start that fails only records the stop.
 * The hydrograph series written during the run are flushed, closed and reopened for reading before
 * the QRZ hydrograph is built from them.
 */
#include "output/final_maps.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "channel/channel_view.h"
#include "channel/channel_step.h"
#include "channel/linktype.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/grid_dataset.h"
#include "output/grid_writers.h"
#include "output/linknode_dataset.h"
#include "output/constituent_output.h"
#include "output/output_messages.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/qrz_hydrograph.h"
#include "overland/overland_view.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "snow/snow_options.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_view.h"

namespace {

// Used only when the card's flood-grid file cannot be opened; working_directory_name prefixes it
// with the working directory.
constexpr const char* kFloodFallbackName = "maxdep_failsafe.asc";
constexpr const char* kGwHotstartName = "hotstart_file";
constexpr const char* kSatSourceName = "satsource_file";
constexpr const char* kSedimentSeparator =
    "\n----------------------------------------------------------\n";

// Prints the open failure of a map the run cannot do without and reports the stop.
void stop_for(const char* text, const std::string& name) {
    // The error is recorded with the message and the file name, then handed to main_err straight
    // away rather than left for the driver.
    raise_error(ERR_STOP, text, name.c_str());
    main_err(&errptr);
}

// The fallback file in the working directory, whatever the output folder.
std::string working_directory_name(const char* name) {
    char cwd[4096];
    // If getcwd fails, for example because the path is longer than the 4096-byte buffer, the bare
    // name is returned; it still opens relative to the working directory.
    if (getcwd(cwd, sizeof cwd) == nullptr) return name;
    return std::string(cwd) + "/" + name;
}

// Writes `values` as a GRASS float map into `name`; false when it cannot be opened.
bool float_map(const main_var_struct* var, const std::string& name, const double* values) {
    gFILE file;
    if (!file.open(name, "w")) return false;
    // The header and the loop bounds use map_rows and map_cols, not rows and cols as the ASCII
    // writer below does.
    write_float_grass_map(file, var->mask, var->north, var->south, var->east, var->west, var->map_rows,
                          var->map_cols, values);
    file.close();
    return true;
}

// Step 1.
void flood_grid(const main_var_struct* var) {
    const output_options& o = *var->output_opts;
    // Nothing is written when the maximum-depth array was never allocated, even if the option is
    // on.
    if (!o.flood_grid || overland_view(var)->h_max_flood == nullptr) return;
    // With map type 0 the maximum depths become one more record of the QRZ dataset opened at
    // start-up, followed by its end record. Any other map type writes a stand-alone ASCII grid
    // instead.
    if (input_view(var)->map_type == 0) {
        write_QRZ_map(var->output->flood_grid_fp, var->elapsed_min, var->map_rows, var->map_cols,
                      var->mask, overland_view(var)->h_max_flood, input_view(var)->qrz_binary_maps);
        write_QRZ_end(var->output->flood_grid_fp, input_view(var)->qrz_binary_maps);
        return;
    }
    gFILE file;
    // If the card's path cannot be opened, the same name in the working directory is tried. The
    // stop is raised only when both opens fail.
    if (!file.open(o.flood_grid_file, "w")) {
        const std::string fallback = working_directory_name(kFloodFallbackName);
        if (!file.open(fallback, "w")) {
            stop_for(output_msg::kFloodGridFail, o.flood_grid_file);
            return;
        }
        // The map is not where the card asked: the user must be told where it is.
        std::printf(output_msg::kFloodGridFallback, fallback.c_str());
    }
    write_double_ascii_map(file, var->mask, var->north, var->south, var->east, var->west, var->rows,
                           var->cols, overland_view(var)->h_max_flood, var->gridsize);
    file.close();
}

// Step 2.
void flood_stream(const main_var_struct* var) {
    if (!var->output_opts->flood_stream || chan_view(var)->yp_max_flood == nullptr) return;
    // One record of the maximum channel depths goes to the stream flood dataset opened at
    // start-up. It is passed the current and the original node counts (nx1, og_nx1) together with
    // the lake arrays.
    WriteLNTimeStep(var->output->flood_stream_fp, chan_view(var)->links, chan_view(var)->nx1,
                    chan_view(var)->og_nx1, chan_view(var)->ltype, 1, chan_view(var)->yp_max_flood,
                    nullptr, 0, chan_view(var)->lake2link, chan_view(var)->lake_elev);
}

// Step 3.
void dataset_end_records(const main_var_struct* var) {
    // No end records are written when QRZ maps are off or chan_drain is set. Otherwise each
    // dataset whose flag is on gets exactly one end record, in the order of the table.
    if (!input_view(var)->qrz_maps || chan_view(var)->chan_drain) return;
    const int binary = input_view(var)->qrz_binary_maps;
    // The reference member makes write_QRZ_end write into the output state's own handle rather
    // than into a copy.
    struct dataset {
        bool on;
        gFILE& file;
    };
    // The three sediment datasets are closed only when soil erosion is on as well as their own
    // flag.
    const bool erosion = input_view(var)->sed_flags.soil_erosion != 0;
    const dataset order[] = {
        {var->output_opts->depth != 0, var->output->depth_map_fp},
        {var->output_opts->discharge != 0, var->output->discharge_map_fp},
        {subsurface_view(var)->gw_output != 0, var->output->gw_output_map_fp},
        {var->output_opts->dis_rain != 0, var->output->dis_rain_map_fp},
        {var->output_opts->gw_recharge_cum != 0, var->output->gw_recharge_cum_map_fp},
        {var->output_opts->gw_recharge_inc != 0, var->output->gw_recharge_inc_map_fp},
        {var->output_opts->inf_depth != 0, var->output->inf_depth_map_fp},
        {var->output->rate_of_infil != 0, var->output->rate_of_infil_map_fp},
        {var->output_opts->surf_moist != 0, var->output->surf_moist_map_fp},
        {erosion && input_view(var)->sed_flags.net_sed_volume != 0, var->output->net_sed_volume_fp},
        {erosion && input_view(var)->sed_flags.max_sed_flux != 0, var->output->max_sed_flux_fp},
        {erosion && input_view(var)->sed_flags.vol_sed_susp != 0, var->output->vol_sed_susp_fp},
        {quality_view(var)->ov_con_trans != 0 && var->quality_opts->ov_con_map != 0,
         var->output->ov_con_map_fp},
    };
    for (const dataset& d : order)
        if (d.on) write_QRZ_end(d.file, binary);
}

// Step 5.
void channel_hotstart(const main_var_struct* var) {
    // Nothing is written unless the flag is exactly 1 and both the depth and discharge arrays
    // exist. A stream that did not open is skipped line by line by the null checks inside write.
    if (chan_view(var)->write_chan_hotstart != 1 || chan_view(var)->yp == nullptr ||
        chan_view(var)->qp == nullptr)
        return;
    FILE* depth = var->output->write_chan_hotstart_depth_fp.get_fp();
    FILE* flow = var->output->write_chan_hotstart_discharge_fp.get_fp();
    // Each line is "node link value"; depth lines carry one space before the newline, discharge
    // lines none.
    auto write = [&](int n, int l, double y, double q) {
        if (depth != nullptr) std::fprintf(depth, "%d %d %lf \n", n, l, y);
        if (flow != nullptr) std::fprintf(flow, "%d %d %lf\n", n, l, q);
    };
    auto write_node = [&](int n, int l) {
        write(n, l, chan_view(var)->yp[n][l], chan_view(var)->qp[n][l]);
    };
    // Without lakes, every non-structure link is written over its current nx nodes.
    if (!chan_view(var)->lakes_present) {
        for (int l = 1; l <= chan_view(var)->links; ++l) {
            if (is_structure(chan_view(var)->ltype[l])) continue;
            for (int n = 1; n <= chan_view(var)->nx[l]; ++n)
                write_node(n, l);
        }
        return;
    }
    // With lakes, the loop runs over the original links and their original node counts og_nx1.
    // Example: a link with og_nx1 = 10 and nx = 6 writes nodes 1 to 6 from yp and qp, and nodes 7
    // to 10 at the lake level with discharge 0.
    for (int l = 1; l <= chan_view(var)->og_links; ++l) {
        if (is_lake_or_structure(chan_view(var)->ltype[l])) continue;
        // The nodes a lake covers (all of a flooded stream's, those beyond the lake's edge of the
        // others) start at the lake's level, without discharge.
        const double level = chan_view(var)->lake_elev[chan_view(var)->lake2link[l]];
        const bool flooded = is_flooded_stream(chan_view(var)->ltype[l]);
        for (int n = 1; n <= chan_view(var)->og_nx1[l]; ++n)
            if (flooded || n > chan_view(var)->nx[l])
                write(n, l, level, 0.0);
            else
                write_node(n, l);
    }
}

// Step 8.
bool saturated_source(const main_var_struct* var) {
    // Skipped unless the exfiltration flag is exactly 1. A false return makes main_final_maps stop
    // before its later steps.
    if (subsurface_view(var)->gw_exfiltration != 1) return true;
    gFILE file;
    if (!file.open(kSatSourceName, "w")) {
        stop_for(output_msg::kSatSourceFail, kSatSourceName);
        return false;
    }
    // An ASCII-grid header sized by map_rows and map_cols, followed by one line per row over rows
    // by cols.
    std::fprintf(file, "north: %9.2lf\n", var->north);
    std::fprintf(file, "south: %9.2lf\n", var->south);
    std::fprintf(file, "east: %9.2lf\n", var->east);
    std::fprintf(file, "west: %9.2lf\n", var->west);
    std::fprintf(file, "rows: %5d\n", var->map_rows);
    std::fprintf(file, "cols: %5d\n", var->map_cols);
    // cell counts the unmasked cells in row-major order, so yes_exfil is indexed from 1 by
    // position among active cells. Example: a row with mask 0,1,1 prints "0 ", then yes_exfil[1],
    // then yes_exfil[2].
    int cell = 0;
    for (int r = 1; r <= var->rows; ++r) {
        for (int c = 1; c <= var->cols; ++c) {
            if (var->mask[r][c] < 1)
                std::fputs("0 ", file);
            else
                std::fprintf(file, "%d ", soil_view(var)->yes_exfil[++cell]);
        }
        std::fputc('\n', file);
    }
    file.close();
    return true;
}

// Reopens a series written during the run for reading from its start; false when it fails.
bool reopen_for_reading(gFILE& written, gFILE& reading) {
    // The name is read before the handle is closed so the same file can be reopened. A handle
    // without a file name gives false.
    const std::string name = written.get_file_name();
    // Flushing and closing first puts every record written during the run on disk before the
    // reader starts from the beginning.
    if (written) {
        std::fflush(written);
        written.close();
    }
    return !name.empty() && reading.open(name, "r");
}

// Step 9: the written series must be complete on disk before they are read back.
void qrz_hydrograph(const main_var_struct* var) {
    if (!var->output_opts->qrz_hydro) return;
    gFILE outlet;
    // Both series are reopened and the QRZ file is opened before any result is checked. A failed
    // reopen then only prints the abort message and raises no stop, while a failed QRZ open does
    // stop.
    const bool outlet_ok = reopen_for_reading(var->output->outlet_hydro_fp, outlet);
    bool locations_ok = true;
    if (var->output_opts->in_hyd_location)
        locations_ok = reopen_for_reading(var->output->out_hyd_location_fp,
                                          var->output->out_hyd_location_final_fp);
    // Opened for writing, so an existing hydrograph file is replaced.
    const bool qrz_open = var->output->qrz_hydro_fp.open(var->output_opts->qrz_hydro_file, "w");
    if (!outlet_ok || !locations_ok) {
        std::puts(output_msg::kQrzAbort);
        return;
    }
    if (!qrz_open) {
        // The hydrograph is what the card asks of the run: a run that cannot write it has failed.
        stop_for(output_msg::kQrzFail, var->output_opts->qrz_hydro_file);
        return;
    }
    WriteQrzHydrograph(outlet, var->output->qrz_hydro_fp, var->output->out_hyd_location_final_fp,
                       var->output_opts->qrz_hydro_file.c_str(), var->start_yyyymmdd, var->start_hhmm,
                       var->hyd_interval, var->output->hyd_output_count,
                       input_view(var)->num_hyd_locations, input_view(var)->hlink,
                       input_view(var)->hnode);
}

// Step 15.
void lateral_sediment_table(const main_var_struct* var) {
    // The table needs soil erosion, channel sediment routing and the fyssi option all at once,
    // plus the lateral sediment array.
    if (!(input_view(var)->sed_flags.soil_erosion && input_view(var)->chan_sed_routing &&
          var->output_opts->fyssi))
        return;
    if (quality_view(var)->qlat_tot_sed == nullptr) return;
    gFILE file;
    // Append mode adds this table after whatever the file already holds, and the dashed separator
    // marks where it ends.
    if (!file.open(var->output_opts->fyssi_file, "a")) {
        // The table is what the card asks of the run: a run that cannot write it has failed.
        stop_for(output_msg::kLateralSedimentFail, var->output_opts->fyssi_file.c_str());
        return;
    }
    // One line per sediment class, listing every node of links 1 to link_dim in link order.
    // Example: 2 classes and 2 links of 3 nodes give 2 lines of 6 values each.
    for (int k = 1; k <= input_view(var)->sed_flags.num_sed_classes; ++k) {
        for (int l = 1; l <= chan_view(var)->link_dim; ++l)
            for (int n = 1; n <= chan_view(var)->nx[l]; ++n)
                std::fprintf(file, "%6.2lf ", quality_view(var)->qlat_tot_sed[n][l][k]);
        std::fputc('\n', file);
    }
    std::fputs(kSedimentSeparator, file);
    file.close();
}

// Step 16.
void snow_dataset_ends(const main_var_struct* var) {
    // The snow temperature dataset is closed through its own dataset object; the SWE and
    // snow-depth maps get QRZ end records.
    if (var->snow_opts->snow_temp) var->output->snow_temp_dataset.end_file();
    if (var->snow_opts->snow_swe_file_given)
        write_QRZ_end(var->output->snow_swe_map_fp, input_view(var)->qrz_binary_maps);
    if (var->snow_opts->snow_sd_file_given)
        write_QRZ_end(var->output->snow_sd_map_fp, input_view(var)->qrz_binary_maps);
}

} // namespace

// The step order matters: the closing records come first, then the hot starts and single maps, the
// hydrograph, the q8 inflow and the sediment and snow files.
void main_final_maps(const main_var_struct* var) {
    flood_grid(var);
    flood_stream(var);
    dataset_end_records(var);
    // The nutrient datasets are closed only when nutrients are on, while the contaminant datasets
    // are always handed to their closing step.
    if (var->quality_opts->nutrients) finish_nutrient_datasets(var);
    finish_contaminant_datasets(var);
    channel_hotstart(var);
    // A groundwater hot start that cannot be written stops the run and skips every later step,
    // including the hydrograph and the snow dataset ends.
    if (subsurface_view(var)->gw_simulation &&
        !float_map(var, kGwHotstartName, subsurface_view(var)->elevgw)) {
        stop_for(output_msg::kGwHotstartFail, kGwHotstartName);
        return;
    }
    if (quality_view(var)->adjust_elev == 1 &&
        !float_map(var, var->quality_opts->adjust_elev_file, var->elev)) {
        stop_for(output_msg::kAdjustElevFail, var->quality_opts->adjust_elev_file);
        return;
    }
    // The saturated-source step has already raised its stop when it returns false.
    if (!saturated_source(var)) return;
    qrz_hydrograph(var);
    // q8FinalizeWrite runs only when the q8 input option is set.
    if (var->output_opts->q8.q8_input)
        q8FinalizeWrite(var->output->q8_inflow_fp);
    const output_options& o = *var->output_opts;
    // A hot start that was asked for and not written is a failed run, found out only when the
    // next run cannot start from it; the other end-of-run files are still written, and the
    // driver reports the stop after this step.
    if (o.write_ov_hotstart && !float_map(var, o.write_ov_hotstart_file, overland_view(var)->h))
        raise_error(ERR_STOP, output_msg::kOvHotstartFail, o.write_ov_hotstart_file.c_str());
    // The soil-moisture hot start is skipped silently when theta_all was never allocated.
    if (o.write_sm_hotstart && soil_view(var)->theta_all != nullptr &&
        !float_map(var, o.write_sm_hotstart_file, soil_view(var)->theta_all))
        raise_error(ERR_STOP, output_msg::kSmHotstartFail, o.write_sm_hotstart_file.c_str());
    lateral_sediment_table(var);
    snow_dataset_ends(var);
}
