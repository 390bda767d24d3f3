// Monte Carlo sampling of the `-m` run mode: parameter sets drawn uniformly within ranges, one
// model run per set through the calibration callback, a log line per run and the set of
// smallest cost reported. The sensitivity variant steps through sub-range midpoints instead;
// no run mode builds it. Driven by montecarlo_mode (calib_modes.cpp) for one command.
#pragma once

#include <string>

#include "calibration/calib_context.h"
#include "calibration/sce.h"
#include "framework/gfile.h"
#include "framework/text.h"

class observed_data;

class montecarlo {
  public:
    // Reads the input file (with this class's reader) and, when it was read, seeds the
    // generator and reads the observed data.
    montecarlo(int runs, const char* file, const calib_context& context);
    virtual ~montecarlo();
    montecarlo(const montecarlo&) = delete;
    montecarlo& operator=(const montecarlo&) = delete;

    // Reads the Monte Carlo input file into the fields; sets input_ok.
    virtual void read_input(const char* file);
    // Draws the next sample into values.
    virtual void gen_new_data_set();
    void setmodel(sce_model_callback model) { callback = model; }
    // The runs; 1 after them, 0 when the input (or the observed data) was not read.
    int go();
    // Appends one line to the log (opened on the first call).
    void log(double cost);
    // Reports the best sample on the screen and in "best.out".
    void find_best();

    int is_root = 0;
    int partition = 0;
    calib_context setup; // the run context, as the run mode hands it in
    observed_data* obs_data = nullptr;
    int obs_ok = 0; // the observed data were read
    gFILE log_file;
    int log_failed = 0;
    std::string project_file;
    std::string param_list_file;
    std::string obs_file_name;
    int num_runs = 0;
    int num_params = 0;
    double* min_value = nullptr; // 1..n
    double* max_value = nullptr; // 1..n
    int input_ok = 0;
    std::string input_fault;       // the line naming the input file and what was wrong, or empty
    double* values = nullptr;      // current sample 1..n, slot 0 holds 0
    double* best_values = nullptr; // best sample 1..n
    double best_cost = 0.0;
    int runs_made = 0;   // runs that gave a cost
    int runs_failed = 0; // runs stopped by an error (no cost)
    int stopped = 0;     // the callback ended the mode
    sce_model_callback callback = nullptr;

  protected:
    // Opens an input file and reads its three name lines and its count line (n, then the
    // number of ranges when `ranges` is given); sizes the ranges and the sample. False when
    // the file cannot be opened or the arrays cannot be made.
    bool read_head(gFILE& in, const char* file, int* ranges);
    // Reads the line of parameter j into `line`; false, with the fault naming the file, the
    // line and `want` (a format of j and n), when the file ends before it.
    bool range_line(gFILE& in, const char* file, int j, const char* want, da_line& line);
};

// Midpoints of equal sub-ranges instead of random samples.
class sensitivity : public montecarlo {
  public:
    sensitivity(const char* file, const calib_context& context);
    ~sensitivity() override;
    // Reads the names, n with the number of ranges, and per parameter its range and base.
    void read_input(const char* file) override;
    // Counts the data set; the values stay as they are.
    void gen_new_data_set() override;
    // Midpoints of every parameter's sub-ranges and the number of runs.
    void setup_ranges();

    int num_ranges = 0;
    double** midpoints = nullptr; // [parameter 1..n][range 0..num_ranges-1]
    double* base_value = nullptr; // 1..n
    int runs_done = 0;
    int runs_here = 0;
};
