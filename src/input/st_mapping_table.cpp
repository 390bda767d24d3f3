/*
 * Reads the stream tables of a mapping-table file. The file starts with a header line, then a run
 * of ST_INDEX_MAP lines naming index-map files, then cards. Each card is followed by a NUM_IDS
 * line, a column header and rows holding an ID and values. StSearchToCard finds a card and its
 * index-map file, StReadNumIds and StReadParams read the rows, and read_st_map reads the map that
 * gives each link a table ID. read_st_table chains these steps and spreads each wanted value
 * column over per-link, per-node arrays. The file-scope `current` is reset by each search and
 * advanced by every line read, and it feeds the row messages.
 */
#include "input/st_mapping_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/size_limits.h"
#include "framework/text.h"
#include "input/input_messages.h"
#include "input/input_util.h"
#include "input/mapping_flags.h"

using namespace input_util;

// Value columns per table, indexed by code minus 1: code 2 (KVL_N) has 4 columns and code 6
// (DISPERSION) has 1.
const int st_table_sizes[6] = {1, 4, 3, 2, 3, 1};

namespace {

constexpr const char* kHeader = "KORVE_STREAM_INDEX_MAP_TABLES";
constexpr const char* kMapHeader = "STREAM_MAP";
// Codes outside 1..6 mark the lines that are not tables themselves.
constexpr int kCardNumIds = 37;
constexpr int kCardIndexMap = 38;
constexpr int kMaxColumns = 6;
constexpr size_t kIdWidth = 6; // characters of the ID field of a row

// Card keywords in the order they are tested, each compared over its own count of characters
// (so "KVL_OTHER" is KVL_OTH and "DISPE..." is DISPERSION).
struct st_card {
    const char* keyword;
    size_t compared;
    int code;
};
// The first entry whose compared characters match wins: "KVL_NITROGEN" gives code 2 and
// "DISPERSAL" gives code 6.
constexpr st_card kCards[] = {
    {"ROUGHNESS", 9, 1},
    {"KVL_N", 5, 2},
    {"KVL_P", 5, 3},
    {"KVL_OTH", 6, 5},
    {"KVL_C", 5, 4},
    {"NUM_IDS", 7, kCardNumIds},
    {"ST_INDEX_MAP", 9, kCardIndexMap},
    {"DISPERSION", 5, 6},
};

// Where the reading of the current table stands, for the row messages: the searches start it,
// every line read through next_line counts.
struct table_position {
    std::string file;
    std::string keyword;
    int line = 0;
    int row = 0;
    int rows = 0;
};
// There is a single position for the whole file, so only the table searched for last is described
// in row messages.
table_position current;

// Counts only lines actually read, so current.line is the number of the last line read since the
// search began.
bool next_line(gFILE& file, da_line& line) {
    if (daGetWholeLine(line, file) == 0) return false;
    ++current.line;
    return true;
}

void report_table_error(int code, const std::string& file, const std::string& name = std::string()) {
    report_error(code, name, file);
}

// Opens a file for reading and closes it again; true when it opened.
bool opens(const std::string& name) {
    gFILE f;
    if (!f.open(name.c_str(), "r")) return false;
    f.close();
    return true;
}

// Reads a stream index file into a target through `store(link, word, place)`, which takes
// one word as the link's value and stores it; false after its Error line when the word is no
// such number. A word that is no number, or one beyond its type, gives -5 (run stopped).
template <class Store>
int read_st_map_with(const std::string& file, int nlinks, int maxnodes, const int* nodes,
                     Store store) {
    // Returns 0 on success, or a failure code: -1 the file did not open, -2 bad header, -3 link
    // count or node counts do not fit, -4 too few words, -5 an invalid word.
    gFILE f;
    if (!f.open(file.c_str(), "r")) return -1;
    da_line line;
    // kMapHeader has 10 characters, so the first line must begin with exactly STREAM_MAP; a
    // shorter line fails.
    if (daGetWholeLine(line, f) == 0 || line.text.compare(0, 10, kMapHeader) != 0) {
        f.close();
        return -2;
    }
    // The words after the header line; their lines count from the second.
    word_stream in(f.get_fp());
    auto place = [&] { return read_place{file, in.line() + 1, false}; };
    // The first word is a label; only its presence is checked, not its text.
    const bool labelled = !in.next().empty();
    const std::string_view count_word = in.next();
    int count = 0;
    if (!labelled || count_word.empty()) {
        f.close();
        return -3;
    }
    // A count that is no whole number gives -5 after checked_int_word's message; a whole number
    // other than nlinks gives -3.
    if (!checked_int_word(count_word, place(), "link count", &count)) {
        f.close();
        return -5;
    }
    if (count != nlinks) {
        f.close();
        return -3;
    }
    // Node counts are checked before any word is stored, so this failure leaves the target
    // untouched.
    for (int i = 1; i <= nlinks; ++i)
        if (nodes[i] < 0 || nodes[i] > maxnodes) {
            // The link-by-node arrays hold maxnodes nodes per link.
            f.close();
            return -3;
        }
    // Words are taken in link order 1..nlinks regardless of how they are spread over lines; words
    // after the last link are not read.
    for (int i = 1; i <= nlinks; ++i) {
        const std::string_view w = in.next();
        if (w.empty()) {
            f.close();
            return -4;
        }
        // Links already stored keep their values when a later word fails.
        if (!store(i, w, place())) {
            f.close();
            return -5;
        }
    }
    f.close();
    return 0;
}

// The double forms: each link's value, stored at each of its nodes through `at_node(link,
// node)`.
template <class At>
int read_st_values(const std::string& file, int nlinks, int maxnodes, const int* nodes,
                   At at_node) {
    return read_st_map_with(file, nlinks, maxnodes, nodes,
                            [&](int i, std::string_view w, const read_place& at) {
                                double v = 0.0;
                                if (!checked_double_word(w, at, "link value", &v)) return false;
                                // A link with zero nodes still takes its word but stores nothing.
                                for (int j = 1; j <= nodes[i]; ++j)
                                    at_node(i, j) = v;
                                return true;
                            });
}

// The common reading of a stream table; `fill(column_index, column)` spreads one value
// column (column[ID-1]) over the caller's arrays through the ID grid.
template <class Fill>
int read_st_table(const std::string& file, int code, const bool* wanted, int nlinks, int maxnodes,
                  const int* nodes, Fill fill) {
    // Returns 1 when the table was read and spread, and 0 on any failure.
    gFILE fp;
    if (!fp.open(file.c_str(), "r")) {
        report_table_error(ERR_MTABLE_OPEN, file);
        return 0;
    }
    std::string index_file;
    // NUM_IDS must be the very line after the card; a missing card gives n = 0.
    int n = StSearchToCard(fp, code, index_file) ? StReadNumIds(fp) : 0;
    if (n <= 0) {
        // A count too large for a table has stopped the run with its own message.
        if (errptr.stop == 0) {
            std::string keyword;
            StNameFromCard(code, keyword);
            report_table_error(ERR_MTABLE_EMPTY, std::string(), keyword);
        }
        fp.close();
        return 0;
    }
    // A code outside 1..6 reads rows of IDs only and allocates no data.
    const int nvals = (code >= 1 && code <= 6) ? st_table_sizes[code - 1] : 0;
    int* ids = nullptr;
    double** data = nullptr;
    int** grid = nullptr;
    double* column = nullptr;
    // Every exit after allocation starts goes through this, which frees the four buffers and
    // closes the table file.
    auto release = [&]() {
        l_free(&ids);
        d2_free(&data);
        i2_free(&grid);
        d_free(&column);
        fp.close();
    };
    l_alloc(&ids, n, "Table IDs");
    if (nvals > 0) d2_alloc(n, nvals, &data, "Table Data");
    if (ids == nullptr || (nvals > 0 && data == nullptr)) {
        release();
        return 0;
    }

    // Column header (and any 2-D card lines before it).
    da_line line;
    // Consumes lines while they identify as cards; the first line that is not a card is taken as
    // the column header and discarded, and rows follow it.
    while (next_line(fp, line) && IdentifyCard(line.text) != 0) {
    }
    int maxid = 0;
    // maxid, the largest row ID, sizes the column that IDs index.
    for (int i = 0; i < n; ++i) {
        StReadParams(fp, &ids[i], nvals, data ? data[i] : nullptr);
        if (errptr.stop) {
            release();
            return 0;
        }
        maxid = std::max(maxid, ids[i]);
    }

    // The grid is 1-based on both axes, grid[node][link], with row and column 0 unused.
    i2_alloc(&grid, maxnodes + 1, nlinks + 1, "filedata");
    if (grid == nullptr) {
        release();
        return 0;
    }
    const int got = read_st_map(index_file, nlinks, maxnodes, nodes, grid);
    // An invalid word has already stopped the run with its own message, so no second message is
    // given.
    if (got == -5) {
        release();
        return 0;
    }
    if (got < 0) {
        static constexpr int codes[] = {ERR_STREAM_MAP_OPEN, ERR_STREAM_MAP_HEADER,
                                        ERR_STREAM_MAP_SIZE, ERR_STREAM_MAP_DATA};
        // Maps the code to its message: got = -3 gives codes[2], ERR_STREAM_MAP_SIZE.
        report_table_error(codes[-got - 1], index_file);
        release();
        return 0;
    }
    // The IDs index the table: 0 keeps a link's values, anything else must be a table ID.
    for (int i = 1; i <= nlinks; ++i) {
        // read_st_map gives every node of a link the same ID, so node 1 stands for the link; a
        // link without nodes counts as ID 0.
        const int id = nodes[i] >= 1 ? grid[1][i] : 0;
        if (id < 0 || id > maxid) {
            std::string keyword;
            StNameFromCard(code, keyword);
            stop_run(format(input_msg::kStTableBadLinkId, i, index_file.c_str(), id,
                            keyword.c_str(), maxid));
            release();
            return 0;
        }
    }

    // Rows have IDs of at least 1, so maxid is at least 1 and column[ID-1] stays within range.
    d_alloc(&column, maxid, "columndata");
    for (int c = 0; c < std::min(nvals, kMaxColumns) && column != nullptr; ++c) {
        // Columns whose output array is null are skipped.
        if (!wanted[c]) continue;
        StExtractArray(data, n, c, ids, maxid, column);
        fill(c, column, grid);
    }
    release();
    return 1;
}

} // namespace

// Matching is case-sensitive from column 1; a line shorter than a keyword's compared length cannot
// match it.
int StIdentifyCard(std::string_view line) {
    for (const st_card& c : kCards)
        if (line.size() >= c.compared &&
            line.compare(0, c.compared, std::string_view(c.keyword).substr(0, c.compared)) == 0)
            return c.code;
    return 0;
}

// An unknown code leaves `name` empty; code 5 gives "KVL_OTH (Stream)".
void StNameFromCard(int code, std::string& name) {
    name.clear();
    for (const st_card& c : kCards)
        if (c.code == code) {
            name = std::string(c.keyword) + " (Stream)";
            return;
        }
}

// Returns 1 and passes the whole line on only for ST_INDEX_MAP lines, so the first other line ends
// the list.
int Readstindexmapnames(const std::string& line, stindexmapname** list) {
    if (StIdentifyCard(line) != kCardIndexMap) return 0;
    PushIndexMapName(line, list);
    return 1;
}

void Freestindexmapnames(stindexmapname** list) {
    FreeIndexMapNames(list);
}

// Reads from the file's current position, so callers that search the same open file again rewind
// it first.
int StSearchToCard(gFILE& file, int code, std::string& index_file) {
    index_file.clear();
    current = table_position();
    current.file = file.get_file_name();
    StNameFromCard(code, current.keyword);
    if (!file.get_fp()) return 0;
    stindexmapname* list = nullptr;
    da_line line;
    int found = 0;
    if (next_line(file, line) && line.text.compare(0, std::strlen(kHeader), kHeader) == 0) {
        bool more = next_line(file, line);
        // Index-map lines must follow the header without a break; the line that ends the run is
        // then tested as a card.
        while (more && Readstindexmapnames(line.text, &list))
            more = next_line(file, line);
        while (more && StIdentifyCard(line.text) != code)
            more = next_line(file, line);
        if (more) {
            // The card line's second word is looked up among the listed map names; a card whose
            // name is not listed gives 0 and an empty index_file.
            const char* map_name = PointerToXthWord(2, line.text.c_str());
            for (stindexmapname* e = list; e != nullptr; e = e->next)
                if (e->name == map_name) {
                    index_file = e->file;
                    found = 1;
                    break;
                }
        }
    }
    Freestindexmapnames(&list);
    return found;
}

int StReadNumIds(gFILE& file) {
    da_line line;
    int n = 0;
    // Reads exactly one line; when it is not NUM_IDS that line is still consumed and 0 is
    // returned. "NUM_IDS 12" gives 12.
    if (next_line(file, line) && StIdentifyCard(line.text) == kCardNumIds) {
        std::string_view rest = line.text;
        next_token(rest, is_space); // the card word
        // No count reads as none; a word there must be a whole number.
        const std::string_view count = next_token(rest, is_space);
        if (!count.empty() &&
            !checked_int_word(count, read_place{current.file, current.line}, "NUM_IDS count", &n))
            return 0;
    }
    // A count over the limit stops the run and reads as 0, which read_st_table treats as an empty
    // table.
    if (n > TABLE_ROWS_MAX) {
        stop_run(format(input_msg::kStTableTooManyRows, n, current.line, current.file.c_str(),
                        TABLE_ROWS_MAX));
        n = 0;
    }
    current.rows = n;
    return n;
}

int StReadParams(gFILE& file, int* id, int n, double* values) {
    // Incremented before reading, so current.row is the 1-based number of the row being read.
    ++current.row;
    da_line line;
    *id = 0;
    if (!next_line(file, line)) {
        // The message gives the rows read so far (row - 1) and the rows expected, at least the row
        // now wanted.
        stop_run(format(input_msg::kStTableMissingRow, current.keyword.c_str(),
                        current.file.c_str(), current.line, current.row - 1,
                        std::max(current.rows, current.row)));
        return 0;
    }
    int v = 0;
    // The ID comes from the first six characters alone and must be at least 1; a failure stops the
    // run with *id left at 0.
    if (!id_field(std::string_view(line.text).substr(0, kIdWidth), v) || v < 1) {
        stop_run(format(input_msg::kStTableBadRowId, current.line, current.file.c_str(),
                        line.text.c_str()));
        return 0;
    }
    *id = v;
    return ReadRowValues(line.text, n, values, read_place{current.file, current.line},
                         current.keyword);
}

void StExtractArray(double** data, int rows, int col, int* ids, int maxid, double* column) {
    ExtractArray(data, rows, col, ids, maxid, column);
}

void FillSt1dArrayFromFileData(double* out, double* column, int** ids, int nlinks, const int* nodes,
                               int stride) {
    // out is flat with `stride` entries per link; the caller passes maxnodes + 1. ID 3 at link 2,
    // node 1 sets out[2 * stride + 1] = column[2]. ID 0 leaves the entry as it was.
    for (int i = 1; i <= nlinks; ++i)
        for (int j = 1; j <= nodes[i]; ++j)
            if (ids[j][i] != 0) out[i * stride + j] = column[ids[j][i] - 1];
}

void FillStArrayFromFileData(double** out, double* column, int** ids, int nlinks,
                             const int* nodes) {
    // The same spreading as the flat form above, into out[node][link].
    for (int i = 1; i <= nlinks; ++i)
        for (int j = 1; j <= nodes[i]; ++j)
            if (ids[j][i] != 0) out[j][i] = column[ids[j][i] - 1];
}

int read_st_map(const std::string& file, int nlinks, int maxnodes, const int* nodes, int** target) {
    return read_st_map_with(file, nlinks, maxnodes, nodes,
                            [&](int i, std::string_view w, const read_place& at) {
                                int v = 0;
                                if (!checked_int_word(w, at, "link ID", &v)) return false;
                                for (int j = 1; j <= nodes[i]; ++j)
                                    target[j][i] = v;
                                return true;
                            });
}

int read_st_map(const std::string& file, int nlinks, int maxnodes, const int* nodes,
                double** target) {
    return read_st_values(file, nlinks, maxnodes, nodes,
                          [&](int i, int j) -> double& { return target[j][i]; });
}

int read_st_map(const std::string& file, int nlinks, int maxnodes, const int* nodes,
                double* target) {
    // The same flat layout as FillSt1dArrayFromFileData: link i, node j at i * (maxnodes + 1) + j.
    return read_st_values(file, nlinks, maxnodes, nodes,
                          [&](int i, int j) -> double& { return target[i * (maxnodes + 1) + j]; });
}

int ReadSt1dMasterTable(const std::string& file, int code, double* out1, double* out2, double* out3,
                        double* out4, double* out5, double* out6, int nlinks, int maxnodes,
                        const int* nodes) {
    // Up to six columns; a null pointer marks a column as not wanted.
    double* outs[kMaxColumns] = {out1, out2, out3, out4, out5, out6};
    bool wanted[kMaxColumns];
    for (int c = 0; c < kMaxColumns; ++c)
        wanted[c] = outs[c] != nullptr;
    return read_st_table(
        file, code, wanted, nlinks, maxnodes, nodes, [&](int c, double* column, int** grid) {
            FillSt1dArrayFromFileData(outs[c], column, grid, nlinks, nodes, maxnodes + 1);
        });
}

int ReadStMasterTable(const std::string& file, int code, double** out1, double** out2,
                      double** out3, double** out4, double** out5, double** out6, int nlinks,
                      int maxnodes, const int* nodes) {
    double** outs[kMaxColumns] = {out1, out2, out3, out4, out5, out6};
    bool wanted[kMaxColumns];
    for (int c = 0; c < kMaxColumns; ++c)
        wanted[c] = outs[c] != nullptr;
    return read_st_table(file, code, wanted, nlinks, maxnodes, nodes,
                         [&](int c, double* column, int** grid) {
                             FillStArrayFromFileData(outs[c], column, grid, nlinks, nodes);
                         });
}

void check_st_mtable(int& flag, gFILE& file, int code, const std::string& label, int quiet) {
    if (FILE* fp = file.get_fp()) {
        // A previous search may have read to the end, so the error and end-of-file flags are
        // cleared and the file is read again from the start.
        std::clearerr(fp);
        std::rewind(fp);
    }
    std::string index_file;
    flag = StSearchToCard(file, code, index_file);
    // The flag is 1 only when the card and its map name are found and the index-map file opens.
    if (flag == 1 && !opens(index_file)) flag = 0;
    if (!quiet) PrintCheckLine(label, flag);
}

void StSetupMTableFlags(const std::string& file, st_master_table_flags* flags, int quiet) {
    gFILE fp;
    // When the file does not open, every flag keeps its previous value.
    if (!fp.open(file.c_str(), "r")) {
        report_table_error(ERR_MTABLE_OPEN, file);
        return;
    }
    if (!quiet) print(input_msg::kStTableCheckHead);
    st_master_table_flags& f = *flags;
    check_st_mtable(f.roughness, fp, 1, "Roughness", quiet);
    check_st_mtable(f.kvl_nitrogen, fp, 2, "KVL Nitrogen", quiet);
    check_st_mtable(f.kvl_phosphorus, fp, 3, "KVL Phosphorus", quiet);
    check_st_mtable(f.kvl_carbon, fp, 4, "KVL Carbon", quiet);
    check_st_mtable(f.kvl_other, fp, 5, "KVL Other", quiet);
    check_st_mtable(f.kvl_dispersion, fp, 6, "Dispersion", quiet);
    fp.close();
}
