#include "run/project_vars.h"

#include <cmath>
#include <cstdio>

#include "channel/channel_state.h"
#include "channel/chan_setup.h"
#include "channel/channel_step.h"
#include "forcing/elevation_bands.h"
#include "forcing/et_params.h"
#include "forcing/forcing_options.h"
#include "forcing/hmet_step.h"
#include "forcing/forcing_state.h"
#include "forcing/interception.h"
#include "forcing/rain_events.h"
#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/size_limits.h"
#include "input/input_state.h"
#include "input/locations.h"
#include "input/mask.h"
#include "input/options.h"
#include "input/readprj.h"
#include "output/location_series.h"
#include "output/mass_balance.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "output/q8.h"
#include "overland/bmp.h"
#include "overland/boundary.h"
#include "overland/dikes.h"
#include "overland/initial_state.h"
#include "overland/overland_lakes.h"
#include "overland/overland_options.h"
#include "overland/overland_view.h"
#include "overland/routing.h"
#include "overland/surface.h"
#include "overland/wetlands.h"
#include "quality/con_setup.h"
#include "quality/nutrient_startup.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/sediment_input.h"
#include "run/cell_arrays.h"
#include "run/run_context.h"
#include "run/run_messages.h"
#include "run/run_record.h"
#include "snow/permafrost_input.h"
#include "snow/snow_options.h"
#include "snow/snow_params.h"
#include "soil/conceptual_gw.h"
#include "soil/sacramento.h"
#include "soil/infil_params.h"
#include "soil/soil_options.h"
#include "subsurface/drains.h"
#include "subsurface/gw_inputs.h"
#include "subsurface/sewer_network.h"
#include "subsurface/subsurface_files.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"

namespace {

// True when ROWS and COLS size a grid that can be held; otherwise the run stops (code 4000)
// after a message naming the card. Every grid of the run is sized from these two.
bool grid_size_usable(int rows, int cols, double cell) {
    if (!(cell >= GRID_CELL_SIZE_MIN && cell <= GRID_CELL_SIZE_MAX)) {
        std::printf(run_msg::kCellSize, cell, GRID_CELL_SIZE_MIN, GRID_CELL_SIZE_MAX);
    } else if (rows < 1 || rows > GRID_SIDE_MAX || cols < 1 || cols > GRID_SIDE_MAX) {
        const bool bad_rows = rows < 1 || rows > GRID_SIDE_MAX;
        std::printf(run_msg::kGridSide, bad_rows ? "ROWS" : "COLS", bad_rows ? rows : cols,
                    GRID_SIDE_MAX);
    } else if (count_product(rows, cols) > GRID_CELLS_MAX) {
        std::printf(run_msg::kGridCells, rows, cols, count_product(rows, cols), GRID_CELLS_MAX);
    } else {
        return true;
    }
    raise_error(ERR_STOP);
    return false;
}

// Rows 1 and 3: the grids and the elevation vectors.
void alloc_grids(main_var_struct* var) {
    var->mask.alloc(var->grid_rows + 1, var->grid_cols + 1, "mask");
    var->data.alloc(var->grid_rows + 1, var->grid_cols + 1, "data");
}
void alloc_elevation(main_var_struct* var) {
    var->elev.alloc(var->num_cells, "elev");
    var->tmpv.alloc(var->num_cells, "tmpv");
}

// Row 10: the permafrost set-up, then the warning of a temperature output that has no
// profile to show.
void setup_permafrost(main_var_struct* var) {
    Setup_GIPL(var);
    if (errptr.stop) return;
    main_check_gipl_output(var, held_streams_of(var).gipl_temperatures);
}

// Row 30: the channel sediment request, taken before the channel input file is read.
void note_chan_sed_request(main_var_struct* var) {
    chan_note_sed_request(var);
}

// Row 31: the Richards, groundwater and channel work vector. The channel's node count is
// still 0 here, since the channel input file is read later in the order.
void alloc_pheadold(main_var_struct* var) {
    int n = var->input->richards_node_count;
    if (var->num_cells > n) n = var->num_cells;
    var->subsurface->PHEADOLD.alloc(n, "PHEADOLD");
}

// Row 34: the nutrient start-up; the nutrient species are then carried as constituents.
void nutrient_startup(main_var_struct* var) {
    // The soil layering and the sediment volumes come before the nutrients' arrays.
    con_soil_setup(var);
    ntr_startup(var);
    if (errptr.code != 0 || errptr.stop) return;
    quality_carry_nutrients_as_constituents(var);
}

// Row 41: the reservoir-model flux record and its set-up, after the channel network, whose
// links and nodes the link/node-to-segment list must name.
void q8_flux_startup(main_var_struct* var) {
    q8_record_make(var);
    const bool network = var->input->chan_explic != 0 && var->chan->nx != nullptr;
    (void)q8FluxInit(var->output->q8_data.get(), &var->output_opts->q8, var->mask, var->rows,
                     var->cols, var->num_cells, var->toolbox_mode, network ? var->chan->links : 0,
                     network ? static_cast<const int*>(var->chan->nx) : nullptr);
}

// Row 2: the mask, whose reader numbers the cells; a decomposed run then splits them among its
// processes (with the one process of this program there is nothing to split).
void read_mask(main_var_struct* var) {
    read_watershed_mask(var);
    if (var->mask != nullptr) mpidata.init_mask(var->num_cells, var->rows, var->cols, var->mask);
}

enum class after_row { go_on, stop_test, code_test };

// One row of the reading order: when it acts, what it runs and what ends the reading after it.
struct read_row {
    bool (*when)(const main_var_struct& var); // null: every run
    void (*run)(main_var_struct* var);
    after_row after;
};

using R = const main_var_struct&;
constexpr read_row kReadingOrder[] = {
    {nullptr, alloc_grids, after_row::go_on},
    {nullptr, read_mask, after_row::go_on},
    {nullptr, alloc_elevation, after_row::go_on},
    {nullptr, Read_Elevation_Map, after_row::stop_test},
    {nullptr, Determine_HMET_Elevation_Bands_Information, after_row::stop_test},
    {nullptr, Alloc_memory, after_row::stop_test},
    {[](R var) { return var.overland_opts->dike_map != 0; }, Read_Dikes, after_row::stop_test},
    {[](R var) { return overland_view(var)->sw.wetlands != 0; }, Read_Wetlands,
     after_row::stop_test},
    {[](R var) { return overland_view(var)->sw.ov_boundary != 0; }, Read_OV_Boundary,
     after_row::stop_test},
    {[](R var) { return var.snow_opts->permafrost_gipl || var.snow_opts->multi_layer_infil_gipl; },
     setup_permafrost, after_row::stop_test},
    {nullptr, Read_Infiltration, after_row::stop_test},
    // Without an infiltration method the infiltration reader does not read the albedo and
    // vegetation that radiation and evapotranspiration use.
    {[](R var) {
         return var.long_term && !(var.input->green_ampt || var.input->inf_redist == 1 ||
                                   var.input->inf_layered_soil || var.input->inf_richards);
     },
     Read_ET, after_row::stop_test},
    {[](R var) { return var.subsurface->gw_simulation != 0; }, Read_GW2, after_row::stop_test},
    {[](R var) { return var.soil_opts->sacramento != 0; }, Read_Sacramento, after_row::stop_test},
    {[](R var) { return var.soil_opts->conceptual_gw != 0; }, Read_Conceptual_GW,
     after_row::stop_test},
    {[](R var) { return var.input->chan_explic && var.soil_opts->conceptual_gw; }, Read_Old_Streams,
     after_row::go_on},
    {nullptr, Read_NWSRFS_Model, after_row::stop_test},
    {nullptr, Setup_NWSRFS_Ret, after_row::stop_test},
    {nullptr, Read_OrogVar_HMET, after_row::stop_test},
    {nullptr, Setup_Snow_Variables, after_row::stop_test},
    {[](R var) { return var.forcing_opts->interception == 1; }, Read_Interception,
     after_row::stop_test},
    {[](R var) { return var.overland_opts->overland_lake_map == 1; }, Read_Overland_Lakes,
     after_row::stop_test},
    {nullptr, Read_Retention_Depth, after_row::stop_test},
    {nullptr, Read_Overland_Roughness, after_row::stop_test},
    {[](R var) { return overland_view(var)->sw.snow_roughness != 0; },
     Copy_Overland_Roughness_Values, after_row::stop_test},
    {[](R var) { return var.overland_opts->ovr_flow_block != 0; }, Read_Ovr_Flow_Block,
     after_row::stop_test},
    {[](R var) { return var.quality_opts->soil_con_trans || var.quality_opts->sediment_contam; },
     con_check_cards, after_row::stop_test},
    {[](R var) { return var.input->sed_flags.soil_erosion != 0; }, Read_Sediments,
     after_row::stop_test},
    {[](R var) { return var.quality->ov_con_trans != 0; }, Read_Overland_Contaminants,
     after_row::stop_test},
    {[](R var) { return var.input->in_theta_location == 1; }, Read_Theta_Locations,
     after_row::stop_test},
    {[](R var) { return var.overland_opts->ov_bmp != 0; }, Read_BMPs, after_row::stop_test},
    {nullptr, note_chan_sed_request, after_row::go_on},
    {[](R var) {
         return var.input->inf_richards || var.subsurface->gw_simulation || var.input->chan_explic;
     },
     alloc_pheadold, after_row::go_on},
    {nullptr, ReadOVHotstart, after_row::stop_test},
    {[](R var) { return var.soil_opts->read_sm_hotstart != 0; }, ReadSMHotstart,
     after_row::stop_test},
    {[](R var) { return var.quality_opts->nutrients != 0; }, nutrient_startup,
     after_row::code_test},
    {[](R var) { return var.input->chan_explic != 0; }, Read_New_Streams, after_row::stop_test},
    // The channel set-up reads these lists among its own; without channels they are read here.
    {[](R var) { return var.input->chan_explic == 0; }, Read_celldepdis_Locations,
     after_row::stop_test},
    {[](R var) { return var.input->chan_explic == 0 && var.subsurface_opts->storm_sewer == 1; },
     subsurface_read_sewer_locations, after_row::stop_test},
    {[](R var) { return var.subsurface_opts->storm_sewer == 1; }, Read_Superlink,
     after_row::stop_test},
    {nullptr, Read_Drain_Pipe_Network, after_row::stop_test},
    {[](R var) { return var.subsurface_opts->storm_sewer == 1; }, Setup_Superlink_Info,
     after_row::stop_test},
    {[](R var) { return var.subsurface_opts->storm_drain == 1; }, Setup_Drain_Info,
     after_row::stop_test},
    {[](R var) {
         return var.subsurface_opts->storm_drain == 1 && var.subsurface_opts->drain_output != 0;
     },
     [](main_var_struct* var) { open_drain_output(var); }, after_row::stop_test},
    {[](R var) { return var.quality_opts->nutrients && var.quality_opts->soil_con_trans; },
     ntr_soil_startup, after_row::go_on},
    {[](R var) { return var.output_opts->q8.q8_fluxes != 0; }, q8_flux_startup,
     after_row::stop_test},
};

} // namespace

void main_prjvarinit(main_var_struct* var) {
    dunveljobcontrolrecord& j = *var->job;
    if (var->snow_opts->snow_calibrate == 1) {
        j.st_time_step = j.timestep;
        var->dt = j.timestep;
        var->super_quiet = 1;
    }
    if (j.st_time_step < 0.01) {
        j.st_time_step = j.timestep;
        var->dt = j.timestep;
    } else {
        var->dt = j.st_time_step < j.timestep ? j.st_time_step : j.timestep;
    }
    if (var->dt <= 0.001) {
        raise_error(ERR_TIMESTEP_ZERO);
        return;
    }
    var->base_dt = var->dt;
    var->rows = j.rows;
    var->cols = j.cols;
    var->tot_time = j.tot_time;

    double hyd_freq = j.hyd_freq;
    if (!(hyd_freq > 0.0)) {
        raise_error(ERR_WARN_HYD_FREQ_DEFAULT);
        main_err(&errptr);
        hyd_freq = 60.0;
    }
    var->hyd_interval = static_cast<int>(60.0 / var->dt * hyd_freq);
    // An output interval shorter than one base step writes every step (the output steps
    // divide by the interval).
    if (var->hyd_interval < 1) var->hyd_interval = 1;

    int map_freq = j.map_freq;
    if (map_freq == 0) {
        map_freq = 360;
        if (!var->super_quiet && mpidata.GetMyId() == 0)
            std::fputs(run_msg::kMapFreqDefault, stdout);
    }
    var->map_interval = static_cast<int>(60.0 / var->dt * map_freq);
    if (var->map_interval == 0) var->map_interval = 1;

    var->outrow = j.outrow;
    var->outcol = j.outcol;
    var->outslope = j.outslope;
    if (var->outslope < 1e-9) {
        raise_error(ERR_OUTSLOPE);
        return;
    }
    var->gridsize = j.gridsize;
    forcing_set_latitude(var, j.latitude);
    var->longitude = j.longitude;
    // Southern and western basins have negative coordinates: only a missing card, or a
    // position off the globe, stops a long-term run.
    if (var->long_term && (!j.latitude_given || !j.longitude_given)) {
        raise_error(ERR_LAT_LON_MISSING);
        return;
    }
    if (var->long_term && !(std::fabs(j.latitude) <= 90.0 && std::fabs(j.longitude) <= 180.0)) {
        raise_error(ERR_STOP, run_msg::kPositionOffGlobe, j.latitude, j.longitude);
        return;
    }
    output_take_time_cards(var, j.gmt, j.qout_cfs);
    var->gmt_given = j.gmt_given;
    var->quiet = j.quiet;
    if (var->long_term && !var->gmt_given) {
        raise_error(ERR_GMT_MISSING);
        return;
    }
    if (!grid_size_usable(var->rows, var->cols, var->gridsize)) return;
    var->grid_rows = var->rows;
    var->grid_cols = var->cols;
}

void main_alloc_and_read(main_var_struct* var) {
    for (const read_row& row : kReadingOrder) {
        if (row.when != nullptr && !row.when(*var)) continue;
        row.run(var);
        if (row.after == after_row::stop_test && errptr.stop == 1) return;
        if (row.after == after_row::code_test && (errptr.code != 0 || errptr.stop == 1)) return;
    }
}
