// The weighted least-squares objective function phi of the estimation toolbox: the squared
// weighted residuals of the observations, plus those of the prior items, summed per
// observation group (for the run record) and in total. The optimiser computes it after the
// base run of every iteration and after every lambda trial.
#pragma once

#include "calibration/toolbox/pest_control.h"

// Measurement phi from `simulated` (which 0) or `simulated1` (which 1; any other value adds
// nothing). Clears and fills every group's groupPhi. Observations naming no group count
// nowhere. Returns 0.
int ComputeChiSquare(PESTControlFile* c, int which, double* phi);
// Prior-information phi at the current parameter values (h = X q), added to the groups'
// groupPhi, which it does not clear. Returns 0.
int ComputeRegulObjFunc2(PESTControlFile* c, double** X, double* phiprior);
// Without a caller: prior weights taken from the inverse-weight ("iw_") parameters, the prior
// matrix and Qp (squared prior weights) rebuilt, then the prior phi as above, each group
// holding prior items set to its mu-weighted prior sum. Returns 0.
int ComputeRegulObjFunc(PESTControlFile* c, double** X, double* Qp, double* phiprior);
// Rebuilds the prior-matrix entries of the inverse-weight parameters. Returns 0.
int updateZ(double** X, const PESTControlFile* c);
