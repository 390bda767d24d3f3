// Batch runs: one project run n times in this process, run i (from 0) with line i of the
// replacement value file and its written files named "%04d_" after i. The command line calls
// it through the run context (`mpidata.main_batch`, run/run_context.h); the per-run
// driver, which lies above this folder, is handed in by the command line.
#pragma once

class run_results;

// One whole model run in this process: project file, results record or none, run name;
// returns the driver's code.
using calib_model_run = int (*)(const char* project, run_results* results, const char* run_name);
// Installs the per-run driver that batch runs and the calibration callback call.
void calib_set_model_run(calib_model_run run);
// The installed per-run driver, or null.
calib_model_run calib_installed_model_run();

// Runs the project `file` n times; `run_name` is the command word handed to every run. Returns
// 1 when any run was stopped by an error, else 0. Every run is made, but a run whose value file
// has no line of its own stops, and the batch with it.
int batch_runs(int n, const char* file, const char* run_name);
