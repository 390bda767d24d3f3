// Stream mapping tables: per-link parameters given as a stream index file (one integer ID per
// channel link) plus one row of values per ID in the stream mapping-table file; every node of
// a link receives its link's row. The project reader asks once per run which tables the file
// holds (Y/N check list); the channel nutrient readers then read a table by its code.
#pragma once

#include <string>
#include <string_view>

#include "input/mapping_table.h"

class gFILE;
struct st_master_table_flags;

// Values per row of each stream table, indexed by card code minus 1 (codes 1 to 6).
extern const int st_table_sizes[6];

// One ST_INDEX_MAP line of the file: laid out like the 2-D list entry.
using stindexmapname = indexmapname;

// ---- Table reading -----------------------------------------------------------------------

// Reads stream table `code` into up to six flat link-by-node arrays (value of node j of link i
// at i x (maxnodes+1) + j; null for a column not wanted). nodes[1..nlinks] is each link's node
// count. Only nodes of links with a non-zero ID are written. Returns 1 when read, 0 after an
// error (64, 66, 115-118, or a refused ID or row, which stop the run).
int ReadSt1dMasterTable(const std::string& file, int code, double* out1, double* out2, double* out3,
                        double* out4, double* out5, double* out6, int nlinks, int maxnodes,
                        const int* nodes);
// As ReadSt1dMasterTable, filling [node][link] arrays instead of flat ones.
int ReadStMasterTable(const std::string& file, int code, double** out1, double** out2,
                      double** out3, double** out4, double** out5, double** out6, int nlinks,
                      int maxnodes, const int* nodes);

// Reads a stream index file and spreads each link's value over its nodes: 0 when read, -1 when
// the file does not open, -2 when line 1 is not the header, -3 when the link count differs
// from nlinks (or a link has more nodes than the arrays hold), -4 when a value is missing.
// Reports nothing itself, except -5: a count or value that is no number of its kind (not a
// number, not finite, not whole), whose Error line names the file, line and word (stopped). Int and
// double [node][link] targets, and a flat double target.
int read_st_map(const std::string& file, int nlinks, int maxnodes, const int* nodes, int** target);
int read_st_map(const std::string& file, int nlinks, int maxnodes, const int* nodes,
                double** target);
int read_st_map(const std::string& file, int nlinks, int maxnodes, const int* nodes,
                double* target);

// ---- Presence check ------------------------------------------------------------------------

// Fills the six presence flags and prints the check list unless quiet; error 64 when the
// file does not open (the flags stay 0).
void StSetupMTableFlags(const std::string& file, st_master_table_flags* flags, int quiet);
// Checks one table on the open file (present, and its stream index file opens) and prints its
// Y/N line unless quiet.
void check_st_mtable(int& flag, gFILE& file, int code, const std::string& label, int quiet);

// ---- Building blocks -----------------------------------------------------------------------

// Card code of a line (each keyword compared over its own character count); 0 for none.
int StIdentifyCard(std::string_view line);
// The keyword of a code followed by " (Stream)", for messages; empty for other codes.
void StNameFromCard(int code, std::string& name);
// Positions an open stream mapping-table file after the head line of table `code` and gives
// the name of its stream index file (empty when none); 1 when found.
int StSearchToCard(gFILE& file, int code, std::string& index_file);
// The count of a NUM_IDS line read next; 0 for any other line, and 0 after stopping the run
// (naming the file and line) for a count above the rows a table may hold.
int StReadNumIds(gFILE& file);
// Reads one row: the ID from characters 1-6 and n values from character 87. A missing row, or
// one whose ID is not an integer of 1 or more, stops the run naming the file and line.
// Returns 1 when the ID and all n values were read.
int StReadParams(gFILE& file, int* id, int n, double* values);
// column[ID-1] = data[i][col] for every row i (later rows win); 0 for IDs no row names.
void StExtractArray(double** data, int rows, int col, int* ids, int maxid, double* column);
// For an ST_INDEX_MAP line, pushes its entry on the list and returns 1; otherwise 0.
int Readstindexmapnames(const std::string& line, stindexmapname** list);
// Frees every entry of the list and clears its head.
void Freestindexmapnames(stindexmapname** list);
// out[i x stride + j] = column[ID - 1] for every node j of link i whose ID ids[j][i] is not 0.
void FillSt1dArrayFromFileData(double* out, double* column, int** ids, int nlinks, const int* nodes,
                               int stride);
// out[j][i] = column[ID - 1] for every node j of link i whose ID ids[j][i] is not 0.
void FillStArrayFromFileData(double** out, double* column, int** ids, int nlinks, const int* nodes);
