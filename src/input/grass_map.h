// GRASS ASCII map reader: the one routine through which every raster input of a run (mask,
// elevation, parameter, initial-state, hot-start and exchange maps) is read, with its header
// checked against the project grid. Called by the start-up readers of every process and by
// the land-management exchange; the index-map reader of the mapping tables shares its pieces.
#pragma once

#include <cstdio>
#include <string>

class gFILE;

// Read types of read_grass_map.
enum grass_read_type : int {
    MAPREAD_CELL_VALUES = 1,   // reals of active cells into array A (1-based by cell)
    MAPREAD_GRID = 2,          // integers of every cell into the grid [1..rows][1..cols]
    MAPREAD_CELL_VALUES_B = 3, // reals of active cells into array B
    MAPREAD_CELL_IDS = 4,      // integer IDs of active cells into the ID array, counted per ID
};

// Reads a GRASS ASCII map from an open file (left open) by read type; see grass_read_type.
// The header goes to north..cols; a header whose size differs from expected_rows x
// expected_cols stops the run before the body is read. `grid` is the mask of types 1, 3 and
// 4 (cell active when non-zero) and the target of type 2. quiet = 1 keeps the per-ID counts
// and the zero-cells warning off the screen. Problems stop the run (code 4000).
void read_grass_map(gFILE& file, const std::string& name, int type, double* north, double* south,
                    double* east, double* west, int* rows, int* cols, int** grid, double* A,
                    double* B, int* ids, int expected_rows, int expected_cols, int quiet);

// The TALF map source (no TALF support is built: it provides nothing and leaves every output
// as it is). `kind` is a read type, or 5 for an index map.
void talf_read_map(int talf_id, const std::string& talf_file, const std::string& path, int kind,
                   double* north, double* south, double* east, double* west, int* rows, int* cols,
                   int** grid, double* A, double* B, int* ids, int expected_rows,
                   int expected_cols);
// True when a TALF file holds a property path; always 0 (absent) without TALF support.
int talf_check_prop_path(int talf_id, const std::string& talf_file, const std::string& path);

// ---- Building blocks shared with the index-map reader of the mapping tables -------------

// A map header: the six positional entries and the optional GRASS lines that may follow them.
struct grass_header {
    double north = 0, south = 0, east = 0, west = 0;
    int rows = 0, cols = 0;
    bool has_null = false; // a "null:" line was given
    std::string null_text; // its value as written
    bool null_numeric = false;
    double null_value = 0;   // its value as a number, when it is one
    double multiplier = 1.0; // from a "multiplier:" line
};

// Reads the six header entries (a label word of at most 6, 6, 5, 5, 5, 5 characters and a
// number each, taken by position), the rest of the sixth entry's line, and any "null:",
// "type:" and "multiplier:" lines that follow. False when an entry has no number, or when the
// rows or cols is no whole number of the int range (for a map `name`d, after the Error line
// of the whole-number rule, which stops the run).
bool grass_read_header(FILE* fp, grass_header& h, const char* name = nullptr);

// Integer values of a map body read as a free stream of white-space separated tokens. The
// rest of a file that can be positioned is read at once and scanned in memory; when the
// stream ends, the file stands just after the last token taken, as a character-wise read
// leaves it.
class grass_int_stream {
  public:
    grass_int_stream(FILE* fp, const grass_header& h);
    ~grass_int_stream();
    grass_int_stream(const grass_int_stream&) = delete;
    grass_int_stream& operator=(const grass_int_stream&) = delete;
    // Next value: 1 read (a null value or "*" reads 0), 0 at the end of the file, -1 when the
    // token is not an integer (then `bad` holds it).
    int next(int& v, std::string& bad);
    // True when the last value read was written as a number other than 0 (or not a number).
    bool last_nonzero() const { return last_nonzero_; }

  private:
    FILE* fp_;
    const grass_header& h_;
    bool last_nonzero_ = false;
    std::string tok_; // the token being read (character-wise reading)
    long start_ = -1; // file position of the body, when it could be taken
    std::string body_; // the rest of the file from start_ (in-memory reading)
    size_t at_ = 0;    // scan position in body_
    bool ended_ = false; // a read found the end of the file
};

// The message printed when a header's size differs from the project grid; empty when equal.
std::string grass_size_message(const std::string& name, int rows, int cols, int expected_rows,
                               int expected_cols);
