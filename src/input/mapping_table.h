// 2-D mapping tables: per-cell parameters given as an index map of integer IDs plus one row
// of values per ID in the mapping-table file. Answers which tables a file holds (the Y/N
// check list of the project reader), reads a table into per-cell arrays for the parameter
// readers of every process, and registers the TIME_SERIES_INDEX table with the time series.
// The building blocks (card search, block heads, row reader, index map) are shared with the
// special table readers of the other processes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>
#include <string_view>

class gFILE;
struct read_place;
struct master_table_flags;

// Values per row of each table, indexed by card code minus 1 (codes 1 to 36).
extern const int table_sizes[36];

// 1 once the TIME_SERIES_INDEX table has been read in the current run.
extern int gsTimeSeriesRead;

// One INDEX_MAP line of the file: the map's name and its file; newest entry first.
struct indexmapname {
    std::string name; // the whole rest of the line after the file word
    std::string file; // the index-map file name, quotes removed
    indexmapname* next = nullptr;
};

// ---- Table reading -----------------------------------------------------------------------

// Reads table `code` of the mapping-table file into up to seven 1-based per-cell arrays (one
// per value column; null for a column not wanted); cells whose ID no row names receive 0.
// The index map's header goes to north..cols. With nconc >= 1 and `conc` given, a PRECIP_CONC
// line after NUM_IDS fills conc[1..nconc]. Returns 1 when read, 0 after errors 64, 65, 66 or
// a refused row. With `gaps` given, it receives the cells whose ID no row names.
struct table_gaps;
int ReadMasterTable(int quiet, int talf_input, int talf_input_id,
                    const std::string& talf_input_file, const std::string& file, int code,
                    double* out1, double* out2, double* out3, double* out4, double* out5,
                    double* out6, double* out7, double* north, double* south, double* east,
                    double* west, int* rows, int* cols, int** mask, int nrows, int ncols,
                    FILE* summary, int nconc, double* conc, table_gaps* gaps = nullptr);
// The cells of a table read whose ID has no row (they took 0 for every value): the index map
// read and, per watershed cell 1..N, that ID (0 where the table has a row for the cell's ID).
struct table_gaps {
    std::string index_file;
    std::vector<int> cell_id;
};
// Reads the TIME_SERIES_INDEX table and registers each ID with its series; 1, or 0 when the
// file does not open or a row is refused. Sets gsTimeSeriesRead whatever the outcome.
int ReadTimeSeriesMasterTable(const std::string& file);
// Clears gsTimeSeriesRead (end of every run).
void reset_gsTimeSeriesRead();

// ---- Presence check ------------------------------------------------------------------------

// Fills the 35 presence flags and prints the Y/N check list unless quiet.
void SetupMTableFlags(const std::string& file, master_table_flags* flags, int talf_input,
                      int talf_input_id, const std::string& talf_input_file, int quiet);
// Checks one table (present, and its index map opens) and prints its Y/N line unless quiet.
void do_mtable_check(int& flag, int code, const std::string& file, int talf_input,
                     int talf_input_id, const std::string& talf_input_file,
                     const std::string& label, int quiet);

// ---- Building blocks -----------------------------------------------------------------------

// Card code of a line (keywords compared at column 1 over their own length); 0 for none.
int IdentifyCard(std::string_view line);
// The card keyword of a code (for messages); empty for a code no card has.
void NameFromCard(int code, std::string& name);
// Positions an open mapping-table file after the head line of table `code` and gives the file
// name of its index map (empty when none); 1 when found.
int SearchToCard(gFILE& file, int code, std::string& index_file);
// Positions an open mapping-table file after the head line of table `code` as SearchToCard
// does, pushing the INDEX_MAP lines that follow the header on `list`; 1 when found.
int SearchToCardMaps(gFILE& file, int code, indexmapname** list);
// Reads the next line of an open mapping-table file whole (counted for the row messages);
// 0 at the end of the file.
int ReadTableLine(gFILE& file, std::string& text);
// The file line of the line last read by the readers above (from the file's start).
int TableLineNumber();
// Positions an open mapping-table file after the SEDIMENTS line; 1 when found.
int SearchToCardSed(gFILE& file);
// Positions an open mapping-table file after the RATINGCURVES line; 1 when found.
int SearchToCardRatingCurve(gFILE& file);
// For an INDEX_MAP line, pushes its entry on the list and returns 1; otherwise 0.
int ReadIndexMapNames(const std::string& line, indexmapname** list);
// Pushes the entry of a map-list line (card word, file word, map name) on the list.
void PushIndexMapName(const std::string& line, indexmapname** list);
// Frees every entry of the list and clears its head.
void FreeIndexMapNames(indexmapname** list);
// The count of a NUM_IDS (NUM_SED, NUM_CONTAM, NUM_CON) line read next; 0 for other lines,
// and 0 after stopping the run (naming the file and line) for a count above TABLE_ROWS_MAX.
int ReadNumIds(gFILE& file);
int ReadNumSed(gFILE& file);
int ReadNumContam(gFILE& file);
int ReadNumCon(gFILE& file);
// Passes over any card lines and then the column-header line.
void ReadDummyLine(gFILE& file);
// Reads an optional PRECIP_CONC line (n values into conc[1..n], missing ones 0) and the
// column header after it.
void ReadPrecipConc(gFILE& file, int n, double* conc);
// The same for a PARTITION line.
void ReadPartition(gFILE& file, int n, double* values);
// Reads one table row: the ID from characters 1-6 and n values from character 87 into
// values[0..n-1] (a value missing ends the row; it and later ones stay as they were; a word
// that is no finite number stops the run naming the file, the line and the word). Returns 1 when
// the ID and all n values were read. A row without an ID of 1 or more, or a missing row, stops the
// run with a message naming the table and the row.
int ReadParams(gFILE& file, int* id, int n, double* values);
// The value part of a row (from character 87): n values into values[0..n-1], with the rules
// of ReadParams; 1 when all n were read. A word that is no finite number as a whole stops the
// run with the Error line naming `at` (file and line), `keyword` and the word; 0 then.
int ReadRowValues(const std::string& text, int n, double* values, const read_place& at,
                  const std::string& keyword);
// As ReadParams for a table whose rows must hold every value, each a whole finite number
// within [lo[k], hi[k]] (null bounds: any finite value); 0 after the Error line naming the
// file, the line and the value (the run stopped).
int ReadCheckedParams(gFILE& file, int* id, int n, double* values, const double* lo = nullptr,
                      const double* hi = nullptr);
// The line of the mapping-table file the table readers read last (1-based), for messages.
int TableLineNumber();
// Prints one check-list line: two blanks, the label and dots to 35 columns, then Y or N.
void PrintCheckLine(const std::string& label, int flag);
// column[ID-1] = data[i][col] for every row i (later rows win); 0 for IDs no row names.
void ExtractArray(double** data, int rows, int col, int* ids, int maxid, double* column);
// out[k] = column[ID-1] for the k-th cell with a non-zero ID, in row-major order over
// idx[1..nrows][1..ncols] (the order of the cell numbers).
void FillArrayFromFileData(double* out, double* column, int** idx, int nrows, int ncols);
// Reads an index map (GRASS ASCII layout) into idx[1..nrows][1..ncols], keeping the IDs of
// watershed cells (mask non-zero) and 0 elsewhere; checks them against 1..maxid and the grid
// size (errors 70 to 74) and reports the cells per ID to the summary file (and the screen
// unless quiet).
void read_index_map(gFILE& file, const std::string& name, double* north, double* south,
                    double* east, double* west, int* rows, int* cols, int** mask, int** idx,
                    int maxid, int nrows, int ncols, FILE* summary, int quiet);
// The TALF route of read_index_map (no TALF support is built: leaves everything as it is).
void read_TALF_index_map(int talf_input_id, const std::string& talf_input_file,
                         const std::string& name, double* north, double* south, double* east,
                         double* west, int* rows, int* cols, int** idx, int nrows, int ncols);
// Moves the first double-quoted string of `line` (quotes kept) into `quoted`; the line keeps
// the text from its third quote on (empty with fewer than three).
void ReadOffQuotedString(std::string& line, std::string& quoted);
// Deletes every double quote of `s`.
void RemoveQuotes(std::string& s);
