/*
 * Allocates and frees the one-based work arrays of one search. slm_search_start resets the state,
 * records every size it allocates with and creates the arrays. slm_search_end frees them with
 * those recorded sizes rather than the control record's, so it stays correct if the record's
 * counts change between the two calls.
 */
#include "calibration/toolbox/search_state.h"

#include "calibration/toolbox/one_based.h"

void slm_search_start(const PESTControlFile* c, slm_search_state* s) {
    *s = slm_search_state();
    const int n = c->numAdjustable;
    // Rows include prior items in every mode, so the Jacobians also fit the longer plain layout.
    s->rows = c->NOBS + c->NPRIOR;
    s->adjustable = n;
    s->noptmax = c->NOPTMAX;
    s->numlam = c->NUMLAM;
    s->nobs = c->NOBS;
    s->npar = c->NPAR;
    s->nprior = c->NPRIOR;
    s->jacobian = dmatrix(1, s->rows, 1, n);
    s->best_jacobian = dmatrix(1, s->rows, 1, n);
    // Only the two Jacobians are zeroed here; the other arrays are not cleared.
    for (int i = 1; i <= s->rows; ++i)
        for (int j = 1; j <= n; ++j)
            s->jacobian[i][j] = s->best_jacobian[i][j] = 0.0;
    s->weights = dvector(1, s->rows);
    // prior and phi_history stay null when their count is zero, and slm_search_end checks for that
    // before freeing them.
    if (c->NPRIOR > 0) s->prior = dmatrix(1, c->NPRIOR, 1, n);
    s->phi_trial = dvector(1, c->NUMLAM);
    s->lambda_trial = dvector(1, c->NUMLAM);
    s->simulated_trial = dmatrix(1, c->NOBS, 1, c->NUMLAM);
    s->upgrade_trial = dmatrix(1, c->NUMLAM, 1, n);
    s->upgrade = dvector(1, n);
    s->start_values = dvector(1, n);
    s->best_values = dvector(1, c->NPAR);
    s->best_simulated = dvector(1, c->NOBS);
    s->best_trial_simulated = dvector(1, c->NOBS);
    if (c->NOPTMAX > 0) s->phi_history = dvector(1, c->NOPTMAX);
    s->index_map = ivector(1, n);
    s->covariance = dmatrix(1, n, 1, n);
    s->covariance_copy = dmatrix(1, n, 1, n);
    s->correlation = dmatrix(1, n, 1, n);
    s->eigenvectors = dmatrix(1, n, 1, n);
    s->eigenvalues = dvector(1, n);
}

void slm_search_end(slm_search_state* s) {
    // A state never started, or already ended and reset, has a null Jacobian, so a second call
    // does nothing.
    if (!s->jacobian) return;
    const int n = s->adjustable;
    free_dmatrix(s->jacobian, 1, s->rows, 1, n);
    free_dmatrix(s->best_jacobian, 1, s->rows, 1, n);
    free_dvector(s->weights, 1, s->rows);
    if (s->prior) free_dmatrix(s->prior, 1, s->nprior, 1, n);
    free_dvector(s->phi_trial, 1, s->numlam);
    free_dvector(s->lambda_trial, 1, s->numlam);
    free_dmatrix(s->simulated_trial, 1, s->nobs, 1, s->numlam);
    free_dmatrix(s->upgrade_trial, 1, s->numlam, 1, n);
    free_dvector(s->upgrade, 1, n);
    free_dvector(s->start_values, 1, n);
    free_dvector(s->best_values, 1, s->npar);
    free_dvector(s->best_simulated, 1, s->nobs);
    free_dvector(s->best_trial_simulated, 1, s->nobs);
    if (s->phi_history) free_dvector(s->phi_history, 1, s->noptmax);
    free_ivector(s->index_map, 1, n);
    free_dmatrix(s->covariance, 1, n, 1, n);
    free_dmatrix(s->covariance_copy, 1, n, 1, n);
    free_dmatrix(s->correlation, 1, n, 1, n);
    free_dmatrix(s->eigenvectors, 1, n, 1, n);
    free_dvector(s->eigenvalues, 1, n);
    *s = slm_search_state();
}
