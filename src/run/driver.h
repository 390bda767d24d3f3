// Per-run driver: one whole simulation of one project file. Creates a fresh run state, runs
// the start-up chain and the time loop (the two tables in driver.cpp are the order of a
// run), writes the end-of-run output, releases everything and appends the run's processor
// time to "out_time.out". Called by the entry point and by the batch and calibration modes.
#pragma once

#include <vector>

#include "run/file_clashes.h"

class main_var_struct;
class run_results;

// Runs `project_file`; `results` (may be null) receives a calibration run's peaks and volumes
// and stays the caller's; `flag_string` "-slm", "-ms", "-tr" or "-mlsl" (whole string) makes
// a toolbox run. Returns 0 after a complete run (or a stop the project asked for), the code
// left at the end (200, 300) after a fatal error, and 4000 after a run stopped by any other
// error.
int main_korve(const char* project_file, run_results* results, const char* flag_string);
// The files a run of `project_file` would read, found by running its start-up as far as the
// project is read and checked (nothing is opened for writing, nothing reported but the
// project's own messages); empty when the project could not be read.
std::vector<run_input_file> main_list_inputs(const char* project_file, const char* flag_string);

// First start-up step: the process folders' cards are handed to the card catalogue (the
// run's table, run/startup_order), and the project folder becomes the folder of the project
// file's path.
void main_startup(main_var_struct* var);
// After the project is read: a uniform storm rains from the start, at its START_DATE and
// START_TIME (the clock starts there); a rain file's run waits dry for its first event.
void main_start_rain_switch(main_var_struct* var);
// Clean-up step after the files are closed; nothing to do in a single-process run.
void main_endmpi(main_var_struct* var);
// After the project is read: what output's cards ask of other folders, handed to them (the flood
// maxima overland and the channel keep, the location lists input opens and reads).
void main_hand_output_requests(main_var_struct* var);
// Loop row of the hydrograph output (output/hydrograph_output): at an output time the permafrost
// diagnostics are written too, and once the groundwater-exchange line ended an interval the
// aquifer restarts the listed nodes' volumes (gw_restart_exchange_volumes).
void mainloop_hydrograph_row(main_var_struct* var);
// Loop row of the maps (output/map_output): at their time the sediment maps are formed and the
// nutrient totals computed first.
void mainloop_maps_row(main_var_struct* var);
// Loop row of the outlet's peak (output/progress); in a discharge calibration with locations
// the channel's location peaks follow it (chan_note_location_peaks).
void mainloop_peak_row(main_var_struct* var);
// Hands the crash report of a negative depth in `cell` at `elapsed_min` to the summary file.
void main_crash_report(main_var_struct* var, int cell, double elapsed_min);

// Processor time in clock counts.
double get_time();
// Adds the seconds since `start` to values[index]; returns the clock count now.
double do_timer(double* values, int index, double start);
// Prints `count` timers under `title`, three to a line.
void print_timers(const double* values, int count, const char* title);

// Number of rows of the start-up chain and of steps of the time loop, and their names.
int main_startup_chain_length();
const char* main_startup_chain_name(int row);
bool main_startup_chain_tested(int row);
int main_time_loop_length();
const char* main_time_loop_name(int step);

// Called after every start-up row and every loop step with the run state and the row's or
// step's name, before the driver's test of the error record, and once more after the run's
// closing output ("main_finish_output"); null (the default) for none. Lets a test make any
// row fail or read the run's final books.
using main_step_probe = void (*)(main_var_struct* var, const char* name);
void main_set_step_probe(main_step_probe probe);
