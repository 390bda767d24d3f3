/*
 * Builds and serves the run's wells. ReadWellMasterTable reads the WELL_TABLE rows into a
 * temporary list keyed by table ID and reads the index map. wlConvertWellsFromTableToMap then
 * copies a row into a new well for each mapped cell inside the watershed and frees the temporary
 * list. wlUpdateWellFlux later turns each well's constant or time-series rate into a flux per area
 * in qwell.
 */
#include "subsurface/wells.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/error_codes.h"
#include "framework/errors.h"
#include "framework/fixed_array.h"
#include "framework/gfile.h"
#include "input/grass_map.h"
#include "input/mapping_table.h"
#include "input/timeseries.h"
#include "subsurface/subsurface_messages.h"

namespace {

constexpr int kTableWells = 16;

// The table rows while the index map is placed, and the wells of the run.
well_struct* wl_templist = nullptr;
// Holds the placed wells, whose cell is a cell number; wl_templist holds table rows whose cell is
// still the table ID.
well_struct* wl_listhead = nullptr;

void destroy(well_struct** head) {
    while (*head != nullptr) {
        well_struct* next = (*head)->next;
        delete *head;
        *head = next;
    }
}

} // namespace

void wlAddWellToList(well_struct** head, well_struct* w) {
    // Each record is pushed at the head, so a list reads back in reverse order of insertion.
    w->next = *head;
    *head = w;
}

void wlAddWellFromTable(int id, int ts_flag, double rate, int ts_index) {
    auto* w = new well_struct;
    w->cell = id;
    w->ts_flag = ts_flag;
    w->rate = rate;
    w->ts_index = ts_index;
    wlAddWellToList(&wl_templist, w);
}

bool wlMakeRealWell(int id, int cell, int row, int col) {
    // With a repeated ID, the first match found wins. That is the row added last, because rows are
    // pushed at the head.
    for (const well_struct* t = wl_templist; t != nullptr; t = t->next) {
        if (t->cell != id) continue;
        auto* w = new well_struct;
        w->copy(*t);
        w->cell = cell;
        // The copy carries the table row's next pointer. Clearing it keeps the new well from
        // linking into the table list, which is freed after placement.
        w->next = nullptr;
        wlAddWellToList(&wl_listhead, w);
        return true;
    }
    raise_error(ERR_STOP, subsurface_msg::kWellNotInTable, row, col);
    main_err(&errptr);
    return false;
}

void wlConvertWellsFromTableToMap(int** ids, int** mask, int rows, int cols) {
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            // A well outside the watershed has no cell to pump from.
            if (ids[i][j] != 0 && mask[i][j] > 0) wlMakeRealWell(ids[i][j], mask[i][j], i, j);
    // Every well must be placed before this call, because each one is copied from the list freed
    // here.
    wlDestroyTempWellList();
}

void wlUpdateWellFlux(double* qwell, int, double time, double cell_size) {
    const double area = cell_size * cell_size;
    for (const well_struct* w = wl_listhead; w != nullptr; w = w->next)
        qwell[w->cell] = (w->ts_flag ? tsValFromTimeIndex(w->ts_index, time) : w->rate) / area;
}

const well_struct* wlFirstWell() {
    return wl_listhead;
}

void wlDestroyTempWellList() {
    destroy(&wl_templist);
}

void wlDestroyWellList() {
    destroy(&wl_listhead);
    destroy(&wl_templist);
}

bool ReadWellMasterTable(const std::string& file, double* north, double* south, double* east,
                         double* west, int* map_rows, int* map_cols, int** mask, int rows, int cols,
                         FILE*, int toolbox_mode) {
    if (gsTimeSeriesRead == 0) ReadTimeSeriesMasterTable(file);
    gFILE fp;
    if (!fp.open(file.c_str(), "r")) {
        report_error(ERR_MTABLE_OPEN, std::string(), file);
        return false;
    }
    std::string index_file;
    // n is 0 when the section is absent, which leads to the empty-table report below. That report
    // is skipped when an earlier error has already stopped the run.
    const int n = SearchToCard(fp, kTableWells, index_file) ? ReadNumIds(fp) : 0;
    ReadDummyLine(fp);
    if (n <= 0) {
        if (errptr.stop == 0) {
            std::string keyword;
            NameFromCard(kTableWells, keyword);
            report_error(ERR_MTABLE_EMPTY, keyword, std::string());
        }
        return false;
    }
    std::vector<int> ids(static_cast<std::size_t>(n));
    std::vector<double> values(static_cast<std::size_t>(n) * 3);
    for (int i = 0; i < n; ++i) {
        // A rate read from the leading digits of a word ("-0.OOO1") would pump the wrong
        // amount: the flag and the rate are read whole (the third value is not used).
        ReadCheckedParams(fp, &ids[static_cast<std::size_t>(i)], 2,
                          &values[static_cast<std::size_t>(i) * 3]);
        if (errptr.stop) return false;
    }
    fixed_array_2d<int> grid;
    // One extra row and column let the map be indexed from 1, as the placement loop walks it.
    grid.alloc(rows + 1, cols + 1, "Index File Data");
    gFILE map;
    if (!map.open(index_file.c_str(), "r")) {
        report_error(ERR_INDEX_FILE_OPEN, std::string(), index_file);
        return false;
    }
    // Most cells carry no well: the map is read whole, zeros allowed.
    read_grass_map(map, index_file, MAPREAD_GRID, north, south, east, west, map_rows, map_cols,
                   grid, nullptr, nullptr, nullptr, rows, cols, toolbox_mode);
    if (errptr.stop) return false;
    for (int i = 0; i < n; ++i) {
        const double* v = &values[static_cast<std::size_t>(i) * 3];
        const int id = ids[static_cast<std::size_t>(i)];
        // A zero flag means a constant rate in the second value. Any other flag becomes ts_flag,
        // and the second value becomes the series number.
        if (v[0] == 0.0)
            wlAddWellFromTable(id, 0, v[1], 0);
        else
            wlAddWellFromTable(id, static_cast<int>(v[0]), 0.0, static_cast<int>(v[1]));
    }
    wlConvertWellsFromTableToMap(grid, mask, rows, cols);
    return true;
}
