// SCE-UA global search (shuffled complex evolution) of the SCE calibration mode: the optimiser
// record with its set-up from the SCE input file or from values, the search with its output
// and per-run log files, and the random numbers it draws. The SCE run mode (calib_modes.cpp)
// drives one record per command; every trial point costs one model run through the callback.
#pragma once

#include <string>
#include <vector>

#include "calibration/calib_context.h"
#include "framework/gfile.h"

class observed_data;

// Model callback: parameter-list file, project file, trial values 1..n, observed data, n, run
// name; returns the cost. Sets *stop to 1 when the calling mode must end after this trial.
using sce_model_callback = double (*)(const char* param_list, const char* project,
                                      const double* values, observed_data* observed, int n,
                                      const char* run_name, int* stop);
// Plain objective: trial values 1..n, n, observed values and weights 1..nobs, nobs; the cost.
using sce_plain_objective = double (*)(const double* values, int n, const double* observed,
                                       const double* weights, int nobs);

// Why a search ended before its own stop tests.
enum sce_abort { SCE_NOT_ABORTED = 0, SCE_NO_POINT = 1, SCE_CALLBACK_STOP = 2 };

class optim_sce {
  public:
    optim_sce() = default;
    // Frees the record's arrays, closes the output and log files, deletes the observed data.
    ~optim_sce();
    optim_sce(const optim_sce&) = delete;
    optim_sce& operator=(const optim_sce&) = delete;

    // Initialiser by file: reads the SCE input file (names first when read_file_names is 1),
    // runs the checks and, with write_output 1, opens the output file. Returns `ready`.
    int init_sce(const char* input_file, const char* output_file, int write_output,
                 int read_file_names);
    // Initialiser by values (arrays 1..n; pcento a fraction); opens the output file when
    // open_output is set. Returns `ready`.
    int init_sce(int n, int maxn, int kstop, double pcento, int iseed, int ngs, int ideflt, int npg,
                 int nps, int nspl, int mings, int iniflg, int iprint, const char* output_file,
                 int open_output, int read_file_names, const char* project_file,
                 const char* param_list_file, const double* a, const double* bl, const double* bu);
    // Reads the SCE input file; 0, or -1 after its message.
    int read_sce(gFILE& file);
    // Puts the defaults in place unless ideflt is 1 and checks the control values; the number
    // of warnings, or -1 after the error of an invalid number of complexes.
    int check_input();
    // Reads the observed event data from the file named by the input; 1, or -1.
    int read_obs();
    // Observed values and weights 1..count of the plain objective.
    void set_obs(int count, const double* observed, const double* weights);
    void set_korve_model(sce_model_callback callback) { korve_model = callback; }
    // The run context the results are printed under (a single process by default).
    void set_context(const calib_context& run) { context = run; }
    void set_plain_objective(sce_plain_objective callback) { plain_objective = callback; }
    void Set_log(int on) { log_on = on; }
    int get_num_params() const { return num_params; }
    const char* get_obs_file_name() const { return obs_file_name.c_str(); }
    const char* get_param_list_file() const { return param_list_file.c_str(); }
    int is_ready() const { return ready; }
    // Copies the best point 1..n into dst (n + 1 slots); valid after a search.
    void get_best(double* dst) const;
    // Control values after the set-up (for the run mode's report and for tests).
    int get_maxn() const { return maxn; }
    int get_kstop() const { return kstop; }
    double get_pcento() const { return pcento; }
    int get_ngs() const { return ngs; }
    int get_iseed() const { return iseed; }
    int get_npg() const { return npg; }
    int get_nps() const { return nps; }
    int get_nspl() const { return nspl; }
    int get_mings() const { return mings; }
    int get_iniflg() const { return iniflg; }
    int get_iprint() const { return iprint; }
    const std::string& get_project_file() const { return project_file; }

    // The search: the run counter at its end (one more than the model runs made), or -1
    // when the record is not ready or maxn is below the population size.
    int run_sceua();
    // Why the last search was cut short, if it was.
    sce_abort get_abort() const { return abort_reason; }
    // True once a population has been sorted, so that the best point is a real one.
    bool has_best() const { return best_valid; }

    // Uniform deviate in (0, 1) from the record's seed and the process-wide shuffle table.
    double ran1b();
    // Standard normal deviate (polar method on ran1b), the second of each pair kept.
    double gasdevb();

  private:
    // One evaluation: the absolute cost of `point`; sets abort_reason when the mode must end.
    double functn(const double* point);
    // Draws a point (distribution 1 uniform, 2 normal) around `centre` with `spread`; false
    // (abort_reason set, message printed) when a value cannot be drawn within its bounds.
    bool getpnt(int distribution, double* point, const double* spread, const double* centre);
    // True when some value lies outside its bounds.
    bool chkcst(const double* point) const;
    // Population statistics over npt points: xmax, xmin, xmean, xnstd, gnrng, ipcnvg.
    void parstt(int npt);
    // Drops the last of m complexes from the population.
    void comp(int m);
    // Sorts the first count rows of points and their costs by ascending cost.
    void sort(int count, std::vector<std::vector<double>>& points, std::vector<double>& costs);
    // Heap sort of values[1..count].
    static void sort1(int count, std::vector<int>& values);
    // Heap-sort index: order[1..count] so that costs[order[i]] ascends.
    static void indexx(int count, const std::vector<double>& costs, std::vector<int>& order);
    // Evolves complex igs of m; false when the search must end.
    bool do_complex_step(int igs, int m);
    // One competitive complex evolution step on the sub-complex s/sf; false when the search
    // must end.
    bool cce();
    // Evaluates snew in a complex step and logs the run; false when the search must end.
    bool evaluate_and_log(double* cost);
    // Logs a batch of runs (the initial population) after lowering the best cost seen.
    int update_and_log(int count, const std::vector<double>& costs,
                       const std::vector<std::vector<double>>& points);
    // Logs one run of a complex step.
    int log_one_run(double cost, const double* point);
    // Opens the log on the first logging step; false when it is (or was) not open.
    bool open_log();
    // Writes a line to standard output and, when the output file is open, to it as well.
    void say_both(const std::string& text);
    // Loop report (and population listing) in the output file.
    void report_loop(int ngs_now, int npt);
    // Final estimate lines and the freeing of the search arrays.
    int end_search();
    // Stores a parameter's bounds after reading; false at a pair out of order.
    bool check_bounds(int j, const char* message);
    void say(const std::string& text);
    // A message format with one integer.
    static std::string formatted(const char* format, int value);

    gFILE log_file;
    int log_failed = 0;
    std::string project_file;
    std::string param_list_file;
    std::string obs_file_name;
    int write_output = 0;
    gFILE output_file;
    int read_file_names = 0;
    std::string output_path;
    int ready = 0;
    sce_plain_objective plain_objective = nullptr;
    sce_model_callback korve_model = nullptr;
    calib_context context; // the run context the results are printed under
    int num_params = 0;
    int maxn = 0;
    int kstop = 0;
    int iseed = 0;
    int ngs = 0;
    int npg = 0;
    int nps = 0;
    int nspl = 0;
    int mings = 0;
    int iniflg = 0;
    int iprint = 0;
    int ideflt = 0;
    double pcento = 0.0;
    std::vector<double> weights;  // 1..nobs
    std::vector<double> observed; // 1..nobs
    int nobs = 0;
    std::vector<double> a;     // initial values 1..n
    std::vector<double> bl;    // lower bounds 1..n
    std::vector<double> bu;    // upper bounds 1..n
    std::vector<double> bestx; // best point 1..n
    observed_data* obs_data = nullptr;
    int log_on = 0;
    std::vector<double> xmax, xmin, xmean; // population statistics 1..n
    long long seed = 0;                    // state of the uniform generator

    // ---- state of one search ----
    std::vector<std::vector<double>> x;     // population, rows 1..npt, columns 1..n
    std::vector<double> xf;                 // cost of each population point
    std::vector<std::vector<double>> cx;    // one complex
    std::vector<double> cf;                 // its costs
    std::vector<std::vector<double>> s;     // one sub-complex
    std::vector<double> sf;                 // its costs
    std::vector<int> lcs;                   // complex positions of the sub-complex's points
    std::vector<double> xnstd;              // spread of each parameter, fraction of its range
    std::vector<double> bound;              // bu - bl
    std::vector<double> unit;               // 1 for every parameter
    std::vector<double> snew, ce;           // new point and centroid of a complex step
    std::vector<double> criter;             // best costs of the last 20 loops, 1..20
    std::vector<int> order;                 // sort index
    std::vector<std::vector<double>> spare; // scratch rows for sorting and dropping
    std::vector<double> spare_f;
    int icall = 0;
    int nloop = 0;
    double best_seen = 0.0;
    double bestf = 0.0;
    double worstf = 0.0;
    double gnrng = 0.0;
    int ipcnvg = 0;
    sce_abort abort_reason = SCE_NOT_ABORTED;
    bool best_valid = false;
};

// One step of the minimal-standard generator (multiplier 16807, modulus 2^31 - 1) on a state
// in 1..2^31 - 2, by Schrage's method.
long long sce_minstd_step(long long state);
// Forgets the spare normal deviate, so that a search never depends on an earlier one (each
// search restarts the shuffle table by its negative seed).
void sce_clear_spare_deviate();
