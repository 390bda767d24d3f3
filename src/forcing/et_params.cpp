/*
 * Reads the per-cell evapotranspiration parameters at start-up. Read_ET first fills albedo,
 * vegetation height, transmission coefficient and canopy resistance from the mapping table's
 * evapotranspiration table. It then lets the run's own maps replace those table values one
 * parameter at a time. After each read it checks errptr.stop and returns at once when an error is
 * set. read_parameter either reads a map file or only reports that the table's values stay.
 * et_read_wilting_point and et_take_soil_table_params are called by the soil readers. Each writes
 * straight into arrays owned by forcing or by the caller.
 */
#include "forcing/et_params.h"

#include <cstdio>

#include "forcing/forcing_messages.h"
#include "forcing/forcing_options.h"
#include "forcing/forcing_state.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/mapping_table.h"
#include "input/options.h"

namespace {

// Card code of the mapping-table file's table read here.
constexpr int kTableEvapotranspiration = 8;

// Screen messages of the start-up readers are kept off quiet and toolbox runs.
bool screen(const main_var_struct* var) {
    // Only process 0 prints, and only when the run is neither super-quiet nor in toolbox mode 1.
    return var->super_quiet == 0 && my_process_id() == 0 && var->toolbox_mode != 1;
}

// One parameter map: read from its file when that is open, else the values stay those of the
// mapping table (`from_table` goes to the screen as it is and to the summary with a line end).
void read_parameter(main_var_struct* var, gFILE& map, const char* file, const char* from_file,
                    const char* from_table, double* target) {
    // A parameter with no array is skipped without any message.
    if (target == nullptr) return;
    if (map) {
        // from_file is used as the printf format and the file name is its argument, so the message
        // must hold exactly one %s.
        if (screen(var)) std::printf(from_file, file);
        if (summary_stream()) std::fprintf(summary_stream(), from_file, file);
        read_grass_map(map, file, MAPREAD_CELL_VALUES, &var->north, &var->south, &var->east,
                       &var->west, &var->map_rows, &var->map_cols, var->mask, target, nullptr,
                       nullptr, var->rows, var->cols, var->toolbox_mode);
        return;
    }
    // from_table goes through "%s", so it is never read as a format.
    if (screen(var)) std::printf("%s\n", from_table);
    if (summary_stream()) std::fprintf(summary_stream(), "%s\n", from_table);
}

// Reads one table of the mapping-table file into up to four per-cell arrays.
void read_table(main_var_struct* var, int code, double* a, double* b, double* c, double* d) {
    // Only the first four array slots are filled; the other three are null.
    ReadMasterTable(var->toolbox_mode, input_view(var)->talf_input, input_view(var)->talf_input_id,
                    input_view(var)->talf_input_file, input_view(var)->mapping_table_file, code, a,
                    b, c, d, nullptr, nullptr, nullptr, &var->north, &var->south, &var->east,
                    &var->west, &var->map_rows, &var->map_cols, var->mask, var->rows, var->cols,
                    summary_stream(), 0, nullptr);
}

} // namespace

void Read_ET(main_var_struct* var) {
    double* alb = var->forcing->alb;
    // The table is read only when the run uses the mapping table and that table is flagged for
    // evapotranspiration. Either map read below overwrites these values.
    if (var->options->mapping_table && input_view(var)->mtable_flags.evapotranspiration)
        read_table(var, kTableEvapotranspiration, alb, var->forcing->veg, var->forcing->Kt,
                   var->forcing->Rs);
    // An error raised by the table read ends Read_ET before any map is opened.
    if (errptr.stop) return;

    if (var->long_term && var->forcing->albedo == 1) {
        read_parameter(var, var->forcing->albedo_fp, var->forcing_opts->albedo_file.c_str(),
                       forcing_msg::kAlbedoFromFile, forcing_msg::kAlbedoFromTable, alb);
        if (errptr.stop) return;
        // The fraction bound is checked only when the albedo came from a file. A failed check
        // returns before the snow albedo copy and before the Penman maps.
        if (var->forcing->albedo_fp &&
            !check_map_bound(alb, var->mask, var->rows, var->cols, phys_bound::fraction,
                             var->forcing_opts->albedo_file, "albedo"))
            return;
        // The snow albedo array starts as the snow-free albedo of cells 1..num_cells, which are
        // 1-based.
        if (alb != nullptr && var->forcing->albedo_w_snow != nullptr)
            for (int i = 1; i <= var->num_cells; ++i)
                var->forcing->albedo_w_snow[i] = alb[i];
    }

    if (var->long_term && var->forcing->et_calc_penman) {
        struct map_row {
            bool given;
            gFILE& file;
            const char* name;
            const char* from_file;
            const char* from_table;
            double* target;
        };
        // Vegetation height counts as given for any nonzero flag, but the other two maps only for
        // a flag of exactly 1.
        const map_row maps[] = {
            {var->forcing->vheight != 0, var->forcing->vheight_fp,
             var->forcing_opts->vheight_file.c_str(), forcing_msg::kVegHeightFromFile,
             forcing_msg::kVegHeightFromTable, var->forcing->veg},
            {var->forcing->tcoeff == 1, var->forcing->tcoeff_fp,
             var->forcing_opts->tcoeff_file.c_str(), forcing_msg::kTransmissionFromFile,
             forcing_msg::kTransmissionFromTable, var->forcing->Kt},
            {var->forcing->canopy == 1, var->forcing->canopy_fp,
             var->forcing_opts->canopy_file.c_str(), forcing_msg::kCanopyResistanceFromFile,
             forcing_msg::kCanopyResistanceFromTable, var->forcing->Rs},
        };
        for (const map_row& m : maps) {
            if (!m.given) continue;
            // Stops at the first map whose read sets errptr.stop, so the maps after it keep their
            // table values.
            read_parameter(var, m.file, m.name, m.from_file, m.from_table, m.target);
            if (errptr.stop) return;
        }
    }
}

void et_read_wilting_point(main_var_struct* var, double* Wp) {
    // The map is read only in long-term Penman runs whose wilting-point card is 1.
    if (!(var->long_term && var->forcing->et_calc_penman && var->forcing->wilting_point == 1))
        return;
    read_parameter(var, var->forcing->wilting_point_fp,
                   var->forcing_opts->wilting_point_file.c_str(),
                   forcing_msg::kWiltingPointFromFile, forcing_msg::kWiltingPointFromTable, Wp);
}

// Writes cell i of the four arrays without a null check, so all four must already be allocated.
void et_take_soil_table_params(main_var_struct* var, int i, double alb, double veg, double Kt,
                               double Rs) {
    var->forcing->alb[i] = alb;
    var->forcing->veg[i] = veg;
    var->forcing->Kt[i] = Kt;
    var->forcing->Rs[i] = Rs;
}
