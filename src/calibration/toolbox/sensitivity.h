// What the Jacobian says about the parameters: composite sensitivities (parameters without a
// measurable effect are left out of the iteration's upgrade), the case's sensitivity file
// ".sen" per iteration and at completion, and the posterior covariance and correlation
// matrices of the final report. Weights are the squared-weight vector of the upgrade.
#pragma once

#include <cstdio>

#include "calibration/toolbox/pest_control.h"

// Composite sensitivity of every adjustable parameter over all weighted rows (prior rows from
// J in estimation mode, from mu X in regularisation mode) into compositeSensitivity; those
// below 1e-8 in magnitude, or over no weighted row at all, are marked insensitive and
// reported once. Returns 0.
int CheckForInsensitiveParameters(PESTControlFile* c, double** J, double** X, FILE* recfile);
// The iteration section (final 0) or the completion section with the sensitivities per
// observation group to `senfile`. Returns 0.
int WriteSenFile(PESTControlFile* c, double** J, double** X, const FileWrite* names, int iter,
                 FILE* senfile, int final);
// C = phi / (nz - n) (J^T Q J)^-1 over the rows of the mode, nz the weighted observations and
// prior items. *status (cleared by the caller) becomes 1 when the normal matrix has a zero row
// and 2 when nz is not above n; C is then left alone.
void ParamCovMatrix(double** J, const double* Q, double phi, double** C, const PESTControlFile* c,
                    int* status);
// R = the correlation coefficients of C.
void ParamCorCoeffMatrix(double** C, double** R, const PESTControlFile* c);
// Without a caller: sqrt((J^T Q J)_kk) over the observation rows divided by the number of
// weighted observations, into compositeSensitivity. Returns 0.
int ComputeSensitivities(PESTControlFile* c, double** J, const double* Q);
