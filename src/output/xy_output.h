// XY output for a nested (inset) model: the overland depths and groundwater heads at the output
// points and the channel discharges where streams cross the inset's outline, one line per file
// at every hydrograph output time, in the layout the inset run's XY boundary readers take. The
// cards fill the option record's `xy_out` (input/xy_output_options); the start-up row of the
// time series calls Init_XY_Output, the hydrograph step Do_XY_Output, and closing the run's
// files ends every file with "END_TS".
#pragma once

#include <string>

#include "framework/gfile.h"
#include "input/xy_output_options.h"
#include "output/xy_geometry.h"

class main_var_struct;

class xy_output {
  public:
    int input_type = -1;                      // 0 points file, 1 inset mask
    int gw_on = 0, ov_on = 0;                 // groundwater-head and overland-depth files active
    int st_on = 0;                            // stream file active
    const double* ov_source = nullptr;        // overland depth per cell, m
    const double* gw_source = nullptr;        // groundwater head per cell, m
    const double* const* st_source = nullptr; // channel discharge [node][link], m3/s
    grid_container grid;
    ln_point_container streams;
    std::string input_file, ov_output_file, gw_output_file, st_output_file;
    gFILE gw_fp, ov_fp, st_fp;

    explicit xy_output(const xy_output_options& options);
    // Ends every open file with "END_TS".
    ~xy_output();
    xy_output(const xy_output&) = delete;
    xy_output& operator=(const xy_output&) = delete;

    // Reads the points, opens the overland and groundwater files (a file that does not open is
    // switched off with a message) and writes their headers. False after a stop (an unreadable
    // points file or mask).
    bool init(double north, double west, double gridsize, int rows, int cols,
              const int* const* mask, const double* h, const double* elevgw);
    // Finds the stream crossings of the inset outline in the channel input file `cif` (links
    // and computational nodes checked against `links` and nx) and opens the stream file. False
    // after a stop (a crossing outside the network).
    bool init_streams(const std::string& cif, const double* const* qp, int links, const int* nx);
    // Writes one line to every active file for the time `now` (Julian day).
    void write(double now);
    // The time stamp "%4d %02d %02d %02d %02d\t".
    static void print_time(FILE* f, int year, int month, int day, int hour, int minute);
};

// Start-up: sets up the XY output when XYBDYOUTPUT_PTS or XYBDYOUTPUT_MASK was given.
void Init_XY_Output(const main_var_struct* var);
// Loop hand-over at each hydrograph output time: one line per active XY file, dated `julian`.
void Do_XY_Output(const main_var_struct* var, double julian);
