// The run record of a toolbox search: the header of the case's ".rec" file, the initial
// conditions on the screen and in the file (which also fill ".par"), and the opening lines of
// every optimisation iteration. The run modes write the header; the optimiser the rest.
#pragma once

#include <cstdio>

#include "calibration/toolbox/pest_control.h"

// The header of the record file; the case name is argv[2] as typed. Returns 0.
int WriteInitRecFileInfo(char** argv, const PESTControlFile* c, FILE* recfile);
// The initial conditions on the screen, with the model command line. Returns 0.
int WriteDataToScreen(double phi_meas, double phi_reg, double phi, const PESTControlFile* c,
                      const FileWrite& names);
// The initial conditions and the starting values into the record file, the starting values
// into the parameter-value file. Returns 0.
int WriteDataToFiles(FILE* recfile, FILE* parfile, double phi_meas, double phi_reg, double phi,
                     const PESTControlFile* c);
// The opening of an optimisation iteration on the screen and in the record file (nothing in a
// mode other than estimation and regularisation). Return 0.
int WriteDataToScreen2(const PESTControlFile* c, int iteration, int model_calls, double phi_a,
                       double phi_b, double phi_c);
int WriteDataToFiles2(const PESTControlFile* c, FILE* recfile, int iteration, int model_calls,
                      double phi_a, double phi_b, double phi_c);
// Without a caller: the recalculated regularisation weight factor (regularisation modes only).
int WriteDataToScreenReg(const PESTControlFile* c, int iteration, int model_calls, double phi_a,
                         double phi_b, double phi_c);
int WriteDataToFilesReg(const PESTControlFile* c, FILE* recfile, int iteration, int model_calls,
                        double phi_a, double phi_b, double phi_c);
// Replaces the content of the parameter-value file with one "%lf" line per parameter, each
// held value `values[1..NPAR]` in natural units.
void tb_rewrite_par_file(FILE* parfile, const PESTControlFile* c, const double* values);
