// Gridded map datasets: the run's map form (one grid file per output time, or an ASCII or
// binary dataset file per variable read by the QRZ pre/post-processor), the fifteen standard
// map datasets opened at start-up, their step and closing records, and the dataset object
// through which the snow-temperature, constituent and nutrient maps are written in whatever
// form the run uses. Called by the start-up chain, the map step and the end of the run.
#pragma once

#include <string>
#include <vector>

#include "framework/deep_ptr.h"
#include "framework/gfile.h"

class main_var_struct;

// Dataset file types returned by get_filetype.
enum dataset_file_type_code : int {
    DATASET_GRID_FILES = 1, // one ESRI ASCII grid file per output time (MAP_TYPE 0)
    DATASET_ASCII = 2,      // ASCII grid dataset (MAP_TYPE 1, 3 and any other value)
    DATASET_BINARY = 3,     // binary grid dataset (MAP_TYPE 2)
    DATASET_TALF = 4,       // TALF dataset (no input selects it)
};

// Number of standard map datasets (indices 0-14).
inline constexpr int kNumStandardMaps = 15;

// One map series written in the run's map form. Binds either a per-cell vector or, in the
// summing modes, one or two [cell][class] arrays whose class sums it writes. The values,
// arrays and mask are borrowed; the file and sum vectors are owned.
class output_2dg_dataset {
  public:
    output_2dg_dataset() = default;
    ~output_2dg_dataset() = default; // the file wrapper closes its stream
    output_2dg_dataset(const output_2dg_dataset&) = delete;
    output_2dg_dataset& operator=(const output_2dg_dataset&) = delete;

    // Binds a per-cell vector (1..cells) and the grid geometry (edges in m; note the order).
    void init_data(const double* values, const int* const* mask, double north, double east,
                   double south, double west, int rows, int cols, double cellsize);
    // Binds a [cell][class] array; each output writes the sum over classes 1..num_classes.
    void init_sed_2d_data(const double* const* first, const int* const* mask, double north,
                          double east, double south, double west, int rows, int cols,
                          double cellsize, int num_classes, int num_cells);
    // Binds two [cell][class] arrays; each output writes the first class sum minus the second.
    void init_sed_2d_diff_data(const double* const* first, const double* const* second,
                               const int* const* mask, double north, double east, double south,
                               double west, int rows, int cols, double cellsize, int num_classes,
                               int num_cells);
    // Sets the map form and names, and opens the dataset file folder+part1 (types 2 and 3). In
    // the grid form a folder that is not there stops the run now, naming `card`, rather than at
    // the first map.
    void init_file(int type, const std::string& folder, const std::string& part1,
                   const std::string& part2, int objid, const std::string& name,
                   const main_var_struct* var, const char* card);
    // Writes one output time (time in elapsed minutes): a step record, or a new grid file.
    void write_ts(double time);
    // Writes the closing record of a dataset file.
    void end_file();
    // Closes the dataset file (the run's file closing).
    void close() { file.close(); }

    // Name of the grid file of the next output time in the grid-file form.
    std::string grid_file_name() const;

    gFILE file;                // dataset file, or the grid file of the current output time
    std::string folder;        // folder (card argument) of the names
    std::string part1;         // first name part (dataset file: folder + part1)
    std::string part2;         // ending of the per-time grid files
    std::string name;          // dataset name
    const double* values = nullptr;        // vector written (borrowed, or one of the sum vectors)
    const double* const* first = nullptr;  // summing mode: first [cell][class] array (borrowed)
    const double* const* second = nullptr; // summing mode: second [cell][class] array (borrowed)
    int num_classes = 0;
    int num_cells = 0;
    int summing = 0;    // 1 in the summing modes
    int difference = 0; // 1 when the difference of the two sums is written
    std::vector<double> first_sum, second_sum, difference_sum; // owned sums, 1..num_cells
    const int* const* mask = nullptr;                          // watershed mask (borrowed)
    double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
    int rows = 0, cols = 0;
    double cellsize = 0.0;
    int dataset_file_type = 0;
    int step_counter = 1; // number of the next per-time grid file
    int talf_handle = 0;
};

// The run's dataset file type (dataset_file_type_code) from map_type, qrz_binary_maps and
// talf_input.
int get_filetype(const main_var_struct* var);
// Start-up step after the inputs are read: opens the standard map datasets that are on, the
// snow-temperature dataset and the nutrient datasets.
void main_mapwrite_startfiles(const main_var_struct* var);
// The dataset files the dataset forms (MAP_TYPE 1 and 2) open at start-up, each with the card
// that names it; none in the grid-file form or with TALF output.
std::vector<std::pair<std::string, const char*>> map_dataset_files(const main_var_struct* var);
// Opens standard dataset `index` (0-14) with its card's file name, OBJID and name.
void Mapwrite_OpenAFile(int index, const main_var_struct* var);
// Opens a dataset file in the run's form (nothing in the grid-file form).
void Mapwrite_OpenAGridFile(int objid, const std::string& file_name, const std::string& name,
                            gFILE& file, int* talf_handle, const main_var_struct* var);
// Opens an ASCII dataset file and writes its header; code 59 when it cannot be opened.
void Mapwrite_OpenQRZGrid(const std::string& file_name, gFILE& file, int objid,
                          const std::string& name, const main_var_struct* var);
// Opens a binary dataset file and writes its 100-byte header; code 59 when it cannot be opened.
void Mapwrite_OpenBinaryGrid(const std::string& file_name, gFILE& file, int objid,
                             const std::string& name, const main_var_struct* var);
// Appends one step record (time in elapsed minutes) of `rows` x `cols` to a dataset file.
void write_QRZ_map(gFILE& file, double time, int rows, int cols, const int* const* mask,
                   const double* values, int binary);
// Writes the closing record of a dataset file: int32 210 when binary, else "ENDDS\n".
void write_QRZ_end(gFILE& file, int binary);
// Sediment map datasets: nothing to open (the standard datasets cover them).
void Mapwrite_OpenTheSedimentFiles(const main_var_struct* var);

// TALF entry points (no TALF support is built; no input selects TALF).
// Creates the grid (and stream) dataset groups; errors 61 and 63 on a negative handle.
void main_talf_firstopen(const main_var_struct* var);
// Creates a TALF map dataset; error 62 on a negative handle.
void Mapwrite_OpenTALFGrid(int objid, const std::string& name, int* talf_handle,
                           const main_var_struct* var);
// Returns a dataset group handle: always 0.
int talf_CreateDatasetGroup(const std::string& file_name, const std::string& group);
// Returns a dataset handle: always 0.
int talf_CreateDataset(int group, int objid, const std::string& name);
// Writes a TALF dataset step: nothing.
void talf_WriteDatasetTimeStep(int handle, double time, int rows, int cols, const int* const* mask,
                               const double* values);
// Writes a TALF stream dataset: nothing.
void talf_WriteStreamDataset(int handle, double time);
