/*
 * Reads the soil parameters and the initial soil moisture of the run's infiltration method into
 * 1-based per-cell arrays, where `mask[r][c]` gives a cell's number and 0 marks a grid point
 * outside the watershed. `Read_Infiltration` drives the work: it allocates the arrays, reads the
 * soil inputs in a fixed order, reads the water table and the Richards soils, then may apply a
 * uniform initial moisture. Errors travel through the shared `errptr`: a step raises an error and
 * calls `main_err`, and each caller checks `errptr.stop` after every call and returns at once.
 * Messages go through `report` to the screen and the summary file. `ReadSMHotstart` is separate
 * and later overwrites `theta_all` and each method's top moisture state from a map.
 */
#include "soil/infil_params.h"

#include <cstdio>
#include <string>

#include "forcing/et_params.h"
#include "forcing/forcing_messages.h"
#include "framework/alloc.h"
#include "framework/cell_alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "overland/overland_options.h"
#include "snow/permafrost_links.h"
#include "snow/snow_canopy.h"
#include "snow/snow_options.h"
#include "snow/snow_view.h"
#include "soil/infil_cells.h"
#include "soil/richards.h"
#include "soil/richards_setup.h"
#include "soil/soil_messages.h"
#include "soil/soil_options.h"
#include "soil/soil_state.h"
#include "soil/soil_tables.h"
#include "subsurface/gw_arrays.h"
#include "subsurface/gw_inputs.h"
#include "subsurface/subsurface_view.h"

namespace {

// Card codes of the mapping-table tables read here.
constexpr int kTableGreenAmpt = 4;
// The tables read here are the Green-Ampt parameters, the initial moisture and the area reduction,
// each passed to the table reader by its card code.
constexpr int kTableInitialMoisture = 5;
constexpr int kTableAreaReduction = 19;

// Screen messages of the start-up readers are kept off quiet and toolbox runs.
bool screen(const main_var_struct* var) {
    // All three conditions must hold: not super-quiet, process 0, and toolbox mode not 1.
    return var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode != 1;
}

// A message for the screen (when allowed) and the summary file.
void report(main_var_struct* var, const std::string& text, bool to_screen = true) {
    if (to_screen && screen(var)) std::fputs(text.c_str(), stdout);
    // The summary file gets the text whether or not the screen does; `ReadSMHotstart` passes false
    // because it prints to the screen under its own condition.
    if (summary_stream()) std::fputs(text.c_str(), summary_stream());
}

// Formats in two passes: the first `snprintf` only measures the length, and the second writes into
// a string of that size. The +1 leaves room for the terminator in the string's own end slot; a
// failed format (negative n) gives an empty string.
std::string with_name(const char* format, const char* name) {
    const int n = std::snprintf(nullptr, 0, format, name);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(s.data(), s.size() + 1, format, name);
    return s;
}

// Stops the run: the method lacks `parameter`, which only `card` or the Green-Ampt table gives.
void refuse_missing(const char* method, const char* parameter, const char* card) {
    // The caller must return after this, since control comes back here once the error is handled.
    raise_error(ERR_STOP, err_outlet::error_stream, soil_msg::kMissingParameter, method, parameter,
                card);
    main_err(&errptr);
}

// The reader has two output slots for per-cell values; `type` picks which one gets `target`, and
// the other gets null. For example, `MAPREAD_CELL_VALUES_B` fills only the second slot.
void read_cell_map(main_var_struct* var, gFILE& file, const char* name, int type, double* target) {
    double* a = type == MAPREAD_CELL_VALUES ? target : nullptr;
    double* b = type == MAPREAD_CELL_VALUES_B ? target : nullptr;
    read_grass_map(file, name, type, &var->north, &var->south, &var->east, &var->west,
                   &var->map_rows, &var->map_cols, var->mask, a, b, nullptr, var->rows, var->cols,
                   var->toolbox_mode);
}

// One Green-Ampt parameter: read from its map when the file is open, else the mapping table's
// values stay; then every value is divided by `divisor` (unit conversion).
struct ga_parameter {
    // The card flag; the basic loop reads the parameter only when it is 1, but the redistribution
    // loop reads it whenever it is nonzero or a table exists.
    int given;
    // Held by reference, so testing it tests whether the map file is open.
    gFILE& file;
    const char* file_name;
    const char* from_file;  // message with the file name
    const char* from_table; // message when the values are the table's
    double* target;
    // 360000 for conductivity and 100 for capillary drive; for example a read conductivity of 36
    // becomes 36 / 360000 = 0.0001.
    double divisor;
    // the bound no soil breaks and the value's name in its message, for a map; none when
    // `what` is null (a mapping table's rows are checked as they are read)
    phys_bound bound = phys_bound::non_negative;
    const char* what = nullptr;
};

// With an open file, the map overwrites the target and is checked against `bound`. Without one,
// only the table message is printed and the target keeps what the table wrote. The division is
// then applied in both cases, unless the read or the bound check ended early.
void read_ga_parameter(main_var_struct* var, const ga_parameter& p) {
    if (p.file) {
        report(var, with_name(p.from_file, p.file_name));
        read_cell_map(var, p.file, p.file_name, MAPREAD_CELL_VALUES, p.target);
        // A failed read returns before the division, so half-read values are never converted.
        if (errptr.stop) return;
        if (p.what != nullptr && !check_map_bound(p.target, var->mask, var->rows, var->cols,
                                                  p.bound, p.file_name, p.what))
            return;
    } else {
        report(var, std::string(p.from_table) + "\n");
    }
    // A divisor of 1 skips the loop entirely.
    if (p.divisor != 1.0)
        for (int i = 1; i <= var->num_cells; ++i)
            p.target[i] /= p.divisor;
}

// Every cell's residual moisture below its porosity, whichever map or table gave them; the
// first cell that breaks it stops the run, named by its row and column.
bool residual_below_porosity(main_var_struct* var) {
    const double* thr = var->soil->thr_map;
    const double* phi = var->soil->phi_map;
    // With either map missing there is nothing to compare, so the check passes.
    if (thr == nullptr || phi == nullptr) return true;
    for (int r = 1; r <= var->rows; ++r)
        for (int c = 1; c <= var->cols; ++c) {
            // Walks the grid rather than the cell numbers so that a failure can be reported by row
            // and column.
            const int i = var->mask[r][c];
            // a cell without porosity is refused for that on its own
            if (i == 0 || !(phi[i] > 0.0) || thr[i] < phi[i]) continue;
            const std::string where =
                "cell at row " + std::to_string(r) + ", column " + std::to_string(c);
            return check_below(thr[i], phi[i], where, "residual moisture", "porosity");
        }
    return true;
}

// Step of the two single-layer methods: the Green-Ampt table, the parameter maps, and the
// copies of the initial moisture.
void read_green_ampt(main_var_struct* var) {
    // The table is used only when the mapping-table option is on and the table has Green-Ampt
    // infiltration rows.
    const bool table = var->options->mapping_table && input_view(var)->mtable_flags.ga_infiltration;
    table_gaps gaps;
    if (table) {
        // One table read fills seven arrays, including `field_capacity` and `Wp`, and records in
        // `gaps` the cells whose index ID had no row.
        ReadMasterTable(var->toolbox_mode, input_view(var)->talf_input,
                        input_view(var)->talf_input_id, input_view(var)->talf_input_file,
                        input_view(var)->mapping_table_file, kTableGreenAmpt, var->soil->ks_map,
                        var->soil->hc_map, var->soil->phi_map, var->soil->lam_map,
                        var->soil->thr_map, var->soil->field_capacity, var->soil->Wp, &var->north,
                        &var->south, &var->east, &var->west, &var->map_rows, &var->map_cols,
                        var->mask, var->rows, var->cols, summary_stream(), 0, nullptr, &gaps);
        if (errptr.stop) return;
    }
    // Used only in the missing-parameter message.
    const char* method = input_view(var)->inf_redist == 1 ? "infiltration redistribution"
                                                          : "Green-Ampt infiltration";
    // Conductivity and porosity are bound-checked when read from a map; capillary drive has no
    // `what`, so its map is not checked.
    const ga_parameter basic[] = {
        {var->soil->conductivity, var->soil->conductivity_fp,
         var->soil_opts->conductivity_file.c_str(), soil_msg::kConductivityFromFile,
         soil_msg::kConductivityFromTable, var->soil->ks_map, 360000.0, phys_bound::non_negative,
         "saturated hydraulic conductivity"},
        {var->soil->capillary, var->soil->capillary_fp, var->soil_opts->capillary_file.c_str(),
         soil_msg::kCapillaryFromFile, soil_msg::kCapillaryFromTable, var->soil->hc_map, 100.0},
        {var->soil->porosity, var->soil->porosity_fp, var->soil_opts->porosity_file.c_str(),
         soil_msg::kPorosityFromFile, soil_msg::kPorosityFromTable, var->soil->phi_map, 1.0,
         phys_bound::porosity, "porosity"},
    };
    // Paired with `basic` by index: the description and the card that supplies it.
    const char* basic_names[][2] = {{"saturated hydraulic conductivity", "CONDUCTIVITY"},
                                    {"capillary drive", "CAPILLARY"},
                                    {"porosity", "POROSITY"}};
    for (int k = 0; k < 3; ++k) {
        // A parameter with neither its card nor a table stops the run. With only a table, the next
        // line skips it, so its table values are kept as read and are neither reported nor
        // divided.
        if (basic[k].given != 1 && !table) {
            refuse_missing(method, basic_names[k][0], basic_names[k][1]);
            return;
        }
        if (basic[k].given != 1) continue;
        read_ga_parameter(var, basic[k]);
        if (errptr.stop) return;
    }
    // An ID the table has no row for leaves its cells without soil: no porosity, no pores.
    if (table && !basic[2].file)
        for (int i = 1; i < static_cast<int>(gaps.cell_id.size()) && i <= var->num_cells; ++i)
            if (gaps.cell_id[static_cast<size_t>(i)] != 0 && !(var->soil->phi_map[i] > 0.0)) {
                // Runs only when porosity came from the table. The first cell whose ID is nonzero
                // but whose porosity is not above 0 stops the run, naming the table file, the ID
                // and the index file. The loop stops at the shorter of the gap list and the cell
                // count.
                raise_error(ERR_STOP, soil_msg::kGreenAmptNoRow,
                            input_view(var)->mapping_table_file,
                            gaps.cell_id[static_cast<size_t>(i)], gaps.index_file.c_str());
                main_err(&errptr);
                return;
            }

    // Redistribution also needs the pore-size index and residual moisture, checked against
    // porosity once both are in place.
    if (input_view(var)->inf_redist == 1) {
        const ga_parameter redist[] = {
            {var->soil->pore_index, var->soil->pore_index_fp,
             var->soil_opts->pore_index_file.c_str(), soil_msg::kPoreIndexFromFile,
             soil_msg::kPoreIndexFromTable, var->soil->lam_map, 1.0, phys_bound::positive,
             "pore-size index"},
            {var->soil->residual_sat, var->soil->residual_sat_fp,
             var->soil_opts->residual_sat_file.c_str(), soil_msg::kResidualFromFile,
             soil_msg::kResidualFromTable, var->soil->thr_map, 1.0, phys_bound::fraction,
             "residual moisture"},
        };
        const char* redist_names[][2] = {{"pore index", "PORE_INDEX"},
                                         {"residual saturation", "RESIDUAL_SAT"}};
        for (int k = 0; k < 2; ++k) {
            // Unlike the basic loop, this reads the parameter even without its card when a table
            // exists; with no file open that only prints the table message, and a divisor of 1
            // changes nothing.
            if (redist[k].given == 0 && !table) {
                refuse_missing(method, redist_names[k][0], redist_names[k][1]);
                return;
            }
            read_ga_parameter(var, redist[k]);
            if (errptr.stop) return;
        }
        if (!residual_below_porosity(var)) return;
    }
}

// The single-layer methods' copies of the initial moisture, once the MOISTURE map or table
// has filled it.
void copy_ga_initial_moisture(main_var_struct* var) {
    // `thi` must already be filled; redistribution also starts its per-step moisture and surface
    // moisture from the same value.
    for (int i = 1; i <= var->num_cells; ++i) {
        var->soil->theta_all[i] = var->soil->thi[i];
        if (input_view(var)->inf_redist == 1)
            var->soil->teta_n[i] = var->soil->surf[i] = var->soil->thi[i];
    }
}

// Step of the three-layer method: the soil types of the cells and their layer records.
void read_layered_soils(main_var_struct* var) {
    // The number of soil records read; anything below 1 means the read failed.
    int n = 0;
    // Without the mapping table's multi-layer rows, the soil types come from the soil type map and
    // the records from the layer file, and each cell's type is then checked against the records
    // seen.
    if (!input_view(var)->mtable_flags.multi_layer_ga) {
        if (!read_soil_type_map(var)) return;
        soil_seen seen;
        n = read_multi_table(var->soil->soil_layer_input_file_fp, var->soil->soil_layers, &seen);
        // A failed type check sets n to 0 so the shared error path below stops the run.
        if (n >= 1 && !check_cell_soil_types(var->mask, var->rows, var->cols, var->soil->soiltype,
                                             seen, var->soil->soil_type_map_file))
            n = 0;
    } else {
        n = Read_multi_layered_soil_data(input_view(var)->mapping_table_file, var->soil->soiltype,
                                         var->soil->soil_layers, &var->north, &var->south,
                                         &var->east, &var->west, &var->map_rows, &var->map_cols,
                                         var->mask, var->rows, var->cols, var->toolbox_mode);
    }
    if (n < 1) {
        // An index-map error already raised keeps its own code; any other failure is raised as a
        // generic stop.
        if (errptr.code != ERR_MLGA_INDEX_MAP) raise_error(ERR_STOP);
        main_err(&errptr);
        return;
    }
    // The per-cell links between soil layers and GIPL nodes are built only when a GIPL option is
    // on.
    if (var->snow_opts->permafrost_gipl == 1 || var->snow_opts->multi_layer_infil_gipl == 1)
        for (int i = 1; i <= var->num_cells; ++i)
            gipl_layer_link(var, i, var->soil->node_toGIPL, var->soil->node_fromGIPL,
                            var->soil->soiltype, var->soil->soil_layers);
    for (int i = 1; i <= var->num_cells; ++i) {
        // `soiltype` selects the cell's record; `theta_all` takes layer 1's initial moisture and
        // `THETA_ML` takes layers 1 to 3, its width of 4 leaving index 0 unused.
        const layered& s = var->soil->soil_layers[var->soil->soiltype[i]];
        var->soil->theta_all[i] = ly(s, LY_INITIAL, 1);
        for (int k = 1; k <= 3; ++k)
            var->soil->THETA_ML[i][k] = ly(s, LY_INITIAL, k);
    }
}

} // namespace

// Reads the whole map into the shared grid `data`, allocated with one extra row and column for
// 1-based indexing if it is still missing. Each masked point's value is then copied to the cell
// that point maps to.
bool read_soil_type_map(main_var_struct* var) {
    report(var, with_name(soil_msg::kSoilMapFromFile, var->soil->soil_type_map_file));
    if (var->data == nullptr) var->data.alloc(var->rows + 1, var->cols + 1, "data");
    read_grass_map(var->soil->soil_type_map_fp, var->soil->soil_type_map_file, MAPREAD_GRID,
                   &var->north, &var->south, &var->east, &var->west, &var->map_rows, &var->map_cols,
                   var->data, nullptr, nullptr, nullptr, var->rows, var->cols, var->toolbox_mode);
    if (errptr.stop) return false;
    for (int r = 1; r <= var->map_rows; ++r)
        for (int c = 1; c <= var->map_cols; ++c)
            if (var->mask[r][c] != 0) var->soil->soiltype[var->mask[r][c]] = var->data[r][c];
    return true;
}

using cell_alloc::vec;

// The parameter maps follow their own cards and the area-reduction option, so they exist even
// without a method. Everything after the early return belongs to the methods, in groups by method
// and option.
void alloc_infil_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    if (var->soil->conductivity) var->soil->ks_map.alloc_once(n, "ks_map");
    if (var->soil->capillary) var->soil->hc_map.alloc_once(n, "hc_map");
    if (var->soil->porosity) var->soil->phi_map.alloc_once(n, "phi_map");
    if (var->soil->pore_index) var->soil->lam_map.alloc_once(n, "lam_map");
    if (var->soil->residual_sat) var->soil->thr_map.alloc_once(n, "thr_map");
    if (var->overland_opts->area_reduction) var->soil->area_redux.alloc_once(n, "area_redux");
    if (!(input_view(var)->inf_redist || input_view(var)->green_ampt ||
          input_view(var)->inf_layered_soil || input_view(var)->inf_richards))
        return;

    var->soil->thi.alloc_once(n, "thi");
    var->soil->surf.alloc_once(n, "surf");
    var->soil->infdep.alloc_once(n, "infdep");
    var->soil->infdep2.alloc_once(n, "infdep");
    var->soil->fav.alloc_once(n, "fav");
    var->soil->theta_all.alloc_once(n, "theta_all");
    var->soil->bottomfav.alloc_once(n, "bottomfav");
    var->soil->gwrechage.alloc_once(n, "gwrechage");
    var->soil->bottom_flux.alloc_once(n, "bottomfav");
    var->soil->infdep_all.alloc_once(n, "infdep_all");
    if (input_view(var)->inf_redist) {
        var->soil->teta_n.alloc_once(n, "teta_n");
        var->soil->iter_pond_1.alloc_once(n, "iter_pond_1");
        var->soil->iter_n.alloc_once(n, "iter_n");
        var->soil->no_wat_prof.alloc_once(n, "no_wat_prof");
        var->soil->iter_i_less_k.alloc_once(n, "iter_i_less_k");
        var->soil->vinf_n.alloc_once(n, "vinf_n");
        var->soil->field_capacity.alloc_once(n, "field_capacity");
        var->soil->Wp.alloc_once(n, "Wp");
    }
    if (input_view(var)->sm_accounting) {
        var->soil->L1L2_Flux.alloc_once(n, "L1L2_Flux");
        var->soil->soil_depth.alloc_once(n, "soil_depth");
        var->soil->Ws1.alloc_once(n, "Ws1");
        var->soil->Ws1_L1.alloc_once(n, "Ws1_L1");
        var->soil->Ws1_L2.alloc_once(n, "Ws1_L2");
        var->soil->sm_inf_depth.alloc_once(n, "sm_inf_depth");
        if (var->long_term) {
            var->soil->sm_pot_et.alloc_once(n, "sm_pot_et");
            var->soil->sm_pot_aet.alloc_once(n, "sm_pot_aet");
            var->soil->sm_ri.alloc_once(n, "sm_ri");
        }
        if (subsurface_view(var)->gw_simulation) {
            var->soil->gw_inf_redist_theta.alloc_once(n, "gw_inf_redist_theta");
            var->soil->sm_bottom_loss.alloc_once(n, "sm_bottom_loss");
        }
    }
    if (var->soil_opts->sacramento && var->soil->topo_index)
        var->soil->topo_dex.alloc_once(n, "topo_dex");
    if (input_view(var)->inf_layered_soil == 1 || input_view(var)->inf_richards == 1)
        var->soil->soiltype.alloc_once(n, "soiltype");
    if (input_view(var)->inf_layered_soil == 1) {
        var->soil->wetdep.alloc_once(n, "wetdep");
        var->soil->THETA_ML.alloc_once(n, 4, "THETA_ML");
    }
    if (input_view(var)->inf_richards == 1) {
        var->soil->VOLCHANGE.alloc_once(n, "VOLCHANGE");
        var->soil->MASSERROR.alloc_once(n, "MASSERROR");
        var->soil->dtr.alloc_once(n, "dtr");
        var->soil->avgks.alloc_once(n, "avgks");
        var->soil->totaldz.alloc_once(n, "totaldz");
        // These three are sized by the soil-type limit, not by the cell count.
        var->soil->num1.alloc_once(SOIL_TYPE_LIMIT, "num1");
        var->soil->num2.alloc_once(SOIL_TYPE_LIMIT, "num2");
        var->soil->num3.alloc_once(SOIL_TYPE_LIMIT, "num3");
        var->soil->numcells.alloc_once(n, "numcells");
        var->soil->numtot.alloc_once(n, "numtot");
        // Only a missing array is made here; every cell then gets boundary type 1, and the loop
        // guard stops it if the allocation left the array null.
        if (var->soil->bound_type == nullptr) {
            var->soil->bound_type.alloc(n, "bound_type");
            for (int i = 1; var->soil->bound_type != nullptr && i <= n; ++i)
                var->soil->bound_type[i] = 1;
        }
        gw_alloc_column_heads(var);
        var->soil->inf_rich.alloc_once(n, "inf_rich");
    }
    // Work vectors of the infiltration step live for the run.
    if (input_view(var)->green_ampt) var->soil->SFM.alloc_once(n, "SFM");
    if (input_view(var)->green_ampt || input_view(var)->inf_redist ||
        input_view(var)->inf_layered_soil)
        var->soil->inf_bound_vol.alloc_once(n, "inf_bound_vol");
}

namespace {

// The soil inputs an infiltration method reads before the water table.
void read_soil_inputs(main_var_struct* var) {
    // The order matters: the Green-Ampt table may fill `Wp` before the wilting point is read, and
    // the moisture copies need `thi` from `Read_Initial_Moisture`.
    Read_Area_Reduction(var);
    if (errptr.stop) return;
    if (input_view(var)->green_ampt || input_view(var)->inf_redist) {
        read_green_ampt(var);
        if (errptr.stop) return;
    }
    if (input_view(var)->inf_layered_soil == 1) {
        read_layered_soils(var);
        if (errptr.stop) return;
    }
    Read_ET(var);
    if (errptr.stop) return;
    et_read_wilting_point(var, var->soil->Wp);
    if (errptr.stop) return;
    Read_Initial_Moisture(var);
    if (errptr.stop) return;
    // The three-layer method sets `theta_all` from its soil records, so only the single-layer
    // methods copy `thi`.
    if ((input_view(var)->green_ampt || input_view(var)->inf_redist) &&
        input_view(var)->inf_layered_soil != 1)
        copy_ga_initial_moisture(var);
    if (snow_view(var)->sw.snow_canopy_intercept == 1) Read_Snow_Canopy(var);
}

} // namespace

void Read_Initial_Moisture(main_var_struct* var) {
    // Without the MOISTURE card, or without a method (so no `thi`), nothing is read.
    if (var->soil->moisture != 1 || var->soil->thi == nullptr) return;
    // With no open file this only prints the table message; the table itself is read below.
    read_ga_parameter(var, {1, var->soil->moisture_fp, var->soil_opts->moisture_file.c_str(),
                            forcing_msg::kSoilMoistureFromFile, forcing_msg::kSoilMoistureFromTable,
                            var->soil->thi, 1.0});
    if (errptr.stop) return;
    // The table is read only when no map was open and the mapping table has initial-moisture rows.
    if (!var->soil->moisture_fp && var->options->mapping_table &&
        input_view(var)->mtable_flags.ga_soil_moisture)
        ReadMasterTable(var->toolbox_mode, input_view(var)->talf_input,
                        input_view(var)->talf_input_id, input_view(var)->talf_input_file,
                        input_view(var)->mapping_table_file, kTableInitialMoisture, var->soil->thi,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &var->north,
                        &var->south, &var->east, &var->west, &var->map_rows, &var->map_cols,
                        var->mask, var->rows, var->cols, summary_stream(), 0, nullptr);
}

void Read_Infiltration(main_var_struct* var) {
    // The arrays are normally made by the per-cell allocation; this fills in any it left out.
    alloc_infil_arrays(var);
    // Decides both whether the soil inputs are read and whether the run stops after the water
    // table.
    const bool method = input_view(var)->green_ampt || input_view(var)->inf_redist == 1 ||
                        input_view(var)->inf_layered_soil || input_view(var)->inf_richards;
    if (method) {
        read_soil_inputs(var);
        if (errptr.stop) return;
    }
    // A water table is read whatever the infiltration choice: the channels' exchange and the
    // aquifer use it without any soil model.
    Read_GW1(var);
    // Without a method, nothing after the water table applies.
    if (errptr.stop || !method) return;
    Read_Richards(var);
    if (errptr.stop) return;

    // The uniform moisture needs the residual-saturation card, since the clamping in `theta_init`
    // uses `thr_map`. `thi` is clamped, but `theta_all` gets the unclamped value. For example,
    // uniform 0.05 with residual 0.1 gives `thi` 0.11 and `theta_all` 0.05.
    if (var->soil->moisture_uniform == 1 && input_view(var)->inf_layered_soil == 0) {
        if (var->soil->residual_sat == 0) {
            refuse_missing("a uniform initial soil moisture", "residual saturation",
                           "RESIDUAL_SAT");
            return;
        }
        if (screen(var)) std::puts(soil_msg::kUniformMoisture);
        theta_init(var->num_cells, var->soil->thi, var->soil->phi_map, var->soil->thr_map,
                   var->soil->residual_sat, var->soil->uniform_moisture);
        for (int i = 1; i <= var->num_cells; ++i)
            var->soil->theta_all[i] = var->soil->uniform_moisture;
    }
}

// A named file takes priority over the table; a failed open stops the run. A read or range failure
// returns before the values are turned around.
void Read_Area_Reduction(main_var_struct* var) {
    if (!var->overland_opts->area_reduction) return;
    const char* file = var->overland_opts->area_reduction_file.c_str();
    if (file[0] != '\0') {
        if (!var->soil->area_reduction_fp.open(file, "r")) {
            raise_error(ERR_STOP, soil_msg::kAreaReductionOpen, file);
            main_err(&errptr);
            return;
        }
        report(var, with_name(soil_msg::kAreaReductionFromFile, file));
        read_cell_map(var, var->soil->area_reduction_fp, file, MAPREAD_CELL_VALUES_B,
                      var->soil->area_redux);
        var->soil->area_reduction_fp.close();
        // Values must be fractions in 0..1 so that 1 minus each one stays in 0..1.
        if (errptr.stop || !check_map_bound(var->soil->area_redux, var->mask, var->rows, var->cols,
                                            phys_bound::fraction, file, "area reduction"))
            return;
    } else if (var->options->mapping_table && input_view(var)->mtable_flags.area_reduction) {
        report(var, soil_msg::kAreaReductionFromTable);
        ReadMasterTable(
            var->toolbox_mode, input_view(var)->talf_input, input_view(var)->talf_input_id,
            input_view(var)->talf_input_file, input_view(var)->mapping_table_file,
            kTableAreaReduction, var->soil->area_redux, nullptr, nullptr, nullptr, nullptr, nullptr,
            nullptr, &var->north, &var->south, &var->east, &var->west, &var->map_rows,
            &var->map_cols, var->mask, var->rows, var->cols, summary_stream(), 0, nullptr);
        if (errptr.stop) return;
    }
    // The input gives the fraction of the cell taken away.
    for (int i = 1; i <= var->num_cells; ++i)
        var->soil->area_redux[i] = 1.0 - var->soil->area_redux[i];
}

// Each cell is independent, so the loop runs in parallel with a static schedule once n reaches
// `INFIL_PARALLEL_MIN`. The lower clamp runs first, so the upper clamp wins when both apply. For
// example, uniform 0.5 with porosity 0.45 gives 0.44; uniform 0.05 with residual 0.1 and porosity
// 0.4 gives 0.11.
void theta_init(int n, double* thi, const double* phi_map, const double* thr_map, int residual,
                double uniform) {
#pragma omp parallel for schedule(static) if (n >= INFIL_PARALLEL_MIN)
    for (int i = 1; i <= n; ++i) {
        thi[i] = uniform;
        if (residual != 1) continue;
        if (thi[i] < thr_map[i]) thi[i] = thr_map[i] + 0.01;
        if (thi[i] > phi_map[i]) thi[i] = phi_map[i] - 0.01;
    }
}

// Prints to the screen even in toolbox mode, and sends the text only to the summary through
// `report` so that it is not printed twice.
void ReadSMHotstart(main_var_struct* var) {
    if (!var->soil_opts->read_sm_hotstart) return;
    const char* file = var->soil_opts->read_sm_hotstart_file.c_str();
    const std::string text = with_name(soil_msg::kMoistureHotstart, file);
    if (var->super_quiet == 0 && my_process_id() == 0) std::fputs(text.c_str(), stdout);
    report(var, text, false);
    read_cell_map(var, var->soil->read_sm_hotstart_fp, file, MAPREAD_CELL_VALUES,
                  var->soil->theta_all);
    if (errptr.stop) return;
    // One map value becomes each method's top moisture. Richards cells are set only when their
    // `THETA` array exists, and the three-layer method changes only layer 1.
    for (int i = 1; i <= var->num_cells; ++i) {
        const double theta = var->soil->theta_all[i];
        if (input_view(var)->inf_richards && var->soil->THETA != nullptr)
            rich_hot_start_top(var, i, theta);
        if (input_view(var)->green_ampt) var->soil->thi[i] = theta;
        if (input_view(var)->inf_redist)
            var->soil->thi[i] = var->soil->teta_n[i] = var->soil->surf[i] = theta;
        if (input_view(var)->inf_layered_soil) var->soil->THETA_ML[i][1] = theta;
    }
}
