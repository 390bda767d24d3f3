// Results logs of the calibration runs: one log per evaluation of a model run against
// observed data (its six measures and the trial's parameter values), kept in a chain and in
// six lists ordered by each measure. The observed-data record owns one wrapper; the SCE and
// Monte Carlo modes print and empty it after every run ("results_all.out").
#pragma once

#include <cstdio>

// Which listing to print: 0 cost, 1 HMLE, 2 RMSE, 3 peak, 4 volume, 5 log error, 6 all.
enum R_TYPE { R_COST = 0, R_HMLE = 1, R_RMSE = 2, R_PEAK = 3, R_VOL = 4, R_LOGERR = 5, R_ALL = 6 };

class results_log {
  public:
    // Copies values[1..n] and appends itself to the chain whose first log is `*chain`.
    results_log(double cost, double hmle, double rmse, double log_error, double max_peak,
                double max_vol, const double* values, int n, results_log** chain);
    // A copy of `other`, appended to the chain the same way.
    results_log(const results_log& other, results_log** chain);
    // Frees the values; the owner of the chain deletes every log after it.
    ~results_log();
    results_log(const results_log&) = delete;
    results_log& operator=(const results_log&) = delete;

    // Sets owns_chain to `flag` and returns the next log.
    results_log* delete_chain(int flag);
    // Writes the log's line in the layout of `type` (0..6).
    void print_results(std::FILE* file, int type) const;

    double cost = 0.0;
    double hmle = 0.0;
    double rmse = 0.0;
    double max_peak = 0.0;
    double max_vol = 0.0;
    double* params = nullptr; // values 1..count
    double log_error = 0.0;
    int count = 0;
    results_log* next = nullptr;
    int owns_chain = 1;

  private:
    void append_to(results_log** chain);
};

// One element of a list ordered by one measure, ascending; equal keys keep their order.
class results_ctr {
  public:
    // Inserts a new element for `log` under `key` into the list whose head is `*list`.
    results_ctr(double key, results_log* log, results_ctr** list);
    // Deletes the elements after it.
    ~results_ctr();
    results_ctr(const results_ctr&) = delete;
    results_ctr& operator=(const results_ctr&) = delete;

    // Writes the line of this element's log and of every following one.
    void print(std::FILE* file, int type) const;

    double key = 0.0;
    results_log* log = nullptr; // not owned
    results_ctr* next = nullptr;
};

class results_wrapper {
  public:
    results_wrapper() = default;
    ~results_wrapper();
    results_wrapper(const results_wrapper&) = delete;
    results_wrapper& operator=(const results_wrapper&) = delete;

    // Appends a log and puts it into each of the six lists.
    void add_log(double cost, double hmle, double rmse, double log_error, double max_peak,
                 double max_vol, const double* values, int n);
    // Deletes every log and list element; the wrapper is empty afterwards.
    void restart_logs();
    // Writes the listing of `type` to the file `name` (appended when it exists, else created,
    // with the heading of listing 6 only then); -1 when it cannot be opened, else 0.
    int print(int type, const char* name);
    // Packed form of one log: cost, HMLE, RMSE, log error, peak, volume, values 1..n.
    static void pack_buff(const results_log* log, double* buffer);
    // Adds a log from its packed form with n values.
    void unpack_buff(const double* buffer, int n);
    // Gathers the logs of several partitions; a single partition has nothing to gather.
    void aggregate_across_partitions(int partition, int skip, int rank, int partitions, int runs,
                                     int runs_per_partition);

    results_log* head = nullptr;
    results_ctr* by_cost = nullptr;
    results_ctr* by_hmle = nullptr;
    results_ctr* by_rmse = nullptr;
    results_ctr* by_peak = nullptr;
    results_ctr* by_vol = nullptr;
    results_ctr* by_log_error = nullptr;
};
