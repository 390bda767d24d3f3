// Entry points of the calibration run modes that the command line calls before their modules
// exist: each prints that it is not available in this build.
#pragma once

class main_var_struct;

// Toolbox SLM mode.
int slm_qel(int argc, char** argv);
// Toolbox MS mode.
int ms_qel(int argc, char** argv);
// Toolbox TR mode.
int tr_qel(int argc, char** argv);
// Toolbox MLSL mode.
int mlsl_qel(int argc, char** argv);
