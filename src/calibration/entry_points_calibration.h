// Entry points of the calibration run modes that the command line calls; those whose modules
// do not exist yet print that they are not available in this build.
#pragma once

class main_var_struct;

// Toolbox SLM mode (calibration/toolbox/slm_mode.cpp): 0 after a completed search, 1 when it
// cannot search or a step fails.
int slm_qel(int argc, char** argv);
// Toolbox MS mode.
int ms_qel(int argc, char** argv);
// Toolbox TR mode.
int tr_qel(int argc, char** argv);
// Toolbox MLSL mode.
int mlsl_qel(int argc, char** argv);
