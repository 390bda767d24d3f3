#include "soil/infil_params.h"

#include <cstdio>
#include <string>

#include "forcing/et_params.h"
#include "framework/alloc.h"
#include "framework/cell_alloc.h"
#include "framework/errors.h"
#include "framework/run_context.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/mapping_table.h"
#include "snow/permafrost_links.h"
#include "snow/snow_canopy.h"
#include "soil/infil_cells.h"
#include "soil/richards.h"
#include "soil/soil_messages.h"
#include "soil/soil_tables.h"
#include "subsurface/gw_inputs.h"

namespace {

// Card codes of the mapping-table tables read here.
constexpr int kTableGreenAmpt = 4;
constexpr int kTableAreaReduction = 19;

// Screen messages of the start-up readers are kept off quiet and toolbox runs.
bool screen(const main_var_struct* var) {
    return var->super_quiet == 0 && mpidata.GetMyId() == 0 && var->toolbox_mode != 1;
}

// A message for the screen (when allowed) and the summary file.
void report(main_var_struct* var, const std::string& text, bool to_screen = true) {
    if (to_screen && screen(var)) std::fputs(text.c_str(), stdout);
    if (var->summary_fp) std::fputs(text.c_str(), var->summary_fp);
}

std::string with_name(const char* format, const char* name) {
    const int n = std::snprintf(nullptr, 0, format, name);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) std::snprintf(s.data(), s.size() + 1, format, name);
    return s;
}

// Stops the run: the method lacks `parameter`, which only `card` or the Green-Ampt table gives.
void refuse_missing(const char* method, const char* parameter, const char* card) {
    std::fprintf(stderr, soil_msg::kMissingParameter, method, parameter, card);
    errptr.code = ERR_STOP;
    main_err(&errptr);
}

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
    int given;
    gFILE& file;
    const char* file_name;
    const char* from_file;  // message with the file name
    const char* from_table; // message when the values are the table's
    double* target;
    double divisor;
};

void read_ga_parameter(main_var_struct* var, const ga_parameter& p) {
    if (p.file) {
        report(var, with_name(p.from_file, p.file_name));
        read_cell_map(var, p.file, p.file_name, MAPREAD_CELL_VALUES, p.target);
        if (errptr.stop) return;
    } else {
        report(var, std::string(p.from_table) + "\n");
    }
    if (p.divisor != 1.0)
        for (int i = 1; i <= var->num_cells; ++i)
            p.target[i] /= p.divisor;
}

// Step of the two single-layer methods: the Green-Ampt table, the parameter maps, and the
// copies of the initial moisture.
void read_green_ampt(main_var_struct* var) {
    const bool table = var->options->mapping_table && var->mtable_flags.ga_infiltration;
    if (table) {
        ReadMasterTable(var->toolbox_mode, var->talf_input, var->talf_input_id,
                        var->talf_input_file, var->mapping_table_file, kTableGreenAmpt, var->ks_map,
                        var->hc_map, var->phi_map, var->lam_map, var->thr_map, var->field_capacity,
                        var->Wp, &var->north, &var->south, &var->east, &var->west, &var->map_rows,
                        &var->map_cols, var->mask, var->rows, var->cols, var->summary_fp, 0,
                        nullptr);
        if (errptr.stop) return;
    }
    const char* method =
        var->inf_redist == 1 ? "infiltration redistribution" : "Green-Ampt infiltration";
    const ga_parameter basic[] = {
        {var->conductivity, var->conductivity_fp, var->options->conductivity_file,
         soil_msg::kConductivityFromFile, soil_msg::kConductivityFromTable, var->ks_map, 360000.0},
        {var->capillary, var->capillary_fp, var->options->capillary_file, soil_msg::kCapillaryFromFile,
         soil_msg::kCapillaryFromTable, var->hc_map, 100.0},
        {var->porosity, var->porosity_fp, var->options->porosity_file, soil_msg::kPorosityFromFile,
         soil_msg::kPorosityFromTable, var->phi_map, 1.0},
    };
    const char* basic_names[][2] = {{"saturated hydraulic conductivity", "CONDUCTIVITY"},
                                    {"capillary drive", "CAPILLARY"},
                                    {"porosity", "POROSITY"}};
    for (int k = 0; k < 3; ++k) {
        if (basic[k].given != 1 && !table) {
            refuse_missing(method, basic_names[k][0], basic_names[k][1]);
            return;
        }
        if (basic[k].given != 1) continue;
        read_ga_parameter(var, basic[k]);
        if (errptr.stop) return;
    }

    if (var->inf_redist == 1) {
        const ga_parameter redist[] = {
            {var->pore_index, var->pore_index_fp, var->options->pore_index_file,
             soil_msg::kPoreIndexFromFile, soil_msg::kPoreIndexFromTable, var->lam_map, 1.0},
            {var->residual_sat, var->residual_sat_fp, var->options->residual_sat_file,
             soil_msg::kResidualFromFile, soil_msg::kResidualFromTable, var->thr_map, 1.0},
        };
        const char* redist_names[][2] = {{"pore index", "PORE_INDEX"},
                                         {"residual saturation", "RESIDUAL_SAT"}};
        for (int k = 0; k < 2; ++k) {
            if (redist[k].given == 0 && !table) {
                refuse_missing(method, redist_names[k][0], redist_names[k][1]);
                return;
            }
            read_ga_parameter(var, redist[k]);
            if (errptr.stop) return;
        }
        for (int i = 1; i <= var->num_cells; ++i)
            var->theta_all[i] = var->teta_n[i] = var->surf[i] = var->thi[i];
    } else {
        for (int i = 1; i <= var->num_cells; ++i)
            var->theta_all[i] = var->thi[i];
    }
}

// Step of the three-layer method: the soil types of the cells and their layer records.
void read_layered_soils(main_var_struct* var) {
    int n = 0;
    if (!var->mtable_flags.multi_layer_ga) {
        report(var, with_name(soil_msg::kSoilMapFromFile, var->soil_type_map_file));
        if (var->data == nullptr) i2_alloc(&var->data, var->rows + 1, var->cols + 1, "data");
        read_grass_map(var->soil_type_map_fp, var->soil_type_map_file, MAPREAD_GRID, &var->north,
                       &var->south, &var->east, &var->west, &var->map_rows, &var->map_cols,
                       var->data, nullptr, nullptr, nullptr, var->rows, var->cols,
                       var->toolbox_mode);
        if (errptr.stop) return;
        for (int r = 1; r <= var->map_rows; ++r)
            for (int c = 1; c <= var->map_cols; ++c)
                if (var->mask[r][c] != 0) var->soiltype[var->mask[r][c]] = var->data[r][c];
        soil_seen seen;
        n = read_multi_table(var->soil_layer_input_file_fp, var->soil_layers, &seen);
        if (n >= 1 && !check_cell_soil_types(var->mask, var->rows, var->cols, var->soiltype, seen,
                                             var->soil_type_map_file))
            n = 0;
    } else {
        n = Read_multi_layered_soil_data(var->mapping_table_file, var->soiltype, var->soil_layers,
                                         &var->north, &var->south, &var->east, &var->west,
                                         &var->map_rows, &var->map_cols, var->mask, var->rows,
                                         var->cols, var->toolbox_mode);
    }
    if (n < 1) {
        if (errptr.code != ERR_MLGA_INDEX_MAP) errptr.code = ERR_STOP;
        main_err(&errptr);
        return;
    }
    if (var->options->permafrost_gipl == 1 || var->options->multi_layer_infil_gipl == 1)
        for (int i = 1; i <= var->num_cells; ++i)
            GIPL_node_linkage_to_multilayeredGA(
                i, var->permaf_mask, var->GIPL_soiltype, var->numcells, var->DZ, var->node_toGIPL,
                var->node_fromGIPL, &var->perma_soil, var->soiltype, var->soil_layers, 1);
    for (int i = 1; i <= var->num_cells; ++i) {
        const layered& s = var->soil_layers[var->soiltype[i]];
        var->theta_all[i] = ly(s, LY_INITIAL, 1);
        for (int k = 1; k <= 3; ++k)
            var->THETA_ML[i][k] = ly(s, LY_INITIAL, k);
    }
}

} // namespace

using cell_alloc::vec;

void alloc_infil_arrays(main_var_struct* var) {
    const int n = var->num_cells;
    if (var->conductivity) vec(var->ks_map, n, "ks_map");
    if (var->capillary) vec(var->hc_map, n, "hc_map");
    if (var->porosity) vec(var->phi_map, n, "phi_map");
    if (var->pore_index) vec(var->lam_map, n, "lam_map");
    if (var->residual_sat) vec(var->thr_map, n, "thr_map");
    if (var->options->area_reduction) vec(var->area_redux, n, "area_redux");
    if (!(var->inf_redist || var->green_ampt || var->inf_layered_soil || var->inf_richards)) return;

    vec(var->thi, n, "thi");
    vec(var->surf, n, "surf");
    vec(var->infdep, n, "infdep");
    vec(var->infdep2, n, "infdep");
    vec(var->fav, n, "fav");
    vec(var->theta_all, n, "theta_all");
    vec(var->bottomfav, n, "bottomfav");
    vec(var->gwrechage, n, "gwrechage");
    vec(var->gwrechargecalc, n, "gwrechargecalc");
    vec(var->bottom_flux, n, "bottomfav");
    vec(var->infdep_all, n, "infdep_all");
    if (var->inf_redist) {
        vec(var->teta_n, n, "teta_n");
        vec(var->iter_pond_1, n, "iter_pond_1");
        vec(var->iter_n, n, "iter_n");
        vec(var->no_wat_prof, n, "no_wat_prof");
        vec(var->iter_i_less_k, n, "iter_i_less_k");
        vec(var->vinf_n, n, "vinf_n");
        vec(var->field_capacity, n, "field_capacity");
        vec(var->Wp, n, "Wp");
    }
    if (var->sm_accounting) {
        vec(var->L1L2_Flux, n, "L1L2_Flux");
        vec(var->soil_depth, n, "soil_depth");
        vec(var->Ws1, n, "Ws1");
        vec(var->Ws1_L1, n, "Ws1_L1");
        vec(var->Ws1_L2, n, "Ws1_L2");
        vec(var->sm_inf_depth, n, "sm_inf_depth");
        if (var->gw_simulation) {
            vec(var->gw_inf_redist_theta, n, "gw_inf_redist_theta");
            vec(var->sm_bottom_loss, n, "sm_bottom_loss");
        }
    }
    if (var->options->sacramento && var->topo_index) vec(var->topo_dex, n, "topo_dex");
    if (var->inf_layered_soil == 1 || var->inf_richards == 1) vec(var->soiltype, n, "soiltype");
    if (var->inf_layered_soil == 1) {
        vec(var->wetdep, n, "wetdep");
        cell_alloc::mat(var->THETA_ML, n, 4, "THETA_ML");
    }
    if (var->inf_richards == 1) {
        vec(var->VOLCHANGE, n, "VOLCHANGE");
        vec(var->MASSERROR, n, "MASSERROR");
        vec(var->dtr, n, "dtr");
        vec(var->avgks, n, "avgks");
        vec(var->totaldz, n, "totaldz");
        vec(var->num1, 150, "num1");
        vec(var->num2, 150, "num2");
        vec(var->num3, 150, "num3");
        vec(var->numcells, n, "numcells");
        vec(var->numtot, n, "numtot");
        if (var->bound_type == nullptr) {
            l_alloc(&var->bound_type, n, "bound_type");
            for (int i = 1; var->bound_type != nullptr && i <= n; ++i)
                var->bound_type[i] = 1;
        }
        vec(var->elevgw, n, "elevgw");
        vec(var->gw_flux, n, "gw_flux");
        vec(var->bottom_elev, n, "bottom_elev");
        vec(var->inf_rich, n, "inf_rich");
    }
    // Work vectors of the infiltration step live for the run.
    if (var->green_ampt) vec(var->SFM, n, "SFM");
    if (var->green_ampt || var->inf_redist || var->inf_layered_soil)
        vec(var->inf_bound_vol, n, "inf_bound_vol");
}

void Read_Infiltration(main_var_struct* var) {
    // The arrays are normally made by the per-cell allocation; this fills in any it left out.
    alloc_infil_arrays(var);
    if (!(var->green_ampt || var->inf_redist == 1 || var->inf_layered_soil || var->inf_richards))
        return;
    Read_Area_Reduction(var);
    if (errptr.stop) return;
    if (var->green_ampt || var->inf_redist) {
        read_green_ampt(var);
        if (errptr.stop) return;
    }
    if (var->inf_layered_soil == 1) {
        read_layered_soils(var);
        if (errptr.stop) return;
    }
    Read_ET(var);
    if (errptr.stop) return;
    if (var->snow_canopy_intercept == 1) {
        Read_Snow_Canopy(var);
        if (errptr.stop) return;
    }
    Read_GW1(var);
    if (errptr.stop) return;
    Read_Richards(var);
    if (errptr.stop) return;

    if (var->moisture_uniform == 1 && var->inf_layered_soil == 0) {
        if (var->residual_sat == 0) {
            refuse_missing("a uniform initial soil moisture", "residual saturation",
                           "RESIDUAL_SAT");
            return;
        }
        if (screen(var)) std::puts(soil_msg::kUniformMoisture);
        theta_init(var->num_cells, var->thi, var->phi_map, var->thr_map, var->residual_sat,
                   var->uniform_moisture);
        for (int i = 1; i <= var->num_cells; ++i)
            var->theta_all[i] = var->uniform_moisture;
    }
}

void Read_Area_Reduction(main_var_struct* var) {
    if (!var->options->area_reduction) return;
    const char* file = var->options->area_reduction_file;
    if (file[0] != '\0') {
        if (!var->area_reduction_fp.open(file, "r")) {
            std::printf(soil_msg::kAreaReductionOpen, file);
            errptr.code = ERR_STOP;
            main_err(&errptr);
            return;
        }
        report(var, with_name(soil_msg::kAreaReductionFromFile, file));
        read_cell_map(var, var->area_reduction_fp, file, MAPREAD_CELL_VALUES_B, var->area_redux);
        var->area_reduction_fp.close();
        if (errptr.stop) return;
    } else if (var->options->mapping_table && var->mtable_flags.area_reduction) {
        report(var, soil_msg::kAreaReductionFromTable);
        ReadMasterTable(var->toolbox_mode, var->talf_input, var->talf_input_id,
                        var->talf_input_file, var->mapping_table_file, kTableAreaReduction,
                        var->area_redux, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        &var->north, &var->south, &var->east, &var->west, &var->map_rows,
                        &var->map_cols, var->mask, var->rows, var->cols, var->summary_fp, 0,
                        nullptr);
        if (errptr.stop) return;
    }
    // The input gives the fraction of the cell taken away.
    for (int i = 1; i <= var->num_cells; ++i)
        var->area_redux[i] = 1.0 - var->area_redux[i];
}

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

void ReadSMHotstart(main_var_struct* var) {
    if (!var->options->read_sm_hotstart) return;
    const char* file = var->options->read_sm_hotstart_file;
    const std::string text = with_name(soil_msg::kMoistureHotstart, file);
    if (var->super_quiet == 0 && mpidata.GetMyId() == 0) std::fputs(text.c_str(), stdout);
    report(var, text, false);
    read_cell_map(var, var->read_sm_hotstart_fp, file, MAPREAD_CELL_VALUES, var->theta_all);
    if (errptr.stop) return;
    for (int i = 1; i <= var->num_cells; ++i) {
        const double theta = var->theta_all[i];
        if (var->inf_richards && var->THETA != nullptr) var->THETA[i][1] = theta;
        if (var->green_ampt) var->thi[i] = theta;
        if (var->inf_redist) var->thi[i] = var->teta_n[i] = var->surf[i] = theta;
        if (var->inf_layered_soil) var->THETA_ML[i][1] = theta;
    }
}
