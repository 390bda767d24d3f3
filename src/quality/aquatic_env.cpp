#include "quality/aquatic_env.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

#include "channel/channel_view.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/grass_map.h"
#include "input/st_mapping_table.h"
#include "quality/nutrients.h"
#include "quality/quality_messages.h"

namespace {

constexpr const char* kHeader = "AQUATIC_ENV_KVL10";
constexpr int kValueLines = 10;

// Slots of the 52 record values filled by each value line, in the order of its numbers.
struct value_line {
    int first, count, stride;
};
constexpr value_line kLines[kValueLines] = {{0, 7, 2},  {1, 7, 2},  {14, 4, 2}, {15, 4, 2},
                                            {22, 4, 2}, {23, 4, 2}, {30, 7, 2}, {31, 7, 2},
                                            {44, 4, 1}, {48, 4, 1}};

// One line of `fp` whole, without its line end; false at the end of the file.
bool read_line(FILE* fp, std::string& line) {
    line.clear();
    int ch;
    bool any = false;
    while ((ch = std::fgetc(fp)) != EOF) {
        any = true;
        if (ch == '\n') break;
        if (ch != '\r') line.push_back(static_cast<char>(ch));
    }
    return any;
}

// The n-th word (0-based) of `line`; a word in double quotes may hold blanks.
std::string word(const std::string& line, int n) {
    size_t p = 0;
    for (int k = 0;; ++k) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t'))
            ++p;
        if (p >= line.size()) return std::string();
        size_t end;
        std::string w;
        if (line[p] == '"') {
            end = line.find('"', p + 1);
            if (end == std::string::npos) end = line.size();
            w = line.substr(p + 1, end - p - 1);
            if (end < line.size()) ++end;
        } else {
            end = p;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t')
                ++end;
            w = line.substr(p, end - p);
        }
        if (k == n) return w;
        p = end;
    }
}

// Number of the line that ends at the current position of `fp` (error messages only).
int line_number(FILE* fp) {
    const long pos = std::ftell(fp);
    std::rewind(fp);
    int n = 0;
    for (long p = 0; p < pos; ++p)
        if (std::fgetc(fp) == '\n') ++n;
    return n;
}

bool starts_with(const std::string& line, const char* key) {
    return line.compare(0, std::strlen(key), key) == 0;
}

// `text` as a number of the aquatic-environment file `file` (whose read position stands at the
// end of the line) into `value`; a missing word reads 0, any other that is no number stops
// the run with the Error line naming the file, the line and the word.
template <class T>
bool take_number(const std::string& text, gFILE& file, const char* what, T* value) {
    *value = 0;
    if (text.empty()) return true;
    read_fault f = read_fault::none;
    double x = 0.0;
    int n = 0;
    if constexpr (std::is_same_v<T, int>)
        f = check_int_word(text, INT_MIN, INT_MAX, &n);
    else
        f = check_double_word(text, -DBL_MAX, DBL_MAX, &x);
    if (f != read_fault::none)
        return report_read_fault(f, read_place{file.get_file_name(), line_number(file), false},
                                 what, text, -DBL_MAX, DBL_MAX);
    if constexpr (std::is_same_v<T, int>)
        *value = n;
    else
        *value = x;
    return true;
}

// Fills `count` slots from the numbers of `line`; a missing word reads 0. False after the
// Error line of a word that is no number.
bool read_values(const std::string& line, const value_line& v, double* slots, gFILE& file) {
    for (int i = 0; i < v.count; ++i)
        if (!take_number(word(line, i), file, "value", &slots[v.first + i * v.stride]))
            return false;
    return true;
}

} // namespace

bool ntraq_IsAqEnvFile(gFILE& file) {
    std::string line;
    if (!read_line(file, line)) return false;
    return starts_with(line, kHeader);
}

int ntraq_Read_mapnames(gFILE& file, nutr_aqenv* aqenv) {
    std::rewind(file);
    int found = 0;
    std::string line;
    while (found < 2 && read_line(file, line)) {
        char* target = nullptr;
        if (starts_with(line, "OV_MAP"))
            target = aqenv->ov_map_file;
        else if (starts_with(line, "ST_MAP"))
            target = aqenv->st_map_file;
        if (target == nullptr) continue;
        std::snprintf(target, sizeof aqenv->ov_map_file, "%s", word(line, 1).c_str());
        ++found;
    }
    return found;
}

int ntraq_Read_num_ids(gFILE& file, nutr_aqenv* aqenv) {
    std::rewind(file);
    std::string line;
    while (read_line(file, line)) {
        if (!starts_with(line, "NUM_IDS")) continue;
        if (!take_number(word(line, 1), file, "NUM_IDS count", &aqenv->num_ids)) return 0;
        return 1;
    }
    return 0;
}

int ntraq_Read_ids(gFILE& file, nutr_aqenv* aqenv) {
    std::string line;
    while (read_line(file, line)) {
        if (word(line, 0).empty()) continue;
        // The map and count lines may stand anywhere in the file, also among the records.
        if (starts_with(line, "OV_MAP") || starts_with(line, "ST_MAP") ||
            starts_with(line, "NUM_IDS"))
            continue;
        int id = 0;
        if (!take_number(word(line, 0), file, "ID", &id)) return 0;
        if (id > aqenv->num_ids) {
            report_error(ERR_AQENV_INDEX, std::string(), std::string(), id, aqenv->num_ids);
            return 0;
        }
        if (id < 1) {
            // The record would have no slot to go to.
            raise_error(ERR_STOP, quality_msg::kAqEnvBadId, id, line_number(file), aqenv->file);
            return 0;
        }
        if (!read_line(file, line)) break;
        if (starts_with(line, "DEFAULT")) continue;
        deep_ptr<KVL_AQUATIC_ENVIRONMENT>& rec = aqenv->records.data()[id];
        if (rec == nullptr) rec = new KVL_AQUATIC_ENVIRONMENT();
        for (int v = 0; v < kValueLines; ++v) {
            if (v > 0 && !read_line(file, line)) line.clear();
            if (!read_values(line, kLines[v], rec->value, file)) return 0;
        }
    }
    return 1;
}

void ntraq_Read_OV_Map(nutr_aqenv* aqenv, main_var_struct* var) {
    aqenv->num_cells = var->num_cells;
    gFILE map;
    if (!map.open(aqenv->ov_map_file, "r")) {
        report_error(ERR_OV_AQENV_MAP_OPEN, std::string(), aqenv->ov_map_file);
        return;
    }
    if (aqenv->ov_ids.get_num_cells() == 0) aqenv->ov_ids.add_cells(var->num_cells, 0);
    read_grass_map(map, aqenv->ov_map_file, MAPREAD_CELL_IDS, &var->north, &var->south, &var->east,
                   &var->west, &var->map_rows, &var->map_cols, var->mask, nullptr, nullptr,
                   aqenv->ov_ids.data(), var->rows, var->cols, 1);
    map.close();
}

void ntraq_ReadAqEnv_ov(nutr_aqenv* aqenv, main_var_struct* var) {
    std::printf(quality_msg::kAqEnvReading, aqenv->file);
    gFILE file;
    if (aqenv->file[0] == '\0' || !file.open(aqenv->file, "r")) {
        report_error(ERR_AQENV_OPEN, std::string(), aqenv->file);
        return;
    }
    if (!ntraq_IsAqEnvFile(file)) {
        report_error(ERR_AQENV_HEADER, kHeader, aqenv->file);
        file.close();
        return;
    }
    ntraq_Read_mapnames(file, aqenv);
    if (ntraq_Read_num_ids(file, aqenv) == 1 && errptr.stop == 0) {
        if (aqenv->num_ids > 0 && aqenv->records.get_num_cells() == 0)
            aqenv->records.add_cells(aqenv->num_ids, nullptr);
        std::string heading;
        read_line(file, heading);
        ntraq_Read_ids(file, aqenv);
    }
    if (errptr.code != ERR_STOP) ntraq_Read_OV_Map(aqenv, var);
    file.close();
}

void ntraq_Read_ST_Map(nutr_aqenv* aqenv, main_var_struct* var) {
    const channel_state& ch = *chan_view(var);
    if (aqenv->st_ids.row_count == 0) aqenv->st_ids.add_arrays(ch.maxnodes, 1, ch.links);
    for (int j = 1; j <= aqenv->st_ids.row_count; ++j)
        aqenv->st_ids.data()[j][0] = 1;
    if (aqenv->st_map_file[0] == '\0') return;
    // A missing or malformed map leaves every node on record 1.
    fixed_array_2d<int> ids;
    ids.alloc(ch.maxnodes, ch.links, "st_ids");
    if (read_st_map(aqenv->st_map_file, ch.links, ch.maxnodes, ch.nx, ids.get()) != 0) return;
    for (int i = 1; i <= ch.links; ++i)
        for (int j = 1; j <= ch.nx[i] && j <= ch.maxnodes; ++j)
            aqenv->st_ids.data()[j][i] = ids[j][i];
}

void ntraq_ReadAqEnv_st(nutr_aqenv* aqenv, main_var_struct* var) {
    ntraq_Read_ST_Map(aqenv, var);
}
