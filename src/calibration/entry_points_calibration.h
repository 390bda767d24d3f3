// Entry points of the calibration steps and run modes that the per-run driver and the command
// line call before their modules exist. The run modes print that they are not available; the
// steps do nothing (the ANALYZERS card is refused at start-up, run/unbuilt.h).
#pragma once

class main_var_struct;

// Start-up: sizes the run's calibration results.
void main_calib_init(main_var_struct* var);
// Reads the analyzer definitions of `file`.
void add_analyzers(main_var_struct* var, const char* file);
// Toolbox SLM mode.
int slm_qel(int argc, char** argv);
// Toolbox MS mode.
int ms_qel(int argc, char** argv);
// Toolbox TR mode.
int tr_qel(int argc, char** argv);
// Toolbox MLSL mode.
int mlsl_qel(int argc, char** argv);

class run_results;
// Stores one event's peak and volume at one location (0 = outlet) in the calibration results.
void Add_Event_To_Calib(run_results* results, int event, int location, double peak,
                        double volume);
