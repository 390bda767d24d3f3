#include "forcing/shading.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_state.h"
#include "forcing/sun.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/threads.h"

namespace {

// Pi of the ray directions.
constexpr double kRayPi = 3.141592654;
// Elevation of a cell outside the grid or the watershed, and of a point with neither cell.
constexpr double kNoElevation = -9999.0;
constexpr double kNoPoint = 99999999.99;
// The sun's line at the zenith and at the nadir.
constexpr double kLineUp = 999999999.9;
constexpr double kLineDown = -999999999.9;
// The sun is below the horizon beyond this zenith.
constexpr double kHorizon = 1.570796325;

// The sun's line as the march uses it: the height at distance d is d / t, s d or `fixed`, so
// that every step gives the bits of Calculate_Sun_Elevation.
struct sun_line {
    enum kind_t { divide, scale, constant } kind = divide;
    double t = 1.0;
    double s = 0.0;
    double fixed = 0.0;
    double at(double d) const { return kind == divide ? d / t : kind == scale ? s * d : fixed; }
    // The height never falls as the ray goes on: a ray whose line has passed every terrain
    // point can stop.
    bool rising() const { return kind == constant || (kind == divide ? t > 0.0 : s >= 0.0); }
};

sun_line line_of(double z) {
    sun_line l;
    if (z < 0.0 || z > kSunPi) {
        std::printf("%s", forcing_msg::kZenithIssue);
        l.kind = sun_line::scale;
        l.s = 0.0;
        return l;
    }
    const double marks[5] = {0.0, 0.7853981625, 1.570796325, 3.0 * 0.7853981625, kSunPi};
    for (int m = 0; m < 5; ++m) {
        if (!(std::fabs(z - marks[m]) < 0.001)) continue;
        if (m == 0 || m == 4) {
            l.kind = sun_line::constant;
            l.fixed = m == 0 ? kLineUp : kLineDown;
        } else {
            l.kind = sun_line::scale;
            l.s = 2 - m; // 1, 0, -1
        }
        return l;
    }
    l.t = std::tan(z);
    return l;
}

// One sun position as the march uses it.
struct ray {
    bool below = false; // the sun is below the horizon: every cell is shaded
    bool valid = false; // the azimuth is within 0..2 pi
    double e = 0.0, f = 0.0;
    sun_line line;
};

ray ray_of(double zenith, double azimuth) {
    ray r;
    r.below = zenith > kHorizon;
    if (r.below) return r;
    Find_Position_Based_on_Angle(azimuth, &r.e, &r.f);
    r.valid = azimuth >= 0.0 && azimuth <= 2.0 * kRayPi;
    r.line = line_of(zenith);
    return r;
}

// The grid the rays cross.
struct terrain {
    const int* const* mask;
    const double* elev;
    int rows, cols;
    int max_steps;
    double dx;
    // No terrain point lies above this: a sun's line above it ends the march.
    double ceiling = std::numeric_limits<double>::infinity();
};

double cell_elev(const terrain& g, int r, int c) {
    if (r < 1 || r > g.rows || c < 1 || c > g.cols) return kNoElevation;
    const int k = g.mask[r][c];
    return k > 0 ? g.elev[k] : kNoElevation;
}

// Terrain elevation of a point; *odd is set when the fraction is beyond 1.
double point_elev(double z0, double z1, double fraction, bool* odd) {
    if (z0 == kNoElevation && z1 == kNoElevation) return kNoPoint;
    if (z0 == kNoElevation) return z1;
    if (z1 == kNoElevation) return z0;
    if (fraction > 1.0) {
        *odd = true;
        return z0;
    }
    return z0 + fraction * (z1 - z0);
}

// Marches the ray from the active cell at (row, col); true when the terrain hides it. Until
// the ray meets its first active cell there is no terrain to hide the sun.
bool march(const terrain& g, const ray& s, int row, int col, bool* odd) {
    if (!s.valid) return false;
    const double own = g.elev[g.mask[row][col]];
    const bool rising = s.line.rising();
    double ground = -std::numeric_limits<double>::infinity();
    for (int k = 1; k <= g.max_steps; ++k) {
        double d, fraction;
        int r0, c0, r1, c1;
        Find_Next_Cell_at_Angle(k, s.e, s.f, g.dx, &d, &r0, &c0, &r1, &c1, &fraction);
        const int r = row + r0, c = col + c0;
        if (r < 2 || r > g.rows - 1 || c < 2 || c > g.cols - 1) return false;
        if (g.mask[r][c] > 0)
            ground =
                point_elev(g.elev[g.mask[r][c]], cell_elev(g, row + r1, col + c1), fraction, odd);
        const double line = own + s.line.at(d);
        if (ground > line) return true;
        if (rising && line >= g.ceiling) return false;
    }
    return false;
}

// Highest active cell, with a margin for the rounding of the interpolated points.
double ceiling_of(const double* elev, int n) {
    double top = -std::numeric_limits<double>::infinity();
    for (int i = 1; i <= n; ++i)
        top = std::max(top, elev[i]);
    return top + 1e-6 * std::max(1.0, std::fabs(top));
}

// Fills hours h0..h1 of the table from rays[h]; shaded[h] receives the shaded cells of each
// hour. Cells are stored at their count in row order, which is their mask number; cells the
// count finds under another number are reported (once per hour, as a one-hour pass would)
// and the table is then filled in that order on one thread. Returns the active cells, or -1
// when their count differs from the table's.
int fill(bool** shade, const terrain& g, int num_cells, const ray* rays, int h0, int h1,
         long* shaded) {
    int count = 0, misnumbered = 0;
    for (int r = 1; r <= g.rows; ++r)
        for (int c = 1; c <= g.cols; ++c)
            if (g.mask[r][c] != 0 && g.mask[r][c] != ++count) ++misnumbered;
    for (int h = h0; h <= h1; ++h)
        for (int m = 0; m < misnumbered; ++m)
            std::printf("%s", forcing_msg::kShadedRasterError);
    if (count != num_cells) {
        raise_error(ERR_STOP, forcing_msg::kShadeCellCount, count, num_cells);
        return -1;
    }
    bool odd = false;
    auto cell = [&](int k, int r, int c, long* tally, bool* odd_here) {
        for (int h = h0; h <= h1; ++h) {
            const bool s = rays[h].below || march(g, rays[h], r, c, odd_here);
            shade[k][h] = s;
            tally[h] += s;
        }
    };
    if (misnumbered > 0) {
        int k = 0;
        for (int r = 1; r <= g.rows; ++r)
            for (int c = 1; c <= g.cols; ++c)
                if (g.mask[r][c] != 0) cell(++k, r, c, shaded, &odd);
    } else {
        long tally[24] = {};
        // Rows differ in their active cells and rays in their length: rows go to the threads
        // as they come free. Every cell's flags depend on the terrain alone.
#pragma omp parallel for schedule(dynamic, 1) reduction(+ : tally[:24]) reduction(|| : odd) \
    if (num_cells >= kParallelHeavy)
        for (int r = 1; r <= g.rows; ++r)
            for (int c = 1; c <= g.cols; ++c)
                if (g.mask[r][c] != 0) cell(g.mask[r][c], r, c, tally, &odd);
        for (int h = h0; h <= h1; ++h)
            shaded[h] += tally[h];
    }
    if (odd) std::printf("%s", forcing_msg::kElevationFinderError);
    return count;
}

double percent(long shaded, int cells) {
    return cells > 0 ? 100.0 * static_cast<double>(shaded) / cells : 0.0;
}

} // namespace

double Calculate_Sun_Elevation(double zenith, double d) {
    return line_of(zenith).at(d);
}

int Closest_Neighbor_Int(double x) {
    const double m = std::fabs(x);
    int w = static_cast<int>(m);
    if (m - w > 0.5001) ++w;
    return x < 0.0 ? -w : w;
}

void Find_Position_Based_on_Angle(double a, double* e, double* f) {
    const double p = kRayPi;
    auto near = [a](double mark) { return std::fabs(a - mark) < 1e-4; };
    if (near(0.0) || near(2.0 * p)) {
        *e = -1.0, *f = 0.0;
    } else if (near(p / 4.0)) {
        *e = -1.0, *f = 1.0;
    } else if (near(p / 2.0)) {
        *e = 0.0, *f = 1.0;
    } else if (near(3.0 * p / 4.0)) {
        *e = 1.0, *f = 1.0;
    } else if (near(p)) {
        *e = 1.0, *f = 0.0;
    } else if (near(5.0 * p / 4.0)) {
        *e = 1.0, *f = -1.0;
    } else if (near(3.0 * p / 2.0)) {
        *e = 0.0, *f = -1.0;
    } else if (near(7.0 * p / 4.0)) {
        *e = -1.0, *f = -1.0;
    } else if (a > 0.0 && a < p / 4.0) {
        *e = -1.0, *f = std::tan(a);
    } else if (a > p / 4.0 && a < p / 2.0) {
        *e = -std::tan(p / 2.0 - a), *f = 1.0;
    } else if (a > p / 2.0 && a < 3.0 * p / 4.0) {
        *e = std::tan(a - p / 2.0), *f = 1.0;
    } else if (a > 3.0 * p / 4.0 && a < p) {
        *e = 1.0, *f = std::tan(p - a);
    } else if (a > p && a < 5.0 * p / 4.0) {
        *e = 1.0, *f = -std::tan(a - p);
    } else if (a > 5.0 * p / 4.0 && a < 3.0 * p / 2.0) {
        *e = std::tan(3.0 * p / 2.0 - a), *f = -1.0;
    } else if (a > 3.0 * p / 2.0 && a < 7.0 * p / 4.0) {
        *e = -std::tan(a - 3.0 * p / 2.0), *f = -1.0;
    } else if (a > 7.0 * p / 4.0 && a < 2.0 * p) {
        *e = -1.0, *f = -std::tan(2.0 * p - a);
    } else {
        std::printf("%s", forcing_msg::kAngleRidiculous);
        std::printf("%s", forcing_msg::kFixAndStartOver);
        *e = 0.0, *f = 0.0;
    }
}

void Find_Next_Cell_at_Angle(int k, double e, double f, double dx, double* distance, int* r0,
                             int* c0, int* r1, int* c1, double* fraction) {
    const double x = k * e, y = k * f;
    *distance = std::sqrt(x * x + y * y) * dx;
    *r0 = Closest_Neighbor_Int(x);
    *c0 = Closest_Neighbor_Int(y);
    const double fx = std::fabs(x - *r0), fy = std::fabs(y - *c0);
    *r1 = *r0 + (fx > 0.01 ? (x > *r0 ? 1 : -1) : 0);
    *c1 = *c0 + (fy > 0.01 ? (y > *c0 ? 1 : -1) : 0);
    *fraction = std::max(fx > 0.01 ? fx : 0.0, fy > 0.01 ? fy : 0.0);
}

double Determine_Point_Elevation(double z0, double z1, double fraction) {
    bool odd = false;
    const double z = point_elev(z0, z1, fraction, &odd);
    if (odd) std::printf("%s", forcing_msg::kElevationFinderError);
    return z;
}

int Direction_Shading(const int* const* mask, const double* elev, int row, int col, int rows,
                      int cols, int max_steps, double zenith, double azimuth, double dx) {
    const terrain g{mask, elev, rows, cols, max_steps, dx};
    ray s;
    Find_Position_Based_on_Angle(azimuth, &s.e, &s.f);
    s.valid = azimuth >= 0.0 && azimuth <= 2.0 * kRayPi;
    s.line = line_of(zenith);
    bool odd = false;
    const bool shaded = march(g, s, row, col, &odd);
    if (odd) std::printf("%s", forcing_msg::kElevationFinderError);
    return shaded ? 1 : 0;
}

double Calculate_Shaded_Raster(bool** shade, const int* const* mask, const double* elev, int cols,
                               int rows, int num_cells, double dx, double zenith, double azimuth,
                               int hour) {
    if (hour < 0 || hour > 23) return 0.0;
    terrain g{mask, elev, rows, cols, num_cells, dx};
    g.ceiling = ceiling_of(elev, num_cells);
    ray rays[24];
    rays[hour] = ray_of(zenith, azimuth);
    long shaded[24] = {};
    const int cells = fill(shade, g, num_cells, rays, hour, hour, shaded);
    return percent(shaded[hour], cells);
}

double Calculate_HOURLY_Shaded_Raster(bool** shade, const int* const* mask, const double* elev,
                                      int cols, int rows, int num_cells, double dx, int year,
                                      int month, int day, double latitude_deg, int jday,
                                      double declination) {
    ray rays[24];
    for (int h = 0; h < 24; ++h) {
        const double w = Hour_Angle(h);
        const double elevation = Solar_Elevation_Angle(w, declination, latitude_deg);
        const double azimuth =
            Sun_Azimuth_Angle(year, month, day, h, latitude_deg, jday, w, declination, elevation);
        const double zenith =
            Sun_Zenith_Angle(year, month, day, h, latitude_deg, jday, w, declination);
        rays[h] = ray_of(zenith, azimuth);
    }
    terrain g{mask, elev, rows, cols, num_cells, dx};
    g.ceiling = ceiling_of(elev, num_cells);
    long shaded[24] = {};
    const int cells = fill(shade, g, num_cells, rays, 0, 23, shaded);
    return percent(shaded[23], cells);
}

void shade_table_update(main_var_struct* var) {
    forcing_state& f = *var->forcing;
    if (f.hourly_shade == nullptr || var->mask == nullptr || var->elev == nullptr) return;
    Calculate_HOURLY_Shaded_Raster(f.hourly_shade, var->mask, var->elev, var->cols, var->rows,
                                   var->num_cells, var->gridsize, 0, 0, 0, f.latitude, f.julian_day,
                                   f.solar_declination);
}

bool shade_renewal_due(int day, int hour) {
    return hour == 0 && (day == 1 || day == 8 || day == 15 || day == 22 || day == 29);
}
