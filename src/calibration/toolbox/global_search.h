// What the -ms, -tr and -mlsl global searches of the estimation toolbox share: the start-up
// (arguments, banner, settings and record files, control file, refusals, the case's files),
// the checked reading of their settings files, one evaluation at a sampled point, and the
// head and rows of their record tables. The three modes (multistart.cpp, trajectory.cpp,
// mlsl.cpp) call them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "calibration/toolbox/pest_control.h"
#include "calibration/toolbox/repulsion.h"
#include "calibration/toolbox/slm_mode.h"

// Everything a global search holds from its start to its end; the files close with it.
struct tb_global_case {
    int argc = 0;
    char** argv = nullptr;
    PESTControlFile c;
    tb_open_tables tables{&c};
    FileWrite names;
    tb_case_files files;
    std::string settings_name;
    std::vector<std::string> settings; // the settings file's tokens
    FILE* record = nullptr;            // the mode's own record file
    FILE* seeds = nullptr;             // "RandomNumberSeeds.prn" when the mode uses it
    FILE* values = nullptr;            // the -ms mode's "parameters.prn"
    tb_global_case() = default;
    ~tb_global_case();
    tb_global_case(const tb_global_case&) = delete;
    tb_global_case& operator=(const tb_global_case&) = delete;
};

// The texts and files that tell the modes apart at start-up.
struct tb_global_mode {
    const char* banner;
    const char* settings; // "ms.in", "tr.in", "mlsl.in"
    const char* record;   // "slm_qel_ms1.rec", ...
    const char* prediction;
};

// Start-up up to the first model run: 0 when the search may begin, else 1 after the messages
// of the step that stopped it (no arguments, "/r", a file that cannot be opened or read, the
// control file's refusals).
int tb_global_start(int argc, char** argv, const tb_global_mode& mode, tb_global_case* g);

// Settings by their number in the settings file; each reader returns false after a message
// naming the file and the setting.
bool tb_setting_word(const tb_global_case& g, int number, const char* what, std::string* out);
bool tb_setting_int(const tb_global_case& g, int number, const char* what, int* out);
bool tb_setting_seed(const tb_global_case& g, int number, const char* what, unsigned* out);
bool tb_setting_real(const tb_global_case& g, int number, const char* what, double* out);
// The message of a setting read but out of range (`value` as written, `requirement` what it
// must be); returns 1, the mode's status.
int tb_setting_refuse(const tb_global_case& g, int number, const char* what,
                      const std::string& value, const char* requirement);
// Creates `name` for writing; null after a message naming it.
FILE* tb_create(const char* name);
// Opens "RandomNumberSeeds.prn" for the seed mode `word` ("Y" writes, "N" reads, any other word
// neither); false after a message.
bool tb_open_seeds(tb_global_case* g, const std::string& word, int* use);

// The plain driver on the mode's record, files and tables: one model run at the current values
// when the caller has set NOPTMAX to 0, else a whole search. The driver's status.
int tb_run_gml(tb_global_case* g);
// The close of a global search: every parameter := the held set `best`, the case's ".par" file
// := those values, one more model run (not counted, no stop-file test) so that the model's
// input and output files hold them, and the final-run notices on the screen and in the case's
// record. 0, or 1 when the evaluation failed.
int tb_run_best(tb_global_case* g, const double* best);
// One sampled set: column k of `samples` := the current values, one model run (NOPTMAX is 0),
// phi := the total (element 0) and the groups' contributions. The driver's status.
int tb_evaluate_sample(tb_global_case* g, tb_point_table* samples, int k, std::vector<double>* phi);
// A sample's row: its adjustable parameters' natural values with `format`, then phi's values
// ("%lf"), a line end.
void tb_write_sample_row(FILE* fp, const PESTControlFile* c, const double* held, const char* format,
                         const std::vector<double>& phi);
// The total objective function: the sum of the groups' contributions.
double tb_total_phi(const PESTControlFile* c);
// The head of a table: every adjustable parameter's name, "Total", and every observation
// group's name when `groups` is set, then a line end.
void tb_write_table_head(FILE* fp, const PESTControlFile* c, bool groups);
// Every adjustable parameter's natural value of the held set `held` with `format`.
void tb_write_adjustable(FILE* fp, const PESTControlFile* c, const double* held,
                         const char* format);
// The result tables of one search: every adjustable parameter's natural value at the start
// `start` and now (`row` its format), then the total and every group's contribution at the
// start (`start_phi`: 0 the total, g the groups) and now (`phi_row` their format).
void tb_write_search_result(FILE* fp, const PESTControlFile* c, const double* start,
                            const double* start_phi, const char* row, const char* phi_row);
