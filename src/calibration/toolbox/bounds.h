// From upgrade vector to new parameter values in one Marquardt lambda trial: the step length
// that minimises the linearised objective along the vector, and the application of the vector
// with the bounds kept, parameters that push against a bound frozen there, the problem solved
// again for the parameters still free, and the tied parameters set from their parents.
#pragma once

#include <cstdio>

#include "calibration/toolbox/pest_control.h"

// Scales u (numAdjustable) by the optimum-length factor; h = X q from the record. Q is not
// read (the weights come from the records). A factor whose denominator is 0 leaves u as it is.
int OptimalUpgradeLength(double** J, double** X, const double* Q, const PESTControlFile* c,
                         double* u);
// The same for reduced vectors: n - numInsensitive - numFrozen elements, or n - numInsensitive,
// over the N x that many Jacobian Jr, with h given.
int OptimalUpgradeLength2(double** Jr, const double* h, const double* Q, const PESTControlFile* c,
                          double* w);
int OptimalUpgradeLength3(double** Jr, const double* h, const double* Q, const PESTControlFile* c,
                          double* w);
// Applies u to PARVAL1 with the bounds, freezing and re-solving (messages to the screen and
// `recfile`), then sets the tied parameters. u comes back as the change each adjustable
// parameter made. Returns 0.
int UpdateParameters2(double** J, double** X, const double* Q, PESTControlFile* c, double* u,
                      const int* indexmap, FILE* recfile);

// Without a caller: the same with observations (J NOBS x n, Q) and prior items (X, Qp) given
// apart; its re-solves are the regularised unscaled solver without length scaling.
int UpdateParameters2Reg(double** J, const double* Q, double** X, const double* Qp,
                         PESTControlFile* c, double* u, const int* indexmap, FILE* recfile);
// The optimum length from the observation Jacobian and the prior matrix stacked.
int OptimalUpgradeLengthReg(double** J, double** X, const PESTControlFile* c, double* u);
