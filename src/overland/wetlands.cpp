/*
 * Reads the wetland properties table and its index map at start-up, and sets the wetland depths at
 * each event start. ReadWetlandsMasterTable converts the table rows into records in SI units and
 * reads the index map. It numbers the map's distinct non-zero values 1, 2, ... and cross-checks
 * them against the table IDs. It then stores each record under that number and marks each
 * watershed cell with its wetland number. Read_Wetlands hands the records to the run state whether
 * or not the read succeeded. wetland_event_start relies on wetland_mask and wetland_props from
 * that read.
 */
#include "overland/wetlands.h"

#include <cstdio>
#include <map>
#include <new>
#include <vector>

#include "framework/alloc.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/input_util.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "overland/overland_messages.h"
#include "overland/overland_options.h"
#include "overland/overland_state.h"
#include "quality/quality_options.h"
#include "subsurface/subsurface_view.h"

namespace {

// Mapping-table code of the WETLAND_PROPERTIES table and its values per row.
constexpr int kTableWetlands = 12;
// This must match the seven slots record_from_row reads, v[0] to v[6].
constexpr int kWetlandValues = 7;
// Largest wetland ID an index map may hold.
constexpr int kMaxWetlandId = 300;

// Raises a code of the message table and reports it.
void raise_code(int code) {
    raise_error(code);
    main_err(&errptr);
}

// Prints a message of this reader and stops the run.
void stop_with(const std::string& text) {
    raise_error(ERR_STOP, text);
    main_err(&errptr);
}

// One table row converted to the record's units: depths in mm to m, conductivities in m per
// day to m/s.
wland record_from_row(const double* v) {
    wland w;
    w.init_depth = v[0] / 1000.0;
    w.flow_layer_depth = v[1] / 1000.0;
    // The divisor is seconds per day: 8.64 m/day becomes 1e-4 m/s. Manning n below is taken as it
    // stands.
    w.flow_layer_k = v[2] / 86400.0;
    w.transition_depth = v[3] / 1000.0;
    w.transition_k = v[4] / 86400.0;
    w.manning_n = v[5];
    w.elev_drop = v[6] / 1000.0;
    return w;
}

} // namespace

void wland_struct_alloc(int n, wland** props) {
    *props = new (std::nothrow) wland[static_cast<size_t>(n < 0 ? 0 : n) + 1];
    if (*props == nullptr) std::fputs(overland_msg::kWetlandsNoMemory, stdout);
}

bool ReadWetlandsMasterTable(int talf_input, int talf_id, const std::string& talf_file,
                             const std::string& mapping_table_file, int table_code, double*,
                             double*, double*, double*, double*, double*, int* num_ids,
                             wland** props, int* wetland_mask, double* north, double* south,
                             double* east, double* west, int* map_rows, int* map_cols, int** mask,
                             int rows, int cols, FILE* summary, int toolbox_mode) {
    (void)summary;
    gFILE table;
    // The file name is put into the error record before the code is raised, so the message can
    // name it.
    if (!table.open(mapping_table_file, "r")) {
        errptr.file = mapping_table_file;
        raise_code(ERR_MTABLE_OPEN);
        return false;
    }
    std::string index_file;
    // A missing card counts as zero rows, which the check below rejects.
    const int ids = SearchToCard(table, table_code, index_file) ? ReadNumIds(table) : 0;
    if (ids <= 0) {
        // A count too large for a table has stopped the run with its own message.
        if (errptr.stop != 0) return false;
        NameFromCard(table_code, errptr.name);
        raise_code(ERR_MTABLE_EMPTY);
        return false;
    }

    ReadDummyLine(table);
    std::vector<int> row_id(static_cast<size_t>(ids));
    std::vector<wland> row_values(static_cast<size_t>(ids));
    for (int k = 0; k < ids; ++k) {
        double v[kWetlandValues] = {}; // a value missing from a row reads 0
        // Each row is an ID followed by seven values; a fault sets errptr.stop and ends the read.
        ReadParams(table, &row_id[static_cast<size_t>(k)], kWetlandValues, v);
        if (errptr.stop) return false;
        row_values[static_cast<size_t>(k)] = record_from_row(v);
    }

    // The index map: every grid position, inside the watershed or not.
    int** index = nullptr;
    // The map is sized rows + 1 by cols + 1 for 1-based indices, and it is freed on every return
    // below.
    l2_alloc(rows + 1, cols + 1, &index, "wetland index map");
    if (index == nullptr) return false;
    if (talf_input) {
        read_TALF_index_map(talf_id, talf_file, index_file, north, south, east, west, map_rows,
                            map_cols, index, rows, cols);
    } else {
        gFILE map;
        if (!map.open(index_file, "r")) {
            errptr.file = index_file;
            raise_code(ERR_INDEX_FILE_OPEN);
            l2_free(&index);
            return false;
        }
        read_grass_map(map, index_file, MAPREAD_GRID, north, south, east, west, map_rows, map_cols,
                       index, nullptr, nullptr, nullptr, rows, cols, toolbox_mode);
    }
    if (errptr.stop) {
        l2_free(&index);
        return false;
    }

    // Distinct non-zero values numbered 1, 2, ... in order of first appearance from the
    // north-west corner, row by row.
    std::map<int, int> number;
    bool any = false;
    int largest = 0;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const int v = index[r][c];
            // The first value seeds the maximum, so largest covers every grid value, zeros and
            // positions outside the watershed included.
            if (!any || v > largest) largest = v;
            any = true;
            // The size is taken before the insert, so values 7, 3, 7, 12 in scan order number 7 as
            // 1, 3 as 2 and 12 as 3.
            if (v != 0 && number.find(v) == number.end())
                number.emplace(v, static_cast<int>(number.size()) + 1);
        }
    const int count = static_cast<int>(number.size());
    // The number of distinct map values must equal the number of table rows.
    if (count != ids) {
        errptr.num1 = count;
        errptr.num2 = ids;
        raise_code(ERR_WETLAND_ID_COUNT);
        l2_free(&index);
        return false;
    }
    *num_ids = ids;
    // num_ids is already set when this limit check fails.
    if (largest > kMaxWetlandId) {
        raise_code(ERR_WETLAND_ID_LIMIT);
        l2_free(&index);
        return false;
    }

    // Every table ID must be a map value and every map value must have its row: a record left
    // at zero would route with a Manning n of 0.
    std::vector<bool> filled(static_cast<size_t>(count) + 1, false);
    for (int k = 0; k < ids; ++k) {
        const auto it = number.find(row_id[static_cast<size_t>(k)]);
        if (it == number.end()) {
            stop_with(input_util::format(overland_msg::kWetlandIdNotInMap,
                                         row_id[static_cast<size_t>(k)], index_file.c_str()));
            l2_free(&index);
            return false;
        }
        filled[static_cast<size_t>(it->second)] = true;
    }
    // This pass catches a table that repeats an ID: for example, rows 3 and 3 against map values 3
    // and 7 pass the count check but leave 7 without a row.
    for (const auto& [value, pos] : number) {
        if (!filled[static_cast<size_t>(pos)]) {
            stop_with(
                input_util::format(overland_msg::kWetlandMapIdNoRow, index_file.c_str(), value));
            l2_free(&index);
            return false;
        }
    }

    // The array is sized by the largest map value, while records are stored at their position
    // numbers, not at their raw IDs.
    wland_struct_alloc(largest, props);
    if (*props == nullptr) {
        l2_free(&index);
        raise_code(ERR_STOP);
        return false;
    }
    // For example, a row with ID 12 at position 3 goes to (*props)[3].
    for (int k = 0; k < ids; ++k)
        (*props)[number[row_id[static_cast<size_t>(k)]]] = row_values[static_cast<size_t>(k)];

    // Only watershed cells, where the mask is non-zero, get an entry; a map value of 0 marks a
    // non-wetland cell.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const int cell = mask[r][c];
            if (cell == 0) continue;
            const int v = index[r][c];
            wetland_mask[cell] = v == 0 ? 0 : number[v];
        }
    l2_free(&index);
    return true;
}

void Read_Wetlands(main_var_struct* var) {
    if (!var->ov->sw.wetlands) return;
    // Any earlier mask and records are released, so a repeated call starts fresh.
    var->ov->wetland_mask.reset();
    var->ov->wetland_mask.alloc(var->num_cells, "wetland_mask");
    if (!var->ov->wetland_mask) return;
    var->ov->wetland_props.reset();
    wland* props = nullptr;
    const bool read = ReadWetlandsMasterTable(
        input_view(var)->talf_input, input_view(var)->talf_input_id,
        input_view(var)->talf_input_file, input_view(var)->mapping_table_file, kTableWetlands,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &var->ov->num_wetland_ids, &props,
        var->ov->wetland_mask, &var->north, &var->south, &var->east, &var->west, &var->map_rows,
        &var->map_cols, var->mask, var->rows, var->cols, summary_stream(), var->toolbox_mode);
    // The run state takes the records even after a failure, so a partly filled array is still
    // freed.
    var->ov->wetland_props.reset(props);
    // The message is printed only after a successful read.
    if (!read) return;
    if (var->super_quiet == 0 && my_process_id() == 0)
        std::fputs(overland_msg::kWetlandsSimulating, stdout);
    if (summary_stream()) std::fputs(overland_msg::kWetlandsSimulating, summary_stream());
}

void wetland_event_start(main_var_struct* var) {
    // With any of these processes on, the event start leaves all depths as they stand.
    if (input_view(var)->inf_richards || subsurface_view(var)->gw_simulation ||
        var->quality_opts->ov_point_source || input_view(var)->inf_redist)
        return;
    const bool depth_given =
        var->overland_opts->ov_init_depth || var->overland_opts->init_elev_head;
    const bool wetland_cells = var->ov->sw.wetlands && var->ov->wetland_mask != nullptr &&
                               var->ov->wetland_props != nullptr;
    // This is fixed before the loop, so every wetland cell is lowered in the same event; the flag
    // is set only after the loop.
    const bool lower_ground = wetland_cells && !var->ov->wetland_elev_lowered;
    for (int i = 1; i <= var->num_cells; ++i) {
        // dh is kept only when wetlands run without a given initial depth or head.
        if (depth_given || !var->ov->sw.wetlands) var->ov->dh[i] = 0.0;
        if (!wetland_cells || var->ov->wetland_mask[i] == 0) continue;
        const wland& w = var->ov->wetland_props[var->ov->wetland_mask[i]];
        // The wetland depth is reset to its initial value at each event, replacing whatever water
        // stood there.
        var->ov->h[i] = w.init_depth;
        // The ground of a wetland is lowered once: at every later event it would sink again.
        if (lower_ground) var->elev[i] -= w.elev_drop;
    }
    if (lower_ground) var->ov->wetland_elev_lowered = 1;
}
