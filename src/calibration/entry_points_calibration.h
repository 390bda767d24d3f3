// Entry points of the estimation toolbox's run modes that the command line calls.
#pragma once

class main_var_struct;

// Toolbox SLM mode (calibration/toolbox/slm_mode.cpp): 0 after a completed search, 1 when it
// cannot search or a step fails.
int slm_qel(int argc, char** argv);
// The global searches from random starts (calibration/toolbox/multistart.cpp, trajectory.cpp,
// mlsl.cpp): multistart, trajectory repulsion and multi-level single linkage. 0 after a
// completed search, 1 when the mode refuses its command line, settings or control file, or a
// step fails.
int ms_qel(int argc, char** argv);
int tr_qel(int argc, char** argv);
int mlsl_qel(int argc, char** argv);
