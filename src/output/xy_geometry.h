// Geometry of the XY output for a nested model: output points with inverse-distance weights
// over the four nearest cells of the run's grid, the points read from a points file or from
// the boundary cells of an inset mask, the inset's outline as cell-edge segments, and the
// segment test that finds where streams cross it. Used by the XY output (output/xy_output).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "framework/fixed_array.h"

// Prints a text on standard error and on standard output (the XY output's warnings).
void xy_print_both(const std::string& text);

// One output point: a grid point (overland depth, groundwater head) or a stream point.
struct point {
    double x = 0.0, y = 0.0; // map units of the grids
    int id = 0;              // written in the file header (points file id or inset cell number)
    int link = 0, node = 0;  // channel link and computational node of a stream point
    int nbr[4] = {};         // neighbour cells of the run's grid (cell numbers)
    int num_nbr = 0;
    double weight[4] = {};
    double bottom = 0.0; // divisor of the weighted mean
    int is_ln = 0;       // 1 for a stream point

    point() = default;
    point(double px, double py, int pid) : x(px), y(py), id(pid) {}
    point(double px, double py, int plink, int pnode)
        : x(px), y(py), link(plink), node(pnode), is_ln(1) {}

    // Adds a neighbour at distance d (map units) with the weight 1/d^2, d at least 1e-4.
    void add_neighbor(int cell, double d);
    // Sets the divisor: 1 with fewer than two neighbours (a single one weighs 1), else the sum
    // of the weights.
    void compute_bottom();
    // The weighted value of a per-cell array (1-based) at the point.
    double compute_nn_val(const double* values) const;
    // Header and data fields: "  %8d" id, "  %8.3lf" weighted value, "   %12.3lf" x or y,
    // "   %12.4lf" q[node][link].
    void print_mask(FILE* f) const;
    void get_print_value(FILE* f, const double* values) const;
    void print_X_header(FILE* f) const;
    void print_Y_header(FILE* f) const;
    void print_ln_data(FILE* f, const double* const* q) const;
};

// A segment from A to B with its unit direction.
struct lineseg {
    point A, B;
    double ux = 0.0, uy = 0.0, length = 0.0;

    void create_AB(double xa, double ya, double xb, double yb);
    void compute_u();
    // False when both ends of `other` lie strictly on one side of this segment's box.
    bool does_box_overlap(const lineseg& other) const;
    // True when the segments meet: anywhere on this one, on `other` past its start up to and
    // including its end; collinear segments meet, other parallel ones do not.
    bool does_intersect(const lineseg& other) const;
};

// A grid: edges, size, cell size and its mask (non-zero: active; the run's grid holds cell
// numbers), and the outline of its active cells once built.
class maskdata {
  public:
    double north = 0.0, west = 0.0, south = 0.0, east = 0.0;
    int rows = 0, cols = 0;
    double cellsize = 0.0;
    // [1..rows][1..cols]: the run's mask, read only, or `owned` when the grid was read here
    const int* const* mask = nullptr;
    fixed_array_2d<int> owned;
    std::vector<lineseg> bdy; // outline segments

    // Cell of a point: quotients truncated toward zero, 1-based.
    void IJFromXY(double x, double y, int& i, int& j) const;
    // Centre of cell (i, j).
    void XYFromIJ(int i, int j, double& x, double& y) const;
    bool is_active(int i, int j) const;
    // False only when the four side neighbours are all active.
    bool is_cell_boundary(int i, int j) const;
    // 0..3: 2 for the southern half of the cell, 1 for the eastern half.
    int get_quadrant(double x, double y) const;
    // Distance from (x, y) to the centre of (i, j).
    double getdist(double x, double y, int i, int j) const;
    // Up to four cells whose centres surround (x, y), with their distances; a point off the
    // active cells takes the nearest cell at distance 1 (with a warning).
    void get_4_nn(double x, double y, int& count, int cells[4], double dists[4]) const;
    // Corner k of (i, j): north-west, then x + cellsize with bit 1, y - cellsize with bit 2.
    void get_corner_xy(int i, int j, int k, double& x, double& y) const;
    // Appends the sides of (i, j) that face an inactive neighbour (north, east, south, west),
    // each running clockwise.
    void get_bdy_segments(int i, int j);
    // The outline of every active boundary cell, row by row.
    void create_bdy_segment_list();
    // True when the segment crosses the outline.
    bool does_intersect(const lineseg& seg) const;
};

// Grid points with their header and data lines.
class grid_point_container {
  public:
    std::vector<point> points;

    void add_point(double x, double y, int id) { points.emplace_back(x, y, id); }
    // The neighbours and weights of every point over `grid`.
    void InitPoints(const maskdata& grid);
    // Lines 2 and 3 of a point file: the count and the "DATE       TIME \t" line of ids.
    void write_file_header(FILE* f) const;
    // The weighted values of every point (after the caller's time stamp), then a line end.
    void write_data(FILE* f, const double* values) const;
};

// Stream points: one per link, the crossing of the highest node.
class ln_point_container {
  public:
    std::vector<point> points;

    void add_point(double x, double y, int link, int node);
    // "%d,%d\t" (link, node) of every point, then a line end, on the screen.
    void screen_ln_output() const;
    // Lines 2 to 4 of the stream file: the count, the x line and the y line.
    void write_file_header(FILE* f) const;
    // The discharges q[node][link] of every point, then a line end.
    void write_data(FILE* f, const double* const* q) const;
};

// The output points, the run's grid and the inset mask.
class grid_container {
  public:
    grid_point_container points;
    maskdata grid;  // the run's grid (its mask is the run's, not owned)
    maskdata inset; // the inset mask (owned)

    void SetMaskData(double north, double west, int rows, int cols, double cellsize,
                     const int* const* mask);
    // Points from a points file (count, then x y id lines). False after a stop: a file that
    // cannot be opened or a line that is not a point.
    bool ReadXYOutputFile(const std::string& name);
    // Points at the centres of the boundary cells of an inset mask, numbered as the inset
    // numbers its cells. False after a stop.
    bool ReadXYOutputMask(const std::string& name);
    void InitPoints() { points.InitPoints(grid); }
    void InitFile(FILE* f) const { points.write_file_header(f); }
    void WriteTS(FILE* f, const double* values) const { points.write_data(f, values); }
    void generate_mask_bdy() { inset.create_bdy_segment_list(); }
    bool does_intersect_small_bdy(const lineseg& seg) const { return inset.does_intersect(seg); }
};
