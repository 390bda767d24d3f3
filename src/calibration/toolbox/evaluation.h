// One model evaluation of the estimation toolbox: the trial values to "values.in", the whole
// model run in this process, the user's post-run command, the outputs read back through the
// instruction files and the stop file. The searches call it for every model run; the program's
// entry point installs the model run, which lives in a higher layer.
#pragma once

#include <string>
#include <vector>

#include "calibration/toolbox/pest_io.h"

// Runs the model of `project` in this process in the toolbox's quiet mode `flag`.
using tb_model_run = int (*)(const char* project, const char* flag);
// Installs the model run that evaluations use.
void tb_set_model_run(tb_model_run run);
// A file the model run reads (the card that names it, the path it is read under); the lister
// finds them for the project `project` without running the model.
struct tb_model_input {
    std::string card;
    std::string path;
};
using tb_input_list = std::vector<tb_model_input> (*)(const char* project, const char* flag);
// Installs the lister that the first evaluation asks (null: none, nothing is checked).
void tb_set_input_list(tb_input_list list);
// Runs the control file's post-run command.
using tb_post_run = void (*)(const std::string& command);
// Installs the runner of the post-run command; null restores the shell's (the default). Tests
// whose stand-in model writes the outputs itself install one that runs nothing.
void tb_set_post_run(tb_post_run run);

// Evaluates the model with the parameter values of `value_set`: the simulated values come back
// in `out` (sized and cleared here), for the caller to store. `flag` is the run-mode word
// handed to the model; `model_calls` counts the runs. The stop file is checked unless `final`
// is set. 0, or 1 when a step failed (its message printed).
int tb_evaluate(PESTControlFile* c, const char* flag, const FileWrite2* instructions, int value_set,
                bool final, int* model_calls, tb_outputs* out);
// The two halves of an evaluation, for callers that report between them: the values written,
// before the first model run (`model_calls` 0) an instruction output that is one of the model's
// inputs refused, stale outputs removed, the model and the post-run command run and counted (0, or
// 1 after a message); then the outputs read into `out` and the stop file checked unless `final`.
int tb_evaluate_run(PESTControlFile* c, const char* flag, int value_set, int* model_calls);
int tb_evaluate_read(const PESTControlFile* c, const FileWrite2* instructions, bool final,
                     tb_outputs* out);
