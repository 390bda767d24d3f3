// SCE calibration and Monte Carlo sampling run modes (`-c`, `-m`) and the model callback that
// both hand every trial to: the trial values set through parameter replacement, one whole
// model run with a results record, the record measured against the observed event data. The
// command line reaches the modes through the run context (`mpidata.main_sce`,
// `mpidata.main_montecarlo`, run/run_context.h), which hands them its view of itself; the
// model run itself is the one installed for batch runs.
#pragma once

#include "calibration/calib_context.h"

class observed_data;

// The -c mode: SCE-UA calibration from the SCE input file. 1 when the mode ended on an error,
// else 0.
int sce_mode(char* file, const calib_context& context);
// The -m mode: `runs` Monte Carlo runs of the input file. 1 when the runs were made, 0 when
// the input could not be read or the runs failed.
int montecarlo_mode(int runs, char* file, const calib_context& context);

// One trial: gives the keys of the parameter-list file the values 1..n, runs the project with
// a results record under batch naming 0 and returns the record's cost against `observed`.
// Sets *stop to 1 (after a message) when the mode must end: the observed file has more lines
// than the run has results, or no model run is installed.
double main_calib(const char* param_list, const char* project, const double* values,
                  observed_data* observed, int n, const char* run_name, int* stop);

// How many trials of main_calib had their model run stopped by an error, since the program
// started (such a trial costs the sentinel 999999.99).
int calib_failed_trials();

// Before a mode's first run: the parameter-list file can be read, holds no more keys than the
// n trial values and no key that takes a text. 0, or -1 after a message.
int calib_check_parameter_list(const char* file, int n);
