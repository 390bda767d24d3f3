/*
 * Builds the geometry behind nested-model XY output. Points come from a points file or from the
 * boundary cells of an inset mask. InitPoints ties each one to up to four surrounding cells of the
 * run's grid, with inverse-square-distance weights, and their weighted values or stream discharges
 * are written as lines of the output files. The inset's outline is kept as clockwise cell-edge
 * segments built by create_bdy_segment_list, and does_intersect tests a stream segment against it
 * with a box check before the exact crossing test. SetMaskData must set the run's grid before
 * InitPoints, and the outline must be built before any intersection test.
 */
#include "output/xy_geometry.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/size_limits.h"
#include "framework/text.h"
#include "input/grass_map.h"
#include "input/input_util.h"
#include "input/xy_input.h"
#include "output/output_messages.h"

using input_util::format;
using input_util::print;
using input_util::stop_run;

namespace {

constexpr double kMinDistance = 1e-4; // closer neighbours weigh as if this far
// Above any real distance, so `cell` stays 0 only when the grid has no active cell.
constexpr double kNoNearest = 9e16;   // start of the nearest-cell search
// Larger than any grid side, so is_active rejects such an index.
constexpr int kFarOff = 1000000000;   // beyond any grid side

} // namespace

void xy_print_both(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    print(text);
}

// ---- point ---------------------------------------------------------------------------------

void point::add_neighbor(int cell, double d) {
    // A fifth neighbour and any later ones are ignored.
    if (num_nbr >= 4) return;
    // Clamped so that a point on a cell centre gets weight 1e8 instead of a division by zero, and
    // that cell then all but decides the value. Example: d = 2 gives weight 0.25.
    if (d < kMinDistance) d = kMinDistance;
    nbr[num_nbr] = cell;
    weight[num_nbr] = 1.0 / (d * d);
    ++num_nbr;
}

void point::compute_bottom() {
    // With one neighbour, its weight is reset to 1 so the point takes that cell's value. With
    // none, the sum in compute_nn_val is 0.
    if (num_nbr < 2) {
        bottom = 1.0;
        weight[0] = 1.0;
        return;
    }
    // Example: neighbours at distances 1 and 2 weigh 1 and 0.25, the divisor is 1.25, and the
    // value is (v1 + 0.25 v2) / 1.25.
    bottom = 0.0;
    for (int k = 0; k < num_nbr; ++k)
        bottom += weight[k];
}

double point::compute_nn_val(const double* values) const {
    double sum = 0.0;
    for (int k = 0; k < num_nbr; ++k)
        sum += values[nbr[k]] * weight[k];
    return sum / bottom;
}

void point::print_mask(FILE* f) const {
    std::fprintf(f, "  %8d", id);
}
void point::get_print_value(FILE* f, const double* values) const {
    std::fprintf(f, "  %8.3lf", compute_nn_val(values));
}
void point::print_X_header(FILE* f) const {
    std::fprintf(f, "   %12.3lf", x);
}
void point::print_Y_header(FILE* f) const {
    std::fprintf(f, "   %12.3lf", y);
}
void point::print_ln_data(FILE* f, const double* const* q) const {
    std::fprintf(f, "   %12.4lf", q[node][link]);
}

// ---- lineseg -------------------------------------------------------------------------------

void lineseg::create_AB(double xa, double ya, double xb, double yb) {
    // Both ends get id 0; only their coordinates are used.
    A = point(xa, ya, 0);
    B = point(xb, yb, 0);
    compute_u();
}

void lineseg::compute_u() {
    const double dx = B.x - A.x, dy = B.y - A.y;
    length = std::sqrt(dx * dx + dy * dy);
    // A zero-length segment gets a zero direction rather than a division by zero.
    ux = length > 0.0 ? dx / length : 0.0;
    uy = length > 0.0 ? dy / length : 0.0;
}

bool lineseg::does_box_overlap(const lineseg& o) const {
    const double x0 = std::fmin(A.x, B.x), x1 = std::fmax(A.x, B.x);
    const double y0 = std::fmin(A.y, B.y), y1 = std::fmax(A.y, B.y);
    // Rejects only a certain miss. Touching an edge counts as overlap, and an overlapping box
    // still needs the exact test.
    if (o.A.x < x0 && o.B.x < x0) return false;
    if (o.A.x > x1 && o.B.x > x1) return false;
    if (o.A.y < y0 && o.B.y < y0) return false;
    if (o.A.y > y1 && o.B.y > y1) return false;
    return true;
}

bool lineseg::does_intersect(const lineseg& o) const {
    const double dx = B.x - A.x, dy = B.y - A.y;
    const double ex = o.B.x - o.A.x, ey = o.B.y - o.A.y;
    // Solves A + ua (B - A) = o.A + ub (o.B - o.A). D is the cross product of the two directions
    // and is 0 for parallel segments.
    const double D = ex * dy - ey * dx;
    const double na = ey * (A.x - o.A.x) - ex * (A.y - o.A.y);
    const double nb = dx * (A.y - o.A.y) - dy * (A.x - o.A.x);
    // For parallel segments, both numerators are 0 only when the segments lie on one line.
    if (D == 0.0) return na == 0.0 && nb == 0.0;
    const double ua = na / D, ub = nb / (-D);
    // Example: (0,0)-(2,0) against (1,-1)-(1,1) gives D = -4, ua = 0.5 and ub = 0.5, so they meet
    // at (1,0). Requiring ub > 0 means a segment that starts on this one does not count.
    return ua >= 0.0 && ua <= 1.0 && ub > 0.0 && ub <= 1.0;
}

// ---- maskdata ------------------------------------------------------------------------------

namespace {
// A quotient truncated toward zero, plus one; a point far off the grid (or not a number) gets
// an index no grid has instead of an integer overflow.
int index_of(double q) {
    // A NaN fails both tests and goes to -kFarOff.
    if (!(q > -kFarOff && q < kFarOff)) return q > 0.0 ? kFarOff : -kFarOff;
    // Truncation plus one: q = 2.7 gives index 3.
    return static_cast<int>(q) + 1;
}
} // namespace

void maskdata::IJFromXY(double x, double y, int& i, int& j) const {
    j = index_of((x - west) / cellsize);
    // Rows count down from the north edge. Example: north 1000, cellsize 10, y = 985 gives 1.5 and
    // so row 2.
    i = index_of((north - y) / cellsize);
}

void maskdata::XYFromIJ(int i, int j, double& x, double& y) const {
    // Example: west 0, cellsize 10 and j = 1 give x = 5.
    x = west + (j - 1 + 0.5) * cellsize;
    y = north - (i - 1 + 0.5) * cellsize;
}

bool maskdata::is_active(int i, int j) const {
    // Bounds are checked before the mask is read, so off-grid neighbours count as inactive and
    // cells on the grid's edge are always boundary cells.
    return i >= 1 && i <= rows && j >= 1 && j <= cols && mask[i][j] != 0;
}

bool maskdata::is_cell_boundary(int i, int j) const {
    return !(is_active(i - 1, j) && is_active(i + 1, j) && is_active(i, j - 1) &&
             is_active(i, j + 1));
}

int maskdata::get_quadrant(double x, double y) const {
    int q = 0;
    // Uses offsets within the cell. Example with cellsize 10: a point 7 east of the cell's west
    // edge and 3 below its north edge gives q = 1 (north-east).
    if (std::fmod(north - y, cellsize) / cellsize >= 0.5) q += 2;
    if (std::fmod(x - west, cellsize) / cellsize >= 0.5) q += 1;
    return q;
}

double maskdata::getdist(double x, double y, int i, int j) const {
    double cx = 0.0, cy = 0.0;
    XYFromIJ(i, j, cx, cy);
    return dist(x, y, cx, cy);
}

void maskdata::get_4_nn(double x, double y, int& count, int cells[4], double dists[4]) const {
    count = 0;
    int i = 0, j = 0;
    IJFromXY(x, y, i, j);
    if (is_active(i, j)) {
        const int q = get_quadrant(x, y);
        // Takes the 2x2 block of centres around the point. The southern half takes rows i and i+1,
        // the northern half rows i-1 and i; the eastern half takes columns j and j+1, the western
        // half j-1 and j. Inactive cells are left out, so count is 1 to 4.
        const int r0 = i - 1 + ((q & 2) ? 1 : 0);
        const int c0 = j - 1 + ((q & 1) ? 1 : 0);
        for (int r = r0; r <= r0 + 1; ++r)
            for (int c = c0; c <= c0 + 1; ++c)
                if (is_active(r, c)) {
                    cells[count] = mask[r][c];
                    dists[count] = getdist(x, y, r, c);
                    ++count;
                }
        return;
    }
    // The point is off the active cells: a warning, then a scan of the whole grid for the nearest
    // active centre.
    xy_print_both(format(output_msg::kXyNotActive, x, y));
    double best = kNoNearest;
    int cell = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            if (!is_active(r, c)) continue;
            const double d = getdist(x, y, r, c);
            if (d < best) {
                best = d;
                cell = mask[r][c];
            }
        }
    if (cell == 0) {
        xy_print_both(output_msg::kXyNoNeighbor);
        // With no active cell at all, cell 1 is used after a second warning.
        cell = 1;
    }
    cells[0] = cell;
    // Distance 1 gives weight 1, and compute_bottom sets the divisor to 1, so the point takes that
    // cell's value.
    dists[0] = 1.0;
    count = 1;
}

void maskdata::get_corner_xy(int i, int j, int k, double& x, double& y) const {
    XYFromIJ(i, j, x, y);
    // Moves from the centre to the north-west corner; k = 3 ends at the south-east corner.
    x -= cellsize / 2.0;
    y += cellsize / 2.0;
    if (k & 1) x += cellsize;
    if (k & 2) y -= cellsize;
}

void maskdata::get_bdy_segments(int i, int j) {
    double cx[4], cy[4]; // north-west, north-east, south-east, south-west
    // Corner order NW, NE, SE, SW, so side s runs from corner s to s + 1 and matches the neighbour
    // order of open[]: the north edge west to east, the east edge north to south, and so on.
    const int corner[4] = {0, 1, 3, 2};
    for (int k = 0; k < 4; ++k)
        get_corner_xy(i, j, corner[k], cx[k], cy[k]);
    const bool open[4] = {!is_active(i - 1, j), !is_active(i, j + 1), !is_active(i + 1, j),
                          !is_active(i, j - 1)};
    for (int s = 0; s < 4; ++s) {
        if (!open[s]) continue;
        lineseg seg;
        seg.create_AB(cx[s], cy[s], cx[(s + 1) % 4], cy[(s + 1) % 4]);
        bdy.push_back(seg);
    }
}

void maskdata::create_bdy_segment_list() {
    // Cleared so that a second build does not duplicate segments; interior cells add none.
    bdy.clear();
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            if (is_active(i, j) && is_cell_boundary(i, j)) get_bdy_segments(i, j);
}

bool maskdata::does_intersect(const lineseg& seg) const {
    for (const lineseg& b : bdy)
        if (b.does_box_overlap(seg) && b.does_intersect(seg)) return true;
    return false;
}

// ---- containers ----------------------------------------------------------------------------

void grid_point_container::InitPoints(const maskdata& grid) {
    // Needs the grid set by SetMaskData. A second call adds neighbours only into the free slots of
    // four.
    for (point& p : points) {
        int count = 0, cells[4] = {};
        double dists[4] = {};
        grid.get_4_nn(p.x, p.y, count, cells, dists);
        for (int k = 0; k < count; ++k)
            p.add_neighbor(cells[k], dists[k]);
        p.compute_bottom();
    }
}

void grid_point_container::write_file_header(FILE* f) const {
    std::fprintf(f, "%d\n", static_cast<int>(points.size()));
    std::fputs("DATE       TIME \t", f);
    for (const point& p : points)
        p.print_mask(f);
    std::fputs("\n", f);
}

void grid_point_container::write_data(FILE* f, const double* values) const {
    for (const point& p : points)
        p.get_print_value(f, values);
    std::fputs("\n", f);
}

void ln_point_container::add_point(double x, double y, int link, int node) {
    bool same_link = false;
    // Keeps one point per link. A crossing at a higher node of the same link replaces the
    // coordinates, and lower or equal nodes are dropped. Example: link 7 at node 3, then node 5,
    // then node 4 keeps node 5.
    for (point& p : points) {
        if (p.link != link) continue;
        same_link = true;
        if (p.node < node) {
            p.x = x;
            p.y = y;
            p.node = node;
        }
    }
    if (!same_link) points.emplace_back(x, y, link, node);
}

void ln_point_container::screen_ln_output() const {
    for (const point& p : points)
        print(format("%d,%d\t", p.link, p.node));
    print("\n");
}

void ln_point_container::write_file_header(FILE* f) const {
    std::fputs("XY_STREAM_HYDROGRAPHS\n", f);
    std::fprintf(f, "%d\n", static_cast<int>(points.size()));
    std::fputs("X                 \t", f);
    for (const point& p : points)
        p.print_X_header(f);
    // The reader of the inset run takes the y values from the next line.
    std::fputs("\n", f);
    std::fputs("Y                 \t", f);
    for (const point& p : points)
        p.print_Y_header(f);
    std::fputs("\n", f);
}

void ln_point_container::write_data(FILE* f, const double* const* q) const {
    for (const point& p : points)
        p.print_ln_data(f, q);
    std::fputs("\n", f);
}

void grid_container::SetMaskData(double north, double west, int rows, int cols, double cellsize,
                                 const int* const* mask) {
    grid.north = north;
    grid.west = west;
    grid.rows = rows;
    grid.cols = cols;
    grid.cellsize = cellsize;
    // Example: north 1000, rows 10 and cellsize 30 give south 700.
    grid.south = north - rows * cellsize;
    grid.east = west + cols * cellsize;
    // The run's mask is only referenced here, so it must outlive the container.
    grid.mask = mask;
}

bool grid_container::ReadXYOutputFile(const std::string& name) {
    gFILE f;
    // An empty name and a file that cannot be opened stop the run with different messages.
    if (!f.open(name, "r")) {
        if (name.empty())
            stop_run(std::string(output_msg::kXyPointsNoName) + "\n");
        else
            stop_run(format(output_msg::kXyPointsOpen, name.c_str()));
        return false;
    }
    da_line line;
    int count = 0;
    // The first line must hold the point count, 0 or more.
    if (daGetWholeLine(line, f) == 0 || words_left(line) == 0) {
        stop_run(format(output_msg::kXyPointsLine, 1, name.c_str()));
        return false;
    }
    if (!read_checked_int(line, {name, 1}, "xy output point count", &count, 0, INT_MAX))
        return false;
    for (int k = 0; k < count; ++k) {
        // A file shorter than its count keeps the points read so far and still returns true.
        if (daGetWholeLine(line, f) == 0) {
            print(std::string(output_msg::kXyPointsShort) + "\n");
            break;
        }
        double x = 0.0, y = 0.0;
        int id = 0;
        // Each point line needs x, y and id; the messages number these lines from 2.
        if (words_left(line) < 3) {
            stop_run(format(output_msg::kXyPointsLine, k + 2, name.c_str()));
            return false;
        }
        const read_place at{name, k + 2};
        if (!read_checked_double(line, at, "xy output point x", &x) ||
            !read_checked_double(line, at, "xy output point y", &y) ||
            !read_checked_int(line, at, "xy output point id", &id))
            return false;
        points.add_point(x, y, id);
    }
    return true;
}

bool grid_container::ReadXYOutputMask(const std::string& name) {
    gFILE f;
    if (!f.open(name, "r")) {
        stop_run(std::string(output_msg::kXyMaskOpen) + "\n");
        return false;
    }
    grass_header h;
    const bool header = grass_read_header(f, h);
    // Cell size comes from the north-south extent. It is guarded so that 0 rows gives 0, which
    // fails the check below.
    const double size = h.rows > 0 ? (h.north - h.south) / h.rows : 0.0;
    if (!header || h.rows < 1 || h.cols < 1 || h.rows > GRID_SIDE_MAX || h.cols > GRID_SIDE_MAX ||
        count_product(h.rows, h.cols) > GRID_CELLS_MAX || !(size > 0.0)) {
        stop_run(
            format(output_msg::kXyMaskSize, name.c_str(), h.rows, h.cols, size, GRID_SIDE_MAX));
        return false;
    }
    // Reading the header moved the file position, and read_grass_map reads the file from its
    // start.
    std::rewind(f);
    inset.owned.reset();
    // One extra row and column allow 1-based indexing. The reset makes a second read replace the
    // old mask.
    inset.owned.alloc(h.rows + 1, h.cols + 1, "smaller_mask.mask");
    inset.mask = inset.owned;
    if (inset.owned == nullptr) {
        stop_run("");
        return false;
    }
    double n = 0, s = 0, e = 0, w = 0;
    int rows = 0, cols = 0;
    read_grass_map(f, name, MAPREAD_GRID, &n, &s, &e, &w, &rows, &cols, inset.owned, nullptr,
                   nullptr, nullptr, h.rows, h.cols, 1);
    if (errptr.stop) return false;
    inset.north = n;
    inset.south = s;
    inset.east = e;
    inset.west = w;
    // rows and cols must be set before the loop, because is_cell_boundary checks bounds with them.
    inset.rows = rows;
    inset.cols = cols;
    inset.cellsize = size;
    int number = 0;
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j) {
            if (inset.owned[i][j] == 0) continue;
            // Active cells are renumbered 1, 2, ... row by row, in place. Cells not yet reached
            // still hold their non-zero map value, so the boundary test is unaffected.
            inset.owned[i][j] = ++number;
            if (!inset.is_cell_boundary(i, j)) continue;
            double x = 0.0, y = 0.0;
            inset.XYFromIJ(i, j, x, y);
            // Only boundary cells become points, placed at their centres, with the cell's new
            // number as the id.
            points.add_point(x, y, number);
        }
    return true;
}
