// Parameter replacement: trial values of batch and calibration runs put into input lines.
// A parameter-list file declares bracketed keys with their printf formats, a value file (or
// the calibration callback) gives their values. Switching replacement on installs
// rpReplaceValues as the line readers' filter (framework/text.h), so every line read from
// then on passes through it; the project's replacement cards (calibration/calibration_cards) act
// through rpCardParameterList, rpSetLinenum and rpCardValueFile.
// The state is process-wide on purpose: the switch, the selected value line and the count
// outlive a run. The list of keys lives for one run: the run state empties it when it goes,
// and the next run's cards (or the next trial) build it again.
#pragma once

#include <cstdio>
#include <string>

class gFILE;
class main_var_struct;

// Largest rewritten line, in characters: the rebuilt line must fit a work area of 20,000.
constexpr int rp_max_line = 19999;

// Non-zero while parameter replacement is active in the process (never switched off).
int DoingReplace();
// The project file's REPLACE_PARAMS card (calibration's card section): reads the parameter list
// `name`, unless a calibration trial runs (then a warning); 0 or -1.
int rpCardParameterList(const std::string& name);
// The project file's REPLACE_VALS card: reads the selected line of the value file `name`,
// unless a calibration trial runs (then a warning).
int rpCardValueFile(const std::string& name);
// Start-up row after the summary's start block: while replacement is active, writes the keys
// and their values to the summary file (and the screen unless toolbox_mode is 1); nothing
// when the summary file is not open.
void main_sumfile_replacement(main_var_struct* var);
// Rewrites the bracketed keys of `line` with their current values, in place.
void rpReplaceValues(std::string& line);
// At the "[" at `position`, replaces the first matching key; `length` becomes the new
// length. Returns 1 when a key was replaced, 0 when none matched or the result was refused.
int rpSearchAndReplace(std::string& line, int position, int& length);

// Empties the list and reads the parameter-list file `name` into a new one; 0 or -1.
int rpSetupParameterList(const std::string& name);
// Parses one line of the parameter-list file (read from `file`, named in messages) and
// appends its key; -1 when the line is rejected.
int rpAddReplaceSet(const std::string& line, const std::string& file = std::string());
// Frees every entry of the list; the list is empty afterwards.
void rpDestroyReplaceSet();

// Selects the 0-based line of the value file that the next rpReadValueFile uses.
void rpSetLinenum(int n);
// While on (batch runs), a value file without the selected line stops the run (code 4000)
// instead of giving it the last line the file holds.
void rpSetLineRequired(int on);
// 1 when the latest value-file read stopped its run for want of the selected line.
int rpLineMissing();
// Reads the selected line of the value file `name` into the list and switches replacement on;
// a shorter file gives its last line, unless a line is required.
int rpReadValueFile(const std::string& name);
// Gives the keys their values from one value-file line (one word per key, in list order);
// clears the used marks and the substitution count.
void rpSetupValuesInList(const std::string& line);
// Gives the k-th key the value values[k], k from 1 to n, and switches replacement on; keys
// after the n-th get no value (their lines report it).
void rpCalibReplace_sce(const double* values, int n);
// The same with k from 0 to n - 1.
void rpCalibReplace(const double* values, int n);
// Number of keys in the list.
int rpListSize();
// The first key of the list whose format takes a text (it can take no trial value); empty
// when there is none.
std::string rpFirstStringKey();
// While on (a run started by the calibration callback), the project's REPLACE_PARAMS and
// REPLACE_VALS cards are skipped with a warning: the callback has set the run's values.
void rpSetCalibrationTrial(int on);

// Writes the keys and their current values to `file`, and to the screen unless quiet is 1.
void rpPrintValuesInList(FILE* file, int quiet);
// Writes the substitution count and which keys were used to `file`, and to the screen
// unless quiet is 1; resets the count.
void report_total_replaced(FILE* file, int quiet);
// Writes every key followed by a tab (heading of the Monte Carlo log).
void rpWriteFileHeader(gFILE& file);

// Resets every replacement setting to its program-start state, line filter included (tests
// only).
void rpResetReplaceState();
