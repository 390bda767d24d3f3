// Gridded ASCII weather: the weather file lists one stem per hour; each hour is eight ESRI
// ASCII grids named stem + suffix. Every grid is read whole and its cells located with its
// own header; a missing value keeps the cell's value of the previous hour.
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_state.h"
#include "forcing/hmet.h"
#include "forcing/hmet_formats.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/size_limits.h"
#include "framework/text.h"
#include "input/input_view.h"

namespace {

constexpr int grids = 8;
const char* const suffixes[grids] = {"_Clod.asc", "_Prcp.asc", "_Pres.asc", "_RlHm.asc",
                                     "_Temp.asc", "_Drad.asc", "_Grad.asc", "_WndS.asc"};
// The quantity each grid gives; precipitation (-1) is not used.
const int quantity_of[grids] = {HMET_GRID_CLOUD,  -1,
                                HMET_GRID_PRES,   HMET_GRID_RH,
                                HMET_GRID_TEMP,   HMET_GRID_DIRECT,
                                HMET_GRID_GLOBAL, HMET_GRID_WIND};
// The first grids, whose sizes are compared.
constexpr int compared_grids = 5;
constexpr int date_digits = 10;
// Values not above this are missing, whatever the grid's NODATA value.
constexpr double missing_below = -998000.0;
constexpr double default_wind = 3.0;

struct grid_header {
    int ncols = 0, nrows = 0;
    double xllcorner = 0.0, yllcorner = 0.0, cellsize = 0.0, nodata = 0.0;
};

// Reads the six header lines, each a word and a number: 1, 0 when a number is missing or the
// size is out of range (the caller reports the header), -1 after a word that is no number.
int read_header(word_stream& words, const std::string& name, grid_header& g) {
    double* const reals[4] = {&g.xllcorner, &g.yllcorner, &g.cellsize, &g.nodata};
    for (int k = 0; k < 6; ++k) {
        words.next(); // the key word
        const std::string_view word = words.next();
        if (word.empty()) return 0;
        const read_fault fault = k < 2 ? check_int_word(word, INT_MIN, INT_MAX,
                                                        k == 0 ? &g.ncols : &g.nrows)
                                       : check_double_word(word, -DBL_MAX, DBL_MAX, reals[k - 2]);
        if (fault == read_fault::out_of_range) return 0;
        if (fault != read_fault::none) {
            report_read_fault(fault, words.place(name), forcing_msg::kHmetGridHeaderValue, word,
                              -DBL_MAX, DBL_MAX);
            return -1;
        }
    }
    return g.ncols >= 1 && g.nrows >= 1 && g.ncols <= GRID_SIDE_MAX && g.nrows <= GRID_SIDE_MAX &&
                   count_product(g.ncols, g.nrows) <= GRID_CELLS_MAX &&
                   g.cellsize >= GRID_CELL_SIZE_MIN && g.cellsize <= GRID_CELL_SIZE_MAX
               ? 1
               : 0;
}

// Reads the next stem and its date: 1 with a stem, 0 at the end of the file, -1 after a stop.
int read_stem(main_var_struct* var, std::string& stem, int* year, int* month, int* day, int* hour) {
    auto& r = var->forcing->hmet_reader;
    da_line line;
    if (!hmet_next_line(r, var->forcing->hmet_fp, line)) return 0;
    daReadString(line, stem);
    if (stem.size() > static_cast<size_t>(HMET_STEM_MAX)) {
        raise_error(ERR_STOP, forcing_msg::kHmetStemTooLong, var->forcing->hmet_file, r.line,
                    HMET_STEM_MAX);
        return -1;
    }
    bool digits = stem.size() >= static_cast<size_t>(date_digits);
    for (size_t i = stem.size() - (digits ? date_digits : 0); digits && i < stem.size(); ++i)
        digits = std::isdigit(static_cast<unsigned char>(stem[i])) != 0;
    if (!digits) {
        raise_error(ERR_STOP, err_format(forcing_msg::kHmetAsciiProblem, r.line) +
                                  forcing_msg::kHmetAsciiCheckFormat +
                                  forcing_msg::kHmetAsciiFormat +
                                  err_format(forcing_msg::kHmetFileIs, var->forcing->hmet_file));
        return -1;
    }
    const long long n = std::stoll(stem.substr(stem.size() - date_digits));
    *year = static_cast<int>(n / 1000000);
    *month = static_cast<int>(n / 10000 % 100);
    *day = static_cast<int>(n / 100 % 100);
    *hour = static_cast<int>(n % 100);
    return hmet_check_date(var, r.line, *year, *month, *day, *hour, 0, 24) ? 1 : -1;
}

// Opens a grid by its name, or a relative name under the project folder, so that a project
// runs from any working folder; null when neither opens (the caller reports it).
FILE* open_grid(const std::string& name) {
    FILE* fp = std::fopen(name.c_str(), "r");
    if (fp != nullptr || isPathAbsolute(name) || GetProjectFolder().empty()) return fp;
    std::string path = GetProjectFolder();
    appendPath(path, name);
    return std::fopen(path.c_str(), "r");
}

// Reads the whole grid after its header into the reader's grid buffer, each value a number
// taken whole; false after a stop.
bool read_values(main_var_struct* var, word_stream& words, const grid_header& g,
                 const std::string& name) {
    auto& r = var->forcing->hmet_reader;
    const long long n = count_product(g.ncols, g.nrows);
    if (n > r.grid_capacity) {
        r.grid.alloc(static_cast<int>(n), "hmet grid");
        r.grid_capacity = r.grid == nullptr ? 0 : n;
        if (r.grid == nullptr) {
            raise_error(ERR_STOP, "%s", forcing_msg::kHmetNoMemory);
            return false;
        }
    }
    double* v = r.grid;
    for (long long i = 0; i < n; ++i) {
        const std::string_view word = words.next();
        if (word.empty()) {
            raise_error(ERR_STOP, forcing_msg::kHmetGridShort, name.c_str(), g.ncols, g.nrows);
            return false;
        }
        if (!checked_double_word(word, words.place(name), forcing_msg::kHmetGridValue, &v[i]))
            return false;
    }
    return true;
}

// The check of a grid's quantity, and its value in the unit of the check.
hmet_check_quantity check_of(int q) {
    static const hmet_check_quantity checks[HMET_GRID_QUANTITIES] = {
        HMET_CHECK_CLOUD,  HMET_CHECK_PRES,   HMET_CHECK_RH,  HMET_CHECK_TEMP,
        HMET_CHECK_DIRECT, HMET_CHECK_GLOBAL, HMET_CHECK_WIND};
    return checks[q];
}
double checked_unit(int q, double v) {
    if (q == HMET_GRID_PRES) return v * hmet_standard_pressure_mbar / hmet_standard_pressure_inhg;
    if (q == HMET_GRID_TEMP) return (v - 32.0) * hmet_fahrenheit_to_celsius;
    return v;
}

// Takes each cell's value of quantity q from the grid (or keeps the previous hour's when the
// value is missing) into the quantity's previous-hour array; false after a stop.
bool take_cells(main_var_struct* var, int q, const grid_header& g, const std::string& name,
                hmet_place at) {
    auto& f = *var->forcing;
    double* keep = f.hmet_reader.previous[q];
    const double* v = f.hmet_reader.grid;
    at.grid = name.c_str();
    int cell = 0;
    for (int row = 1; row <= var->map_rows; ++row)
        for (int col = 1; col <= var->map_cols; ++col) {
            if (var->mask[row][col] == 0) continue;
            if (++cell > var->num_cells) return true;
            const int xi = X_from_I(row, col, var->west, var->gridsize, var->map_cols,
                                    var->map_rows, g.xllcorner, g.cellsize, g.ncols);
            const int yj = Y_from_J(row, col, var->north, var->gridsize, var->map_cols,
                                    var->map_rows, g.yllcorner, g.cellsize, g.nrows);
            const double value = v[static_cast<long long>(g.ncols) * yj + xi];
            const bool missing = value == g.nodata || !(value > missing_below);
            at.row = yj + 1;
            at.col = xi + 1;
            if (missing) ++f.hmet_repaired;
            if (!missing || std::isnan(keep[cell])) {
                if (!hmet_check_value(var, at, check_of(q), missing, value,
                                      checked_unit(q, value)))
                    return false;
                keep[cell] = value;
            }
            Check_XY_Error(row, col, var->north, var->west, var->gridsize, var->map_cols,
                           var->map_rows, g.yllcorner, g.xllcorner, g.cellsize, xi, yj, g.nrows,
                           g.ncols);
        }
    return true;
}

// The hour's cell values from the previous-hour arrays (repaired grid values), converted,
// and their means over the basin.
void deliver_cells(main_var_struct* var) {
    auto& f = *var->forcing;
    const double* cloud = f.hmet_reader.previous[HMET_GRID_CLOUD];
    const double* pres = f.hmet_reader.previous[HMET_GRID_PRES];
    const double* rh = f.hmet_reader.previous[HMET_GRID_RH];
    const double* temp = f.hmet_reader.previous[HMET_GRID_TEMP];
    const double* direct = f.hmet_reader.previous[HMET_GRID_DIRECT];
    const double* global = f.hmet_reader.previous[HMET_GRID_GLOBAL];
    const double* wind = f.hmet_reader.previous[HMET_GRID_WIND];
    double sums[7] = {};
    for (int c = 1; c <= var->num_cells; ++c) {
        f.direct_gridded[c] = direct[c];
        f.diffuse_gridded[c] = hmet_diffuse_from(global[c], direct[c]);
        f.cloud_cover_gridded[c] = cloud[c];
        f.temper_gridded[c] = checked_unit(HMET_GRID_TEMP, temp[c]);
        f.rh_gridded[c] = rh[c];
        f.pres_gridded[c] = checked_unit(HMET_GRID_PRES, pres[c]);
        f.vel_gridded[c] = wind[c];
        sums[0] += f.temper_gridded[c];
        sums[1] += f.pres_gridded[c];
        sums[2] += f.rh_gridded[c];
        sums[3] += f.cloud_cover_gridded[c];
        sums[4] += f.vel_gridded[c];
        sums[5] += f.direct_gridded[c];
        sums[6] += f.diffuse_gridded[c];
    }
    const double n = var->num_cells > 0 ? var->num_cells : 1;
    f.hmet_temper = sums[0] / n;
    f.hmet_pres = sums[1] / n;
    f.hmet_rh = sums[2] / n;
    f.hmet_cloud_cover = sums[3] / n;
    f.hmet_vel = sums[4] / n;
    f.hmet_direct = sums[5] / n;
    f.hmet_diffuse = sums[6] / n;
}

// The per-cell arrays the format writes: the run's weather arrays, made here when the run has
// none, and the reader's previous-hour arrays.
void make_arrays(main_var_struct* var) {
    auto& f = *var->forcing;
    const int n = var->num_cells;
    for (auto* a : {&f.direct_gridded, &f.diffuse_gridded, &f.cloud_cover_gridded,
                    &f.temper_gridded, &f.rh_gridded, &f.pres_gridded, &f.vel_gridded})
        a->alloc_once(n, "gridded weather");
    for (auto& a : f.hmet_reader.previous) {
        if (a != nullptr) continue;
        a.alloc(n, "previous hour weather");
        for (int c = 0; a != nullptr && c <= n; ++c)
            a[c] = std::nan("");
    }
}

} // namespace

int hmet_ascii_scan(main_var_struct* var) {
    auto next = [](main_var_struct* v, int* date) {
        std::string stem;
        return read_stem(v, stem, &date[0], &date[1], &date[2], &date[3]);
    };
    return hmet_scan_dates(var, next, var->super_quiet ? nullptr : forcing_msg::kHmetAsciiEnd);
}

int hmet_ascii_record(main_var_struct* var) {
    auto& f = *var->forcing;
    std::string stem;
    int y = 0, m = 0, d = 0, h = 0;
    if (read_stem(var, stem, &y, &m, &d, &h) != 1) return -1;
    const bool first_hour = f.hmet_read_count == 2;
    make_arrays(var);
    if (errptr.stop) return -1;
    long long first_size = -1;
    bool sizes_differ = false;
    for (int g = 0; g < grids; ++g) {
        const int q = quantity_of[g];
        const std::string name = stem + suffixes[g];
        const std::unique_ptr<FILE, int (*)(FILE*)> grid(open_grid(name), &std::fclose);
        if (grid == nullptr) {
            if (first_hour) std::printf("%s", forcing_msg::kHmetCannotOpen[g]);
            if (q == HMET_GRID_WIND) {
                if (first_hour) std::printf(forcing_msg::kHmetNoWind, default_wind);
                for (int c = 1; c <= var->num_cells; ++c)
                    f.hmet_reader.previous[q][c] = default_wind;
            } else if (q >= 0) {
                f.hmet_repaired += var->num_cells;
                if (var->num_cells >= 1 && std::isnan(f.hmet_reader.previous[q][1])) {
                    raise_error(ERR_STOP, forcing_msg::kHmetGridMissingFirst, name.c_str(),
                                forcing_msg::kHmetQuantity[check_of(q)]);
                    return -1;
                }
            }
            continue;
        }
        if (first_hour) std::printf("%s", forcing_msg::kHmetFilling[g]);
        grid_header head;
        word_stream words(grid.get());
        const int header = read_header(words, name, head);
        if (header <= 0) {
            if (header == 0) raise_error(ERR_STOP, forcing_msg::kHmetGridHeader, name.c_str());
            return -1;
        }
        if (g < compared_grids) {
            const long long size = count_product(head.ncols, head.nrows);
            if (first_size >= 0 && size != first_size) sizes_differ = true;
            first_size = size;
        }
        if (q < 0) continue;
        if (!read_values(var, words, head, name)) return -1;
        if (!take_cells(var, q, head, name, hmet_place{y, m, d, h})) return -1;
    }
    if (sizes_differ) std::printf("%s", forcing_msg::kHmetCountsDiffer);
    deliver_cells(var);
    hmet_set_date(var, false, y, m, d, h);
    f.hmet_reader.record_line = f.hmet_reader.line;
    return 1;
}
