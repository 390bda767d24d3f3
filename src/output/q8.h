// Reservoir-model (Q8) files: the inflow table of card Q8_INPUT (outlet discharge by day of the
// year, a row at every hydrograph output time) and the segment fluxes of card Q8_FLUXES (the
// water crossing the edge of each segment of a segment map, averaged between output times).
// The start-up chain opens the inflow file (main_q8_start) and the reading order sets up the
// flux record (q8FluxInit); the hydrograph step tracks and writes; the run's files close both.
#pragma once

#include <vector>

#include "framework/fixed_array.h"
#include "framework/gfile.h"
#include "output/q8_options.h"

class main_var_struct;

// One grid face on the edge of a segment's area: the cell whose right (or lower) face it is,
// and the segment on its side.
struct q8_face {
    int cell = 0;
    int segment = 0;
};

// Segment-flux state, made by the start-up when Q8_FLUXES is given; empty when constructed.
class q8_data_struct {
  public:
    int num_segments = 0;                 // largest segment number of the map (0: none)
    fixed_array_1d<int> seg_map;          // segment of each cell, 0 for none [1..num_cells]
    fixed_array_1d<int> active_array;     // 1 for each segment some cell carries [1..num_segments]
    fixed_array_1d<double> qin;           // flux sums since the last row, m3/s [1..num_segments]
    int track_count = 0;                  // base steps summed since the last row
    gFILE flux_fp;                        // the segment-flux output file
    int num_pairs = 0;                    // entries of the link/node-to-segment list
    std::vector<int> link, node, segment; // the list's entries [0..num_pairs-1]
    int first = 1;                        // 1 until the first row is written
    double jday_start = 0.0;              // day value of the first row
    // The faces that lie on a segment's edge, right-hand faces then lower faces, each in cell
    // order: a step visits only these, in the order a pass over every face would add them.
    std::vector<q8_face> x_faces, y_faces;

    q8_data_struct() = default;
    ~q8_data_struct() = default;
    q8_data_struct(const q8_data_struct&) = delete;
    q8_data_struct& operator=(const q8_data_struct&) = delete;
};

// Releases the flux record with everything it holds (closing its file) and clears *p;
// nothing when *p is null.
void q8FluxFree(q8_data_struct** p);

// Start-up row right after the project is read: opens the inflow file of Q8_INPUT (the TALF
// twin with MAP_TYPE 4). A file that cannot be opened stops the run, naming it.
void main_q8_start(const main_var_struct* var);
// Opens the inflow file `name` for writing into `file` and writes its three header lines;
// false when it cannot be opened.
bool q8InitializeWrite(gFILE& file, const char* name);
// The TALF-format twin, called instead when MAP_TYPE is 4 (which the run refuses); does nothing.
void q8InitializeWrite_x(const char* name);
// Writes one inflow row: day of the year with its fraction, outlet discharge in m3/s.
void q8WriteTimeStep(gFILE& file, double day, float q);
// Closes the inflow file.
void q8FinalizeWrite(gFILE& file);

// Sets up the segment fluxes of `options`: reads the segment map over the watershed `mask`
// (rows x cols, num_cells cells) and the link/node-to-segment list, whose links and nodes must
// lie in the channel network (`links` links of nx[link] computational nodes; not checked when
// nx is null: without a network the list is never used), lists the edge faces and opens the
// output file with its header. Returns 0, or -1 with the run stopped (errors 97, 98, or an
// unreadable or out-of-range file, code 4000). quiet = 1 keeps the map's ID counts off the
// screen.
int q8FluxInit(q8_data_struct* data, const q8_options* options, int** mask, int rows, int cols,
               int num_cells, int quiet, int links, const int* nx);
// Adds one base step to the segment sums: |qx| and |qy| of the edge faces (face discharges in
// m3/s, as the overland step leaves them) and, with explicit channel routing (`channel`), |qp|
// at each listed node. Nothing without segments.
void q8TrackFlux(q8_data_struct* data, const double* qx, const double* qy, int channel,
                 const double* const* qp);
// Writes one row of mean segment fluxes (day of the year with its fraction) and restarts the
// sums; nothing when no step was tracked since the last row.
void q8WriteFlux(q8_data_struct* data, double day);

// The reservoir-model flux record, made once (the run's start-up, before its set-up).
void q8_record_make(const main_var_struct* var);
