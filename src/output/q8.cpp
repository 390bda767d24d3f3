/*
 * Writes the two reservoir-model (Q8) outputs: an outlet inflow table by day, and a table of mean
 * flux across the edge of each segment of a segment map. The inflow path opens the file
 * (main_q8_start, q8InitializeWrite), writes one row per output time (q8WriteTimeStep) and then
 * closes it. The flux path needs q8_record_make, then q8FluxInit, which reads the map before the
 * link/node list and then lists the edge faces. After that, each base step calls q8TrackFlux and
 * each output time calls q8WriteFlux; these two share the record's qin sums and track_count.
 */
#include "output/q8.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/run_state.h"
#include "framework/size_limits.h"
#include "framework/text.h"
#include "input/grass_map.h"
#include "input/input_util.h"
#include "input/options.h"
#include "output/output_messages.h"
#include "output/output_options.h"
#include "output/output_state.h"

using input_util::format;
using input_util::stop_run;

namespace {

// Reads the segment map into data->seg_map and marks its segments. False after a stop.
bool read_segment_map(q8_data_struct& data, const char* name, int** mask, int rows, int cols,
                      int num_cells, int quiet, bool& have_map) {
    // have_map stays false on every early exit, so an empty name, a stop, or a map with no
    // positive segment number all leave the caller treating the map as absent.
    have_map = false;
    if (name[0] == '\0') return true;
    gFILE f;
    if (!f.open(name, "r")) {
        stop_run(format(output_msg::kQ8MapOpen, name));
        return false;
    }
    data.seg_map.reset();
    // Cells are numbered 1..num_cells, which is why both loops below start at 1.
    data.seg_map.alloc(num_cells, "q8_data->seg_map");
    double north = 0, south = 0, east = 0, west = 0;
    int map_rows = 0, map_cols = 0;
    read_grass_map(f, name, MAPREAD_CELL_IDS, &north, &south, &east, &west, &map_rows, &map_cols,
                   mask, nullptr, nullptr, data.seg_map, rows, cols, quiet);
    // read_grass_map signals failure through errptr.stop rather than through a return value.
    if (errptr.stop) return false;
    // Starting below zero lets a map of only zeros and negatives end with 0 segments. A largest
    // value of 7 sizes the per-segment arrays to segments 1..7, even if some numbers in between
    // are never used.
    int largest = -1;
    for (int i = 1; i <= num_cells; ++i)
        if (data.seg_map[i] > largest) largest = data.seg_map[i];
    // Segment numbers size the sums: a number beyond any real segment count is a faulty map.
    if (largest > TABLE_ROWS_MAX) {
        stop_run(format(output_msg::kQ8SegmentTooLarge, name, largest, TABLE_ROWS_MAX));
        return false;
    }
    data.num_segments = largest > 0 ? largest : 0;
    // With no positive segment number, qin and active_array stay unallocated; q8TrackFlux then
    // returns at once because num_segments is 0.
    if (data.num_segments <= 0) {
        report_error(ERR_WARN_Q8_NO_SEGMENTS, "", "");
        return true;
    }
    data.qin.reset();
    data.active_array.reset();
    data.qin.alloc(data.num_segments, "q8_data->qin");
    data.active_array.alloc(data.num_segments, "q8_data->active_array");
    data.track_count = 0;
    for (int i = 1; i <= num_cells; ++i)
        if (data.seg_map[i] > 0) data.active_array[data.seg_map[i]] = 1;
    have_map = true;
    return true;
}

// True when link l, computational node k lies in the network.
bool in_network(int l, int k, int links, const int* nx) {
    // nx is indexed by link number, so l is range-checked first; the && order keeps nx[l] unread
    // for an out-of-range link.
    return l >= 1 && l <= links && k >= 1 && k <= nx[l];
}

// Reads the link/node-to-segment list. False after a stop; `bad` is set when an entry names a
// segment the map does not hold.
bool read_segment_list(q8_data_struct& data, const char* name, int links, const int* nx,
                       bool& have_list, bool& bad) {
    have_list = false;
    bad = false;
    if (name[0] == '\0') return true;
    gFILE f;
    if (!f.open(name, "r")) {
        stop_run(format(output_msg::kQ8ListOpen, name));
        return false;
    }
    da_line line;
    int count = 0;
    // No count (or one of 0 or less) means no list.
    if (daGetWholeLine(line, f) == 0 || words_left(line) == 0) return true;
    if (!read_checked_int(line, {name, 1}, "Q8 link/node pair count", &count)) return false;
    if (count <= 0) return true;
    if (count > TABLE_ROWS_MAX) {
        stop_run(format(output_msg::kQ8ListCount, name, count, TABLE_ROWS_MAX));
        return false;
    }
    data.link.assign(static_cast<size_t>(count), 0);
    data.node.assign(static_cast<size_t>(count), 0);
    data.segment.assign(static_cast<size_t>(count), 0);
    for (int k = 0; k < count; ++k) {
        const int line_no = k + 2;
        int l = 0, n = 0, s = 0;
        if (daGetWholeLine(line, f) == 0 || words_left(line) < 3) {
            stop_run(format(output_msg::kQ8ListLine, line_no, name));
            return false;
        }
        const read_place at{name, line_no};
        if (!read_checked_int(line, at, "Q8 link", &l) ||
            !read_checked_int(line, at, "Q8 node", &n) ||
            !read_checked_int(line, at, "Q8 segment", &s))
            return false;
        // Links and nodes are checked against the network only when nx is given.
        if (nx != nullptr && !in_network(l, n, links, nx)) {
            stop_run(format(output_msg::kQ8ListOutside, line_no, name, l, n));
            return false;
        }
        // A segment outside 1..num_segments, or one no cell carries, does not stop reading: every
        // entry is still stored and q8FluxInit raises a single error afterwards. The || order
        // keeps active_array unread for an out-of-range s. With no map, num_segments is 0, so
        // every entry is bad.
        if (s < 1 || s > data.num_segments || data.active_array[s] != 1) bad = true;
        data.link[static_cast<size_t>(k)] = l;
        data.node[static_cast<size_t>(k)] = n;
        data.segment[static_cast<size_t>(k)] = s;
    }
    data.num_pairs = count;
    have_list = true;
    return true;
}

// Lists the faces with exactly one side in a segment, right-hand faces then lower faces.
void list_edge_faces(q8_data_struct& data, int** mask, int rows, int cols) {
    data.x_faces.clear();
    data.y_faces.clear();
    const int* seg = data.seg_map;
    if (seg == nullptr) return;
    // Records a face only when exactly one of its two cells lies in a segment, keyed by cell i and
    // the segment of whichever side has one. For example, seg[i]=3 and seg[j]=0 give {i,3};
    // seg[i]=0 and seg[j]=5 give {i,5}; two cells both in segments, even different ones, give
    // nothing.
    auto edge = [seg](int i, int j, std::vector<q8_face>& faces) {
        const int a = seg[i], b = seg[j];
        if ((a > 0) != (b > 0)) faces.push_back({i, a > 0 ? a : b});
    };
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            // mask maps a grid position to its cell number, with 0 outside. The c < cols and r <
            // rows guards keep the neighbour inside the grid, so only faces between two watershed
            // cells are ever listed.
            const int i = mask[r][c];
            if (i == 0) continue;
            if (c < cols && mask[r][c + 1] != 0) edge(i, mask[r][c + 1], data.x_faces);
            if (r < rows && mask[r + 1][c] != 0) edge(i, mask[r + 1][c], data.y_faces);
        }
    // A lower face of a cell is listed when its row is visited, so the y faces are already in
    // cell order.
}

} // namespace

void main_q8_start(const main_var_struct* var) {
    const q8_options& q8 = var->output_opts->q8;
    if (!q8.q8_input) return;
    // With map type 4 only the twin is called, and it does nothing, so no inflow file is opened.
    if (var->job->map_type == 4) {
        q8InitializeWrite_x(q8.q8_input_file.c_str());
        return;
    }
    if (!q8InitializeWrite(var->output->q8_inflow_fp, q8.q8_input_file.c_str()))
        stop_run(format(output_msg::kQ8InflowOpen, q8.q8_input_file.c_str()));
}

void q8FluxFree(q8_data_struct** p) {
    // Deleting null is a no-op, so a null *p is harmless; clearing *p keeps later calls from
    // reaching the freed record.
    delete *p;
    *p = nullptr;
}

bool q8InitializeWrite(gFILE& file, const char* name) {
    // Closing first lets a repeated call reopen the file without leaving the earlier stream open.
    file.close();
    if (!file.open(name, "w")) return false;
    std::fprintf(file, "  output from %s\n", "KORVE");
    std::fputs("\n", file);
    std::fputs("    JDAY     QIN\n", file);
    return true;
}

void q8InitializeWrite_x(const char*) {}

void q8WriteTimeStep(gFILE& file, double day, float q) {
    // Rows are skipped while the file is not open. For example, day 152.3 and q 3.46 give "152.3
    // 3.5".
    if (file) std::fprintf(file, "%-8.1lf %-7.1f\n", day, static_cast<double>(q));
}

void q8FinalizeWrite(gFILE& file) {
    file.close();
}

int q8FluxInit(q8_data_struct* data, const q8_options* options, int** mask, int rows, int cols,
               int num_cells, int quiet, int links, const int* nx) {
    // Not requesting fluxes, or passing null, is not an error: the function returns 0 and leaves
    // the record untouched.
    if (data == nullptr || options == nullptr || !options->q8_fluxes) return 0;
    data->first = 1;
    data->jday_start = 0.0;
    data->num_segments = 0;
    data->num_pairs = 0;
    data->track_count = 0;
    bool have_map = false, have_list = false, bad = false;
    // The map must come first, because checking the list's segments uses the num_segments and
    // active_array set while reading it.
    if (!read_segment_map(*data, options->q8_segment_map_file.c_str(), mask, rows, cols,
                          num_cells, quiet, have_map))
        return -1;
    if (!read_segment_list(*data, options->q8_nodes_to_segs_file.c_str(), links, nx, have_list,
                           bad))
        return -1;
    if (bad) {
        raise_error(ERR_Q8_BAD_SEGMENT);
        return -1;
    }
    // With neither file given the result is a warning only. The flux file is never opened, so
    // q8WriteFlux returns early.
    if (!have_map && !have_list) {
        report_error(ERR_WARN_Q8_FLUX_NO_SEGMENTS, "", "");
        return 0;
    }
    if (!data->flux_fp.open(options->q8_segment_fluxes_file.c_str(), "w")) {
        errptr.file = options->q8_segment_fluxes_file;
        raise_error(ERR_Q8_FLUX_FILE_OPEN);
        return -1;
    }
    // Edge faces are taken from seg_map, so they can only be listed after the map is read.
    list_edge_faces(*data, mask, rows, cols);
    std::fputs("   jday   ", data->flux_fp);
    // Header columns are the active segments in ascending order, the same filter and order
    // q8WriteFlux uses for each row, so every value sits under its segment.
    for (int s = 1; s <= data->num_segments; ++s)
        if (data->active_array[s] == 1) std::fprintf(data->flux_fp, "%-8d  ", s);
    std::fputs("\n", data->flux_fp);
    return 0;
}

void q8TrackFlux(q8_data_struct* data, const double* qx, const double* qy, int channel,
                 const double* const* qp) {
    if (data == nullptr || data->num_segments <= 0) return;
    data->track_count += 1;
    double* qin = data->qin;
    // qx and qy are indexed by the face's cell number. Absolute values make water crossing an edge
    // in either direction add to the sum.
    for (const q8_face& f : data->x_faces)
        qin[f.segment] += std::fabs(qx[f.cell]);
    for (const q8_face& f : data->y_faces)
        qin[f.segment] += std::fabs(qy[f.cell]);
    // Channel entries are added only with explicit routing and a non-empty list; qp is indexed
    // [node][link].
    if (channel && data->num_pairs > 0 && qp != nullptr)
        for (int k = 0; k < data->num_pairs; ++k) {
            const size_t e = static_cast<size_t>(k);
            qin[data->segment[e]] += std::fabs(qp[data->node[e]][data->link[e]]);
        }
}

void q8WriteFlux(q8_data_struct* data, double day) {
    if (data == nullptr || data->track_count == 0 || !data->flux_fp) return;
    // The first row fixes jday_start, so its day column reads 1.000. If the first day is 152.5, a
    // later row at 153.0 prints 1.500.
    if (data->first) {
        data->jday_start = day;
        data->first = 0;
    }
    FILE* fp = data->flux_fp;
    std::fprintf(fp, "%-8.3lf  ", day - data->jday_start + 1.0);
    for (int s = 1; s <= data->num_segments; ++s) {
        if (data->active_array[s] != 1) continue;
        // Prints the mean per tracked base step: a sum of 12.0 over 4 steps prints 3.00. Zeroing
        // the sum here starts the next interval.
        std::fprintf(fp, "%-8.2lf  ", data->qin[s] / data->track_count);
        data->qin[s] = 0.0;
    }
    std::fputs("\n", fp);
    // Resetting the count means the next call, if no step is tracked in between, writes nothing.
    data->track_count = 0;
}

void q8_record_make(const main_var_struct* var) {
    // The record is made only when absent, so repeated calls keep the existing record and its
    // sums.
    if (var->output->q8_data == nullptr) var->output->q8_data = std::make_unique<q8_data_struct>();
}
