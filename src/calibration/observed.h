// Observed event peaks and volumes with their weights, and the measures of fit of a model run
// against them (HMLE of the peaks, root-sum-square and log errors, the weighted relative cost
// that the searches minimise, the largest simulated peak and volume). Owned by the SCE
// optimiser or the Monte Carlo driver for a whole command; evaluated once per model run.
// Failures come back as sentinels: 999999.99 for a missing value, -1 when nothing is weighted.
#pragma once

#include "calibration/results_log.h"

class observed_data {
  public:
    observed_data() = default;
    ~observed_data();
    observed_data(const observed_data&) = delete;
    observed_data& operator=(const observed_data&) = delete;

    // Reads the observed event file: a count N, then N lines of peak, peak weight, volume,
    // volume weight. 1 when all were read, else -1 (code 135 for a line of fewer numbers).
    int read_observed_weighted_peakvol(const char* file);
    // Runs every measure on the simulated 1-based peaks and volumes (slot i against observed
    // line i), logs them with values[1..n] and appends the comparison to "%d_obs.log";
    // returns the cost.
    double compute_results(const double* peaks, const double* volumes, int id, int n,
                           const double* values);
    double compute_weighted_hmle(const double* peaks, const double* volumes);
    double compute_weighted_rmse(const double* peaks, const double* volumes);
    // Also appends the run's terms and total to "%d_cost.out".
    double compute_cost(const double* peaks, const double* volumes, int id);
    double compute_weighted_logerr(const double* peaks, const double* volumes);
    double get_max_peak(const double* peaks);
    double get_max_vol(const double* volumes);
    // vol_scale = largest observed peak / largest observed volume.
    void compute_weight();
    // HMLE of the weighted peaks with the exponent found by golden-section search.
    double minimize_hmle(const double* peaks, const double* volumes);

    // After a run: appends the logs to "results_all.out" (process 0) and empties them.
    void print_results(int id, int partition, int rank, int unused, int partitions, int runs,
                       int runs_per_partition);
    // Appends the comparison table of one run to "%d_obs.log".
    void print_comparison(const double* peaks, const double* volumes, int id);
    void reset_log();

    double hmle = 0.0;
    double rmse = 0.0;
    double log_error = 0.0;
    double max_peak = 0.0;
    double max_vol = 0.0;
    double cost = 0.0;
    double* obs_peak = nullptr;    // 1..count
    double* obs_vol = nullptr;     // 1..count
    double* peak_weight = nullptr; // 1..count
    double* vol_weight = nullptr;  // 1..count
    int count = 0;
    double vol_scale = 0.0;
    results_wrapper logs;

  private:
    void free_arrays();
};

// The parts of the HMLE search, on the M weighted peaks (arrays 1..N).
// Exponent in [a, b] where |R| is least; scratch receives the weights.
double HMLEGoldenSectionSearch(double a, double b, double* scratch, const double* observed,
                               const double* residuals, const double* log_ratios, int N);
// The HMLE at `exponent`: mean weighted squared residual over the weights' geometric mean.
double comp_hmle(const double* residuals, const double* observed, double exponent, int N,
                 double mean_log);
// weights[i] = observed[i]^(2 (exponent - 1)).
void computeW_t(double* weights, const double* observed, int N, double exponent);
// R = sum(w r^2) / sum(g w r^2) - 1.
double computeR(const double* weights, const double* residuals, const double* log_ratios, int N);
// Index 1..4 of the smallest of four values; the earlier on ties.
int min4(double a, double b, double c, double d);

// Statistics of observed a[1..m] against simulated b[1..m]; no run mode uses them.
double compute_rmse(const double* a, const double* b, int m);
double compute_AbsErr(const double* a, const double* b, int m);
double compute_log10Err(const double* a, const double* b, int m);
double compute_bias(const double* a, const double* b, int m);
double compute_mean(const double* a, int m);
double compute_R2(const double* a, const double* b, int m);
double compute_E(const double* a, const double* b, int m);
double compute_d(const double* a, const double* b, int m);
