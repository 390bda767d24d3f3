/*
 * Reads the start-up data of the permafrost heat model and builds its state. Setup_GIPL reads the
 * permafrost mask first. Read_Permafrost_Soil then reads the soil-type index map and the
 * PERMAFROST_LAYER_SOIL block: four header counts, three node-file names, one row per type with
 * its further layer lines, and then the initial-profile, node-depth and output-depth files, each
 * searched block by block for "ID t". The file-scope names of the three node files carry over from
 * the table reading to the later per-type checks and messages. The temperature arrays are
 * allocated, and each permafrost column's initial profile interpolated, only after every type in
 * use has passed its checks.
 */
#include "snow/permafrost_input.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/process_id.h"
#include "framework/run_state.h"
#include "framework/size_limits.h"
#include "framework/text.h"
#include "input/grass_map.h"
#include "input/input_view.h"
#include "input/mapping_table.h"
#include "input/options.h"
#include "snow/permafrost_links.h"
#include "snow/permafrost_soil.h"
#include "snow/snow_messages.h"
#include "snow/snow_options.h"
#include "snow/snow_state.h"
#include "soil/richards_setup.h"
#include "soil/soil_view.h"
#include "subsurface/subsurface_options.h"

namespace {

// The card that SearchToCard looks for in the mapping table; the same call also yields the
// index-map file name read below.
constexpr int kPermafrostCard = 203;   // PERMAFROST_LAYER_SOIL
constexpr size_t kRowValueColumn = 90; // 0-based: the row values start at character 91
// Tolerance allowed below the deepest layer bottom for the deepest node, the same margin numLayers
// uses.
constexpr double kLayerMargin = 0.001; // m

// The node files of the profiles and node depths the last table named, for the messages of
// the checks that follow its reading.
std::string init_file_read, depth_file_read, out_file_read;

// Console output goes only to process 0 and only when super_quiet is 0; the summary stream is
// written separately.
bool screen(const main_var_struct* var) {
    return var->super_quiet == 0 && my_process_id() == 0;
}

// Stops the run after a message about line `line` of the block.
int table_error(int line, const std::string& name, const char* why) {
    // Always returns -1, so callers can return its result directly as the failure value.
    raise_error(ERR_STOP, snow_msg::kPermaTableLine, line, name.c_str(), why);
    return -1;
}

// A whole line of a plain stream, line end removed; false at the end of the file.
bool read_line(FILE* fp, std::string& text) {
    text.clear();
    int c = 0;
    // Any character read, even a lone line end, makes the line present, so an empty line returns
    // true and only the end of the file returns false.
    bool any = false;
    while ((c = std::fgetc(fp)) != EOF) {
        any = true;
        if (c == '\n') break;
        text.push_back(static_cast<char>(c));
    }
    // Dropping a trailing carriage return lets files with CRLF line ends read the same as LF
    // files.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return any;
}

// The next word of `l` as a whole finite number; false (the line unchanged) when it is not.
bool finite_word(da_line& l, double* v) {
    // peek_word does not consume the word; it is skipped only after the check passes, and the
    // bounds of plus or minus DBL_MAX are what exclude infinite values.
    std::size_t after = 0;
    if (check_double_word(peek_word(l, &after), -DBL_MAX, DBL_MAX, v) != read_fault::none)
        return false;
    l.skip(after);
    return true;
}

// The next word of `l` as a whole int; false when it is not one.
bool int_word(da_line& l, int* v) {
    std::size_t after = 0;
    if (check_int_word(peek_word(l, &after), INT_MIN, INT_MAX, v) != read_fault::none) return false;
    l.skip(after);
    return true;
}

// A header line: a label and one integer of at least `least`.
bool header_count(gFILE& table, int& line, int least, int& value) {
    std::string text;
    // The line number rises before the read, so a missing or bad header line is reported under its
    // own number.
    ++line;
    if (!ReadTableLine(table, text)) return false;
    da_line l(text);
    std::string label;
    if (!daReadString(l, label) || !int_word(l, &value)) return false;
    // A type count of 0 fails here (least 1), while the profile-point and node maxima may be 0;
    // anything above TABLE_ROWS_MAX fails like a missing value.
    return value >= least && value <= TABLE_ROWS_MAX;
}

// A header line: a label and a file name.
bool header_name(gFILE& table, int& line, std::string& name) {
    std::string text;
    ++line;
    if (!ReadTableLine(table, text)) return false;
    da_line l(text);
    std::string label;
    return daReadString(l, label) && daReadString(l, name);
}

// The ten layer values of type t, layer m, from the rest of `l`.
bool layer_values(da_line& l, permalayered& p, int t, int m) {
    // The words are taken in this order; at the first word that is not a finite number the earlier
    // values stay written and the caller stops the run.
    double* const targets[] = {&p.Thick[t][m],   &p.Tfr[t][m],  &p.Wvol[t][m], &p.Wunf[t][m],
                               &p.Aclv[t][m],    &p.Bclv[t][m], &p.Cclv[t][m], &p.Cond_th[t][m],
                               &p.Cond_fr[t][m], &p.Cvol[t][m]};
    for (double* v : targets)
        if (!finite_word(l, v)) return false;
    return true;
}

// A layer the heat model can use: no negative water or heat capacity, and some of either
// (a layer that holds no heat would take any change of temperature at once).
bool layer_holds_heat(const permalayered& p, int t, int m) {
    return p.Wvol[t][m] >= 0.0 && p.Cvol[t][m] >= 0.0 && (p.Wvol[t][m] > 0.0 || p.Cvol[t][m] > 0.0);
}

// What no soil layer can have, or null: a negative thermal conductivity, no heat capacity, or
// more unfrozen water than water.
const char* layer_impossible(const permalayered& p, int t, int m) {
    // The negated comparisons make any value for which the test is false fail, not only negative
    // ones.
    if (!(p.Cond_th[t][m] >= 0.0 && p.Cond_fr[t][m] >= 0.0))
        return "a layer's thermal conductivities must not be negative";
    if (!(p.Cvol[t][m] > 0.0)) return "a layer's heat capacity must be above 0";
    if (!(p.Wunf[t][m] <= p.Wvol[t][m]))
        return "a layer's unfrozen water content must not exceed its water content";
    return nullptr;
}

void alloc_record(permalayered& p, int n) {
    // Every array is sized from the header maxima alone; read_rows checks each type's counts
    // against the same maxima before the node files store values under those counts.
    const int L = p.max_layers, P = p.max_init, D = p.max_nodes;
    for (auto* a : {&p.Thick, &p.Tfr, &p.Wvol, &p.Wunf, &p.Aclv, &p.Bclv, &p.Cclv, &p.Cond_th,
                    &p.Cond_fr, &p.Cvol})
        a->alloc(n, L, "permafrost layers");
    p.layer_nums.alloc(n, "layer_nums");
    p.Dn_init_nums.alloc(n, "Dn_init_nums");
    p.Dn_nums.alloc(n, "Dn_nums");
    p.Dn_out_nums.alloc(n, "Dn_out_nums");
    p.init_read.alloc(n, "init_read");
    p.depth_read.alloc(n, "depth_read");
    p.out_read.alloc(n, "out_read");
    p.Dn_init.alloc(n, P, "Dn_init");
    p.T_init.alloc(n, P, "T_init");
    p.Depth.alloc(n, D, "Depth");
    // Q1 and P1 hold one column's worth, node maximum plus 1 entries, not one row per type.
    p.Q1.alloc(D + 1, "Q1");
    p.P1.alloc(D + 1, "P1");
}

// Opens a node file by its name as written; prints `missing` and stops when it does not open.
bool open_node_file(gipl_node_file& f, const std::string& name, const char* missing) {
    f.name = name;
    // The name is used exactly as written in the table, so a relative name resolves against the
    // working directory.
    f.fp = std::fopen(name.c_str(), "r");
    if (f.fp != nullptr) return true;
    std::puts(missing);
    raise_error(ERR_STOP, snow_msg::kPermaNodeNoOpen, name.c_str());
    return false;
}

void close_node_file(gipl_node_file& f) {
    if (f.fp != nullptr) std::fclose(f.fp);
    f.fp = nullptr;
}

// Reads the blocks of every type from one node file.
bool read_node_file(gipl_node_file& f, permalayered& p, const int* counts, int per_line, double** a,
                    double** b, int* read) {
    for (int t = 1; t <= p.num_types; ++t) {
        // The file is read forward only, so a type's block is found only after the blocks of lower
        // types. Once one type runs to the end of the file without its ID line, every later type
        // also reads 0. A 0 is stored rather than failing, because only types a permafrost cell
        // uses need a block.
        const int r = gipl_read_node_block(f, t, counts[t], per_line, a, b);
        if (r < 0) return false;
        if (read != nullptr) read[t] = r;
    }
    return true;
}

// The row lines of every type: counts and layer 1 from character 91, then the further layers.
int read_rows(gFILE& table, const std::string& name, int& line, permalayered& p) {
    for (int t = 1; t <= p.num_types; ++t) {
        std::string text;
        ++line;
        if (!ReadTableLine(table, text)) return table_error(line, name, "the row is missing");
        // Everything before character 91 is passed over unread, so a row of 90 characters or fewer
        // has no values at all.
        if (text.size() <= kRowValueColumn)
            return table_error(line, name, "the values must start at character 91");
        da_line l(text, kRowValueColumn);
        int layers = 0;
        if (!int_word(l, &layers) || !int_word(l, &p.Dn_init_nums[t]) ||
            !int_word(l, &p.Dn_nums[t]) || !int_word(l, &p.Dn_out_nums[t]))
            return table_error(line, name, "four whole numbers are needed from character 91");
        // The layer count is checked before any layer value is stored, so m never passes the
        // allocated max_layers.
        if (layers < 1 || layers > p.max_layers)
            return table_error(line, name, "the layer count is outside 1 to the header's largest");
        p.layer_nums[t] = layers;
        constexpr const char* kNoHeat =
            "a layer's water content and heat capacity must not be negative, nor both 0";
        if (!layer_values(l, p, t, 1))
            return table_error(line, name, "layer 1 needs ten values, each a finite number");
        if (!layer_holds_heat(p, t, 1)) return table_error(line, name, kNoHeat);
        if (const char* why = layer_impossible(p, t, 1)) return table_error(line, name, why);
        // Layers 2 onward each take a whole line of their own, read from its first character.
        for (int m = 2; m <= layers; ++m) {
            ++line;
            if (!ReadTableLine(table, text))
                return table_error(line, name, "a layer line is missing");
            da_line ll(text);
            if (!layer_values(ll, p, t, m))
                return table_error(line, name, "a layer needs ten values, each a finite number");
            if (!layer_holds_heat(p, t, m)) return table_error(line, name, kNoHeat);
            if (const char* why = layer_impossible(p, t, m)) return table_error(line, name, why);
        }
        // These counts are checked only after the type's layer lines, so the reported line is the
        // type's last layer line.
        if (p.Dn_init_nums[t] < 0 || p.Dn_init_nums[t] > p.max_init || p.Dn_nums[t] < 0 ||
            p.Dn_nums[t] > p.max_nodes || p.Dn_out_nums[t] < 0 || p.Dn_out_nums[t] > p.max_nodes)
            return table_error(line, name, "a count is negative or above the header's largest");
    }
    // The header check keeps the type count at 1 or more, so the caller's test for above 0 means
    // every row was read.
    return p.num_types;
}

} // namespace

int gipl_read_node_block(gipl_node_file& f, int t, int count, int per_line, double** a,
                         double** b) {
    std::string text;
    for (;;) {
        // Lines without a leading ID word, and ID lines of other types, are passed over; reaching
        // the end of the file here means the type has no block.
        if (!read_line(f.fp, text)) return 0;
        ++f.line;
        da_line l(text);
        std::string word;
        int id = 0;
        if (!daReadString(l, word) || word != "ID") continue;
        // A word after ID that is not a whole number stops the run; it is not skipped.
        if (!read_checked_int(l, read_place{f.name, f.line, false}, "soil type ID", &id)) return -1;
        if (id == t) break;
    }
    for (int k = 1; k <= count; ++k) {
        if (!read_line(f.fp, text)) {
            // The reported line is the one that would have come next, one past the last line read.
            raise_error(ERR_STOP, snow_msg::kPermaNodeLine, f.line + 1, f.name.c_str(),
                        "the file ends inside a block");
            return -1;
        }
        ++f.line;
        da_line l(text);
        // The first number of a line goes to a[t][k] and the second, when per_line is 2, to
        // b[t][k]; k starts at 1 like every node array.
        for (int v = 0; v < per_line; ++v) {
            double x = 0.0;
            if (!finite_word(l, &x)) {
                raise_error(ERR_STOP, snow_msg::kPermaNodeLine, f.line, f.name.c_str(),
                            per_line == 2 ? "a depth and a temperature are needed, each a "
                                            "finite number"
                                          : "a depth is needed, a finite number");
                return -1;
            }
            (v == 0 ? a : b)[t][k] = x;
        }
    }
    return 1;
}

bool gipl_check_type(const permalayered& p, int t, const std::string& table,
                     const std::string& init_file, const std::string& depth_file) {
    // Only the first failing check sets why and file, because each later loop runs only while why
    // is still null.
    const char* why = nullptr;
    const std::string* file = &table;
    const int n = p.Dn_nums[t], L = p.layer_nums[t];
    // Example: a deepest layer bottom of 2.0 m accepts a deepest node down to 2.001 m.
    if (p.Dn_init_nums[t] < 2)
        why = "its initial profile needs at least 2 points";
    else if (n < 3)
        why = "its column needs at least 3 nodes";
    else if (p.Depth[t][n] > p.Thick[t][L] + kLayerMargin)
        why = "its deepest node lies below its deepest layer";
    // The depths are the node files' values: their faults are named there.
    for (int j = 2; why == nullptr && j <= n; ++j)
        if (!(p.Depth[t][j] > p.Depth[t][j - 1])) {
            why = "its node depths must increase downward";
            file = depth_file.empty() ? &table : &depth_file;
        }
    // Strictly increasing profile depths keep the divisor P[k] - P[k-1] of gipl_initial_profile
    // above zero.
    for (int k = 2; why == nullptr && k <= p.Dn_init_nums[t]; ++k)
        if (!(p.Dn_init[t][k] > p.Dn_init[t][k - 1])) {
            why = "its initial-profile depths must increase downward";
            file = init_file.empty() ? &table : &init_file;
        }
    // An output depth outside the column has no node to report.
    for (int k = 1;
         why == nullptr && p.Dn_out != nullptr && p.Dn_out[t] != nullptr && k <= p.Dn_out_nums[t];
         ++k)
        if (!(p.Dn_out[t][k] >= p.Depth[t][1] && p.Dn_out[t][k] <= p.Depth[t][n])) {
            why = "its output depths must lie within its column of nodes";
            // This file name comes from the file-scope record of the last table read, not from a
            // parameter.
            file = out_file_read.empty() ? &table : &out_file_read;
        }
    if (why == nullptr) return true;
    raise_error(ERR_STOP, snow_msg::kPermaTypeBad, t, file->c_str(), why);
    return false;
}

void gipl_initial_profile(const permalayered& p, int t, double* T) {
    const int np = p.Dn_init_nums[t];
    const double* P = p.Dn_init[t];
    const double* V = p.T_init[t];
    // k names the deeper point of the bracket [k-1, k] and only moves down, so node depths must
    // increase for the bracket to follow them.
    int k = 2;
    for (int j = 1; j <= p.Dn_nums[t]; ++j) {
        const double z = p.Depth[t][j];
        // A node that passed point k without equalling it belongs to a deeper bracket; the
        // deepest nodes extrapolate from the last two points.
        while (z > P[k] && k < np)
            ++k;
        // Worked example: points at 0, 1 and 2 m with -1, -3 and -5 deg C give -2 at 0.5 m, -3 at
        // 1 m, and -6 at 2.5 m, extrapolated from the last bracket. A node above the first point
        // extrapolates from the first bracket.
        T[j] = V[k - 1] + (V[k] - V[k - 1]) * (z - P[k - 1]) / (P[k] - P[k - 1]);
        if (z == P[k] && k < np) ++k;
    }
}

int read_permafrost_layered_soil_table(gFILE& table, const std::string& name, permalayered* pp) {
    permalayered& p = *pp;
    // Clearing first means a failure before the names are read leaves no names from an earlier
    // table.
    init_file_read.clear();
    depth_file_read.clear();
    out_file_read.clear();
    int line = 0;
    int n = 0;
    if (!header_count(table, line, 1, n))
        return table_error(line, name, "a label and the number of soil types are needed");
    if (!header_count(table, line, 1, p.max_layers))
        return table_error(line, name, "a label and the largest layer count are needed");
    if (!header_count(table, line, 0, p.max_init))
        return table_error(line, name, "a label and the largest profile point count are needed");
    if (!header_count(table, line, 0, p.max_nodes))
        return table_error(line, name, "a label and the largest node count are needed");
    std::string init_name, depth_name, out_name;
    if (!header_name(table, line, init_name) || !header_name(table, line, depth_name) ||
        !header_name(table, line, out_name))
        return table_error(line, name, "a label and a file name are needed");
    // The product is formed in long long, so the size test itself cannot overflow; for example, 10
    // types with 20 layers, 50 points and 100 nodes give 1700 values.
    if (static_cast<long long>(n) * (p.max_layers + p.max_init + p.max_nodes) > LOCATION_VALUES_MAX)
        return table_error(line, name, "the declared counts are too large");
    ReadDummyLine(table);
    p.num_types = n;
    alloc_record(p, n);
    // Allocation failures show only through errptr, not through a return value.
    if (errptr.stop) return -1;

    gipl_node_file init, depth, out;
    // The names are recorded before the files are opened, so later messages can name them even for
    // a type whose block is absent.
    init_file_read = init_name;
    depth_file_read = depth_name;
    out_file_read = out_name;
    if (!open_node_file(init, init_name, snow_msg::kPermaNoInitFile)) return -1;
    if (!open_node_file(depth, depth_name, snow_msg::kPermaNoDepthFile)) {
        close_node_file(init);
        return -1;
    }
    line = 8;
    bool ok = read_rows(table, name, line, p) > 0;
    // Each read runs only when the one before it succeeded; both node files are closed whichever
    // step failed.
    ok = ok && read_node_file(init, p, p.Dn_init_nums, 2, p.Dn_init, p.T_init, p.init_read);
    ok = ok && read_node_file(depth, p, p.Dn_nums, 1, p.Depth, nullptr, p.depth_read);
    close_node_file(init);
    close_node_file(depth);
    if (!ok) return -1;
    // max_out is the largest output count over all types, so Dn_out is sized for every type at
    // once.
    for (int t = 1; t <= n; ++t)
        p.max_out = std::max(p.max_out, p.Dn_out_nums[t]);
    // Types without output depths leave the output series without a profile.
    if (p.max_out > 0) p.Dn_out.alloc(n, p.max_out, "Dn_out");
    // The output file can be opened only now, because Dn_out cannot be sized before the rows are
    // read; the file must still exist when no type names output depths.
    if (!open_node_file(out, out_name, snow_msg::kPermaNoOutFile)) return -1;
    ok = read_node_file(out, p, p.Dn_out_nums, 1, p.Dn_out, nullptr, p.out_read);
    close_node_file(out);
    return ok ? n : -1;
}

int Read_permafrost_soil_data(main_var_struct* var, const std::string& mapping_table,
                              permalayered* p, int* soiltype) {
    gFILE table;
    std::string index_file;
    // If the table does not open, index_file stays empty and the failure is reported as the index
    // map's.
    if (table.open(mapping_table, "r")) SearchToCard(table, kPermafrostCard, index_file);
    gFILE index_map;
    if (!index_map.open(index_file, "r")) {
        errptr.file = index_file;
        raise_error(ERR_SOIL_INDEX_MAP);
        return -1;
    }
    read_grass_map(index_map, index_file, MAPREAD_CELL_IDS, &var->north, &var->south, &var->east,
                   &var->west, &var->map_rows, &var->map_cols, var->mask, nullptr, nullptr,
                   soiltype, var->rows, var->cols, var->toolbox_mode);
    index_map.close();
    if (errptr.stop) return -1;
    // The table stream continues from where SearchToCard left it, so the block is read from there.
    return read_permafrost_layered_soil_table(table, mapping_table, p);
}

void Read_Permafrost_Mask(main_var_struct* var) {
    snow_state& sn = *var->snow;
    const char* name = var->snow_opts->gipl_file.c_str();
    if (!sn.permafrost_gipl_fp.open(name, "r")) {
        raise_error(ERR_STOP, snow_msg::kPermaMaskNoOpen, name);
        main_err(&errptr);
        return;
    }
    if (screen(var)) std::printf(snow_msg::kPermaMaskReading, name);
    if (summary_stream()) std::fprintf(summary_stream(), snow_msg::kPermaMaskReading, name);
    // Cells with a mask value above 0 are the permafrost cells everywhere in the model.
    sn.permaf_mask.alloc(var->num_cells, "permaf_mask");
    read_grass_map(sn.permafrost_gipl_fp, name, MAPREAD_CELL_IDS, &var->north, &var->south,
                   &var->east, &var->west, &var->map_rows, &var->map_cols, var->mask, nullptr,
                   nullptr, sn.permaf_mask, var->rows, var->cols, var->toolbox_mode);
    sn.permafrost_gipl_fp.close();
}

void Read_Permafrost_Soil(main_var_struct* var) {
    snow_state& sn = *var->snow;
    permalayered& p = sn.perma_soil;
    const int N = var->num_cells;
    sn.GIPL_soiltype.alloc(N, "GIPL_soiltype");
    if (screen(var)) std::fputs(snow_msg::kPermaSoilTable, stdout);
    const std::string table = input_view(var)->mapping_table_file;
    const int n = Read_permafrost_soil_data(var, table, &p, sn.GIPL_soiltype);
    // A failure that set no error code still stops the run, with a generic stop.
    if (n < 1) {
        if (errptr.code == ERR_NONE) raise_error(ERR_STOP);
        main_err(&errptr);
        return;
    }
    // Every type a permafrost cell uses must be described whole before any column starts.
    for (int i = 1; i <= N; ++i) {
        if (sn.permaf_mask[i] <= 0) continue;
        // All cells are checked before any per-type check, so an unknown type is reported with the
        // first permafrost cell that uses it.
        const int t = sn.GIPL_soiltype[i];
        if (t < 1 || t > n) {
            raise_error(ERR_STOP, snow_msg::kPermaTypeUnknown, i, t, table.c_str());
            return;
        }
    }
    std::string init_name, depth_name;
    for (int t = 1; t <= n; ++t) {
        // The first permafrost cell of type t is found only to name it in the message; types that
        // no permafrost cell uses skip every check.
        int user = 0;
        for (int i = 1; i <= N && user == 0; ++i)
            if (sn.permaf_mask[i] > 0 && sn.GIPL_soiltype[i] == t) user = i;
        if (user == 0) continue;
        // A type that names no output depths needs no block in the output-node file.
        const std::string file =
            p.init_read[t] == 0    ? "the initial-temperature file " + init_file_read
            : p.depth_read[t] == 0 ? "the node-depth file " + depth_file_read
            : p.Dn_out_nums[t] > 0 && p.out_read[t] == 0 ? "the output-node file " + out_file_read
                                                         : std::string();
        // Absent blocks are reported in the order initial profile, node depths, output depths; the
        // first absent one stops the run.
        if (!file.empty()) {
            raise_error(ERR_STOP, snow_msg::kPermaTypeNoBlock, t, user, file.c_str());
            return;
        }
        if (!gipl_check_type(p, t, table, init_file_read, depth_file_read)) return;
    }
    const int D = p.max_nodes;
    if (static_cast<long long>(N) * (D + 1) > LOCATION_VALUES_MAX) {
        raise_error(ERR_STOP, snow_msg::kPermaTableLine, 4, table.c_str(),
                    "the declared counts are too large");
        return;
    }
    sn.perma_tem.alloc(N, D, "perma_tem");
    rich_alloc_gipl_node_map(var, D);
    // gipl_alloc_soil_links raises any smaller request to 3 and allocates nothing when enough link
    // nodes already exist.
    gipl_alloc_soil_links(var, 3);
    sn.U1.alloc(D, "U1");
    sn.gipl_temperature.alloc(N, "gipl_temperature");
    // The groundwater solver reads the thickness of permafrost cells whenever it runs.
    if (var->subsurface_opts->gw_simulation) sn.extent_GIPLgw.alloc(N, "extent_GIPLgw");
    gipl_alloc_work(var);
    // Each copy overwrites U1, so U1 ends holding the profile of the highest-numbered permafrost
    // cell.
    for (int i = 1; i <= N; ++i) {
        if (sn.permaf_mask[i] <= 0) continue;
        const int t = sn.GIPL_soiltype[i];
        gipl_initial_profile(p, t, sn.perma_tem[i]);
        std::copy(sn.perma_tem[i] + 1, sn.perma_tem[i] + 1 + p.Dn_nums[t], sn.U1 + 1);
    }
}

void Setup_GIPL(main_var_struct* var) {
    // With neither option set, no part of the model is read or allocated.
    if (!var->snow_opts->permafrost_gipl && !var->snow_opts->multi_layer_infil_gipl) return;
    Read_Permafrost_Mask(var);
    // The soil read tests permaf_mask, so it runs only when the mask was read without a stop.
    if (errptr.stop) return;
    Read_Permafrost_Soil(var);
}
