// The results block that closes a toolbox search's record file: the estimates with their 95
// percent confidence limits, tied and fixed parameters, residuals, the objective function by
// group and the covariance, correlation and eigen results. The optimiser writes it last.
#pragma once

#include <cstdio>

#include "calibration/toolbox/pest_control.h"

// Appends the results block. cov_status 0: the matrices are valid; 1: the normal matrix could
// not be inverted; 2: too few weighted observations for a covariance. X is the prior matrix
// (read only with prior information). Returns 0.
int WriteDataToFiles3(FILE* recfile, double phi, double** covariance, double** correlation,
                      double** eigenvectors, const double* eigenvalues, const PESTControlFile* c,
                      int cov_status, double** X);
// *t = the two-sided 95 (90) percent point of Student's t for `dof` degrees of freedom from
// the three-decimal table, linear between its rows; unchanged below 1 or above 9,999,999.
void Students_t_95(int dof, double* t);
void Students_t_90(int dof, double* t);
