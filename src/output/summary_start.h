// The summary file's start-up block (banner and project file) and the crash report of a
// negative overland depth. The start-up chain writes the block right after the run's files
// are opened, and the parameter-replacement values right after it (calibration/replace); the
// crash report is reached through the run framework's hook.
#pragma once

class gFILE;
class main_var_struct;

// Writes the start-up block to the summary file; project_file is the name as the driver got it.
void main_sumfile_start(const char* project_file);
// Writes the crash report of active cell `cell` (time in elapsed minutes) to `summary` and
// to standard output.
void crash_rept(gFILE& summary, int rows, int cols, int** mask, double* elev, int cell,
                double time);
