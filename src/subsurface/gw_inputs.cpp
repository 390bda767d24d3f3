/*
 * Reads a run's groundwater inputs in two passes. Read_GW1 loads the water-table map and, for the
 * full model, the aquifer-bottom map; under Richards infiltration it instead sets bottoms 0.1
 * below the water table. It then lowers bottoms to the ground and checks them against the water
 * table. Read_GW2 runs only for gw_simulation 1 and reads, in a fixed order, the boundary codes,
 * then wells or static boundary fluxes (chosen by counting codes in gwbound), then conductivity
 * and porosity, then the well-output cells. A failure raises an error and sets errptr.stop, and
 * each stage returns at the first one; counted_lines reads the small count-then-rows text files.
 */
#include "subsurface/gw_inputs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/cell_alloc.h"
#include "framework/checked_read.h"
#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/size_limits.h"
#include "framework/text.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/mapping_flags.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "input/xy_input.h"
#include "soil/soil_event.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/subsurface_options.h"
#include "subsurface/subsurface_state.h"
#include "subsurface/wells.h"

namespace {

// Section codes of the mapping table: the first yields conductivity and porosity per cell in one
// read, the second the boundary codes.
constexpr int kTableGroundwater = 17;
constexpr int kTableGroundwaterBoundary = 18;

// Screen lines that announce a file are kept off quiet and toolbox runs.
bool screen(const main_var_struct* var) {
    // Besides those runs, only the process with id 0 prints.
    return var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode != 1;
}

// Formats text into format by measuring first and then writing; the size passed is one more than
// the string's length because snprintf also writes its closing nul. A negative measure gives an
// empty string.
std::string with(const char* format, const char* text) {
    const int n = std::snprintf(nullptr, 0, format, text);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(s.data(), s.size() + 1, format, text);
    return s;
}

// One announcement: `on_screen` to the screen when allowed, `in_summary` to the summary file.
void announce(main_var_struct* var, const std::string& on_screen, const std::string& in_summary) {
    if (screen(var)) std::fputs(on_screen.c_str(), stdout);
    // The summary copy is written whenever the summary stream exists, whether or not the screen
    // line was.
    if (summary_stream()) std::fputs(in_summary.c_str(), summary_stream());
}

void read_cell_map(main_var_struct* var, gFILE& file, const char* name, double* target) {
    read_grass_map(file, name, MAPREAD_CELL_VALUES, &var->north, &var->south, &var->east,
                   &var->west, &var->map_rows, &var->map_cols, var->mask, target, nullptr, nullptr,
                   var->rows, var->cols, var->toolbox_mode);
}

// Reads table `code` of the mapping table into up to two per-cell arrays.
void read_table(main_var_struct* var, int code, double* out1, double* out2) {
    ReadMasterTable(var->toolbox_mode, input_view(var)->talf_input, input_view(var)->talf_input_id,
                    input_view(var)->talf_input_file, input_view(var)->mapping_table_file, code,
                    out1, out2, nullptr, nullptr, nullptr, nullptr, nullptr, &var->north,
                    &var->south, &var->east, &var->west, &var->map_rows, &var->map_cols, var->mask,
                    var->rows, var->cols, summary_stream(), 0, nullptr);
}

void stop_with(const std::string& text) {
    raise_error(ERR_STOP, text);
}

// Line reader of the small count-then-rows files: counts lines, skips blank ones.
struct counted_lines {
    FILE* fp;
    // Held by reference: the string passed in must outlive the reader, which is why
    // read_well_locations keeps its own copy.
    const std::string& name;
    int line = 0;
    // The next non-blank line; false (run stopped) at the end of the file.
    bool next(std::string& text) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, fp) != nullptr) {
            ++line;
            text = buf;
            // A line longer than the buffer is read whole; its rest is not another line.
            while (!text.empty() && text.back() != '\n' && std::fgets(buf, sizeof buf, fp))
                text += buf;
            // Lines of only spaces, tabs, carriage returns or newlines are skipped but still
            // counted, so a message's line number matches the file's.
            if (text.find_first_not_of(" \t\r\n") != std::string::npos) return true;
        }
        char msg[2300];
        // The end of the file came before a wanted line; the message names the line number that
        // was expected next.
        std::snprintf(msg, sizeof msg, subsurface_msg::kFileShort, name.c_str(), line + 1);
        stop_with(msg);
        return false;
    }
    void bad() {
        char msg[2300];
        std::snprintf(msg, sizeof msg, subsurface_msg::kFileBadLine, line, name.c_str());
        stop_with(msg);
    }
    // The count of the first line (0 or more).
    bool count(int& n) {
        std::string text;
        if (!next(text)) return false;
        da_line words(text);
        std::size_t after = 0;
        if (peek_word(words, &after).empty()) {
            bad();
            return false;
        }
        if (!read_checked_int(words, read_place{name, line, false}, "count", &n)) return false;
        // A count of 0 is accepted and leads to no rows being read; a negative count stops the
        // run.
        if (n < 0) {
            bad();
            return false;
        }
        return true;
    }
    // A grid row and column inside 1..rows, 1..cols, and optionally a value.
    bool cell(int rows, int cols, int& r, int& c, double* value) {
        std::string text;
        if (!next(text)) return false;
        // Each word whole: "5x" or "nan" is not a flux, "2.5" no row.
        da_line words(text);
        const read_place at{name, line, false};
        // Two words for a row and column, three when a flux value is wanted; words beyond these
        // are not looked at.
        const int want = value ? 3 : 2;
        for (int k = 0; k < want; ++k) {
            std::size_t after = 0;
            const std::string_view w = peek_word(words, &after);
            if (w.empty()) {
                bad();
                return false;
            }
            const bool ok = k == 0   ? checked_int_word(w, at, "row", &r)
                            : k == 1 ? checked_int_word(w, at, "column", &c)
                                     : checked_double_word(w, at, "flux", value);
            if (!ok) return false;
            // Only a word that passed its check is stepped over, so the next peek sees the
            // following word.
            words.skip(after);
        }
        // The range check runs after all words are read and is 1-based and inclusive: with 50
        // rows, row 50 passes and row 0 or 51 stops the run.
        if (r < 1 || r > rows || c < 1 || c > cols) {
            char msg[2400];
            std::snprintf(msg, sizeof msg, subsurface_msg::kFileOutsideGrid, line, name.c_str(), r,
                          c, rows, cols);
            stop_with(msg);
            return false;
        }
        return true;
    }
};

// Boundary codes: the mapping table's section unless a GW_BOUNDFILE card names a map.
bool read_boundary(main_var_struct* var) {
    subsurface_state& s = *var->subsurface;
    const int n = var->num_cells;
    // The mapping table is used only when it is on, holds a groundwater-boundary section and no
    // GW_BOUNDFILE card was given; in every other case the named map file is read.
    if (var->options->mapping_table && input_view(var)->mtable_flags.groundwater_boundary &&
        !var->subsurface_opts->gw_boundfile_given) {
        announce(var, std::string(subsurface_msg::kBoundFromTableScreen) + "\n",
                 subsurface_msg::kBoundFromTableSummary);
        // Cells are numbered 1..n, so the buffer has n+1 entries with index 0 unused; each value
        // is truncated to an int, so 6.0 gives code 6 and 2.9 gives 2.
        std::vector<double> codes(static_cast<std::size_t>(n) + 1, 0.0);
        read_table(var, kTableGroundwaterBoundary, codes.data(), nullptr);
        if (errptr.stop) return false;
        for (int i = 1; i <= n; ++i)
            s.gwbound[i] = static_cast<int>(codes[static_cast<std::size_t>(i)]);
    } else {
        const char* name = var->subsurface_opts->gw_boundfile.c_str();
        announce(var, with(subsurface_msg::kBoundFileScreen, name),
                 with(subsurface_msg::kBoundFileSummary, name));
        read_grass_map(s.gw_boundfile_fp, name, MAPREAD_CELL_IDS, &var->north, &var->south,
                       &var->east, &var->west, &var->map_rows, &var->map_cols, var->mask, nullptr,
                       nullptr, s.gwbound, var->rows, var->cols, var->toolbox_mode);
        if (errptr.stop) return false;
    }
    // The interpolation boundary is set up from the codes whichever source they came from.
    var->options->xy_input.InitGwInterpBdy(s.gwbound, n, var->cell_x, var->cell_y);
    return errptr.stop == 0;
}

// Wells from the mapping table, or the static fluxes of coded cells.
bool read_wells_or_fluxes(main_var_struct* var) {
    subsurface_state& s = *var->subsurface;
    // With wells switched on, the static flux table and the count of coded cells are skipped
    // entirely.
    if (var->subsurface_opts->use_wells) {
        announce(var, std::string(subsurface_msg::kWellMapScreen) + "\n",
                 subsurface_msg::kWellMapSummary);
        ReadWellMasterTable(input_view(var)->mapping_table_file, &var->north, &var->south,
                            &var->east, &var->west, &var->map_rows, &var->map_cols, var->mask,
                            var->rows, var->cols, summary_stream(), var->toolbox_mode);
        return errptr.stop == 0;
    }
    // Cells coded 6 call for the static flux table, which is also read when the job's
    // gw_flux_boundtable is 1; cells coded 3 only bring a notice.
    int num_flux = 0, num_dynamic = 0;
    for (int i = 1; i <= var->num_cells; ++i) {
        if (s.gwbound[i] == 6) ++num_flux;
        if (s.gwbound[i] == 3) ++num_dynamic;
    }
    if (num_flux > 0 || var->job->gw_flux_boundtable == 1) {
        const char* name = var->subsurface->gw_fluxboundtable_file.c_str();
        if (!s.gw_fluxboundtable_fp.open(name, "r")) {
            raise_error(ERR_STOP, subsurface_msg::kFluxTableOpen, name);
            main_err(&errptr);
            return false;
        }
        const bool ok = read_gw_flux_table(s.gw_fluxboundtable_fp, name, var->mask, var->rows,
                                           var->cols, var->gridsize, s.qwell_static);
        // The file is closed whether or not the table read, before the result is checked.
        s.gw_fluxboundtable_fp.close();
        if (!ok) return false;
    }
    if (num_dynamic > 0) std::puts(subsurface_msg::kDynamicWellsInMap);
    return true;
}

// Conductivity (cm/h as read) and porosity from their first sources; error 126 when none.
bool read_aquifer(main_var_struct* var) {
    subsurface_state& s = *var->subsurface;
    const int n = var->num_cells;
    const bool table = var->options->mapping_table && input_view(var)->mtable_flags.groundwater;
    // The Richards fallback needs the soil's numcells, KS and THETAS arrays all present.
    const bool richards = input_view(var)->inf_richards && soil_view(var)->numcells != nullptr &&
                          soil_view(var)->KS != nullptr && soil_view(var)->THETAS != nullptr;
    bool table_read = false;
    // Conductivity sources in order of precedence: its own map, the mapping table, a uniform
    // value, the Richards soil; with none of these the run fails with ERR_GW_MTABLE.
    if (var->subsurface->gw_hycond_map) {
        const char* name = var->subsurface_opts->gw_hycond_map_file.c_str();
        announce(var, with(subsurface_msg::kHycondMapScreen, name),
                 with(subsurface_msg::kHycondMapSummary, name));
        read_cell_map(var, s.gw_hycond_map_fp, name, s.gw_Kx_hycond);
        if (errptr.stop == 0)
            check_map_bound(s.gw_Kx_hycond, var->mask, var->rows, var->cols,
                            phys_bound::non_negative, name, "hydraulic conductivity");
    } else if (table) {
        announce(var, std::string(subsurface_msg::kHycondTableScreen) + "\n",
                 subsurface_msg::kHycondTableSummary);
        read_table(var, kTableGroundwater, s.gw_Kx_hycond, s.gw_array_porosity);
        // One table read fills porosity too; table_read keeps the porosity branch from reading the
        // table again.
        table_read = true;
    } else if (var->subsurface->gw_unif_hycond_given) {
        for (int i = 1; i <= n; ++i)
            s.gw_Kx_hycond[i] = var->subsurface->gw_unif_hycond;
    } else if (richards) {
        for (int i = 1; i <= n; ++i)
            s.gw_Kx_hycond[i] = soil_view(var)->KS[i][soil_view(var)->numcells[i]];
    } else {
        raise_error(ERR_GW_MTABLE);
        return false;
    }
    // Any stop raised by the map read or its bound check ends the reading here.
    if (errptr.stop) return false;

    if (var->subsurface->gw_porosity_map) {
        const char* name = var->subsurface_opts->gw_porosity_map_file.c_str();
        const std::string line = with(subsurface_msg::kPorosityMap, name);
        announce(var, line, line);
        read_cell_map(var, s.gw_porosity_map_fp, name, s.gw_array_porosity);
        if (errptr.stop == 0)
            check_map_bound(s.gw_array_porosity, var->mask, var->rows, var->cols,
                            phys_bound::porosity, name, "porosity");
    } else if (table) {
        announce(var, std::string(subsurface_msg::kPorosityTableScreen) + "\n",
                 subsurface_msg::kPorosityTableSummary);
        if (!table_read) {
            // The conductivity came from its map: the table is read for its second value only.
            std::vector<double> unused(static_cast<std::size_t>(n) + 1, 0.0);
            read_table(var, kTableGroundwater, unused.data(), s.gw_array_porosity);
        }
    } else if (var->subsurface->gw_unif_porosity_given) {
        for (int i = 1; i <= n; ++i)
            s.gw_array_porosity[i] = var->subsurface->gw_unif_porosity;
    } else if (richards) {
        for (int i = 1; i <= n; ++i)
            s.gw_array_porosity[i] = soil_view(var)->THETAS[i][soil_view(var)->numcells[i]];
    } else {
        raise_error(ERR_GW_MTABLE);
        return false;
    }
    if (errptr.stop) return false;

    // Every source, the uniform value and the Richards KS included, is treated as cm/h and turned
    // into m/s: 36 cm/h / 100 = 0.36 m/h, / 3600 = 1e-4 m/s. The aquifer is then isotropic, its
    // cells are square with gridsize sides, and its storage equals the porosity.
    for (int i = 1; i <= n; ++i) {
        s.gw_Kx_hycond[i] = s.gw_Kx_hycond[i] / 100.0 / 3600.0;
        s.gw_Ky_hycond[i] = s.gw_Kx_hycond[i];
        s.DELX[i] = s.DELY[i] = var->gridsize;
        s.STOR[i] = s.gw_array_porosity[i];
    }
    return true;
}

// The cells whose heads the well-level output writes.
bool read_well_locations(main_var_struct* var) {
    subsurface_state& o = *var->subsurface;
    // Copied rather than referenced, because counted_lines keeps a reference to it.
    const std::string name = var->subsurface_opts->out_well_location_file;
    counted_lines in{o.out_well_location_fp, name};
    int n = 0;
    if (!in.count(n)) return false;
    // The count sizes the well lists before their lines are read.
    if (n > TABLE_ROWS_MAX)
        return report_read_fault(read_fault::out_of_range, read_place{in.name, in.line, false},
                                 "well count", std::to_string(n), 0, TABLE_ROWS_MAX);
    o.num_wells = n;
    // Both lists have n+1 entries so wells are numbered 1..n; entry 0 is unused.
    o.well_row.alloc(n + 1, "well_row");
    o.well_column.alloc(n + 1, "well_column");
    for (int k = 1; k <= n; ++k)
        if (!in.cell(var->rows, var->cols, o.well_row[k], o.well_column[k], nullptr)) return false;
    return true;
}

// An aquifer whose bottom lies above its water table would hold less than no water: the first
// such cell stops the run, named by its row and column in both maps.
bool bottom_below_water_table(main_var_struct* var) {
    const subsurface_state& s = *var->subsurface;
    // Cells are scanned row by row, so the first offending cell in that order is the one reported;
    // cells with mask 0 are skipped, and a bottom equal to the water table passes.
    for (int r = 1; r <= var->rows; ++r)
        for (int c = 1; c <= var->cols; ++c) {
            const int i = var->mask[r][c];
            if (i == 0 || s.bottom_elev[i] <= s.elevgw[i]) continue;
            raise_error(ERR_STOP, subsurface_msg::kBottomAboveWaterTable, r, c,
                        var->subsurface_opts->aquifer_bottom_file.c_str(), s.bottom_elev[i],
                        var->subsurface_opts->water_table_file.c_str(), s.elevgw[i]);
            return false;
        }
    return true;
}

} // namespace

bool read_gw_flux_table(FILE* fp, const std::string& name, int** mask, int rows, int cols,
                        double gridsize, double* qwell) {
    counted_lines in{fp, name};
    int n = 0;
    if (!in.count(n)) return false;
    for (int k = 1; k <= n; ++k) {
        int r = 0, c = 0;
        double flux = 0.0;
        // The flux is divided by 86400 and by the cell area: 864 on a 10 m grid gives 864 / 86400
        // = 0.01, then / 100 = 1e-4. A cell listed twice keeps its last value, and unlisted cells
        // keep whatever qwell held.
        if (!in.cell(rows, cols, r, c, &flux)) return false;
        // A grid cell outside the watershed has no flux to take.
        if (mask[r][c] > 0) qwell[mask[r][c]] = flux / 86400.0 / (gridsize * gridsize);
    }
    return true;
}

void Read_GW1(main_var_struct* var) {
    // Nothing is read without the water-table option; the bottom clamp and checks below run only
    // after the water-table map reads without a stop.
    if (!var->subsurface_opts->water_table) return;
    subsurface_state& s = *var->subsurface;
    const char* table = var->subsurface_opts->water_table_file.c_str();
    const std::string line = with(subsurface_msg::kWaterTableMap, table);
    announce(var, line, line);
    read_cell_map(var, s.water_table_fp, table, s.elevgw);
    if (errptr.stop) return;
    soil_alloc_exfiltration(var);
    const int n = var->num_cells;
    if (var->subsurface->gw_simulation) {
        const char* bottom = var->subsurface_opts->aquifer_bottom_file.c_str();
        const std::string b = with(subsurface_msg::kAquiferBottomMap, bottom);
        announce(var, b, b);
        read_cell_map(var, s.aquifer_bottom_fp, bottom, s.bottom_elev);
        if (errptr.stop) return;
    } else if (input_view(var)->inf_richards) {
        // Under Richards infiltration without the groundwater model, the aquifer is a 0.1 layer
        // whose bottom sits 0.1 below each cell's water table.
        s.aquifer_delta_z = 0.1;
        for (int i = 1; i <= n; ++i)
            s.bottom_elev[i] = s.elevgw[i] - 0.1;
    }
    // With neither branch taken the bottom array can be null, and then nothing is clamped.
    if (s.bottom_elev == nullptr) return;
    for (int i = 1; i <= n; ++i) {
        // A bottom equal to the ground counts too: with ground at 100 and bottom at 100 the
        // message is still printed and the bottom set to 100.
        if (s.bottom_elev[i] < var->elev[i]) continue;
        std::printf(subsurface_msg::kBottomAboveGround, s.bottom_elev[i], i, var->elev[i]);
        std::fputs(subsurface_msg::kBottomSetToGround, stdout);
        s.bottom_elev[i] = var->elev[i];
    }
    // Checked after the clamp, so a clamped bottom is what is compared against the water table.
    if (var->subsurface->gw_simulation) bottom_below_water_table(var);
}

void Read_GW2(main_var_struct* var) {
    if (var->subsurface->gw_simulation != 1) return;
    // The flux branch counts codes in gwbound, so boundaries must come first; the first stage that
    // fails ends the chain.
    if (!read_boundary(var) || !read_wells_or_fluxes(var) || !read_aquifer(var)) return;
    if (var->subsurface->gw_well_level) read_well_locations(var);
    // The column rebuild's work vectors, once the Richards reader has counted the nodes.
    if (input_view(var)->inf_richards && !errptr.stop) {
        // At least one entry each, even when the Richards reader counted no nodes.
        const int nodes = std::max(input_view(var)->richards_node_count, 1);
        var->subsurface->gw_dz_old.alloc(nodes, "gw_dz_old");
        var->subsurface->gw_theta_old.alloc(nodes, "gw_theta_old");
    }
}
