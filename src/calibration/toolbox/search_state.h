// Work arrays and counters of one Gauss-Marquardt-Levenberg search of the estimation toolbox,
// sized from the control record: Jacobians, weights, the lambda trials, the best values and the
// closing statistics. The optimiser allocates them at its start and frees them at its end.
#pragma once

#include <cstdio>

#include "calibration/toolbox/pest_control.h"

struct slm_search_state {
    int rows = 0; // observations plus prior items: the rows of the Jacobian
    int adjustable = 0;
    double** jacobian = nullptr;        // rows x adjustable; prior factors below the observations
    double** best_jacobian = nullptr;   // the Jacobian of the best objective function
    double* weights = nullptr;          // 1..rows: the squared weights (a diagonal matrix)
    double** prior = nullptr;           // NPRIOR x adjustable, only with prior information
    double* phi_trial = nullptr;        // 1..NUMLAM: objective function of each lambda trial
    double* lambda_trial = nullptr;     // 1..NUMLAM: lambda of each trial
    double** simulated_trial = nullptr; // NOBS x NUMLAM: simulated values after each trial
    double** upgrade_trial = nullptr;   // NUMLAM x adjustable: upgrade vector of each trial
    double* upgrade = nullptr;          // latest upgrade vector
    double* start_values = nullptr;     // adjustable values at the start of the iteration
    double* best_values = nullptr;      // 1..NPAR: all values at the best objective function
    double* best_simulated = nullptr;   // 1..NOBS
    double* best_trial_simulated = nullptr; // 1..NOBS: best trial of the current lambda search
    double* phi_history = nullptr;          // 1..NOPTMAX, only when NOPTMAX > 0
    int* index_map = nullptr;               // parameter number of each adjustable column
    double** covariance = nullptr;
    double** covariance_copy = nullptr;
    double** correlation = nullptr;
    double** eigenvectors = nullptr;
    double* eigenvalues = nullptr;

    int iteration = 0, model_calls = 0;
    double phi = 0.0, starting_phi = 0.0, best_phi = 0.0;
    int best_iteration = 0;
    int small_change_count = 0;
    double largest_relative_change = 0.0, last_relative_change = 0.0;
    int three_point = 0, switch_available = 0, last_cyclic_column = 0;
    int all_at_limits = 0, lambda_reversal = 0;
    double prior_phi = 0.0;
    int status = 0;
    int noptmax = 0, numlam = 0, nobs = 0, npar = 0, nprior = 0; // the sizes allocated
};

// What one search works with besides its record and state: the run mode's command line
// (argv[1] goes to every model run, argv[3] "/r" asks for a restart), the case's names and
// open files, and the template and instruction tables.
struct gml_files {
    int argc = 0;
    char** argv = nullptr;
    const FileWrite* names = nullptr;
    FILE* rec = nullptr;
    FILE* sen = nullptr;
    FILE* mtt = nullptr; // accepted, never written
    FILE* par = nullptr;
    FileWrite2* templates = nullptr;
    FileWrite2* instructions = nullptr;
};

// Allocates the arrays for `c` (after NumAdjustableParams) and clears the counters; of the
// arrays only the Jacobian and the best Jacobian are cleared. An allocation failure ends the
// process.
void slm_search_start(const PESTControlFile* c, slm_search_state* s);
// Frees the arrays; the state is cleared.
void slm_search_end(slm_search_state* s);
