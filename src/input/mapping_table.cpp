#include "input/mapping_table.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/size_limits.h"
#include "framework/text.h"
#include "input/grass_map.h"
#include "input/input_messages.h"
#include "input/input_util.h"
#include "input/mapping_flags.h"
#include "input/timeseries.h"

using namespace input_util;

const int table_sizes[36] = {1, 2, 1, 7, 1, 9, 11, 4, 0, 5, 8, 7, 0, 2, 1, 3, 2,  1,
                             1, 4, 3, 2, 3, 1, 2,  5, 6, 4, 4, 2, 6, 6, 1, 5, 10, 3};

int gsTimeSeriesRead = 0;

namespace {

constexpr const char* kHeader = "KORVE_INDEX_MAP_TABLES";
constexpr int kCardTimeSeriesIndex = 15;
constexpr int kCardContaminants = 11;
constexpr int kCardSediments = 9;
constexpr int kCardNumIds = 137;
constexpr int kCardIndexMap = 138;
constexpr int kCardNumContam = 139;
constexpr int kCardNumSed = 140;
constexpr int kCardRatingCurves = 202;
constexpr int kCardNumCon = 301;
constexpr int kCardPrecipConc = 50000;
constexpr int kCardPartition = 60000;
constexpr int kMaxColumns = 7;      // value columns ReadMasterTable can deliver
constexpr size_t kValueColumn = 86; // 0-based position of the first value of a row
constexpr size_t kIdWidth = 6;      // characters of the ID field
constexpr size_t kCheckWidth = 35;  // label and dots of a check-list line

// Card keywords in the order they are tested: where one keyword begins another, the longer
// one comes first.
struct card {
    const char* keyword;
    int code;
};
constexpr card kCards[] = {
    {"ROUGHNESS", 1},
    {"ROUGH_EXP", 33},
    {"OVR_FLOW_BLOCK", 34},
    {"INTERCEPTION", 2},
    {"RETENTION", 3},
    {"GREEN_AMPT_INFILTRATION", 4},
    {"GREEN_AMPT_INITIAL_SOIL_MOISTURE", 5},
    {"RICHARDS_EQN_INFILTRAIION_HAVERCAMP", 6},
    {"RICHARDS_EQN_INFILTRATION_BROOKS", 7},
    {"EVAPOTRANSPIRATION", 8},
    {"SNOW_CANOPY_INTERCEPTION", 36},
    {"SEDIMENTS", 9},
    {"SOIL_EROSION_PROPS", 10},
    {"MATERIAL_INDEX", 13},
    {"NUM_IDS", kCardNumIds},
    {"NUM_CONTAM", kCardNumContam},
    {"NUM_SED", kCardNumSed},
    {"BMPS", 35},
    {"NUM_CON", kCardNumCon},
    {"MULTI_LAYER_SOIL", 201},
    {"PERMAFROST_LAYER_SOIL", 203},
    {"RATINGCURVES", kCardRatingCurves},
    {"INDEX_MAP", kCardIndexMap},
    {"CONTAMINANT_TRANSPORT", kCardContaminants},
    {"WETLAND_PROPERTIES", 12},
    {"OVERLAND_BOUNDARY", 14},
    {"GROUNDWATER_BOUNDARY", 18},
    {"TIME_SERIES_INDEX", kCardTimeSeriesIndex},
    {"WELL_TABLE", 16},
    {"GROUNDWATER", 17},
    {"AREA_REDUCTION", 19},
    {"KVL_N", 20},
    {"KVL_P", 21},
    {"KVL_C", 22},
    {"KVL_OTH", 23},
    {"DISPERSION", 24},
    {"PRECIP_CONC", kCardPrecipConc},
    {"PARTITION", kCardPartition},
    {"KVL_SOIL_C", 25},
    {"KVL_SOIL_N", 26},
    {"KVL_SOIL_P", 27},
    {"KVL_GW_N", 28},
    {"KVL_GW_P", 29},
    {"KVL_GW_OTH", 30},
    {"KVL_SOIL_KM", 31},
    {"KVL_SOIL_KOC", 32},
};

// Table being read, for the row messages: set by the searches, rows counted by the readers,
// every line read through next_line counted from the start of the file.
struct table_position {
    int code = 0;
    std::string keyword;
    int line = 0;
    int row = 0;
    int rows = 0;
};
table_position current;

void report_table_error(int code, const std::string& file, const std::string& name = std::string(),
                        int num1 = 0, int num2 = 0) {
    report_error(code, name, file, num1, num2);
}

// Reads the next line whole into `line`; false at the end of the file (`line` kept).
bool next_line(gFILE& file, da_line& line) {
    if (daGetWholeLine(line, file) == 0) return false;
    ++current.line;
    return true;
}

// Reads the ID of a row from its first six characters, a whole number; false when none is.
bool row_id(const std::string& text, int& id) {
    return id_field(std::string_view(text).substr(0, kIdWidth), id);
}

// True when the row `t` gives its values from character 87 on; otherwise (a row whose values
// stop short of that character, or a number that starts before it and runs into it) the Error
// line naming `at` and the stop: the row's values would all read as 0, or be cut. A
// description may fill characters 7-86 and touch the first value: only a word across the
// boundary that is a number as a whole tells of a value begun too early.
bool row_reaches_values(const std::string& t, const read_place& at, const std::string& keyword) {
    const std::string file(at.file);
    std::size_t first = kValueColumn;
    while (first < t.size() && is_space(t[first]))
        ++first;
    if (first >= t.size()) {
        stop_run(format(input_msg::kTableRowNoValues, file.c_str(), at.line, keyword.c_str()));
        return false;
    }
    if (first != kValueColumn || is_space(t[kValueColumn - 1])) return true;
    std::size_t begin = kValueColumn - 1;
    while (begin > 0 && !is_space(t[begin - 1]))
        --begin;
    std::size_t end = kValueColumn;
    while (end < t.size() && !is_space(t[end]))
        ++end;
    const std::string word = t.substr(begin, end - begin);
    double v = 0.0;
    if (check_double_word(word, -DBL_MAX, DBL_MAX, &v) != read_fault::none) return true;
    stop_run(format(input_msg::kTableRowValueEarly, file.c_str(), at.line, word.c_str(),
                    keyword.c_str()));
    return false;
}

// The cells, in the fill order, whose ID none of the n rows `ids` names.
void note_gaps(const int* ids, int n, int maxid, int** idx, int nrows, int ncols,
               const std::string& index_file, table_gaps* gaps) {
    std::vector<char> has_row(static_cast<size_t>(std::max(maxid, 0)) + 1, 0);
    for (int i = 0; i < n; ++i)
        if (ids[i] >= 1 && ids[i] <= maxid) has_row[static_cast<size_t>(ids[i])] = 1;
    gaps->index_file = index_file;
    gaps->cell_id.assign(1, 0);
    for (int r = 1; r <= nrows; ++r)
        for (int c = 1; c <= ncols; ++c) {
            const int id = idx[r][c];
            if (id == 0) continue;
            const bool row = id >= 1 && id <= maxid && has_row[static_cast<size_t>(id)] != 0;
            gaps->cell_id.push_back(row ? 0 : id);
        }
}

// Starts a new table for the row messages.
void begin_table(int code) {
    current.code = code;
    NameFromCard(code, current.keyword);
    current.line = 0;
    current.row = 0;
    current.rows = 0;
}

// Takes the next row of the current table; false (run stopped) when it is missing or its ID
// is not 1 or more.
bool take_row(gFILE& file, da_line& line, int& id) {
    ++current.row;
    const std::string& fname = file.get_file_name();
    if (!next_line(file, line)) {
        stop_run(format(input_msg::kTableMissingRow, current.keyword.c_str(), fname.c_str(),
                        current.row - 1, std::max(current.rows, current.row)));
        return false;
    }
    if (!row_id(line.text, id) || id < 1) {
        stop_run(format(input_msg::kTableBadId, current.row, current.keyword.c_str(), fname.c_str(),
                        line.text.c_str()));
        id = 0;
        return false;
    }
    return true;
}

// The count of a block-head line read next, when its card is `code`; else 0. A count beyond
// what a table may hold stops the run (and gives 0).
// The size of an open file in bytes, or -1 when it cannot be told.
long long file_bytes(gFILE& file) {
    struct stat st {};
    if (file.get_fp() == nullptr || fstat(fileno(file.get_fp()), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

// The count `count` of card `word` on line `line` of `file`: a whole number of 0 or more. A
// fraction, an exponent form or digits beyond an int get the Error line of the whole-number
// rule, any other word the table's own; the run stops then (false).
bool table_count(std::string_view count, const char* word, int line, const std::string& file,
                 int& n) {
    const read_fault f = check_int_word(count, INT_MIN, INT_MAX, &n);
    if (whole_number_fault(f)) {
        const std::string what = std::string(word) + " count";
        return report_read_fault(f, read_place{file, line}, what.c_str(), count, 0, INT_MAX);
    }
    // A count that is no whole number would read as a table missing ("x1" as none).
    if (f != read_fault::none || n < 0) {
        stop_run(format(input_msg::kTableCountBad, word, std::string(count).c_str(), line,
                        file.c_str()));
        return false;
    }
    return true;
}

int read_count_line(gFILE& file, int code) {
    da_line line;
    if (!next_line(file, line) || IdentifyCard(line.text) != code) return 0;
    std::string_view rest = line.text;
    next_token(rest, is_space); // the card word, as "%s" takes it
    const std::string_view count = next_token(rest, is_space);
    int n = 0;
    if (count.empty()) return 0;
    std::string word;
    NameFromCard(code, word);
    if (!table_count(count, word.c_str(), current.line, file.get_file_name(), n)) return 0;
    if (n > TABLE_ROWS_MAX) {
        stop_run(format(input_msg::kTableCountTooLarge, word.c_str(), n, current.line,
                        file.get_file_name().c_str(), TABLE_ROWS_MAX));
        return 0;
    }
    // Every row counted takes a line of the file: a count beyond its lines would size arrays
    // the file never fills.
    // (The other tables read their rows before sizing anything; the constituents size
    // per-cell rows from this count at once.)
    const long long bytes = code == kCardNumContam ? file_bytes(file) : -1;
    if (bytes >= 0 && n > bytes / 2) {
        stop_run(format(input_msg::kTableCountBeyondFile, word.c_str(), n, current.line,
                        file.get_file_name().c_str()));
        return 0;
    }
    return n;
}

// Reads an optional card line of values (PRECIP_CONC, PARTITION) and the column header; a
// value left out of the line is 0, a word there must be a number.
void read_card_values(gFILE& file, int code, int n, double* values) {
    da_line line;
    if (!next_line(file, line)) return;
    if (IdentifyCard(line.text) != code) return; // that line was the column header
    std::string word;
    daReadString(line, word);
    const std::string name = file.get_file_name();
    const read_place at{name, current.line};
    const std::string what = word + " value";
    // Concentrations and partition coefficients alike are never negative.
    for (int i = 1; i <= n; ++i)
        if (!read_optional_double(line, at, what.c_str(), &values[i]) ||
            !check_bound(values[i], phys_bound::non_negative, at, what.c_str()))
            return;
    next_line(file, line);
}

// Opens a file for reading and closes it again; true when it opened.
bool opens(const std::string& name) {
    gFILE f;
    if (!f.open(name.c_str(), "r")) return false;
    f.close();
    return true;
}

// Positions the file after the first line of code `code` following the header; the line
// holding the card is left in `line`.
bool search_card(gFILE& file, int code, da_line& line, indexmapname** list) {
    if (!file.get_fp()) return false;
    if (!next_line(file, line) || line.text.compare(0, std::strlen(kHeader), kHeader) != 0)
        return false;
    bool more = next_line(file, line);
    if (list != nullptr)
        while (more && ReadIndexMapNames(line.text, list))
            more = next_line(file, line);
    while (more) {
        if (IdentifyCard(line.text) == code) return true;
        more = next_line(file, line);
    }
    return false;
}

// ---- Physical bounds of the value tables' columns ---------------------------------------
// One letter a column, in column order: f a fraction (0 to 1), n not negative, p positive,
// o a porosity (more than 0, at most 1), - no bound. Tables not listed take any finite value.
struct column_bounds {
    int code;
    const char* columns;
};
constexpr column_bounds kColumnBounds[] = {
    {1, "p"},         // ROUGHNESS: Manning n
    {11, "nnnnnnnn"}, // CONTAMINANT_TRANSPORT: dispersion, decay, uptake, mass load, the
                      // groundwater, water and surface-soil concentrations, partition
    {34, "fffff"},    // OVR_FLOW_BLOCK: the share of the area blocked and of each side
    {3, "n"},         // RETENTION: a depth
    {4, "n-opf--"},   // GREEN_AMPT_INFILTRATION: Ks, -, porosity, pore-size index, residual
    {8, "f---"},      // EVAPOTRANSPIRATION: albedo
    {17, "no"},       // GROUNDWATER: conductivity, porosity
    {19, "f"},        // AREA_REDUCTION: the share of the cell taken away
    {20, "nnnn"},     // KVL_N .. DISPERSION: concentrations, a carbon fraction, dispersion
    {21, "nnn"},
    {22, "nf"},
    {23, "nnn"},
    {24, "n"},
    {25, "nn"}, // the soil pools, groundwater concentrations, Km and Koc
    {26, "nnnnn"},
    {27, "nnnnnn"},
    {28, "nnnn"},
    {29, "nnnn"},
    {30, "nn"},
    {31, "nnnnnn"},
    {32, "nnnnnn"},
};

// Checks the values of one row of table `code` against its columns' bounds (and, in the
// Green-Ampt table, the residual moisture below the porosity); false after the Error line.
bool row_within_bounds(int code, int id, const double* values, int n, const read_place& at) {
    for (const column_bounds& t : kColumnBounds) {
        if (t.code != code) continue;
        for (int k = 0; k < n && t.columns[k] != '\0'; ++k) {
            const char b = t.columns[k];
            if (b == '-') continue;
            const phys_bound bound = b == 'f'   ? phys_bound::fraction
                                     : b == 'n' ? phys_bound::non_negative
                                     : b == 'p' ? phys_bound::positive
                                                : phys_bound::porosity;
            const std::string what = current.keyword + " value " + std::to_string(k + 1) +
                                     " of ID " + std::to_string(id);
            if (!check_bound(values[k], bound, at, what.c_str())) return false;
        }
    }
    if (code == 4 && n >= 5) {
        const std::string what = current.keyword + " residual moisture of ID " + std::to_string(id);
        return check_below(values[4], values[2], place_text(at), what.c_str(), "porosity");
    }
    return true;
}

} // namespace

int IdentifyCard(std::string_view line) {
    for (const card& c : kCards) {
        std::string_view kw(c.keyword);
        if (line.substr(0, kw.size()) == kw) return c.code;
    }
    return 0;
}

void NameFromCard(int code, std::string& name) {
    name.clear();
    for (const card& c : kCards)
        if (c.code == code) {
            name = c.keyword;
            return;
        }
}

int ReadIndexMapNames(const std::string& line, indexmapname** list) {
    if (IdentifyCard(line) != kCardIndexMap) return 0;
    PushIndexMapName(line, list);
    return 1;
}

void PushIndexMapName(const std::string& line, indexmapname** list) {
    da_line l(line);
    std::string word;
    auto e = new indexmapname;
    daReadString(l, word);
    daReadString(l, e->file);
    e->name = l.rest();
    e->next = *list;
    *list = e;
}

void FreeIndexMapNames(indexmapname** list) {
    while (*list != nullptr) {
        indexmapname* next = (*list)->next;
        delete *list;
        *list = next;
    }
}

int SearchToCard(gFILE& file, int code, std::string& index_file) {
    index_file.clear();
    begin_table(code);
    indexmapname* list = nullptr;
    da_line line;
    int found = 0;
    if (search_card(file, code, line, &list)) {
        if (code == kCardTimeSeriesIndex || code == kCardContaminants) {
            found = 1;
        } else {
            const char* map_name = PointerToXthWord(2, line.text.c_str());
            for (indexmapname* e = list; e != nullptr; e = e->next)
                if (e->name == map_name) {
                    index_file = e->file;
                    found = 1;
                    break;
                }
        }
    }
    FreeIndexMapNames(&list);
    return found;
}

int SearchToCardMaps(gFILE& file, int code, indexmapname** list) {
    begin_table(code);
    da_line line;
    return search_card(file, code, line, list) ? 1 : 0;
}

int ReadTableLine(gFILE& file, std::string& text) {
    da_line line;
    if (!next_line(file, line)) return 0;
    text = line.text;
    return 1;
}

int SearchToCardSed(gFILE& file) {
    begin_table(kCardSediments);
    da_line line;
    return search_card(file, kCardSediments, line, nullptr) ? 1 : 0;
}

int SearchToCardRatingCurve(gFILE& file) {
    begin_table(kCardRatingCurves);
    da_line line;
    return search_card(file, kCardRatingCurves, line, nullptr) ? 1 : 0;
}

int ReadNumIds(gFILE& file) {
    current.rows = read_count_line(file, kCardNumIds);
    return current.rows;
}
int ReadNumSed(gFILE& file) {
    return read_count_line(file, kCardNumSed);
}
int ReadNumContam(gFILE& file) {
    return read_count_line(file, kCardNumContam);
}
int ReadNumCon(gFILE& file) {
    return read_count_line(file, kCardNumCon);
}

void ReadDummyLine(gFILE& file) {
    da_line line;
    while (next_line(file, line) && IdentifyCard(line.text) != 0) {
    }
}

void ReadPrecipConc(gFILE& file, int n, double* conc) {
    read_card_values(file, kCardPrecipConc, n, conc);
}

void ReadPartition(gFILE& file, int n, double* values) {
    read_card_values(file, kCardPartition, n, values);
}

int ReadParams(gFILE& file, int* id, int n, double* values) {
    da_line line;
    if (!take_row(file, line, *id)) return 0;
    const std::string name = file.get_file_name();
    const read_place at{name, current.line};
    const int ok = ReadRowValues(line.text, n, values, at, current.keyword);
    // A row short of values leaves the rest 0, and the cells of its ID receive them: the
    // bounds hold for those values too.
    if (!errptr.stop && values != nullptr && !row_within_bounds(current.code, *id, values, n, at))
        return 0;
    return ok;
}

int ReadRowValues(const std::string& t, int n, double* values, const read_place& at,
                  const std::string& keyword) {
    if (n <= 0) return 1;
    if (!row_reaches_values(t, at, keyword)) return 0;
    const char* p = t.c_str() + kValueColumn;
    const char* end = t.c_str() + t.size();
    for (int k = 0; k < n; ++k) {
        while (p < end && is_space(*p))
            ++p;
        if (p >= end) return 0;
        const char* q = p;
        while (q < end && !IsWhitespace(*q))
            ++q;
        // A word that is there must be a number as a whole: "0.3x" or "1e999" is no value.
        const std::string what = keyword + " value " + std::to_string(k + 1);
        if (!checked_double_word(std::string_view(p, static_cast<size_t>(q - p)), at, what.c_str(),
                                 &values[k]))
            return 0;
        // On to the next word; a row that ends here leaves the later values as they are.
        p = q;
        while (p < end && IsWhitespace(*p))
            ++p;
        if (p >= end && k + 1 < n) return 0;
    }
    return 1;
}

int ReadCheckedParams(gFILE& file, int* id, int n, double* values, const double* lo,
                      const double* hi) {
    da_line line;
    if (!take_row(file, line, *id)) return 0;
    const std::string& text = line.text;
    const std::string name = file.get_file_name();
    const read_place at{name, current.line};
    if (n > 0 && !row_reaches_values(text, at, current.keyword)) return 0;
    da_line rest(text.size() > kValueColumn ? text.substr(kValueColumn) : std::string());
    for (int k = 0; k < n; ++k) {
        const std::string what = current.keyword + " value " + std::to_string(k + 1);
        if (!read_checked_double(rest, at, what.c_str(), &values[k], lo ? lo[k] : -DBL_MAX,
                                 hi ? hi[k] : DBL_MAX))
            return 0;
    }
    return 1;
}

int TableLineNumber() {
    return current.line;
}

void ExtractArray(double** data, int rows, int col, int* ids, int maxid, double* column) {
    for (int i = 0; i < maxid; ++i)
        column[i] = 0.0;
    for (int i = 0; i < rows; ++i)
        if (ids[i] >= 1 && ids[i] <= maxid) column[ids[i] - 1] = data[i][col];
}

void FillArrayFromFileData(double* out, double* column, int** idx, int nrows, int ncols) {
    int k = 1;
    for (int r = 1; r <= nrows; ++r)
        for (int c = 1; c <= ncols; ++c)
            if (idx[r][c] != 0) out[k++] = column[idx[r][c] - 1];
}

void read_index_map(gFILE& file, const std::string& name, double* north, double* south,
                    double* east, double* west, int* rows, int* cols, int** mask, int** idx,
                    int maxid, int nrows, int ncols, FILE* summary, int quiet) {
    FILE* fp = file.get_fp();
    grass_header h;
    if (fp == nullptr || !grass_read_header(fp, h, name.c_str())) {
        stop_run(format(input_msg::kMapBadHeader, name.c_str()));
        return;
    }
    *north = h.north;
    *south = h.south;
    *east = h.east;
    *west = h.west;
    *rows = h.rows;
    *cols = h.cols;
    if (h.rows != nrows || h.cols != ncols) {
        int code = (h.rows != nrows && h.cols != ncols) ? ERR_MAP_ROWS_COLS
                   : (h.rows != nrows)                  ? ERR_MAP_ROWS
                                                        : ERR_MAP_COLS;
        report_table_error(code, name);
        output_error(errptr.out, format(input_msg::kMapSizes, nrows, ncols, h.rows, h.cols));
        return;
    }
    std::vector<int> num(static_cast<size_t>(std::max(maxid, 0)) + 1, 0);
    {
        grass_int_stream in(fp, h);
        std::string bad, msg;
        for (int r = 1; r <= nrows; ++r) {
            for (int c = 1; c <= ncols; ++c) {
                int v = 0;
                int got = in.next(v, bad);
                if (got == 0) {
                    report_table_error(ERR_UNEXPECTED_EOF, name);
                    return;
                }
                if (got < 0) {
                    msg = format(input_msg::kMapNotInteger, bad.c_str(), r, c, name.c_str());
                } else if (mask[r][c] != 0) {
                    if (v > maxid) {
                        report_table_error(ERR_INDEX_ID_LIMIT, name, std::string(), r, c);
                        return;
                    }
                    if (v < 1) msg = format(input_msg::kTableIdBelowOne, r, c, name.c_str(), v);
                    if (msg.empty()) {
                        idx[r][c] = v;
                        ++num[v];
                    }
                }
                if (!msg.empty()) {
                    stop_run(msg);
                    return;
                }
            }
        }
    }
    FILE* sfp = summary;
    for (int id = 1; id <= maxid; ++id) {
        if (num[id] <= 0) continue;
        std::string line = format(input_msg::kMapCategoryCount, name.c_str(), id, num[id]);
        if (sfp) std::fwrite(line.data(), 1, line.size(), sfp);
        if (quiet != 1) print(line);
    }
}

void read_TALF_index_map(int talf_input_id, const std::string& talf_input_file,
                         const std::string& name, double* north, double* south, double* east,
                         double* west, int* rows, int* cols, int** idx, int nrows, int ncols) {
    talf_read_map(talf_input_id, talf_input_file, name, 5, north, south, east, west, rows, cols,
                  idx, nullptr, nullptr, nullptr, nrows, ncols);
}

int ReadTimeSeriesMasterTable(const std::string& file) {
    gsTimeSeriesRead = 1;
    gFILE fp;
    if (!fp.open(file.c_str(), "r")) {
        report_table_error(ERR_MTABLE_OPEN, file);
        return 0;
    }
    std::string index_file;
    int n = SearchToCard(fp, kCardTimeSeriesIndex, index_file) ? ReadNumIds(fp) : 0;
    int result = 1;
    if (n > 0) {
        ReadDummyLine(fp);
        da_line line;
        for (int i = 0; i < n; ++i) {
            int id;
            if (!take_row(fp, line, id)) {
                result = 0;
                break;
            }
            line.skip(kIdWidth);
            std::string name;
            daReadString(line, name);
            tsAddTableIndex(id, name);
        }
    }
    fp.close();
    return result;
}

void reset_gsTimeSeriesRead() {
    gsTimeSeriesRead = 0;
}

int ReadMasterTable(int quiet, int talf_input, int talf_input_id,
                    const std::string& talf_input_file, const std::string& file, int code,
                    double* out1, double* out2, double* out3, double* out4, double* out5,
                    double* out6, double* out7, double* north, double* south, double* east,
                    double* west, int* rows, int* cols, int** mask, int nrows, int ncols,
                    FILE* summary, int nconc, double* conc, table_gaps* gaps) {
    if (gsTimeSeriesRead == 0) ReadTimeSeriesMasterTable(file);
    gFILE fp;
    if (!fp.open(file.c_str(), "r")) {
        report_table_error(ERR_MTABLE_OPEN, file);
        return 0;
    }
    std::string index_file;
    int n = SearchToCard(fp, code, index_file) ? ReadNumIds(fp) : 0;
    if (nconc >= 1 && conc != nullptr)
        ReadPrecipConc(fp, nconc, conc);
    else
        ReadDummyLine(fp);
    if (errptr.stop != 0) { // a PRECIP_CONC word that is no number
        fp.close();
        return 0;
    }
    if (n <= 0) {
        // A count too large for a table has stopped the run with its own message.
        if (errptr.stop == 0) {
            std::string keyword;
            NameFromCard(code, keyword);
            report_table_error(ERR_MTABLE_EMPTY, std::string(), keyword);
        }
        fp.close();
        return 0;
    }

    const int nvals = (code >= 1 && code <= 36) ? table_sizes[code - 1] : 0;
    int* ids = nullptr;
    double** data = nullptr;
    int** idx = nullptr;
    double* column = nullptr;
    l_alloc(&ids, n, "Table IDs");
    if (nvals > 0) d2_alloc(n, nvals, &data, "Table Data");
    i2_alloc(&idx, nrows, ncols, "Index File Data");
    auto release = [&]() {
        l_free(&ids);
        d2_free(&data);
        i2_free(&idx);
        d_free(&column);
        fp.close();
    };
    if (ids == nullptr || (nvals > 0 && data == nullptr) || idx == nullptr) {
        release();
        return 0;
    }

    int maxid = 0;
    std::vector<double> scratch;
    for (int i = 0; i < n; ++i) {
        double* row = data ? data[i] : nullptr;
        ReadParams(fp, &ids[i], nvals, row);
        if (errptr.stop) {
            release();
            return 0;
        }
        maxid = std::max(maxid, ids[i]);
    }

    if (talf_input) {
        read_TALF_index_map(talf_input_id, talf_input_file, index_file, north, south, east, west,
                            rows, cols, idx, nrows, ncols);
    } else {
        gFILE map;
        if (!map.open(index_file.c_str(), "r")) {
            report_table_error(ERR_INDEX_FILE_OPEN, index_file);
            release();
            return 0;
        }
        read_index_map(map, index_file, north, south, east, west, rows, cols, mask, idx, maxid,
                       nrows, ncols, summary, quiet);
        map.close();
    }

    if (gaps != nullptr) note_gaps(ids, n, maxid, idx, nrows, ncols, index_file, gaps);
    d_alloc(&column, maxid, "columndata");
    double* outs[kMaxColumns] = {out1, out2, out3, out4, out5, out6, out7};
    for (int c = 0; c < std::min(nvals, kMaxColumns) && column != nullptr; ++c) {
        if (outs[c] == nullptr) continue;
        ExtractArray(data, n, c, ids, maxid, column);
        FillArrayFromFileData(outs[c], column, idx, nrows, ncols);
    }
    release();
    return 1;
}

void do_mtable_check(int& flag, int code, const std::string& file, int talf_input,
                     int talf_input_id, const std::string& talf_input_file,
                     const std::string& label, int quiet) {
    gFILE fp;
    std::string index_file;
    flag = 0;
    if (fp.open(file.c_str(), "r")) {
        flag = SearchToCard(fp, code, index_file);
        if (code == kCardContaminants || code == kCardSediments) {
            const char* count_word = (code == kCardContaminants) ? "NUM_CONTAM" : "NUM_SED";
            da_line line;
            std::string word;
            if (next_line(fp, line) && daReadString(line, word) &&
                word.compare(0, std::strlen(count_word), count_word) == 0) {
                // A count that is no whole number of 0 or more would pass for a table missing
                // ("x1" or -2 as none): the run would go on without it.
                std::size_t after = 0;
                const std::string_view count_text = peek_word(line, &after);
                int count = 0;
                if (!count_text.empty() &&
                    !table_count(count_text, count_word, current.line, fp.get_file_name(), count))
                    return;
                flag = (count >= 1) ? 1 : 0;
            }
        } else if (flag == 1) {
            if (talf_input)
                flag = talf_check_prop_path(talf_input_id, talf_input_file, index_file);
            else if (!opens(index_file))
                flag = 0;
        }
        fp.close();
    }
    if (quiet != 1) PrintCheckLine(label, flag);
}

void SetupMTableFlags(const std::string& file, master_table_flags* flags, int talf_input,
                      int talf_input_id, const std::string& talf_input_file, int quiet) {
    if (!opens(file)) {
        report_table_error(ERR_MTABLE_OPEN, file);
        return;
    }
    if (quiet != 1) print(input_msg::kTableCheckHead);
    master_table_flags& f = *flags;
    struct check {
        int& flag;
        int code;
        const char* label;
    };
    const check checks[] = {
        {f.roughness, 1, "Roughness"},
        {f.rough_exp, 33, "Rough_exp"},
        {f.ovr_flow_block, 34, "Ovr_flow_block"},
        {f.interception, 2, "Interception"},
        {f.retention, 3, "Retention"},
        {f.ga_infiltration, 4, "G&A Infiltration"},
        {f.ga_soil_moisture, 5, "G&A Soil Moisture"},
        {f.multi_layer_ga, 201, "Multi layer G&A Infiltration"},
        {f.richards_havercamp, 6, "Richards Havercamp"},
        {f.richards_brooks, 7, "Richards Brooks"},
        {f.evapotranspiration, 8, "Evapotranspiration"},
        {f.snow_canopy, 36, "Snow Canopy Interception"},
        {f.sediments, 9, "Sediments"},
        {f.sediment_erosion, 10, "Sediment Erosion Properties"},
        {f.contaminants, 11, "Contaminants"},
        {f.wetlands, 12, "Wetlands"},
        {f.overland_boundary, 14, "Overland Boundary"},
        {f.groundwater_wells, 16, "Groundwater Wells"},
        {f.groundwater, 17, "Groundwater"},
        {f.groundwater_boundary, 18, "Groundwater Boundary"},
        {f.area_reduction, 19, "Area Reduction"},
        {f.kvl_nitrogen, 20, "KVL Nitrogen"},
        {f.kvl_phosphorus, 21, "KVL Phosphorus"},
        {f.kvl_other, 23, "KVL Other"},
        {f.kvl_carbon, 22, "KVL Carbon"},
        {f.kvl_dispersion, 24, "KVL Dispersion"},
        {f.kvl_soil_carbon, 25, "KVL Soil Carbon"},
        {f.kvl_soil_nitrogen, 26, "KVL Soil Nitrogen"},
        {f.kvl_soil_phosphorus, 27, "KVL Soil Phosphorus"},
        {f.kvl_gw_nitrogen, 28, "KVL Groundwater Nitrogen"},
        {f.kvl_gw_phosphorus, 29, "KVL Groundwater Phosphorus"},
        {f.kvl_gw_other, 30, "KVL Groundwater Other"},
        {f.kvl_soil_km, 31, "KVL Soil Km"},
        {f.kvl_soil_koc, 32, "KVL Soil Koc"},
        {f.bmp, 35, "BMP Point Models"},
    };
    for (const check& c : checks) {
        do_mtable_check(c.flag, c.code, file, talf_input, talf_input_id, talf_input_file, c.label,
                        quiet);
        if (errptr.stop) return;
    }
}

void ReadOffQuotedString(std::string& line, std::string& quoted) {
    size_t q1 = line.find('"');
    if (q1 == std::string::npos) {
        quoted.assign(1, '"');
        line.clear();
        return;
    }
    size_t q2 = line.find('"', q1 + 1);
    quoted = line.substr(q1, (q2 == std::string::npos ? line.size() : q2) - q1) + "\"";
    size_t q3 = (q2 == std::string::npos) ? std::string::npos : line.find('"', q2 + 1);
    line = (q3 == std::string::npos) ? std::string() : line.substr(q3);
}

void PrintCheckLine(const std::string& label, int flag) {
    std::string s = "  " + label;
    if (label.size() < kCheckWidth) s.append(kCheckWidth - label.size(), '.');
    s += flag ? "Y\n" : "N\n";
    print(s);
}

void RemoveQuotes(std::string& s) {
    s.erase(std::remove(s.begin(), s.end(), '"'), s.end());
}
