// XY boundary input: the object embedded in the option record (`xy_input`) into which the
// XY boundary input cards read their dated tables (overland depth or stage, groundwater head,
// stream hydrographs; points by cell number or by coordinates) at once while the project file
// is read. At start-up the overland and groundwater readers prepare the inverse-distance
// interpolation of their code-8 boundary cells and the channel reader matches the stream
// points to node pairs (channel/chan_setup); each time their step acts, the overland boundary and
// groundwater steps set the boundary depths or heads through the put_ operations.
#pragma once

#include <string>
#include <vector>

#include "framework/flex_array.h"

struct ts_struct;
struct da_line;

// One point of a cell-form or coordinate-form file.
struct tspointholder {
    int cell = 0;                // cell number (cell form only)
    double x = 0.0, y = 0.0;     // coordinates, map units (coordinate form only)
    ts_struct* series = nullptr; // the point's series (owned by the series list)
    std::string file;            // file and line the point came from, for the cell checks
    int line = 0;
};

// One stream input point.
struct tslinknodeholder {
    int link = 0, node = 0;      // set by the matching, or given in the keyed file
    double x = 0.0, y = 0.0;     // coordinates, map units
    ts_struct* series = nullptr; // the point's series (owned by the series list)
    bool fixed = false;          // true when link and node were given in the file
};

// The interpolation of one boundary cell: the series of the points used and their weights.
struct XYInterpData {
    std::vector<ts_struct*> series; // 0..count-1
    std::vector<double> weights;    // 1 / d^2, d in map units
    int count = 0;
    int cell = 0;
};

// Planar distance between two points; 0 when both coordinate differences are below 1e-5.
double dist(double x1, double y1, double x2, double y2);

class xy_input {
  public:
    flex_array_1d<tspointholder> ovpts; // points of the cell-form overland file
    int num_ov = 0;
    ts_struct* ovts = nullptr; // first series of the last overland file
    ts_struct* gwts = nullptr; // first series of the last groundwater file
    ts_struct* stts = nullptr; // first series of the stream hydrograph file
    int num_gw = 0;            // points of the cell-form groundwater file
    int num_st = 0;            // points of the stream hydrograph file (keyed records aside)
    int num_gw_interp_cells = 0, num_gw_interp = 0;
    int num_ov_interp_cells = 0, num_ov_interp = 0;
    flex_array_1d<tspointholder> gwpts;          // points of the cell-form groundwater file
    flex_array_1d<tspointholder> gwInterpSrcPts; // points of the coordinate-form gw file
    flex_array_1d<tspointholder> ovInterpSrcPts; // points of the coordinate-form overland file
    flex_array_1d<tslinknodeholder> stpts;       // stream input points
    flex_array_1d<XYInterpData> gwInterpPts;     // interpolation of groundwater boundary cells
    flex_array_1d<XYInterpData> ovInterpPts;     // interpolation of overland boundary cells

    xy_input();
    xy_input(const xy_input&) = delete;
    xy_input& operator=(const xy_input&) = delete;

    // ---- Readers (cards XYBDYINPUT_*). Every bad file stops the run with a message. ----

    // Cell-form overland depth file ("XY_OV_DEPTH").
    void readovts(const std::string& file);
    // Cell-form groundwater head file ("XY_GW_HEAD").
    void readgwts(const std::string& file);
    // Coordinate-form overland depth or stage file ("XY_OV_DEPTH_INTERP").
    void readovtsinterp(const std::string& file);
    // Coordinate-form groundwater head file ("XY_GW_HEAD_INTERP").
    void readgwtsinterp(const std::string& file);
    // Stream hydrograph file ("XY_STREAM_HYDROGRAPHS", coordinate form).
    void readstts(const std::string& file);
    // Keyed stream file ("KORVE_XY_ST_BDY_TS") naming series already read; appends to stpts.
    void readst_KORVEts(const std::string& file);
    // Takes the first word of a keyed-file line (whole, any case) and returns its code:
    // 1 "KORVE_XY_ST_BDY_TS", 2 "KORVE_TS", 3 "XY", 4 "LINKNODE", 5 "END_TS", 6 "TIMESERIES",
    // 0 any other.
    static int translate_card(da_line& line);

    // ---- Set-up ------------------------------------------------------------------------

    // 1 when every cell of the cell-form overland (groundwater) file lies in 1..num_cells;
    // otherwise prints a message naming the file and line, stops the run and returns 0.
    int check_ov_cells(int num_cells);
    int check_gw_cells(int num_cells);
    // Builds the interpolation of every overland boundary cell coded 8 (arrays 1-based).
    // A coded cell with no source point stops the run. Returns 1, or 0 after a stop.
    int InitOvInterpBdy(int* boundary_type, int num_cells, double* cell_x, double* cell_y);
    // The same for groundwater cells coded 8, which are recoded 2; checks the cell-form
    // groundwater cells first.
    int InitGwInterpBdy(int* gwbound, int num_cells, double* cell_x, double* cell_y);
    // Prints, once, that stream inputs are matched but nothing applies them to the channel.
    void warn_streams_unapplied() const;

    // ---- Application (time t in Julian days, cell size in m, volumes in m3) -------------

    // Sets the depths of the XY cells; gained and lost receive the volumes added and removed.
    void put_ovts(double* depth, double size, double& gained, double& lost, double t);
    // The same from series of stages (depth = stage - elevation, never below 0).
    void put_ovtsstage(double* depth, double* elev, double size, double& gained, double& lost,
                       double t);
    // Sets the heads of the XY cells; volumes are storage x head change x size^2.
    void put_gwts(double* head, double* storage, double size, double& gained, double& lost,
                  double t);
    void put_interp_ovts(double* depth, double size, double& gained, double& lost, double t);
    void put_interp_ovts_stage(double* depth, double* elev, double size, double& gained,
                               double& lost, double t);
    void put_interp_gwts(double* head, double* storage, double size, double& gained, double& lost,
                         double t);
    // The weighted mean of k series at time t.
    static double get_interp_val(const std::vector<ts_struct*>& series,
                                 const std::vector<double>& weights, int k, double t);

    bool do_ov() const { return num_ov > 0 || num_ov_interp_cells > 0; }
    bool do_gw() const { return num_gw > 0 || num_gw_interp_cells > 0; }
    bool do_st() const { return num_st > 0; }
    bool do_interp_gw() const { return num_gw_interp_cells > 0; }
    bool do_interp_ov() const { return num_ov_interp_cells > 0; }

    // Sorts the indices idx[lo..hi] by d[idx[.]], ascending, in place.
    static void doQuickDistSort(const double* d, int* idx, int lo, int hi);
};
