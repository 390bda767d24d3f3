/*
 * Runs random-sampling calibration. The constructor reads the control file, which holds the
 * project file, the parameter list file, the observed-data file, a count line and then one range
 * line per parameter; it also seeds rand and reads the weighted observed data. go() repeats draw,
 * model callback, log and best-cost check for the run count, and find_best reports the best
 * sample, gathered over partitions when there are two or more processes. The sensitivity subclass
 * adds a range count and base values, splits each parameter's range into equal bins and divides
 * the runs among partitions. Parameter arrays are indexed from 1 to num_params.
 */
#include "calibration/montecarlo.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "calibration/calib_modes.h"
#include "calibration/calibration_messages.h"
#include "calibration/observed.h"
#include "calibration/replace.h"
#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/size_limits.h"
#include "framework/text.h"

namespace {

constexpr unsigned kSeedOffset = 37; // the generator's seed is the process id plus this
// Divisor 2^31 that turns rand() into the fraction r; a parameter ranged 1 to 3 with r of 0.25 is
// drawn as 1.5.
constexpr double kRandRange = 2147483648.0;

// A range line: the lower end, then the upper end; a missing second word or one that begins
// with "#" fixes the parameter at its lower end. False after the Error line of a word that is
// not a finite number.
bool read_range(da_line& line, const read_place& at, double* low, double* high) {
    if (!read_checked_double(line, at, "lower end of the range", low)) return false;
    std::size_t after = 0;
    // Looks at the next word without consuming it: "0.5 2.0" gives the range 0.5 to 2.0, while
    // "0.5 # fixed" or "0.5" alone gives 0.5 for both ends.
    const std::string_view word = peek_word(line, &after);
    if (word.empty() || word.front() == '#') {
        *high = *low;
        return true;
    }
    return read_checked_double(line, at, "upper end of the range", high);
}

} // namespace

montecarlo::montecarlo(int runs, const char* file, const calib_context& context)
    : setup(context), num_runs(runs) {
    // Qualified, so the base reader runs. On failure the constructor returns with input_ok 0,
    // leaving partition, is_root, best_values and obs_data unset, and go() then reports the fault
    // instead of running.
    montecarlo::read_input(file);
    if (!input_ok) return;
    partition = setup.partition;
    // Processes with different ids get different seeds, so their draws differ.
    std::srand(static_cast<unsigned>(setup.id) + kSeedOffset);
    // Only rank 0 of a partition draws samples and logs; the other ranks send zeros, as
    // gen_new_data_set shows.
    is_root = setup.partition_rank == 0 ? 1 : 0;
    d_alloc(&best_values, num_params, "best_values");
    obs_data = new observed_data();
    // obs_ok is 1 only when the reader returned 1; go() refuses to run otherwise.
    obs_ok = obs_data->read_observed_weighted_peakvol(obs_file_name.c_str()) == 1 ? 1 : 0;
}

montecarlo::~montecarlo() {
    d_free(&min_value);
    d_free(&max_value);
    d_free(&values);
    d_free(&best_values);
    delete obs_data;
    log_file.close();
}

bool montecarlo::read_head(gFILE& in, const char* file, int* ranges) {
    // Cleared first, so a failed read leaves input_ok 0 and input_fault holding only this file's
    // reason; the allocation failure below returns false with no reason set.
    input_ok = 0;
    input_fault.clear();
    if (!in.open(file, "r")) {
        std::printf(calibration_msg::kCannotOpenFile, file);
        return false;
    }
    std::string* names[3] = {&project_file, &param_list_file, &obs_file_name};
    const char* const wanted[4] = {calibration_msg::kMcWantProject, calibration_msg::kMcWantList,
                                   calibration_msg::kMcWantObserved, calibration_msg::kMcWantCount};
    da_line line;
    num_params = 0;
    // Reads four lines: the first three become the three names, and the fourth stays in line for
    // the counts parsed after the loop.
    for (int k = 0; k < 4; ++k) {
        if (!daGetLine(line, in)) {
            input_fault = err_format(calibration_msg::kMcInputEnds, file, k + 1, wanted[k]);
            return false;
        }
        if (k < 3) daReadString(line, *names[k]);
    }
    // The count sizes the samples: refused beyond what a table may hold.
    const read_place at{file, 4};
    // Sensitivity also reads its range count from this same line; any failure resets num_params to
    // 0.
    if (!read_checked_int(line, at, "parameter count", &num_params, 0, TABLE_ROWS_MAX) ||
        (ranges != nullptr && !read_checked_int(line, at, "range count", ranges))) {
        num_params = 0;
        input_fault = err_format(calibration_msg::kMcInputLine, file, 4);
        return false;
    }
    if (num_params == 0) {
        input_fault = err_format(calibration_msg::kMcNoParameters, file);
        return false;
    }
    // Earlier arrays are freed before being sized to the new count, so a second reading does not
    // keep the old ones.
    d_free(&min_value);
    d_free(&max_value);
    d_free(&values);
    d_alloc(&min_value, num_params, "min_value");
    d_alloc(&max_value, num_params, "max_value");
    d_alloc(&values, num_params, "values");
    if (min_value == nullptr || max_value == nullptr || values == nullptr) return false;
    // values[0] is not a parameter: it is set to 0 here, and the root's draws start at index 1.
    values[0] = 0.0;
    return true;
}

bool montecarlo::range_line(gFILE& in, const char* file, int j, const char* want, da_line& line) {
    if (daGetLine(line, in)) return true;
    // A parameter without its line would be sampled at 0 in every run.
    input_fault = err_format(calibration_msg::kMcInputEnds, file, 4 + j,
                             err_format(want, j, num_params).c_str());
    return false;
}

void montecarlo::read_input(const char* file) {
    gFILE in;
    if (!read_head(in, file, nullptr)) return;
    da_line line;
    for (int j = 1; j <= num_params; ++j) {
        if (!range_line(in, file, j, calibration_msg::kMcWantRange, line)) return;
        if (!read_range(line, read_place{file, 4 + j}, &min_value[j], &max_value[j])) {
            input_fault = err_format(calibration_msg::kMcInputLine, file, 4 + j);
            return;
        }
    }
    // Set only after every range line has parsed, so go() runs only on a complete table.
    input_ok = 1;
}

void montecarlo::gen_new_data_set() {
    if (is_root) {
        // One draw per parameter, fixed ones included, so that the others do not depend on
        // which parameters are fixed.
        for (int j = 1; j <= num_params; ++j) {
            const double r = std::rand() / kRandRange;
            values[j] = min_value[j] + (max_value[j] - min_value[j]) * r;
        }
    } else {
        // Non-root processes zero every slot including index 0, so their callback sees an all-zero
        // sample.
        for (int j = 0; j <= num_params; ++j)
            values[j] = 0.0;
    }
}

int montecarlo::go() {
    if (!input_ok) {
        std::printf("%s\n", calibration_msg::kMcInputUnread);
        std::fputs(input_fault.c_str(), stdout);
        return 0;
    }
    if (!obs_ok) {
        // The objectives would read arrays the reader did not fill.
        std::printf(calibration_msg::kSceObsRead, obs_file_name.c_str());
        return 0;
    }
    for (int i = 0; i < num_runs; ++i) {
        gen_new_data_set();
        int stop = 0;
        // An error shows as a change in the failed-trial counter across the callback, which marks
        // this run as failed.
        const int failed_before = calib_failed_trials();
        // Without a callback, every run costs 0.
        const double cost = callback != nullptr
                                ? callback(param_list_file.c_str(), project_file.c_str(), values,
                                           obs_data, num_params, "temp", &stop)
                                : 0.0;
        // A stop request ends the loop at once, before this run is logged or counted.
        if (stop) {
            stopped = 1;
            break;
        }
        // A run stopped by an error has no cost: neither logged nor a candidate for the best.
        if (calib_failed_trials() != failed_before) {
            ++runs_failed;
            continue;
        }
        log(cost);
        // The first successful run always becomes the best. Later runs replace it only with a
        // strictly smaller absolute cost, so -0.2 beats 0.3 and ties keep the earlier sample.
        if (runs_made == 0 || std::fabs(best_cost) > std::fabs(cost)) {
            best_cost = cost;
            for (int j = 1; j <= num_params; ++j)
                best_values[j] = values[j];
        }
        ++runs_made;
        // Passes the per-partition share num_runs / partitions; 10 runs over 3 partitions gives 3.
        obs_data->print_results(setup.id, partition, setup.partition_rank, 0,
                                setup.partitions, num_runs,
                                num_runs / setup.partitions);
    }
    return 1;
}

void montecarlo::log(double cost) {
    // Only the root logs, and after one failed open it stops trying for the rest of the run.
    if (!is_root || log_failed) return;
    if (!log_file) {
        char name[64];
        // Each partition has its own file, for example log_file_p2.log.
        std::snprintf(name, sizeof name, "log_file_p%d.log", partition);
        const bool exists = WrittenFileExists(name);
        // An existing file is appended to and keeps its header; a new file gets "Cost" and the
        // parameter header once.
        if (!log_file.open(name, exists ? "a" : "w")) {
            std::printf(calibration_msg::kMcLogOpen, name);
            log_failed = 1;
            return;
        }
        if (!exists) {
            std::fputs("Cost  \t", log_file.get_fp());
            rpWriteFileHeader(log_file);
            std::fputc('\n', log_file.get_fp());
        }
    }
    // One row per successful run: the cost, then each parameter value.
    std::fprintf(log_file.get_fp(), "%lf\t", cost);
    for (int j = 1; j <= num_params; ++j)
        std::fprintf(log_file.get_fp(), "%le\t", values[j]);
    std::fputc('\n', log_file.get_fp());
    // Flushed after every row, so the file holds each finished run as soon as it is logged.
    std::fflush(log_file.get_fp());
}

void montecarlo::find_best() {
    std::fflush(stdout);
    double cost = best_cost;
    const double* best = best_values;
    double* gathered = nullptr;
    if (setup.pes >= 2) {
        // Every partition's best cost and sample, one row each; the first of the smallest.
        const int width = num_params + 1;
        double* mine = nullptr;
        d_alloc(&mine, num_params, "best_row");
        if (mine != nullptr) {
            mine[0] = best_cost;
            for (int j = 1; j <= num_params; ++j)
                mine[j] = best_values[j];
            // gather returns every partition's row in one block, which is freed with delete[] at
            // the end. With no gather function or a failed allocation, the local best stands.
            gathered = setup.gather ? setup.gather(width, mine) : nullptr;
            d_free(&mine);
        }
        if (gathered != nullptr) {
            int pick = 0;
            for (int p = 1; p < setup.partitions; ++p)
                if (gathered[p * width] < gathered[pick * width]) pick = p;
            cost = gathered[pick * width];
            best = gathered + pick * width;
        }
    }
    // Only process 0 prints, but every process that reaches here writes best.out.
    if (setup.id == 0) {
        std::printf(calibration_msg::kMcBest, cost);
        for (int j = 1; j <= num_params; ++j)
            std::printf("%lf ", best[j]);
        std::printf("\n");
    }
    gFILE out;
    if (!out.open("best.out", "w")) {
        std::printf("%s\n", calibration_msg::kMcBestOpen);
    } else {
        std::fprintf(out.get_fp(), "%lf:  ", cost);
        for (int j = 1; j <= num_params; ++j)
            std::fprintf(out.get_fp(), "%le ", best[j]);
        std::fputc('\n', out.get_fp());
        out.close();
    }
    delete[] gathered;
}

// ---- sensitivity ----------------------------------------------------------------------------

sensitivity::sensitivity(const char* file, const calib_context& context) : montecarlo(0, file, context) {
    // The base constructor has already read the file with montecarlo::read_input, so the ranges
    // are built from the counts that reading left.
    setup_ranges();
}

sensitivity::~sensitivity() {
    // Rows exist only for 1..num_params; rows left null because the fill was skipped are deleted
    // harmlessly.
    if (midpoints != nullptr)
        for (int i = 1; i <= num_params; ++i)
            delete[] midpoints[i];
    delete[] midpoints;
    d_free(&base_value);
}

void sensitivity::setup_ranges() {
    // A count of 0 or less, including one never read, becomes a single range after a notice.
    if (num_ranges <= 0) {
        std::printf("%s\n", calibration_msg::kSensitivityRanges);
        num_ranges = 1;
    }
    // Value-initialised, so row 0 and any row left unfilled are null for the destructor.
    midpoints = new double*[static_cast<std::size_t>(num_params) + 1]();
    for (int i = 1; i <= num_params && min_value != nullptr && max_value != nullptr; ++i) {
        midpoints[i] = new double[static_cast<std::size_t>(num_ranges)];
        // Equal bins with midpoints at their centres: a range of 0 to 10 in 4 bins gives width 2.5
        // and midpoints 1.25, 3.75, 6.25 and 8.75.
        const double width = (max_value[i] - min_value[i]) / num_ranges;
        for (int j = 0; j < num_ranges; ++j)
            midpoints[i][j] = min_value[i] + (j + 0.5) * width;
    }
    // One run per bin per parameter, plus one; 4 bins and 3 parameters give 13 runs.
    num_runs = num_ranges * num_params + 1;
    const int parts = setup.partitions;
    // The remainder goes to the lowest partitions: 13 runs over 3 gives 5 to partition 0 and 4
    // each to partitions 1 and 2.
    runs_here = num_runs / parts + (setup.partition < num_runs % parts ? 1 : 0);
}

void sensitivity::read_input(const char* file) {
    gFILE in;
    if (!read_head(in, file, &num_ranges)) return;
    d_free(&base_value);
    d_alloc(&base_value, num_params, "base_value");
    if (base_value == nullptr) return;
    da_line line;
    for (int j = 1; j <= num_params; ++j) {
        if (!range_line(in, file, j, calibration_msg::kSensitivityWantRange, line)) return;
        const read_place at{file, 4 + j};
        // Each line needs all three numbers in the order lower, upper, base; a missing upper end
        // does not fix the parameter here.
        if (!read_checked_double(line, at, "lower end of the range", &min_value[j]) ||
            !read_checked_double(line, at, "upper end of the range", &max_value[j]) ||
            !read_checked_double(line, at, "base value", &base_value[j])) {
            input_fault = err_format(calibration_msg::kMcInputLine, file, 4 + j);
            return;
        }
    }
    input_ok = 1;
}

void sensitivity::gen_new_data_set() {
    // Only counts the run; values keep whatever they hold, with no draw.
    ++runs_done;
}
