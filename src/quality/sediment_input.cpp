#include "quality/sediment_input.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

#include "channel/con_handover.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "framework/text.h"
#include "input/input_view.h"
#include "input/input_util.h"
#include "input/locations.h"
#include "input/mapping_table.h"
#include "input/setup_books.h"
#include "input/options.h"
#include "quality/quality_messages.h"
#include "quality/quality_options.h"
#include "quality/quality_state.h"
#include "quality/sediment.h"
#include "quality/sed_constituents.h"

namespace {

constexpr int kSedErosPropsCode = 10;
constexpr int kPropertyColumns = 5;
// Columns of the splash, detachment and transport coefficients (SPLASH, DETACH_COEF, SED_K).
constexpr int kSplashColumn = 0, kDetachColumn = 1, kTransportColumn = 4;
// Soil fractions written to a few decimals may add up to a hair above 1.
constexpr double kFractionSlack = 1e-9;
// A SEDIMENTS row: a free description in characters 1 to 40, the values after it.
constexpr size_t kSedValueColumn = 40;
constexpr size_t kOutputNameLength = 1024;

// The screen line (unless super-quiet) and its summary-file copy of a table being read.
void announce(main_var_struct* var, const char* text) {
    if (!var->super_quiet) std::printf("%s\n", text);
    FILE* summary = summary_stream();
    if (summary) std::fprintf(summary, "%s\n", text);
}

// Opens one file of the opening table; false (code 4 naming `role`) when it cannot.
bool open_sed_file(gFILE& f, const char* name, const char* mode, const char* role) {
    if (f.open(name, mode)) return true;
    errptr.name = role;
    errptr.file = name;
    raise_error(ERR_OPEN_FILE);
    return false;
}

// One SEDIMENTS row into class c: specific gravity, diameter, f_bind, output name. The two
// numbers the formulas use must be there; every number given must be a whole finite number.
// False after the Error line naming the file and line.
bool read_sediment_row(const std::string& text, const read_place& at, int c,
                       ov_sed_var_struct& sed) {
    da_line line(text.size() > kSedValueColumn ? text.substr(kSedValueColumn) : std::string());
    const std::string cls = " of sediment class " + std::to_string(c);
    if (!read_checked_double(line, at, ("specific gravity" + cls).c_str(), &sed.spec_grav[c]) ||
        !read_checked_double(line, at, ("particle diameter" + cls).c_str(), &sed.part_diam[c]))
        return false;
    std::size_t after = 0;
    if (!peek_word(line, &after).empty() &&
        !read_checked_double(line, at, ("third value" + cls).c_str(), &sed.f_bind[c]))
        return false;
    std::string name;
    if (daReadString(line, name) != 0) {
        if (name.size() >= kOutputNameLength) name.resize(kOutputNameLength - 1);
        sed.output_filename[static_cast<size_t>(c)] = name;
    }
    return true;
}

} // namespace

double sed_kin_viscosity(double water_temp) {
    const double t = std::max(water_temp, 0.0);
    return 7.1179e-06 * 0.0001001001001001001 * std::pow(6005.52, 1.6012) *
           std::pow(t / 6005.52 + 1.0, 1.6012) / std::pow(t + 45.28, 1.6012);
}

double sed_fall_velocity(double d, double s, double nu) {
    constexpr double g = 9.81;
    if (d <= 0.0001) return (s - 1.0) * g * d * d / (18.0 * nu);
    const double dstar = d * std::pow((s - 1.0) * g / (nu * nu), 0.3333333);
    return 8.0 * nu / d * (std::sqrt(1.0 + 0.0139 * dstar * dstar * dstar) - 1.0);
}

int ReadSedimentsTable(const std::string& file, int& num_classes, ov_sed_var_struct& sed) {
    num_classes = 0;
    gFILE fp;
    if (!fp.open(file.c_str(), "r")) {
        report_error(ERR_MTABLE_OPEN, std::string(), file);
        return 0;
    }
    const int n = SearchToCardSed(fp) ? ReadNumSed(fp) : 0;
    if (errptr.stop) return 0; // a count no table may hold has stopped the run
    if (n <= 0) return 1;
    num_classes = n;
    sed.spec_grav.alloc(n, "spec_grav");
    sed.part_diam.alloc(n, "part_diam");
    sed.f_bind.alloc(n, "f_bind");
    sed.output_filename.assign(static_cast<size_t>(n) + 1, std::string());
    std::string text;
    ReadTableLine(fp, text); // the column header
    for (int c = 1; c <= n; ++c) {
        // A row past the end of the file is named by the file's last line.
        if (ReadTableLine(fp, text) == 0) text.clear();
        const read_place at{fp.get_file_name(), TableLineNumber()};
        if (!read_sediment_row(text, at, c, sed)) return 0;
        // The capacity, median-size and settling formulas divide by d and by s - 1.
        if (!(sed.part_diam[c] > 0.0) || !(sed.spec_grav[c] > 1.0)) {
            input_util::stop_run(input_util::format(
                quality_msg::kBadSedimentRow, c, sed.part_diam[c], sed.spec_grav[c], file.c_str()));
            return 0;
        }
    }
    return 1;
}

int ReadSedErosPropsMasterTable(main_var_struct* var, const std::string& file, int code,
                                ov_sed_var_struct& sed, int num_classes) {
    if (gsTimeSeriesRead == 0) ReadTimeSeriesMasterTable(file);
    gFILE fp;
    if (!fp.open(file.c_str(), "r")) {
        report_error(ERR_MTABLE_OPEN, std::string(), file);
        return 0;
    }
    std::string index_file;
    const int m = SearchToCard(fp, code, index_file) ? ReadNumIds(fp) : 0;
    if (m <= 0) {
        if (errptr.stop == 0) {
            std::string keyword;
            NameFromCard(code, keyword);
            report_error(ERR_MTABLE_EMPTY, keyword, std::string());
        }
        return 0;
    }
    const int table_classes = ReadNumSed(fp);
    if (errptr.stop) return 0;
    if (table_classes != num_classes) {
        report_error(ERR_SED_COUNT, std::string(), std::string(), num_classes, table_classes);
        return 0;
    }
    ReadDummyLine(fp);

    const int nvals = kPropertyColumns + num_classes;
    std::vector<int> ids(static_cast<size_t>(m), 0);
    std::vector<std::vector<double>> rows(static_cast<size_t>(m),
                                          std::vector<double>(static_cast<size_t>(nvals), 0.0));
    std::vector<double*> data(static_cast<size_t>(m));
    std::vector<double> lo(static_cast<size_t>(nvals), -DBL_MAX), hi(lo.size(), DBL_MAX);
    for (int k = kPropertyColumns; k < nvals; ++k) {
        lo[static_cast<size_t>(k)] = 0.0;
        hi[static_cast<size_t>(k)] = 1.0;
    }
    // The splash and detachment coefficients and the transport coefficient scale an erosion:
    // a negative one would make soil.
    for (int k : {kSplashColumn, kDetachColumn, kTransportColumn})
        lo[static_cast<size_t>(k)] = 0.0;
    int maxid = 0;
    for (int i = 0; i < m; ++i) {
        data[static_cast<size_t>(i)] = rows[static_cast<size_t>(i)].data();
        // Every value of a row is used: a row cut short or a value that is no finite number
        // would give its cells zeros or infinities (and the outlet no sediment). The soil
        // fractions are parts of one.
        if (!ReadCheckedParams(fp, &ids[static_cast<size_t>(i)], nvals,
                               data[static_cast<size_t>(i)], lo.data(), hi.data()))
            return 0;
        const double* row = data[static_cast<size_t>(i)];
        const double sum = std::accumulate(row + kPropertyColumns, row + nvals, 0.0);
        if (sum > 1.0 + kFractionSlack) {
            raise_error(ERR_STOP, quality_msg::kErosionFractionsAboveOne, file.c_str(),
                        TableLineNumber(), ids[static_cast<size_t>(i)], sum);
            return 0;
        }
        maxid = std::max(maxid, ids[static_cast<size_t>(i)]);
    }

    fixed_array_2d<int> idx;
    idx.alloc(var->rows, var->cols, "Index File Data");
    {
        gFILE map;
        if (!map.open(index_file.c_str(), "r")) {
            report_error(ERR_INDEX_FILE_OPEN, std::string(), index_file);
            return 0;
        }
        read_index_map(map, index_file, &var->north, &var->south, &var->east, &var->west,
                       &var->map_rows, &var->map_cols, var->mask, idx, maxid, var->rows, var->cols,
                       summary_stream(), var->toolbox_mode);
        if (errptr.stop) return 0;
    }
    // Every active cell takes the row of its ID: an ID that no row gives would leave the
    // cell's properties and soil fractions to another cell.
    std::vector<char> has_row(static_cast<size_t>(maxid) + 1, 0);
    for (int id : ids)
        has_row[static_cast<size_t>(id)] = 1;
    for (int r = 1; r <= var->rows; ++r)
        for (int c = 1; c <= var->cols; ++c) {
            const int id = idx[r][c];
            if (var->mask[r][c] == 0 || id < 1 || (id <= maxid && has_row[static_cast<size_t>(id)]))
                continue;
            input_util::stop_run(input_util::format(quality_msg::kErosionIdWithoutRow, r, c,
                                                    index_file.c_str(), id, file.c_str()));
            return 0;
        }

    std::vector<double> column(static_cast<size_t>(maxid) + 1, 0.0);
    double* props[kPropertyColumns] = {sed.splash_K, sed.detach_coef, sed.detach_exp,
                                       sed.detach_crit, sed.sed_K};
    for (int k = 0; k < kPropertyColumns; ++k) {
        ExtractArray(data.data(), m, k, ids.data(), maxid, column.data());
        FillArrayFromFileData(props[k], column.data(), idx, var->rows, var->cols);
    }
    std::vector<double> cell_values(static_cast<size_t>(var->num_cells) + 1, 0.0);
    for (int c = 1; c <= num_classes; ++c) {
        ExtractArray(data.data(), m, kPropertyColumns + c - 1, ids.data(), maxid, column.data());
        FillArrayFromFileData(cell_values.data(), column.data(), idx, var->rows, var->cols);
        for (int i = 1; i <= var->num_cells; ++i)
            sed.sed_fract[i][c][SED_STORE_SOIL] = cell_values[static_cast<size_t>(i)];
    }
    return 1;
}

void main_opensedfiles(main_var_struct* var) {
    const ov_sed_flags& f = input_view(var)->sed_flags;
    if (f.soil_erosion == 0) return;
    const quality_options& o = *var->quality_opts;
    quality_state& q = *var->quality;
    const bool sedigraphs =
        input_view(var)->in_sed_loc == 1 && input_view(var)->chan_sed_routing == 1;
    // With MAP_TYPE 0 the suspended-sediment and flux cards name folders of grid files, which
    // the map writers fill. In the dataset forms the map writers open these files with their
    // headers: here a file that cannot be written stops the run naming its role, and is closed
    // again for them.
    if (f.vol_sed_susp == 1 && var->job->map_type != 0) {
        gFILE test;
        if (!open_sed_file(test, o.vol_sed_susp.c_str(), "w", "output suspended sediment")) return;
    }
    if (f.max_sed_flux == 1 && var->job->map_type != 0) {
        gFILE test;
        if (!open_sed_file(test, o.max_sed_flux.c_str(), "w", "output sediment flux")) return;
    }
    if (!open_sed_file(q.outlet_sed_flux_fp, o.outlet_sed_flux_file.c_str(), "w",
                       "outlet sediment hydrograph"))
        return;
    if (o.outlet_sed_tss == 1 && !open_sed_file(q.outlet_sed_tss_fp, o.outlet_sed_tss_file.c_str(),
                                                "w", "outlet sediment tss file"))
        return;
    if (!sedigraphs) return;
    if (!open_sed_file(q.in_sed_hyd_location_fp, o.in_sed_loc_file.c_str(), "r",
                       "input sed. hydrograph locations") ||
        !open_sed_file(q.out_sed_hyd_location_fp, o.out_sed_loc_file.c_str(), "w",
                       "output sed. hydrograph locations"))
        return;
    if (o.out_tss_loc == 1)
        open_sed_file(q.out_tss_loc_fp, o.out_tss_loc_file.c_str(), "w",
                      "output sediment tss hydrograph locations");
}

void sed_read_locations(main_var_struct* var) {
    quality_state& q = *var->quality;
    Read_Sedograph_Locations(var, q.in_sed_hyd_location_fp, q.out_sed_hyd_location_fp.get_fp());
}

void Read_Sediments(main_var_struct* var) {
    const ov_sed_flags& f = input_view(var)->sed_flags;
    if (f.soil_erosion == 0) return;
    const quality_options& o = *var->quality_opts;
    var->quality->ov_sed = std::make_unique<ov_sed_var_struct>();
    ov_sed_var_struct& sed = *var->quality->ov_sed;

    var->quality->sed_scheme = o.soil_erosion < 10 ? 1 : 2;
    var->quality->adjust_elev = o.adjust_elev;
    var->quality->sand_size = o.sand_size;
    var->quality->sed_porosity = o.sed_porosity;
    input_sed_cards cards;
    cards.soil_erosion = o.soil_erosion;
    cards.in_sed_loc = o.in_sed_loc;
    cards.in_sed_loc_file = o.in_sed_loc_file;
    cards.net_sed_volume_given = o.net_sed_volume_given;
    cards.max_sed_flux_given = o.max_sed_flux_given;
    cards.vol_sed_susp_given = o.vol_sed_susp_given;
    cards.water_temp = o.water_temp;
    input_sed_options_taken(var, cards, sed_kin_viscosity(std::max(o.water_temp, 0.0)));

    main_opensedfiles(var);
    if (errptr.stop) return;

    announce(var, quality_msg::kReadingSediments);
    const std::string table = input_view(var)->mapping_table_file;
    if (table.empty() || input_view(var)->mtable_flags.sediments == 0) {
        report_error(ERR_SED_TABLE_MISSING, std::string(), std::string());
        return;
    }
    int n = 0;
    if (!ReadSedimentsTable(table, n, sed) || errptr.stop) return;
    input_sed_classes_set(var, n);
    if (var->quality->sed_scheme == 2 && !sed_con_switch_on(var)) return;

    const int cells = var->num_cells;
    if (f.max_sed_flux) {
        sed.ov_qsmax.alloc(cells, n, "ov_qsmax");
        sed.ov_qsmax_total.alloc(cells, "ov_qsmax_total");
    }
    if (f.net_sed_volume) sed.ov_net_sed.alloc(cells, "ov_net_sed");
    if (f.vol_sed_susp) {
        sed.ov_qsconc.alloc(cells, n, "ov_qsconc");
        sed.ov_conc.alloc(cells, "ov_conc");
    }
    sed.splash_K.alloc(cells, "splash_K");
    sed.detach_coef.alloc(cells, "detach_coef");
    sed.detach_exp.alloc(cells, "detach_exp");
    sed.detach_crit.alloc(cells, "detach_crit");
    sed.sed_K.alloc(cells, "sed_K");
    sed.vol_sed.alloc(cells, n, SED_STORE_OUTLET, "vol_sed");
    sed.sed_fract.alloc(cells, n, SED_STORE_OUTLET, "sed_fract");
    sed.tot_sed.alloc(n, SED_STORE_OUTLET, "tot_sed");
    sed.sed_class.alloc(n, "sed_class");
    var->quality->sand.alloc(n, "sand");
    var->quality->ov_sed_conc.alloc(cells, n, "ov_sed_conc");
    var->quality->ov_sed_vol_deposited.alloc(cells, n, "ov_sed_vol_deposited");
    var->quality->ov_sed_vol_eroded.alloc(cells, n, "ov_sed_vol_eroded");
    sed.ov_qsvol.alloc(cells, n, "ov_qsvol");

    announce(var, quality_msg::kReadingErosionProps);
    if (input_view(var)->mtable_flags.sediment_erosion == 0) {
        report_error(ERR_SED_EROS_TABLE, std::string(), std::string());
        return;
    }
    if (!ReadSedErosPropsMasterTable(var, table, kSedErosPropsCode, sed, n) || errptr.stop) return;

    chan_channel_cells_alloc(var);
    // the erosion step's work arrays, kept for the run
    sed.Sfx.alloc(cells, "Sfx");
    sed.Sfy.alloc(cells, "Sfy");
    sed.Qc.alloc(cells, "Qc");
    var->quality->sed_fall.alloc(n, "sed_fall");
    var->quality->sed_density.alloc(n, "sed_density");
    var->quality->num_sand_classes = var->quality->num_wash_classes = 0;
    for (int c = 1; c <= n; ++c) {
        const double d = sed.part_diam[c] / 1000.0;
        var->quality->sed_density[c] = sed.spec_grav[c] * 998.2 * 1000.0;
        var->quality->sed_fall[c] = sed_fall_velocity(d, sed.spec_grav[c], f.kin_viscosity);
        const bool sand = sed.part_diam[c] >= var->quality->sand_size;
        var->quality->sand[c] = sand ? 1 : 0;
        ++(sand ? var->quality->num_sand_classes : var->quality->num_wash_classes);
    }
    int pos = 0;
    for (int want = 0; want <= 1; ++want)
        for (int c = 1; c <= n; ++c)
            if (var->quality->sand[c] == want) sed.sed_class[++pos] = c;
}
