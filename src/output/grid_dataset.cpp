/*
 * Opens and writes the run's map datasets. A table of fifteen standard datasets gives each one's
 * enabling card, file name, file, OBJID and name, and start-up opens the enabled ones in a fixed
 * order once every dataset is shown to have its own file. Each time step can then be written in
 * one of four forms, chosen by get_filetype: a new grid file per step, an ASCII or binary dataset
 * file with one block per step, or a TALF dataset. Each dataset file is closed off with an end
 * marker. output_2dg_dataset keeps pointers to a value array, the mask and the grid extent; its
 * sediment variants first sum class arrays per cell into buffers of their own. Failures are
 * recorded in errptr through raise_error.
 */
#include "output/grid_dataset.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "channel/channel_view.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "input/options.h"
#include "output/constituent_output.h"
#include "output/grid_writers.h"
#include "output/output_messages.h"
#include "output/output_options.h"
#include "output/output_state.h"
#include "quality/quality_options.h"
#include "quality/quality_view.h"
#include "snow/snow_options.h"
#include "snow/snow_view.h"
#include "subsurface/subsurface_view.h"

namespace {

// OBJID and name of the snow-temperature dataset.
constexpr int kSnowTempObjid = 1060;
constexpr const char* kSnowTempName = "Snow_Temperature";
// OBJID and name of the snow-depth dataset of SNOW_SD_FILE.
constexpr int kSnowDepthObjid = 1061;
constexpr const char* kSnowDepthName = "snow_depth";

// Width of the name field of the binary header.
constexpr int kBinaryNameWidth = 40;

// One standard map dataset: its card switch, file name, dataset file, OBJID and name.
struct standard_map {
    // Tells whether the card that enables this dataset is set for the run.
    bool (*on)(const main_var_struct*);
    // Gives the dataset's file, or its folder in the grid-files form, as a C string owned by the
    // options it reads.
    const char* (*file_name)(const main_var_struct*);
    // Gives the output-state file this dataset writes to, by reference, so opening it changes the
    // stored gFILE.
    gFILE& (*file)(const main_var_struct*);
    int objid;
    const char* name;
};

// True when soil erosion is on; each of the three sediment datasets needs this as well as its own
// flag.
bool erosion(const main_var_struct* var) {
    return input_view(var)->sed_flags.soil_erosion != 0;
}

// The card that names each standard dataset's file, by index.
constexpr const char* kStandardMapCards[kNumStandardMaps] = {
    "DEPTH",      "DISCHARGE",  "DIS_RAIN",        "INF_DEPTH",       "RATE_OF_INFIL",
    "SURF_MOIST", "GW_OUTPUT",  "MAX_SED_FLUX",    "NET_SED_VOLUME",  "VOL_SED_SUSP",
    "OV_CON_MAP", "FLOOD_GRID", "GW_RECHARGE_CUM", "GW_RECHARGE_INC", "SNOW_SWE_FILE"};

// The fifteen standard datasets by index.
const standard_map kStandardMaps[kNumStandardMaps] = {
    {[](const main_var_struct* var) { return var->output_opts->depth != 0; },
     [](const main_var_struct* var) -> const char* { return var->output_opts->depth_file.c_str(); },
     [](const main_var_struct* var) -> gFILE& { return var->output->depth_map_fp; }, 1010, "depth"},
    {[](const main_var_struct* var) { return var->output_opts->discharge != 0; },
     [](const main_var_struct* var) -> const char* {
         return var->output_opts->discharge_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->discharge_map_fp; }, 1011,
     "discharge"},
    {[](const main_var_struct* var) { return var->output_opts->dis_rain != 0; },
     [](const main_var_struct* var) -> const char* {
         return var->output_opts->dis_rain_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->dis_rain_map_fp; }, 1012,
     "rain"},
    {[](const main_var_struct* var) { return var->output_opts->inf_depth != 0; },
     [](const main_var_struct* var) -> const char* {
         return var->output_opts->inf_depth_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->inf_depth_map_fp; }, 1013,
     "infiltrated_depth"},
    {[](const main_var_struct* var) { return var->output->rate_of_infil != 0; },
     [](const main_var_struct* var) -> const char* {
         return var->output_opts->rate_of_infil_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->rate_of_infil_map_fp; }, 1014,
     "infiltration_rate"},
    {[](const main_var_struct* var) { return var->output_opts->surf_moist != 0; },
     [](const main_var_struct* var) -> const char* {
         return var->output_opts->surf_moist_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->surf_moist_map_fp; }, 1015,
     "surface_moisture"},
    {[](const main_var_struct* var) { return subsurface_view(var)->gw_output != 0; },
     [](const main_var_struct* var) -> const char* {
         return subsurface_view(var)->gw_output_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->gw_output_map_fp; }, 1016,
     "groundwater_head"},
    {[](const main_var_struct* var) {
         return erosion(var) && input_view(var)->sed_flags.max_sed_flux != 0;
     },
     [](const main_var_struct* var) -> const char* {
         return var->quality_opts->max_sed_flux.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->max_sed_flux_fp; }, 1017,
     "sediment_flux"},
    {[](const main_var_struct* var) {
         return erosion(var) && input_view(var)->sed_flags.net_sed_volume != 0;
     },
     [](const main_var_struct* var) -> const char* {
         return var->quality_opts->net_sed_volume.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->net_sed_volume_fp; }, 1018,
     "sediment_volume"},
    {[](const main_var_struct* var) {
         return erosion(var) && input_view(var)->sed_flags.vol_sed_susp != 0;
     },
     [](const main_var_struct* var) -> const char* {
         return var->quality_opts->vol_sed_susp.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->vol_sed_susp_fp; }, 1019,
     "suspended_sediment_conc"},
    {[](const main_var_struct* var) {
         return quality_view(var)->ov_con_trans != 0 && var->quality_opts->ov_con_map != 0;
     },
     [](const main_var_struct* var) -> const char* {
         return var->quality_opts->ov_con_map_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->ov_con_map_fp; }, 1020,
     "contaminant_conc"},
    {[](const main_var_struct* var) { return var->output_opts->flood_grid != 0; },
     [](const main_var_struct* var) -> const char* {
         return var->output_opts->flood_grid_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->flood_grid_fp; }, 1021,
     "flood_grid"},
    {[](const main_var_struct* var) { return var->output_opts->gw_recharge_cum != 0; },
     [](const main_var_struct* var) -> const char* {
         return var->output_opts->gw_recharge_cum_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->gw_recharge_cum_map_fp; }, 1022,
     "gw_recharge_cum"},
    {[](const main_var_struct* var) { return var->output_opts->gw_recharge_inc != 0; },
     [](const main_var_struct* var) -> const char* {
         return var->output_opts->gw_recharge_inc_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->gw_recharge_inc_map_fp; }, 1023,
     "gw_recharge_inc"},
    {[](const main_var_struct* var) { return var->snow_opts->snow_swe_file_given != 0; },
     [](const main_var_struct* var) -> const char* {
         return var->snow_opts->snow_swe_file.c_str();
     },
     [](const main_var_struct* var) -> gFILE& { return var->output->snow_swe_map_fp; }, 1024,
     "snow_water_equivalent"},
};

// Order in which start-up opens the standard datasets.
constexpr int kOpenOrder[kNumStandardMaps] = {0, 1, 2, 12, 13, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14};

// Records an output file that cannot be opened; the driver reports it after the step, so
// with several failures the last name is the one reported.
void output_open_failed(const std::string& file_name) {
    // The file name is stored in errptr before raise_error so that the later report can name the
    // file.
    errptr.file = file_name;
    raise_error(ERR_OUTPUT_OPEN);
}

// Writes the raw bytes of value at the width of T in host byte order; callers give T explicitly
// (int32_t, int16_t, double) to fix each field's width.
template <typename T> void put_binary(FILE* fp, T value) {
    std::fwrite(&value, sizeof value, 1, fp);
}

} // namespace

// ---- Dataset files ---------------------------------------------------------------------

int get_filetype(const main_var_struct* var) {
    // Tested in this order, so a set map_type wins over binary and TALF, and binary wins over
    // TALF; when none is set the result is ASCII.
    if (input_view(var)->map_type != 0) return DATASET_GRID_FILES;
    if (input_view(var)->qrz_binary_maps != 0) return DATASET_BINARY;
    if (input_view(var)->talf_input != 0) return DATASET_TALF;
    return DATASET_ASCII;
}

void Mapwrite_OpenQRZGrid(const std::string& file_name, gFILE& file, int objid,
                          const std::string& name, const main_var_struct* var) {
    // If the open fails, the error is recorded and no header is written; write_QRZ_map and
    // write_QRZ_end skip a file whose stream is null.
    if (!file.open(file_name, "w")) {
        output_open_failed(file_name);
        return;
    }
    // ND and NC both get the full grid count, masked cells included: 10 rows by 20 columns gives
    // 200.
    const int cells = var->map_rows * var->map_cols;
    std::fprintf(file, "DATASET\nOBJTYPE grid2d\nBEGSCL\nOBJID %d\nND %d\nNC %d\nNAME %s\n", objid,
                 cells, cells, name.c_str());
}

void Mapwrite_OpenBinaryGrid(const std::string& file_name, gFILE& file, int objid,
                             const std::string& name, const main_var_struct* var) {
    if (!file.open(file_name, "wb")) {
        output_open_failed(file_name);
        return;
    }
    FILE* fp = file.get_fp();
    const int32_t cells = var->map_rows * var->map_cols;
    // The header is a fixed list of 32-bit integers in which only objid and the cell count vary;
    // the cell count appears twice.
    const int32_t head[] = {3000, 100,   4,   110,   8,   120,   2,  130,
                            160,  objid, 170, cells, 180, cells, 190};
    for (int32_t var : head)
        put_binary(fp, var);
    // The name goes into a zero-filled 40-byte field, so a longer name is cut at 40 bytes with no
    // terminator and a shorter one is padded with zeros.
    char field[kBinaryNameWidth] = {};
    std::memcpy(field, name.data(), std::min<size_t>(name.size(), kBinaryNameWidth));
    std::fwrite(field, 1, kBinaryNameWidth, fp);
}

// Writes one time step: a marker, the time, one active flag per cell row by row, then one value
// per cell. mask is indexed 1..rows and 1..cols. values holds only the active cells, in row-major
// order from index 1, and inactive cells are written as 0.
void write_QRZ_map(gFILE& file, double time, int rows, int cols, const int* const* mask,
                   const double* values, int binary) {
    FILE* fp = file.get_fp();
    if (fp == nullptr) return;
    if (binary != 0) {
        put_binary<int32_t>(fp, 200);
        put_binary<int16_t>(fp, 1);
        put_binary<double>(fp, time);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                put_binary<int16_t>(fp, mask[r][c] != 0 ? 1 : 0);
        // next moves forward only at active cells: with mask rows {1,0} and {1,1}, the cells get
        // values[1], 0, values[2], values[3].
        int next = 1;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c)
                put_binary<double>(fp, mask[r][c] != 0 ? values[next++] : 0.0);
        return;
    }
    // The ASCII form uses the same layout as text, with one number per line.
    std::fprintf(fp, "TS 1 %lf\n", time);
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            std::fputs(mask[r][c] != 0 ? "1\n" : "0\n", fp);
    int next = 1;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            std::fprintf(fp, "%lf\n", mask[r][c] != 0 ? values[next++] : 0.0);
}

// Closes off a dataset with the end marker of its form; a file without an open stream is left
// alone.
void write_QRZ_end(gFILE& file, int binary) {
    FILE* fp = file.get_fp();
    if (fp == nullptr) return;
    if (binary != 0)
        put_binary<int32_t>(fp, 210);
    else
        std::fputs("ENDDS\n", fp);
}

// Binary is tested first, then TALF. With neither set and map_type set, nothing is opened here,
// since that form writes a new file per step in write_ts.
void Mapwrite_OpenAGridFile(int objid, const std::string& file_name, const std::string& name,
                            gFILE& file, int* talf_handle, const main_var_struct* var) {
    if (input_view(var)->qrz_binary_maps != 0)
        Mapwrite_OpenBinaryGrid(file_name, file, objid, name, var);
    else if (input_view(var)->talf_input != 0) {
        // The TALF groups are created on first use only, guarded by talf_opened, so every later
        // dataset reuses the same groups.
        if (var->output->talf_opened == 0) main_talf_firstopen(var);
        Mapwrite_OpenTALFGrid(objid, name, talf_handle, var);
    } else if (input_view(var)->map_type == 0)
        Mapwrite_OpenQRZGrid(file_name, file, objid, name, var);
}

void Mapwrite_OpenAFile(int index, const main_var_struct* var) {
    // An index outside the table is ignored.
    if (index < 0 || index >= kNumStandardMaps) return;
    const standard_map& m = kStandardMaps[index];
    // Each standard dataset keeps its TALF handle in map_talf_handles at its own table index,
    // whatever order it was opened in.
    Mapwrite_OpenAGridFile(m.objid, m.file_name(var), m.name, m.file(var),
                           &var->output->map_talf_handles[index], var);
}

void Mapwrite_OpenTheSedimentFiles(const main_var_struct*) {}

namespace {

// In the dataset forms every map card names a file of its own: two datasets written into one
// file would interleave (the grid form's cards may share a folder, which users carry over).
bool dataset_files_distinct(const main_var_struct* var) {
    if (input_view(var)->map_type != 0) return true;
    // Collects the file name and dataset name of every enabled standard dataset, plus snow depth
    // and snow temperature when they are on.
    std::vector<std::pair<std::string, const char*>> files;
    for (const standard_map& m : kStandardMaps)
        if (m.on(var)) files.emplace_back(m.file_name(var), m.name);
    if (var->snow_opts->snow_sd_file_given != 0)
        files.emplace_back(var->snow_opts->snow_sd_file, kSnowDepthName);
    if (var->snow_opts->snow_temp != 0)
        files.emplace_back(var->snow_opts->snow_temp_file, kSnowTempName);
    // Every pair is compared as exact strings, with at most seventeen entries. The first match
    // stops the run, naming both datasets and the shared file.
    for (size_t a = 0; a < files.size(); ++a)
        for (size_t b = a + 1; b < files.size(); ++b)
            if (files[a].first == files[b].first) {
                raise_error(ERR_STOP, output_msg::kMapDatasetsShareFile, files[a].second, files[b].second,
                            files[a].first.c_str());
                return false;
            }
    return true;
}

} // namespace

// Lists each enabled dataset's file with the card that names it, for the ASCII and binary forms
// only; the grid-files and TALF forms get an empty list. Snow depth is listed only in a long-term
// run.
std::vector<std::pair<std::string, const char*>> map_dataset_files(const main_var_struct* var) {
    std::vector<std::pair<std::string, const char*>> files;
    if (input_view(var)->map_type != 0 || input_view(var)->talf_input != 0) return files;
    for (int i = 0; i < kNumStandardMaps; ++i)
        if (kStandardMaps[i].on(var))
            files.emplace_back(kStandardMaps[i].file_name(var), kStandardMapCards[i]);
    if (var->snow_opts->snow_sd_file_given != 0 && var->long_term != 0)
        files.emplace_back(var->snow_opts->snow_sd_file, "SNOW_SD_FILE");
    if (var->snow_opts->snow_temp != 0)
        files.emplace_back(var->snow_opts->snow_temp_file, "SNOW_TEMP");
    return files;
}

// Opens every enabled dataset at start-up. It returns before opening anything when the
// concentration map has no constituent or when two datasets share a file.
void main_mapwrite_startfiles(const main_var_struct* var) {
    // The concentration map shows constituent 1: a run without one would write nothing.
    if (quality_view(var)->ov_con_trans != 0 && var->quality_opts->ov_con_map != 0 &&
        quality_view(var)->num_constituents < 1) {
        raise_error(ERR_STOP, "%s", output_msg::kConMapWithoutConstituent);
        return;
    }
    if (!dataset_files_distinct(var)) return;
    // Datasets are opened in kOpenOrder, with the two recharge datasets right after rain, rather
    // than in table order.
    for (int index : kOpenOrder)
        if (kStandardMaps[index].on(var)) Mapwrite_OpenAFile(index, var);
    // Snow depth has a dataset of its own in the dataset forms, as snow water has.
    if (var->snow_opts->snow_sd_file_given != 0 && var->long_term != 0) {
        // The snow-depth TALF handle is a local, so it is dropped once the open returns.
        int talf_handle = 0;
        Mapwrite_OpenAGridFile(kSnowDepthObjid, var->snow_opts->snow_sd_file, kSnowDepthName,
                               var->output->snow_sd_map_fp, &talf_handle, var);
    }
    if (var->snow_opts->snow_temp != 0) {
        // Only a pointer to ATI_2 is stored, so each write_ts shows the values as they are at that
        // time. This dataset takes its size from grid_rows and grid_cols, while the standard
        // headers use map_rows and map_cols.
        var->output->snow_temp_dataset.init_data(snow_view(var)->ATI_2, var->mask, var->north,
                                                 var->east, var->south, var->west, var->grid_rows,
                                                 var->grid_cols, var->gridsize);
        // part1 and part2 are empty, so in the grid-files form each step's file is
        // folder/Snow_Temperature.NNNN.
        var->output->snow_temp_dataset.init_file(get_filetype(var), var->snow_opts->snow_temp_file,
                                                 "", "", kSnowTempObjid, kSnowTempName, var,
                                                 "SNOW_TEMP");
    }
    if (var->quality_opts->nutrients != 0)
        Mapwrite_OpenTheNutrientFiles(var->quality_opts->nutr.get(), var);
    if (input_view(var)->sed_flags.net_sed_volume != 0) Mapwrite_OpenTheSedimentFiles(var);
}

// ---- TALF entry points -----------------------------------------------------------------

int talf_CreateDatasetGroup(const std::string&, const std::string&) {
    return 0;
}
int talf_CreateDataset(int, int, const std::string&) {
    return 0;
}
void talf_WriteDatasetTimeStep(int, double, int, int, const int* const*, const double*) {}
void talf_WriteStreamDataset(int, double) {}

// Creates the grid group, and the stream group only when gst_active is set, both in the TALF input
// file. talf_opened is set even if creation fails, so creation is not tried again.
void main_talf_firstopen(const main_var_struct* var) {
    var->output->talf_grid_group =
        talf_CreateDatasetGroup(input_view(var)->talf_input_file, "grid");
    if (chan_view(var)->gst_active != 0)
        var->output->talf_stream_group =
            talf_CreateDatasetGroup(input_view(var)->talf_input_file, "stream");
    var->output->talf_opened = 1;
    // A negative group id is an error; a grid-group failure is reported in preference to a
    // stream-group failure.
    if (var->output->talf_grid_group < 0) {
        raise_error(ERR_TALF_GRID_GROUP);
    } else if (var->output->talf_stream_group < 0) {
        raise_error(ERR_TALF_STREAM_GROUP);
    }
}

void Mapwrite_OpenTALFGrid(int objid, const std::string& name, int* talf_handle,
                           const main_var_struct* var) {
    *talf_handle = talf_CreateDataset(var->output->talf_grid_group, objid, name);
    // A negative handle means the dataset could not be created.
    if (*talf_handle < 0) {
        raise_error(ERR_TALF_MAP_CREATE);
    }
}

// ---- Dataset object --------------------------------------------------------------------

void output_2dg_dataset::init_data(const double* var, const int* const* m, double n, double e,
                                   double s, double w, int r, int c, double size) {
    // Only pointers are stored, so values and mask must outlive the dataset; write_ts reads them
    // when it is called.
    values = var;
    mask = m;
    north = n;
    east = e;
    south = s;
    west = w;
    rows = r;
    cols = c;
    cellsize = size;
}

void output_2dg_dataset::init_sed_2d_data(const double* const* a, const int* const* m, double n,
                                          double e, double s, double w, int r, int c, double size,
                                          int classes, int cells) {
    // Nothing is passed as values because values is pointed below at first_sum, which write_ts
    // refills each step from the class arrays.
    init_data(nullptr, m, n, e, s, w, r, c, size);
    first = a;
    num_classes = classes;
    num_cells = cells;
    summing = 1;
    // first_sum has cells+1 entries because cells are indexed 1..cells; with zero or negative
    // cells it keeps one entry, so the buffer is never empty.
    first_sum.assign(cells > 0 ? cells + 1 : 1, 0.0);
    // The pointer is taken after assign, because assign may reallocate the buffer.
    values = first_sum.data();
}

void output_2dg_dataset::init_sed_2d_diff_data(const double* const* a, const double* const* b,
                                               const int* const* m, double n, double e, double s,
                                               double w, int r, int c, double size, int classes,
                                               int cells) {
    init_sed_2d_data(a, m, n, e, s, w, r, c, size, classes, cells);
    second = b;
    difference = 1;
    // Both new buffers match first_sum's size, and values is moved to difference_sum, so the map
    // shows the first sum minus the second.
    second_sum.assign(first_sum.size(), 0.0);
    difference_sum.assign(first_sum.size(), 0.0);
    values = difference_sum.data();
}

void output_2dg_dataset::init_file(int type, const std::string& f, const std::string& p1,
                                   const std::string& p2, int objid, const std::string& n,
                                   const main_var_struct* var, const char* card) {
    // In the grid-files form f names a folder. A missing folder stops the run unless a stop is
    // already pending, and the open below is still attempted.
    if (type == DATASET_GRID_FILES && !WriteFolderExists(f) && errptr.stop == 0)
        raise_error(ERR_STOP, output_msg::kMapFolderMissing, f.c_str(), card);
    dataset_file_type = type;
    folder = f;
    part1 = p1;
    part2 = p2;
    name = n;
    // The dataset forms open the file named by folder followed by part1.
    Mapwrite_OpenAGridFile(objid, folder + part1, name, file, &talf_handle, var);
}

// Builds folder/name + part1 + .NNNN + part2, adding a slash when the folder lacks one: step 7 of
// Snow_Temperature in folder out gives out/Snow_Temperature.0007. %04d pads to four digits, so
// counts above 9999 simply grow longer.
std::string output_2dg_dataset::grid_file_name() const {
    char number[16];
    std::snprintf(number, sizeof number, ".%04d", step_counter);
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    return path + name + part1 + number + part2;
}

void output_2dg_dataset::write_ts(double time) {
    // A summing dataset first refreshes its buffers with each cell's sum over classes
    // 1..num_classes. For example, classes of 0.2 and 0.3 give 0.5, and with a second sum of 0.1
    // the difference is 0.4.
    if (summing != 0) {
        for (int c = 1; c <= num_cells; ++c) {
            double s1 = 0.0, s2 = 0.0;
            for (int k = 1; k <= num_classes; ++k) {
                s1 += first[c][k];
                if (second != nullptr) s2 += second[c][k];
            }
            first_sum[c] = s1;
            if (second != nullptr) second_sum[c] = s2;
            if (difference != 0) difference_sum[c] = s1 - s2;
        }
    }
    switch (dataset_file_type) {
    // Grid files: each call writes a new file named from step_counter, which rises only after a
    // successful write. A failed open stops the run and is reported at once through main_err.
    case DATASET_GRID_FILES: {
        const std::string path = grid_file_name();
        std::printf(output_msg::kOpeningFile, path.c_str());
        if (!file.open(path, "w")) {
            raise_error(ERR_STOP, output_msg::kCantOpenMap, path.c_str());
            main_err(&errptr);
            return;
        }
        write_grass_map(file, mask, north, south, east, west, rows, cols, values, cellsize);
        file.close();
        ++step_counter;
        break;
    }
    // The ASCII and binary forms add one time step to the dataset file opened at start-up.
    case DATASET_ASCII:
        write_QRZ_map(file, time, rows, cols, mask, values, 0);
        break;
    case DATASET_BINARY:
        write_QRZ_map(file, time, rows, cols, mask, values, 1);
        break;
    // The TALF form passes the step to the dataset handle made by Mapwrite_OpenTALFGrid.
    case DATASET_TALF:
        talf_WriteDatasetTimeStep(talf_handle, time, rows, cols, mask, values);
        break;
    default:
        break;
    }
}

// The binary end marker is chosen only for the binary form; any other form gets the text marker,
// and only if its stream is still open.
void output_2dg_dataset::end_file() {
    write_QRZ_end(file, dataset_file_type == DATASET_BINARY);
}
