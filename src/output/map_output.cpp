/*
 * Writes the run's maps at every map interval. A single table, kMaps, gives for each map its
 * switch, how to form its per-cell vector, its grid folder and stem, and its dataset file. A
 * nonzero map_type writes one ASCII grid file per map and output time; otherwise, when qrz_maps is
 * set, one time-step record is added to each map's dataset. The nutrient, constituent and
 * snow-temperature datasets follow in either form. The vectors share state in output_state: h_dep
 * and qmap must come from alloc_map_arrays before the first map, and the recharge-increment arrays
 * are created on first use.
 */
#include "output/map_output.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "channel/channel_view.h"
#include "forcing/forcing_view.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/threads.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/constituent_output.h"
#include "output/grid_dataset.h"
#include "output/grid_writers.h"
#include "output/output_messages.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "overland/overland_view.h"
#include "quality/erosion.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "quality/sediment.h"
#include "snow/snow_options.h"
#include "snow/snow_view.h"
#include "soil/soil_event.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_view.h"

namespace {

// ---- Vectors formed before writing (null when the run has no such array) ----

const double* depth_vector(const main_var_struct* var) {
    // Null when the overland depth or h_dep was never allocated; that map is then skipped. h_dep
    // is refilled on every call, so it always matches the current step.
    if (overland_view(var)->h == nullptr || var->output->h_dep == nullptr) return nullptr;
    fill_map_depths(var);
    return var->output->h_dep.get();
}

// Discharge magnitude per cell from the face discharges (m3/s).
const double* discharge_vector(const main_var_struct* var) {
    // qmap exists only when alloc_map_arrays saw a discharge map or channel discharge output;
    // otherwise the discharge map is skipped.
    if (var->output->qmap == nullptr || overland_view(var)->qx == nullptr ||
        overland_view(var)->qy == nullptr)
        return nullptr;
    const int n = var->num_cells;
    double* qmap = var->output->qmap.get();
    const double* qx = overland_view(var)->qx;
    const double* qy = overland_view(var)->qy;
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int c = 1; c <= n; ++c)
        qmap[c] = std::sqrt(qx[c] * qx[c] + qy[c] * qy[c]);
    return qmap;
}

// Surface-water concentration of the first constituent (g/m3): the one the overland
// concentration map shows.
const double* first_constituent_conc(const main_var_struct* var) {
    // Constituents are indexed from 1, so ov_conc[1] is the first one. A run with none gives null
    // and the map is skipped.
    if (quality_view(var)->num_constituents < 1) return nullptr;
    return quality_view(var)->ov_conc[1];
}

// The recharge of every cell since the last map time (cm): the soil's cumulative recharge less
// what the last map noted; null when the run keeps no recharge.
const double* recharge_since_map(const main_var_struct* var) {
    // gwrechage is the running total since the start of the run; the increment is taken against
    // the total noted when the previous map was written.
    const double* cum = soil_view(var)->gwrechage.get();
    if (cum == nullptr) return nullptr;
    const int n = var->num_cells;
    output_state& o = *var->output;
    // Both arrays are allocated on the first map time only; later calls reuse them.
    o.recharge_noted.alloc_once(n, "recharge_noted");
    o.recharge_since.alloc_once(n, "recharge_since");
    double* since = o.recharge_since.get();
    const double* noted = o.recharge_noted.get();
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    // For example, a cumulative 5.0 cm with 3.2 cm noted at the last map gives 1.8 cm.
    for (int c = 1; c <= n; ++c)
        since[c] = cum[c] - noted[c];
    return since;
}

// Once that map is written, the cumulative recharge is noted for the next one.
void note_recharge(const main_var_struct* var) {
    // Runs only as the written hook of MAP_GW_INC. recharge_since_map has then already returned
    // non-null, so recharge_noted exists. Noting after the write keeps the next map's increment
    // covering exactly the span between the two map times.
    const int n = var->num_cells;
    double* noted = var->output->recharge_noted.get();
    const double* cum = soil_view(var)->gwrechage.get();
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int c = 1; c <= n; ++c)
        noted[c] = cum[c];
}

// Gate shared by the three sediment maps: none of them is written unless soil erosion is on.
bool erosion(const main_var_struct* var) {
    return input_view(var)->sed_flags.soil_erosion != 0;
}

// One map output: its switch, the vector it writes, where the grid files go and the dataset
// file of the dataset forms.
struct map_row {
    // The map's switch. When it is off, the map is neither written, folder-checked nor listed.
    bool (*on)(const main_var_struct*);
    // the dataset forms write this map only in long-term runs
    bool long_term_datasets;
    // Returns the values indexed from 1 by cell; null skips the map for this output time.
    const double* (*vector)(const main_var_struct*);
    // run after the map is written (null: nothing)
    void (*written)(const main_var_struct*);
    // folder of the grid files (card argument); null: no grid file
    const char* (*folder)(const main_var_struct*);
    const char* stem;
    // stem used instead when the folder ends in '/' (null: the same stem)
    const char* stem_after_slash;
    // printed when the grid file cannot be opened (null: nothing printed)
    const char* open_failure;
    // Open dataset stream that write_QRZ_map appends a step record to.
    gFILE& (*dataset)(const main_var_struct*);
};

// Indexes both kMaps and kMapCards, which must stay in this order. A new map also needs an entry
// in kGridFileOrder and kDatasetOrder, or it is never written in that form.
enum map_id {
    MAP_DEPTH,
    MAP_SWE,
    MAP_SNOW_DEPTH,
    MAP_DISCHARGE,
    MAP_RAIN,
    MAP_INF_DEPTH,
    MAP_INF_RATE,
    MAP_SURF_MOIST,
    MAP_SED_FLUX,
    MAP_GW_HEAD,
    MAP_GW_CUM,
    MAP_GW_INC,
    MAP_NET_SED,
    MAP_SUSP_SED,
    MAP_CON,
    kNumMaps
};

using V = const main_var_struct;

// Entries follow map_id order. Each lambda reads only var, so the table can stay a constant.
const map_row kMaps[kNumMaps] = {
    // MAP_DEPTH
    {[](const V* var) { return var->output_opts->depth != 0; }, false, depth_vector, nullptr,
     [](const V* var) -> const char* { return var->output_opts->depth_file.c_str(); }, "depth.",
     nullptr, output_msg::kMapDepth, [](V* var) -> gFILE& { return var->output->depth_map_fp; }},
    // MAP_SWE
    {[](const V* var) { return var->snow_opts->snow_swe_file_given != 0; }, true,
     [](V* var) -> const double* { return snow_view(var)->snowdepth.get(); }, nullptr,
     [](const V* var) -> const char* { return var->snow_opts->snow_swe_file.c_str(); }, "swe.",
     nullptr, nullptr, [](V* var) -> gFILE& { return var->output->snow_swe_map_fp; }},
    // MAP_SNOW_DEPTH
    {[](const V* var) { return var->snow_opts->snow_sd_file_given != 0; }, true,
     [](V* var) -> const double* { return snow_view(var)->snowdepth_m.get(); }, nullptr,
     [](const V* var) -> const char* { return var->snow_opts->snow_sd_file.c_str(); }, "sd.",
     nullptr, output_msg::kMapSnowDepth,
     [](V* var) -> gFILE& { return var->output->snow_sd_map_fp; }},
    // MAP_DISCHARGE
    {[](const V* var) { return var->output_opts->discharge != 0; }, false, discharge_vector,
     nullptr, [](const V* var) -> const char* { return var->output_opts->discharge_file.c_str(); },
     "discharge.", nullptr, output_msg::kMapDischarge,
     [](V* var) -> gFILE& { return var->output->discharge_map_fp; }},
    // MAP_RAIN
    {[](const V* var) { return var->output_opts->dis_rain != 0; }, false,
     [](V* var) -> const double* { return forcing_view(var)->ri.get(); }, nullptr,
     [](const V* var) -> const char* { return var->output_opts->dis_rain_file.c_str(); }, "rain.",
     nullptr, output_msg::kMapRain, [](V* var) -> gFILE& { return var->output->dis_rain_map_fp; }},
    // MAP_INF_DEPTH
    {[](const V* var) { return var->output_opts->inf_depth != 0; }, false,
     [](V* var) -> const double* { return soil_view(var)->infdep_all.get(); }, nullptr,
     [](const V* var) -> const char* { return var->output_opts->inf_depth_file.c_str(); },
     "infdep.", nullptr, output_msg::kMapInfDepth,
     [](V* var) -> gFILE& { return var->output->inf_depth_map_fp; }},
    // MAP_INF_RATE
    {[](const V* var) { return var->output->rate_of_infil != 0; }, false,
     [](V* var) -> const double* { return soil_view(var)->fav.get(); }, nullptr,
     [](const V* var) -> const char* { return var->output_opts->rate_of_infil_file.c_str(); },
     "infrate.", nullptr, output_msg::kMapInfRate,
     [](V* var) -> gFILE& { return var->output->rate_of_infil_map_fp; }},
    // MAP_SURF_MOIST
    {[](const V* var) { return var->output_opts->surf_moist != 0; }, false,
     [](V* var) -> const double* { return soil_view(var)->theta_all.get(); }, nullptr,
     [](const V* var) -> const char* { return var->output_opts->surf_moist_file.c_str(); },
     "smoist.", "surf.", output_msg::kMapSurfMoist,
     [](V* var) -> gFILE& { return var->output->surf_moist_map_fp; }},
    // MAP_SED_FLUX
    {[](const V* var) { return erosion(var) && input_view(var)->sed_flags.max_sed_flux != 0; },
     false,
     [](V* var) -> const double* {
         // The maximum sediment flux map needs the overland sediment state with its ov_qsmax
         // array. It then writes the totals in ov_qsmax_total.
         const ov_sed_var_struct* s = quality_view(var)->ov_sed.get();
         return s != nullptr && s->ov_qsmax != nullptr ? s->ov_qsmax_total.get() : nullptr;
     },
     nullptr, [](const V* var) -> const char* { return var->quality_opts->max_sed_flux.c_str(); },
     "max_sed_flux.", nullptr, output_msg::kMapSedFlux,
     [](V* var) -> gFILE& { return var->output->max_sed_flux_fp; }},
    // MAP_GW_HEAD
    {[](const V* var) { return subsurface_view(var)->gw_output != 0; }, false,
     [](V* var) -> const double* { return subsurface_view(var)->elevgw.get(); }, nullptr,
     [](const V* var) -> const char* { return subsurface_view(var)->gw_output_file.c_str(); },
     "gw_head.", nullptr, output_msg::kMapGwHead,
     [](V* var) -> gFILE& { return var->output->gw_output_map_fp; }},
    // MAP_GW_CUM
    {[](const V* var) { return var->output_opts->gw_recharge_cum != 0; }, false,
     [](V* var) -> const double* { return soil_view(var)->gwrechage.get(); }, nullptr,
     [](const V* var) -> const char* { return var->output_opts->gw_recharge_cum_file.c_str(); },
     "gwrechargecum.", nullptr, output_msg::kMapGwCum,
     [](V* var) -> gFILE& { return var->output->gw_recharge_cum_map_fp; }},
    // MAP_GW_INC
    {[](const V* var) { return var->output_opts->gw_recharge_inc != 0; }, false, recharge_since_map,
     note_recharge,
     [](const V* var) -> const char* { return var->output_opts->gw_recharge_inc_file.c_str(); },
     "gwrechargeinc.", nullptr, output_msg::kMapGwInc,
     [](V* var) -> gFILE& { return var->output->gw_recharge_inc_map_fp; }},
    // MAP_NET_SED
    {[](const V* var) { return erosion(var) && input_view(var)->sed_flags.net_sed_volume != 0; },
     false,
     [](V* var) -> const double* {
         // The net volume is written only when ov_qsvol exists.
         const ov_sed_var_struct* s = quality_view(var)->ov_sed.get();
         return s != nullptr && s->ov_qsvol != nullptr ? s->ov_net_sed.get() : nullptr;
     },
     nullptr, [](const V* var) -> const char* { return var->quality_opts->net_sed_volume.c_str(); },
     "net_sed_volume.", nullptr, nullptr,
     [](V* var) -> gFILE& { return var->output->net_sed_volume_fp; }},
    // MAP_SUSP_SED
    {[](const V* var) { return erosion(var) && input_view(var)->sed_flags.vol_sed_susp != 0; },
     false,
     [](V* var) -> const double* {
         // The suspended-sediment map writes ov_conc only when vol_sed exists.
         const ov_sed_var_struct* s = quality_view(var)->ov_sed.get();
         return s != nullptr && s->vol_sed != nullptr ? s->ov_conc.get() : nullptr;
     },
     nullptr, [](const V* var) -> const char* { return var->quality_opts->vol_sed_susp.c_str(); },
     "vol_sed_susp.", nullptr, output_msg::kMapSuspSed,
     [](V* var) -> gFILE& { return var->output->vol_sed_susp_fp; }},
    // MAP_CON
    {[](const V* var) {
         // Constituent transport must be on as well as the map card, because ov_conc is indexed by
         // constituent.
         return quality_view(var)->ov_con_trans != 0 && var->quality_opts->ov_con_map != 0;
     },
     false, first_constituent_conc, nullptr,
     [](const V* var) -> const char* { return var->quality_opts->ov_con_map_file.c_str(); },
     "contaminant_conc.", nullptr, output_msg::kMapConc,
     [](V* var) -> gFILE& { return var->output->ov_con_map_fp; }},
};

// Order used for writing the grid files, checking their folders and listing them.
constexpr map_id kGridFileOrder[] = {MAP_DEPTH,    MAP_SWE,       MAP_SNOW_DEPTH, MAP_DISCHARGE,
                                     MAP_RAIN,     MAP_INF_DEPTH, MAP_INF_RATE,   MAP_SURF_MOIST,
                                     MAP_SED_FLUX, MAP_GW_HEAD,   MAP_GW_CUM,     MAP_GW_INC,
                                     MAP_NET_SED,  MAP_SUSP_SED,  MAP_CON};
// Dataset records go in this order, which differs from the grid order: groundwater head follows
// discharge, and the recharge maps come before infiltration.
constexpr map_id kDatasetOrder[] = {MAP_DEPTH,     MAP_SWE,      MAP_SNOW_DEPTH, MAP_DISCHARGE,
                                    MAP_GW_HEAD,   MAP_RAIN,     MAP_GW_CUM,     MAP_GW_INC,
                                    MAP_INF_DEPTH, MAP_INF_RATE, MAP_SURF_MOIST, MAP_SED_FLUX,
                                    MAP_NET_SED,   MAP_SUSP_SED, MAP_CON};

// The card that names each map's folder.
constexpr const char* kMapCards[kNumMaps] = {
    "DEPTH",           "SNOW_SWE_FILE",   "SNOW_SD_FILE",   "DISCHARGE",    "DIS_RAIN",
    "INF_DEPTH",       "RATE_OF_INFIL",   "SURF_MOIST",     "MAX_SED_FLUX", "GW_OUTPUT",
    "GW_RECHARGE_CUM", "GW_RECHARGE_INC", "NET_SED_VOLUME", "VOL_SED_SUSP", "OV_CON_MAP"};

// Name of a grid file: folder, '/' unless the folder is empty or ends in one, stem, the map
// number in four digits and ".asc".
std::string grid_file_name(const map_row& row, int number, const main_var_struct* var) {
    // For example, folder "out" and number 7 give "out/depth.0007.asc". Folder "out/" gives
    // "out/surf.0007.asc" for the surface-moisture map, whose stem changes after a slash. An empty
    // folder gives "depth.0007.asc". Numbers above 9999 print with more digits.
    std::string name = row.folder(var);
    const bool slash = !name.empty() && name.back() == '/';
    if (!name.empty() && !slash) name += '/';
    name += slash && row.stem_after_slash != nullptr ? row.stem_after_slash : row.stem;
    char tail[32];
    std::snprintf(tail, sizeof tail, "%04d.asc", number);
    return name + tail;
}

// Writes the grid files of one output time; false when one could not be opened (the run
// then stops and nothing later in the step is written).
bool write_grid_files(const main_var_struct* var) {
    // Incremented once per output time, before any file is opened. Every grid file of that time
    // shares the number, even when some maps are skipped.
    ++var->output->map_file_count;
    for (map_id id : kGridFileOrder) {
        const map_row& row = kMaps[id];
        if (!row.on(var)) continue;
        const double* values = row.vector(var);
        if (values == nullptr) continue;
        const std::string name = grid_file_name(row, var->output->map_file_count, var);
        std::printf(output_msg::kOpeningFile, name.c_str());
        gFILE file;
        // The map's own message is used when it has one, otherwise a bare stop. main_err then
        // handles errptr, and the false return keeps mainloop_write_maps from writing anything
        // more.
        if (!file.open(name, "w")) {
            if (row.open_failure != nullptr)
                raise_error(ERR_STOP, row.open_failure, name.c_str());
            else
                raise_error(ERR_STOP);
            main_err(&errptr);
            return false;
        }
        // Writes the values within the run's mask and bounds at cell size gridsize.
        write_grass_map(file, var->mask, var->north, var->south, var->east, var->west, var->map_rows,
                        var->map_cols, values, var->gridsize);
        file.close();
        // The hook runs only after the file is closed, so a failed open leaves the recharge note
        // unchanged.
        if (row.written != nullptr) row.written(var);
    }
    return true;
}

void write_dataset_steps(const main_var_struct* var) {
    for (map_id id : kDatasetOrder) {
        const map_row& row = kMaps[id];
        // The snow water equivalent and snow depth maps go to their datasets only in long-term
        // runs.
        if (!row.on(var) || (row.long_term_datasets && var->long_term == 0)) continue;
        const double* values = row.vector(var);
        if (values == nullptr) continue;
        // Each record is stamped with the elapsed minutes; qrz_binary_maps is passed through to
        // choose how the record is stored.
        write_QRZ_map(row.dataset(var), var->elapsed_min, var->map_rows, var->map_cols, var->mask,
                      values, input_view(var)->qrz_binary_maps);
        if (row.written != nullptr) row.written(var);
    }
}

} // namespace

int map_check_grid_folders(const main_var_struct* var) {
    // The dataset forms have no grid folders, so nothing is checked and 0 is returned.
    if (input_view(var)->map_type == 0) return 0;
    int missing = 0;
    for (map_id id : kGridFileOrder) {
        const map_row& row = kMaps[id];
        if (!row.on(var)) continue;
        const char* folder = row.folder(var);
        // Only the folders of maps that are switched on are checked; a missing folder is reported,
        // not created.
        if (WriteFolderExists(folder)) continue;
        std::printf(output_msg::kMapFolderMissing, folder, kMapCards[id]);
        ++missing;
    }
    return missing;
}

// Dataset files come first and are listed in every form. Grid folders are added only when map_type
// is nonzero.
std::vector<map_output_file> map_output_files(const main_var_struct* var) {
    std::vector<map_output_file> files;
    for (const auto& [name, card] : map_dataset_files(var))
        files.push_back({card, name, ""});
    if (input_view(var)->map_type == 0) return files;
    for (map_id id : kGridFileOrder) {
        const map_row& row = kMaps[id];
        if (!row.on(var)) continue;
        const std::string folder = row.folder(var);
        const bool slash = !folder.empty() && folder.back() == '/';
        files.push_back(
            {kMapCards[id], folder,
             slash && row.stem_after_slash != nullptr ? row.stem_after_slash : row.stem});
    }
    // The grid form writes the flood map at the end, as a file of its own.
    if (var->output_opts->flood_grid != 0)
        files.push_back({"FLOOD_GRID", var->output_opts->flood_grid_file, ""});
    return files;
}

double map_cell_depth(const main_var_struct* var, int c) {
    // The lake surface is used only when lakes exist and their mask and elevations are allocated.
    if (chan_view(var)->lakes_present != 0 && chan_view(var)->lake_mask != nullptr &&
        chan_view(var)->lake_elev != nullptr) {
        const int lake = chan_view(var)->lake_mask[c];
        // Only a mask value from 1 to num_lakes counts as a lake. For example, lake surface 102.5
        // m over ground 100.0 m gives 2.5 m. Zero or any other value falls through to the overland
        // depth.
        if (lake > 0 && lake <= chan_view(var)->num_lakes)
            return chan_view(var)->lake_elev[lake] - var->elev[c];
    }
    return overland_view(var)->h[c];
}

void alloc_map_arrays(const main_var_struct* var) {
    const int n = var->num_cells;
    // alloc_once leaves an array that already exists untouched, so repeated start-up calls are
    // harmless.
    var->output->h_dep.alloc_once(n, "h_dep");
    if (var->output_opts->discharge || var->output->chan_discharge)
        var->output->qmap.alloc_once(n, "qmap");
}

void fill_map_depths(const main_var_struct* var) {
    const int n = var->num_cells;
    double* out = var->output->h_dep.get();
#pragma omp parallel for schedule(static) if (n >= kParallelLight)
    for (int c = 1; c <= n; ++c)
        out[c] = map_cell_depth(var, c);
}

bool map_output_due(const main_var_struct* var) {
    // An interval below 1 is treated as 1, which writes every step. With interval 10, steps 1, 11,
    // 21 and so on are due. Only partition rank 0 writes.
    const int interval = var->map_interval < 1 ? 1 : var->map_interval;
    return (var->step - 1) % interval == 0 && my_partition_rank() == 0;
}

void mainloop_write_maps(const main_var_struct* var) {
    if (!map_output_due(var)) return;

    if (input_view(var)->map_type != 0) {
        // A grid file that cannot be opened ends the step here. The nutrient, constituent and snow
        // datasets are then not written either.
        if (!write_grid_files(var)) return;
    } else if (input_view(var)->qrz_maps != 0) {
        write_dataset_steps(var);
    }

    // These outputs follow in both forms, and also when neither grid nor dataset maps are on.
    if (var->quality_opts->nutrients != 0) ntr_WriteNutrients(var);
    // Rows are indexed from 1. Each row's entries 1 and 2 get a record. The loop stops at the
    // first null row or once an error has set stop.
    for (int c = 1; c <= var->output->num_ov_contam_datasets && errptr.stop == 0; ++c) {
        output_2dg_dataset* row = var->output->ov_contam_datasets[c];
        if (row == nullptr) break;
        row[1].write_ts(var->elapsed_min);
        row[2].write_ts(var->elapsed_min);
    }
    if (var->snow_opts->snow_temp != 0 && errptr.stop == 0)
        var->output->snow_temp_dataset.write_ts(var->elapsed_min);
}
