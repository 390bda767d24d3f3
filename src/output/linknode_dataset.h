// Link-node datasets: text files holding one value per computational node of every channel
// (or storm-sewer) link at a series of output times, read by the QRZ pre/post-processor.
// The header, channel and storm-sewer record writers, the start-up step that writes the
// headers of the channel and storm-sewer outputs, and the dataset object of the constituent
// and nutrient datasets. Called by the start-up chain, the hydrograph step, the map step's
// nutrient datasets and the end of the run. A closed file receives nothing.
#pragma once

#include <string>

#include "framework/calendar.h"
#include "framework/flex_array.h"
#include "framework/gfile.h"

class main_var_struct;

// Type of a link-node dataset; selects the keyword line of its header.
enum link_node_type : int {
    LN_STREAM_DEPTH = 0,
    LN_STREAM_FLOW = 1,
    LN_STREAM_STAGE = 2,
    LN_STREAM_VELOCITY = 3,
    LN_FLOOD_STREAM_DEPTH = 4,
    LN_SUPERLINK_FLOW = 5,
    LN_SUPERLINK_HEAD = 6,
    LN_SUPERLINK_TILE_FLOW = 7,
    LN_NO2_MASS = 8, // nutrient species k mass: k + 7
    LN_DO_MASS = 16,
    LN_NO2_CONC = 17, // nutrient species k concentration: k + 16
    LN_DO_CONC = 25,
    LN_MASS = 26,
    LN_CONCENTRATION = 27,
    LN_TOTAL_NITROGEN = 28,
    LN_TOTAL_KJELDAHL_NITROGEN = 29,
    LN_TOTAL_PHOSPHORUS = 30,
    LN_STREAM_SED_FLUX = 31,
};

// Time fields of a header: the interval between records (minutes), the number of records
// and the start stamp (day, month, year, hour, minute, second).
struct ln_header_times {
    int time_step = 0;
    int num_ts = 0;
    int d1 = 0, d2 = 0, d3 = 0, d4 = 0, d5 = 0, d6 = 0;
};

// Header times of a dataset written every `interval` base steps of the run `var`: the
// interval in whole minutes, the run length divided by it (0 when the interval is below one
// minute) and the run state's current date and time (at start-up the run's start).
ln_header_times ln_header_times_for(const main_var_struct* var, int interval);

// Writes a header: the keyword line of `type` (none outside 0-31), NUM_LINKS, TIME_STEP,
// NUM_TS and START_TIME.
void WriteLNHeader(gFILE& file, int type, int num_links, int time_step, int num_ts, int d1, int d2,
                   int d3, int d4, int d5, int d6);
// Writes one channel record. A: valid nodes per link; B: nodes printed per link (may be
// null); values and second: [node][link]; kind 0 values, 1 values - second, 2 values /
// second (0 where second <= 1e-7); lake values are indexed by lake2link of a lake link.
void WriteLNTimeStep(gFILE& file, int num_links, const int* A, const int* B, const int* ltype,
                     int ts, const double* const* values, const double* const* second, int kind,
                     const int* lake2link, const double* lake_values);
// Writes one storm-sewer record of count[i] (+1 unless exact_count) values per link, the
// second array added when add_second is set; each line announces the number it holds.
void WriteSuperlinkLNTimeStep(gFILE& file, int num_links, const int* count, int ts,
                              const double* const* values, const double* const* second,
                              int add_second, int exact_count);
// Writes the footer line "NUM_TS" with n (nothing calls it).
void WriteLNFooter(gFILE& file, int n);
// Start-up step once the run's start is known: writes the headers of the channel and
// storm-sewer link-node outputs that are on into their open files, START_TIME the run's `start`.
void main_write_openlinknodedatasets(const main_var_struct* var, const date& start);
// Opens `name` for writing into `file` and writes a header of `type` as the start-up step
// does (nothing calls it).
void Mapwrite_OpenAStreamFile(gFILE& file, const std::string& name, int type,
                              const main_var_struct* var);

// A link-node dataset bound to a flattened (link x node_dim + node) or [node][link] array of
// the run; values, A, B and ltype are borrowed, the files and the staging array owned.
class output_ln_dataset {
  public:
    output_ln_dataset() = default;
    ~output_ln_dataset() = default; // the file wrappers close their streams
    output_ln_dataset(const output_ln_dataset&) = delete;
    output_ln_dataset& operator=(const output_ln_dataset&) = delete;

    // Binds a flattened values vector (layout 1).
    void init_1D_data(int type, const double* values, const int* A, const int* B, const int* ltype,
                      int num_links, int node_dim, int mass_option, int second_type);
    // Binds a [node][link] values array (layout 2).
    void init_2D_data(int type, const double* const* values, const int* A, const int* B,
                      const int* ltype, int num_links, int node_dim, int mass_option,
                      int second_type);
    // Opens folder+part1+part2 (with ".mas" and ".con" under the mass option) and writes the
    // header(s) with `times`; factor divides layout-1 values and multiplies layout-2 values.
    void init_file(const std::string& folder, const std::string& part1, const std::string& part2,
                   double factor, const ln_header_times& times);
    // Writes the next record of the bound values.
    void write_ts();
    // Writes the closing line "ENDDS".
    void end_file();
    // Closes both files (the run's file closing).
    void close() {
        file.close();
        second_file.close();
    }

    int count = 0;        // index of the next record
    int data_layout = -1; // 1 flattened, 2 [node][link]
    const double* values_1d = nullptr;
    const double* const* values_2d = nullptr;
    gFILE file;
    gFILE second_file; // the ".con" file of the mass option
    int type = 0;
    int second_type = 0;
    int num_links = 0;
    const int* A = nullptr;
    const int* B = nullptr;
    const int* ltype = nullptr;
    flex_array_2d<double> staging; // [node][link] values of one record
    int node_dim = 0;
    double factor = 1.0;
    int mass_option = 0;

  private:
    void bind(int t, const int* a, const int* b, const int* lt, int links, int dim, int mass,
              int t2);
};
