// The parameter upgrade of one Marquardt lambda trial: the weighted normal equations of the
// linearised least-squares problem, scaled and damped, solved for the change of every
// adjustable parameter (held values, so log10 units for log parameters). The lambda search
// calls the Cholesky solver; the other solvers of the family are kept for comparison.
// Weights travel as the vector of squared weights, rows 1..NOBS then the prior items: the
// diagonal weight matrix of 20,000 observations would take gigabytes.
#pragma once

#include "calibration/toolbox/pest_control.h"

// Shared terms of the least-squares steps (upgrade, length, sensitivities, covariance).
// q[1..numAdjustable] = PARVAL1 of the adjustable parameters in adjustable order.
void tb_adjustable_values(const PESTControlFile* c, double* q);
// h[1..NPRIOR] = X q (nothing without prior information).
void tb_prior_values(const PESTControlFile* c, double** X, const double* q, double* h);
// r[1..rows]: OBSVAL - simulated for the observations, then PIVAL - h for the last NPRIOR rows.
void tb_residuals(const PESTControlFile* c, int rows, const double* h, double* r);
// A = J^T Q J over rows 1..rows and columns 1..cols.
void tb_normal_matrix(double** J, int rows, int cols, const double* Q, double** A);
// g = J^T Q r.
void tb_weighted_gradient(double** J, int rows, int cols, const double* Q, const double* r,
                          double* g);

// u = S M^-1 S J^T Q r with S = diag(A_kk^-1/2), M = S A S + lambda * min_k A_kk / A_jj on the
// diagonal, A = J^T Q J over the NOBS + NPRIOR rows (the prior rows targeting PIVAL from
// h = X q); solved by Cholesky. Returns 0.
int GMLParameterUpgrade1a2(double** J, double** X, const double* Q, const PESTControlFile* c,
                           double* u);
// The same for a reduced Jacobian of `rows` rows and `cols` columns, h given by the caller.
int GMLParameterUpgrade1a2General(double** Jr, const double* h, int rows, int cols, const double* Q,
                                  const PESTControlFile* c, double* u);

// Solvers without a caller, observation rows only (J NOBS x n, Q NOBS): the same system by
// M^-1 formed with the LU inverse (u stays 0 when M has a zero row), ...
int GMLParameterUpgrade1a(double** J, const double* Q, const PESTControlFile* c, double* u);
int GMLParameterUpgrade1aGeneral(double** J, int rows, int cols, const double* Q,
                                 const PESTControlFile* c, double* u);
// ... by LU with two steps of iterative improvement, ...
int GMLParameterUpgrade1a3(double** J, const double* Q, const PESTControlFile* c, double* u);
// ... by singular values, those below 1e-5 of the largest dropped.
int GMLParameterUpgrade1aSVD(double** J, const double* Q, const PESTControlFile* c, double* u);
// Regularised forms, observations (J, Q) and prior items (X, Qp) given apart, mu the record's
// regWeightFactor: (J^T Q J + mu^2 X^T Qp X + lambda I) u = J^T Q r + mu^2 X^T Qp r_prior.
int GMLParameterUpgrade1a2Reg(double** J, const double* Q, double** X, const double* Qp,
                              const PESTControlFile* c, double* u);
// Scaled as the live solver, with mu (not mu^2) weighting the prior terms.
int GMLParameterUpgrade1a2RegTemp(double** J, const double* Q, double** X, const double* Qp,
                                  const PESTControlFile* c, double* u);
// The unscaled form over reduced J (m rows) and X (p rows) of n - ninsens - nfrozen columns:
// the adjustable parameters that are not insensitive and, when nfrozen is above 0, not frozen.
int GMLParameterUpgrade1a2RegGeneral(double** J, const double* Q, double** X, const double* Qp,
                                     const PESTControlFile* c, double* u, int m, int p, int ninsens,
                                     int nfrozen);
