#include "soil/soil_tables.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/text.h"
#include "input/grass_map.h"
#include "input/mapping_table.h"
#include "soil/soil_messages.h"

namespace {

// Card code of the MULTI_LAYER_SOIL table in the mapping-table file.
constexpr int kCardMultiLayerSoil = 201;
// Lines of both files are read into a line buffer of this size (terminator included).
constexpr std::size_t kLineBuffer = 1024;
// Description words a table line may carry before its conductivity.
constexpr int kMaxDescriptionWords = 86;

// The values of one layer line in file order.
struct layer_values {
    double ks = 0, lambda = 0, suction = 0, porosity = 0, field_cap = 0, wilting = 0, residual = 0,
           initial = 0, thickness = 0;
};

// A text file read line by line with its line number.
class line_source {
  public:
    line_source(gFILE& f, int first_line) : file(f), number(first_line - 1) {}
    // Next line: 1 read, 0 at the end, -1 when it is longer than the line buffer (refused).
    int next(da_line& line) {
        if (!daGetWholeLine(line, file)) return 0;
        ++number;
        if (line.text.size() >= kLineBuffer) {
            std::printf(soil_msg::kLongLine, number, name().c_str());
            return -1;
        }
        return 1;
    }
    int line_number() const { return number; }
    std::string name() const { return file.get_file_name(); }

  private:
    gFILE& file;
    int number;
};

// True for a description word before the values: one that does not begin as a number, or a
// zero. A word that begins as a number and goes on ("0.3x") is a broken value, not a word.
bool description_word(std::string_view w) {
    if (w.empty()) return false;
    const char* b = w.data();
    const char* e = b + w.size();
    if (*b == '+' && e - b > 1) ++b;
    double x = 0.0;
    const auto r = std::from_chars(b, e, x);
    return r.ec == std::errc::invalid_argument || (r.ec == std::errc() && r.ptr == e && x == 0.0);
}

// Takes the values of a layer line after its leading words into `v`; missing values read as
// 0, a word that is there must be a number (false after the Error line naming `at`).
bool take_values(da_line& line, const read_place& at, int layer, bool skip_descriptions,
                 layer_values& v) {
    v = layer_values();
    for (int skipped = 0; skip_descriptions && skipped < kMaxDescriptionWords; ++skipped) {
        std::size_t after = 0;
        if (!description_word(peek_word(line, &after))) break;
        line.skip(after);
    }
    if (!read_optional_double(line, at, "conductivity", &v.ks)) return false;
    double* rest[] = {&v.lambda,  &v.suction,  &v.porosity, &v.field_cap,
                      &v.wilting, &v.residual, &v.initial,  &v.thickness};
    const int count = layer < 3 ? 8 : 7;
    for (int i = 0; i < count; ++i)
        if (!read_optional_double(line, at, "layer value", rest[i])) return false;
    return true;
}

// Prints the first limit a layer breaks; false then.
bool check_layer(const layer_values& v, int layer, int id) {
    const char* msg = nullptr;
    if (v.lambda < 1e-16 || v.lambda > 1.0)
        msg = soil_msg::kLambda;
    else if (v.suction < 1e-16)
        msg = soil_msg::kSuction;
    else if (v.porosity < 1e-16 || v.porosity > 1.0)
        msg = soil_msg::kPorosity;
    else if (v.field_cap < 1e-16 || v.field_cap > v.porosity)
        msg = soil_msg::kFieldCapacity;
    else if (v.wilting < 1e-16 || v.wilting > v.field_cap)
        msg = soil_msg::kWilting;
    else if (v.residual < 1e-16 || v.residual > v.wilting)
        msg = soil_msg::kResidual;
    else if (v.initial < v.residual || v.initial > v.porosity)
        msg = soil_msg::kInitial;
    if (msg == nullptr) return true;
    std::printf(msg, layer, id);
    return false;
}

// Prints the conductivity limits of layers 2 and 3 and the top layer's thickness; false when one
// is broken.
bool check_conductivities(const layer_values* v, int id) {
    if (!check_bound_at(v[1].ks, phys_bound::non_negative,
                        "soil ID " + std::to_string(id) + ", layer 1", "conductivity"))
        return false;
    if (v[2].ks < 1e-16) {
        std::printf(soil_msg::kConductivity2, id);
        return false;
    }
    if (v[3].ks < 1e-16) {
        std::printf(soil_msg::kConductivity3, id);
        return false;
    }
    if (v[1].thickness < 1e-16) {
        std::printf(soil_msg::kThickness, id);
        return false;
    }
    return true;
}

void store(layered& s, const layer_values* v) {
    for (int k = 1; k <= 3; ++k) {
        ly(s, LY_SUCTION, k) = v[k].suction;
        ly(s, LY_KS, k) = v[k].ks;
        ly(s, LY_POROSITY, k) = v[k].porosity;
        ly(s, LY_INITIAL, k) = v[k].initial;
        ly(s, LY_WILTING, k) = v[k].wilting;
        ly(s, LY_FIELD_CAP, k) = v[k].field_cap;
        ly(s, LY_RESIDUAL, k) = v[k].residual;
        ly(s, LY_PORE_INDEX, k) = v[k].lambda;
        ly(s, LY_THICKNESS, k) = k < 3 ? v[k].thickness : 0.0;
    }
}

// Reads the soil count from the first words of the next line (after `words_before` words).
// Returns the count, or 0 after a message.
int read_count(line_source& src, int words_before) {
    da_line line;
    const int got = src.next(line);
    if (got < 0) return 0;
    int n = 0;
    if (got > 0) {
        std::string word;
        for (int i = 0; i < words_before; ++i)
            daReadString(line, word);
        const std::string name = src.name();
        if (!read_optional_int(line, read_place{name, src.line_number()}, "soil count", &n))
            return 0;
    }
    if (got == 0 || n < 1 || n > SOIL_TYPE_LIMIT) {
        std::printf(soil_msg::kSoilCount, src.line_number() + (got == 0 ? 1 : 0),
                    src.name().c_str());
        return 0;
    }
    return n;
}

// The soil ID that begins `line`; false after a message when it lies outside the table.
bool take_soil_id(da_line& line, const line_source& src, int& id) {
    id = 0;
    const std::string name = src.name();
    if (!read_optional_int(line, read_place{name, src.line_number()}, "soil ID", &id)) return false;
    if (id >= 0 && id < SOIL_TYPE_LIMIT) return true;
    std::printf(soil_msg::kSoilId, id, src.line_number(), src.name().c_str());
    return false;
}

// Next line of a soil that must still be there; false after a message.
bool soil_line(line_source& src, da_line& line, int n) {
    const int got = src.next(line);
    if (got > 0) return true;
    if (got == 0) std::printf(soil_msg::kEnd, src.name().c_str(), src.line_number(), n);
    return false;
}

// Reads n soils; `table_form` chooses the mapping-table layout (ID on the first layer line,
// description words before the values) over the plain file (ID on a line of its own).
int read_soils(line_source& src, int n, bool table_form, layered* soil_layers, soil_seen* seen) {
    if (seen != nullptr && seen->size() < static_cast<std::size_t>(SOIL_TYPE_LIMIT))
        seen->assign(SOIL_TYPE_LIMIT, 0);
    for (int s = 1; s <= n; ++s) {
        da_line line;
        int id = 0;
        if (!table_form) {
            if (!soil_line(src, line, n) || !take_soil_id(line, src, id)) return 0;
        }
        layer_values v[4];
        for (int k = 1; k <= 3; ++k) {
            if (!soil_line(src, line, n)) return 0;
            if (table_form && k == 1 && !take_soil_id(line, src, id)) return 0;
            const std::string name = src.name();
            if (!take_values(line, read_place{name, src.line_number()}, k, table_form, v[k]))
                return 0;
            if (!check_layer(v[k], k, id)) return 0;
        }
        if (!check_conductivities(v, id)) return 0;
        store(soil_layers[id], v);
        if (seen != nullptr) (*seen)[id] = 1;
    }
    return n;
}

} // namespace

int read_multi_layered_soil_table(gFILE& table, int*, layered* soil_layers, soil_seen* seen) {
    line_source src(table, line_at_position(table.get_fp()));
    const int n = read_count(src, 1);
    if (n < 1) return 0;
    da_line unused;
    if (src.next(unused) < 0) return 0;
    ReadDummyLine(table);
    line_source body(table, line_at_position(table.get_fp()));
    return read_soils(body, n, true, soil_layers, seen);
}

int read_multi_table(gFILE& file, layered* soil_layers, soil_seen* seen) {
    line_source src(file, 1);
    const int n = read_count(src, 0);
    if (n < 1) return 0;
    da_line unused;
    if (src.next(unused) < 0) return 0;
    return read_soils(src, n, false, soil_layers, seen);
}

bool check_cell_soil_types(int** mask, int rows, int cols, const int* soiltype,
                           const soil_seen& seen, const std::string& map_name) {
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const int cell = mask[r][c];
            if (cell == 0) continue;
            const int id = soiltype[cell];
            if (id >= 0 && id < static_cast<int>(seen.size()) && seen[id] != 0) continue;
            std::printf(soil_msg::kCellSoil, id, r, c, map_name.c_str());
            return false;
        }
    return true;
}

int Read_multi_layered_soil_data(const std::string& mtable_file, int* soiltype,
                                 layered* soil_layers, double* north, double* south, double* east,
                                 double* west, int* map_rows, int* map_cols, int** mask, int rows,
                                 int cols, int toolbox_mode) {
    gFILE table;
    std::string index_file;
    if (table.open(mtable_file, "r")) SearchToCard(table, kCardMultiLayerSoil, index_file);
    gFILE index_map;
    if (!index_map.open(index_file, "r")) {
        errptr.file = index_file;
        raise_error(ERR_MLGA_INDEX_MAP);
        table.close();
        return -1;
    }
    read_grass_map(index_map, index_file, MAPREAD_CELL_IDS, north, south, east, west, map_rows,
                   map_cols, mask, nullptr, nullptr, soiltype, rows, cols, toolbox_mode);
    index_map.close();
    if (errptr.stop) return -1;
    soil_seen seen;
    const int n = read_multi_layered_soil_table(table, soiltype, soil_layers, &seen);
    if (n < 1) {
        std::fputs(soil_msg::kProblems, stdout);
        return -1;
    }
    table.close();
    if (!check_cell_soil_types(mask, rows, cols, soiltype, seen, index_file)) return -1;
    return n;
}
