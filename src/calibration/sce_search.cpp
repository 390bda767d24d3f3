// The SCE-UA search of the optimiser record: initial population, shuffling loops of
// competitive complex evolution, stop tests, the output and log files, and the random numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calibration/calibration_messages.h"
#include "calibration/observed.h"
#include "calibration/sce.h"

namespace {

constexpr long long kMultiplier = 16807;
constexpr long long kModulus = 2147483647; // 2^31 - 1
constexpr long long kSchrageQ = 127773;    // modulus / multiplier
constexpr long long kSchrageR = 2836;      // modulus % multiplier
constexpr int kTable = 32;
// Maps a state in 1..2^31 - 2 to a table slot 0..31. Here kTableDiv is 1 + 2147483646 / 32 =
// 67108864, so the largest state, 2147483646, lands in slot 31.
constexpr long long kTableDiv = 1 + (kModulus - 1) / kTable;
constexpr double kScale = 1.0 / static_cast<double>(kModulus);
// Caps the deviate so that ran1b stays strictly below 1, even for the largest state.
constexpr double kLargest = 1.0 - 1.2e-7;
// A restart takes 40 steps: the first 8 are discarded, because j counts down from 39 and only j <
// 32 is stored, and the next 32 fill the table.
constexpr int kWarmUp = kTable + 8;

// best_seen starts here, so the first cost below it becomes the logged best.
constexpr double kStartBest = 99999999.0;
// criter keeps the best cost of the last 20 loops, and the stop test looks kstop loops back within
// this ring.
constexpr int kRing = 20;
constexpr int kMaxDraws = 10000; // draws of one value before the search gives up
constexpr int kWide = 8;         // values per line of the output file's point listings

// Process-wide, as the generator's shuffle table always was: every record shares it.
long long shuffle_last = 0;
// Shared by every record. A search's negative seed refills it, so records never interleave their
// streams during one search.
long long shuffle_table[kTable] = {};
// Holds the second deviate of gasdevb's last pair for the next call, whatever record makes that
// call. sce_clear_spare_deviate empties it at each search start.
bool spare_held = false;
double spare_deviate = 0.0;

} // namespace

// Computes 16807 * state mod (2^31 - 1) by splitting state at 127773. For example, state 127773
// gives k = 1 and 0 - 2836 = -2836, which plus the modulus is 2147480811, the exact product.
long long sce_minstd_step(long long state) {
    const long long k = state / kSchrageQ;
    state = kMultiplier * (state - k * kSchrageQ) - kSchrageR * k;
    if (state < 0) state += kModulus;
    return state;
}

void sce_clear_spare_deviate() {
    spare_held = false;
    spare_deviate = 0.0;
}

double optim_sce::ran1b() {
    // A restart happens on a negative or zero seed, or before the table was ever filled. A
    // negative seed restarts from its magnitude; zero, or a positive seed with an empty table,
    // restarts from state 1.
    if (seed < 1 || shuffle_last == 0) {
        long long state = seed < 0 ? -seed : 1;
        for (int j = kWarmUp - 1; j >= 0; --j) {
            state = sce_minstd_step(state);
            if (j < kTable) shuffle_table[j] = state;
        }
        shuffle_last = shuffle_table[0];
        seed = state;
    }
    // The previous output picks a table slot, that slot's old state becomes the output, and the
    // fresh state takes its place.
    seed = sce_minstd_step(seed);
    const long long j = shuffle_last / kTableDiv;
    shuffle_last = shuffle_table[j];
    shuffle_table[j] = seed;
    // The result is state / (2^31 - 1). Because the state is at least 1, it never reaches 0.
    return std::min(kScale * static_cast<double>(shuffle_last), kLargest);
}

double optim_sce::gasdevb() {
    if (spare_held) {
        spare_held = false;
        return spare_deviate;
    }
    double v1, v2, rsq;
    // Draws (v1, v2) in the square [-1, 1) until it lies inside the unit circle and off the
    // origin, where log(rsq) would fail.
    do {
        v1 = 2.0 * ran1b() - 1.0;
        v2 = 2.0 * ran1b() - 1.0;
        rsq = v1 * v1 + v2 * v2;
    } while (rsq >= 1.0 || rsq == 0.0);
    // One accepted pair yields two independent normal deviates: one is returned now and one is
    // held.
    const double factor = std::sqrt(-2.0 * std::log(rsq) / rsq);
    spare_deviate = v2 * factor;
    spare_held = true;
    return v1 * factor;
}

// With read_file_names 1, the cost comes from the model callback under run name "temp"; otherwise
// it comes from the plain objective. With the matching callback unset, the cost stays 0. The
// magnitude is returned, so a negative cost is minimised by its size.
double optim_sce::functn(const double* point) {
    double cost = 0.0;
    if (read_file_names == 1) {
        int stop = 0;
        if (korve_model != nullptr)
            cost = korve_model(param_list_file.c_str(), project_file.c_str(), point, obs_data,
                               num_params, "temp", &stop);
        // On a stop, 0 is returned and abort_reason is set. Every caller must test abort_reason
        // before using the cost.
        if (stop) {
            abort_reason = SCE_CALLBACK_STOP;
            return 0.0;
        }
        // The model run's results are printed under the record's run context after each trial.
        if (obs_data != nullptr)
            obs_data->print_results(context.id, context.partition, context.partition_rank, 0,
                                    context.partitions, 1, 1);
    } else if (plain_objective != nullptr) {
        cost = plain_objective(point, num_params, observed.data(), weights.data(), nobs);
    }
    return std::fabs(cost);
}

// Bounds are closed, so a value equal to a bound counts as inside.
bool optim_sce::chkcst(const double* point) const {
    for (int j = 1; j <= num_params; ++j) {
        const auto k = static_cast<std::size_t>(j);
        if (point[j] < bl[k] || point[j] > bu[k]) return true;
    }
    return false;
}

// Each value is redrawn until it falls within its bounds, at most 10000 times, and the whole point
// is then checked again.
bool optim_sce::getpnt(int distribution, double* point, const double* spread,
                       const double* centre) {
    do {
        for (int j = 1; j <= num_params; ++j) {
            const auto k = static_cast<std::size_t>(j);
            int draws = 0;
            do {
                if (++draws > kMaxDraws) {
                    std::printf(calibration_msg::kSceNoPoint, j, kMaxDraws);
                    abort_reason = SCE_NO_POINT;
                    return false;
                }
                const double r = distribution == 1 ? ran1b() : gasdevb();
                // For example, bl 0, bu 10, centre 4, spread 0.1 and r 1.5 give 4 + 0.1 * 1.5 * 10
                // = 5.5. With distribution 1, spread 1 and centre bl, the value is bl + r(bu -
                // bl), which is always inside.
                point[j] = centre[j] + spread[j] * r * (bu[k] - bl[k]);
            } while (point[j] < bl[k] || point[j] > bu[k]);
        }
    } while (chkcst(point));
    return true;
}

// For each parameter over rows 1..npt, this finds min, max, mean and standard deviation, storing
// the deviation as a fraction of its range in xnstd. gnrng is the geometric mean of the normalised
// ranges: ranges 0.01 and 0.0001 give exp((ln 0.01 + ln 0.0001) / 2) = 0.001, which sets ipcnvg.
void optim_sce::parstt(int npt) {
    const int n = num_params;
    xmax.resize(static_cast<std::size_t>(n) + 1, 0.0);
    xmin.resize(static_cast<std::size_t>(n) + 1, 0.0);
    xmean.resize(static_cast<std::size_t>(n) + 1, 0.0);
    double log_sum = 0.0;
    for (int j = 1; j <= n; ++j) {
        const auto k = static_cast<std::size_t>(j);
        double most = -1e20, least = 1e20, sum = 0.0, squares = 0.0;
        for (int i = 1; i <= npt; ++i) {
            const double v = x[static_cast<std::size_t>(i)][k];
            most = std::max(most, v);
            least = std::min(least, v);
            sum += v;
            squares += v * v;
        }
        xmax[k] = most;
        xmin[k] = least;
        xmean[k] = sum / npt;
        double variance = squares / npt - xmean[k] * xmean[k];
        // The floor keeps sqrt away from a negative variance left by rounding.
        if (variance <= 1e-20) variance = 1e-20;
        xnstd[k] = std::sqrt(variance) / bound[k];
        // Adding 1e-20 keeps log finite when every point shares a value.
        log_sum += std::log((most - least) / bound[k] + 1e-20);
    }
    gnrng = std::exp(log_sum / n);
    ipcnvg = gnrng <= 0.001 ? 1 : 0;
}

// Complex igs of m holds rows (k-1)m + igs. For m = 3 and npg = 2, rows 3 and 6 go and rows 1, 2,
// 4, 5 become 1..4. On a sorted population, the dropped rows are the worst of each group of m, and
// the kept rows stay ascending.
void optim_sce::comp(int m) {
    for (int igs = 1; igs <= m - 1; ++igs)
        for (int k = 1; k <= npg; ++k) {
            const auto to = static_cast<std::size_t>((k - 1) * (m - 1) + igs);
            const auto from = static_cast<std::size_t>((k - 1) * m + igs);
            spare[to] = x[from];
            spare_f[to] = xf[from];
        }
    const auto kept = static_cast<std::size_t>(npg * (m - 1));
    for (std::size_t i = 1; i <= kept; ++i) {
        x[i] = spare[i];
        xf[i] = spare_f[i];
    }
}

// costs is left untouched; only index[1..count] is permuted. The max-heap moves the largest cost
// to the end, so costs[index[i]] ascends. Ties keep no particular order.
void optim_sce::indexx(int count, const std::vector<double>& costs, std::vector<int>& index) {
    for (int j = 1; j <= count; ++j)
        index[static_cast<std::size_t>(j)] = j;
    if (count < 2) return;
    // Heap sort on the index: build a heap from the middle down, then move the root to the
    // end of the shrinking heap and sift the displaced entry down.
    int left = count / 2 + 1;
    int right = count;
    auto at = [&](int i) {
        return costs[static_cast<std::size_t>(index[static_cast<std::size_t>(i)])];
    };
    for (;;) {
        int held;
        if (left > 1) {
            held = index[static_cast<std::size_t>(--left)];
        } else {
            held = index[static_cast<std::size_t>(right)];
            index[static_cast<std::size_t>(right)] = index[1];
            if (--right == 1) {
                index[1] = held;
                return;
            }
        }
        const double key = costs[static_cast<std::size_t>(held)];
        int i = left;
        int j = left + left;
        while (j <= right) {
            // Sifts along the child with the larger cost.
            if (j < right && at(j) < at(j + 1)) ++j;
            if (key < at(j)) {
                index[static_cast<std::size_t>(i)] = index[static_cast<std::size_t>(j)];
                i = j;
                j += j;
            } else {
                j = right + 1;
            }
        }
        index[static_cast<std::size_t>(i)] = held;
    }
}

// The same heap sort, applied in place to integers. The sub-complex positions come out ascending,
// so s inherits the complex's cost order.
void optim_sce::sort1(int count, std::vector<int>& values) {
    if (count < 2) return;
    int left = count / 2 + 1;
    int right = count;
    auto v = [&](int i) -> int& { return values[static_cast<std::size_t>(i)]; };
    for (;;) {
        int held;
        if (left > 1) {
            held = v(--left);
        } else {
            held = v(right);
            v(right) = v(1);
            if (--right == 1) {
                v(1) = held;
                return;
            }
        }
        int i = left;
        int j = left + left;
        while (j <= right) {
            if (j < right && v(j) < v(j + 1)) ++j;
            if (held < v(j)) {
                v(i) = v(j);
                i = j;
                j += j;
            } else {
                j = right + 1;
            }
        }
        v(i) = held;
    }
}

// Rows are moved by swapping vectors through spare and back rather than copying. Because order is
// a permutation, each source row is taken exactly once. spare, spare_f and order need at least
// count + 1 rows.
void optim_sce::sort(int count, std::vector<std::vector<double>>& points,
                     std::vector<double>& costs) {
    indexx(count, costs, order);
    for (int i = 1; i <= count; ++i) {
        const auto from = static_cast<std::size_t>(order[static_cast<std::size_t>(i)]);
        spare[static_cast<std::size_t>(i)].swap(points[from]);
        spare_f[static_cast<std::size_t>(i)] = costs[from];
    }
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        points[k].swap(spare[k]);
        costs[k] = spare_f[k];
    }
}

// Opens lazily on the first logging step and truncates sce_log_file.txt in the working directory.
// After one failure, log_failed stops retries, so the message is printed once.
bool optim_sce::open_log() {
    if (log_failed) return false;
    if (log_file) return true;
    if (!log_file.open("sce_log_file.txt", "w")) {
        say(std::string(calibration_msg::kSceLogOpen) + "\n");
        log_failed = 1;
        return false;
    }
    std::fputs(calibration_msg::kSceLogHeading, log_file.get_fp());
    return true;
}

namespace {

// One line per run: run number, its cost, the best cost so far, then every parameter value.
void log_line(std::FILE* fp, int run, double cost, double best, const double* point, int n) {
    std::fprintf(fp, "%-5d  %9.4lf %9.4lf  : ", run, cost, best);
    for (int j = 1; j <= n; ++j)
        std::fprintf(fp, " %le", point[j]);
    std::fputc('\n', fp);
}

} // namespace

// best_seen is lowered over the whole batch before any line is written, so every initial line
// shows the batch's best. The result is -1 only on the first failure to open the log, and 0
// otherwise.
int optim_sce::update_and_log(int count, const std::vector<double>& costs,
                              const std::vector<std::vector<double>>& points) {
    for (int i = 1; i <= count; ++i)
        best_seen = std::min(best_seen, costs[static_cast<std::size_t>(i)]);
    const bool failed_before = log_failed != 0;
    if (!open_log()) {
        // The counter drives the run limit and is the search's result, logged or not.
        icall += count;
        return failed_before ? 0 : -1;
    }
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        log_line(log_file.get_fp(), icall, costs[k], best_seen, points[k].data(), num_params);
        ++icall;
    }
    std::fflush(log_file.get_fp());
    return 0;
}

// best_seen was already lowered by evaluate_and_log, so this line shows the run's own cost against
// the best including it.
int optim_sce::log_one_run(double cost, const double* point) {
    const bool failed_before = log_failed != 0;
    if (!open_log()) {
        ++icall;
        return failed_before ? 0 : -1;
    }
    log_line(log_file.get_fp(), icall, cost, best_seen, point, num_params);
    ++icall;
    std::fflush(log_file.get_fp());
    return 0;
}

// An aborted run returns before logging, so it is neither counted in icall nor allowed to lower
// best_seen.
bool optim_sce::evaluate_and_log(double* cost) {
    *cost = functn(snew.data());
    if (abort_reason != SCE_NOT_ABORTED) return false;
    if (*cost < best_seen) best_seen = *cost;
    log_one_run(*cost, snew.data());
    return true;
}

// s is in ascending cost, so s[1] is the best and s[nps] the worst. The centroid averages the nps
// - 1 points other than the worst.
bool optim_sce::cce() {
    const int n = num_params;
    const auto q = static_cast<std::size_t>(nps);
    const double worst = sf[q];
    const std::vector<double>& sb = s[1];
    const std::vector<double>& sw = s[q];
    for (int j = 1; j <= n; ++j) {
        const auto k = static_cast<std::size_t>(j);
        double sum = 0.0;
        for (std::size_t i = 1; i < q; ++i)
            sum += s[i][k];
        ce[k] = sum / static_cast<double>(q - 1);
    }
    // Reflection of the worst point through the centroid; outside the bounds a normal draw
    // around the best point replaces it.
    for (int j = 1; j <= n; ++j) {
        const auto k = static_cast<std::size_t>(j);
        // For example, centroid 3 and worst 5 reflect to 1. The contraction below gives 3 - 0.5 *
        // (3 - 5) = 4, halfway between the centroid and the worst point.
        snew[k] = ce[k] + 1.0 * (ce[k] - sw[k]);
    }
    // The normal draw is centred on the best point, with spreads from the last parstt call.
    if (chkcst(snew.data()) && !getpnt(2, snew.data(), xnstd.data(), sb.data())) return false;
    double cost = 0.0;
    if (!evaluate_and_log(&cost)) return false;
    // A step costs one to three runs. The third point is kept whatever its cost, so the worst
    // point is always replaced.
    if (cost > worst) {
        // Contraction towards the centroid.
        for (int j = 1; j <= n; ++j) {
            const auto k = static_cast<std::size_t>(j);
            snew[k] = ce[k] - 0.5 * (ce[k] - sw[k]);
        }
        if (!evaluate_and_log(&cost)) return false;
        if (cost > worst) {
            if (!getpnt(2, snew.data(), xnstd.data(), sb.data())) return false;
            if (!evaluate_and_log(&cost)) return false;
        }
    }
    s[q] = snew;
    sf[q] = cost;
    return true;
}

// Complex igs takes every m-th row of the sorted population starting at igs, so it holds one point
// from each band of m ranks.
bool optim_sce::do_complex_step(int igs, int m) {
    for (int k = 1; k <= npg; ++k) {
        const auto from = static_cast<std::size_t>(m * (k - 1) + igs);
        cx[static_cast<std::size_t>(k)] = x[from];
        cf[static_cast<std::size_t>(k)] = xf[from];
    }
    const double top = npg + 0.5;
    auto position = [&] {
        const double r = ran1b();
        // This picks positions 1..npg with weight falling linearly, so better points are chosen
        // more often. With npg 5, r below 1/3 gives position 1, and r 0.99 gives 1 + int(5.5 -
        // sqrt(30.25 - 29.7)) = 5.
        return 1 + static_cast<int>(top - std::sqrt(top * top - npg * (npg + 1.0) * r));
    };
    for (int step = 1; step <= nspl; ++step) {
        if (nps == npg) {
            for (int k = 1; k <= nps; ++k)
                lcs[static_cast<std::size_t>(k)] = k;
        } else {
            lcs[1] = position();
            for (int k = 2; k <= nps; ++k) {
                int at;
                bool taken;
                do {
                    at = position();
                    // Repeated positions are redrawn, so the sub-complex has nps distinct points.
                    // This needs nps no larger than npg.
                    taken = std::find(lcs.begin() + 1, lcs.begin() + k, at) != lcs.begin() + k;
                } while (taken);
                lcs[static_cast<std::size_t>(k)] = at;
            }
            sort1(nps, lcs);
        }
        for (int k = 1; k <= nps; ++k) {
            const auto from = static_cast<std::size_t>(lcs[static_cast<std::size_t>(k)]);
            s[static_cast<std::size_t>(k)] = cx[from];
            sf[static_cast<std::size_t>(k)] = cf[from];
        }
        if (!cce()) return false;
        // Evolved points return to the positions they came from, and the complex is re-sorted
        // before the next step.
        for (int k = 1; k <= nps; ++k) {
            const auto to = static_cast<std::size_t>(lcs[static_cast<std::size_t>(k)]);
            cx[to] = s[static_cast<std::size_t>(k)];
            cf[to] = sf[static_cast<std::size_t>(k)];
        }
        sort(npg, cx, cf);
    }
    for (int k = 1; k <= npg; ++k) {
        const auto to = static_cast<std::size_t>(m * (k - 1) + igs);
        x[to] = cx[static_cast<std::size_t>(k)];
        xf[to] = cf[static_cast<std::size_t>(k)];
    }
    return true;
}

// Writes loop number, run counter, complexes, best and worst costs and gnrng, then the best point.
// The first 8 values use the given format, and any further values go on a second line. With iprint
// 1, each population point follows, preceded by its cost.
void optim_sce::report_loop(int ngs_now, int npt) {
    std::FILE* fp = output_file.get_fp();
    const int n = num_params;
    auto values = [&](const std::vector<double>& point, const char* first_format) {
        for (int j = 1; j <= std::min(n, kWide); ++j)
            std::fprintf(fp, first_format, point[static_cast<std::size_t>(j)]);
        std::fputc('\n', fp);
        if (n > kWide) {
            for (int j = kWide + 1; j <= n; ++j)
                std::fprintf(fp, "%10.3lf ", point[static_cast<std::size_t>(j)]);
            std::fputc('\n', fp);
        }
    };
    std::fprintf(fp, "%5d %5d   %5d %10.3lf %10.3lf %10.3lf\n", nloop, icall, ngs_now, bestf,
                 worstf, gnrng);
    values(bestx, "%10.3lf ");
    if (iprint == 1) {
        std::fprintf(fp, calibration_msg::kScePopulationAt, nloop);
        for (int k = 1; k <= npt; ++k) {
            std::fprintf(fp, "%10.5lf ", xf[static_cast<std::size_t>(k)]);
            values(x[static_cast<std::size_t>(k)], "%10.5lf ");
        }
    }
    std::fflush(fp);
}

// The final estimate is written only once a population has been sorted. bestx survives the
// freeing, so get_best still works afterwards.
int optim_sce::end_search() {
    if (write_output == 1 && output_file && best_valid) {
        std::FILE* fp = output_file.get_fp();
        std::fputs(calibration_msg::kSceFinal, fp);
        std::fprintf(fp, "%lf ", bestf);
        for (int j = 1; j <= num_params; ++j)
            std::fprintf(fp, "%le ", bestx[static_cast<std::size_t>(j)]);
        std::fputc('\n', fp);
        std::fflush(fp);
    }
    x.clear();
    xf.clear();
    cx.clear();
    cf.clear();
    s.clear();
    sf.clear();
    spare.clear();
    spare_f.clear();
    return icall;
}

int optim_sce::run_sceua() {
    abort_reason = SCE_NOT_ABORTED;
    best_valid = false;
    if (!ready) {
        say(std::string(calibration_msg::kSceNotReady) + "\n");
        return -1;
    }
    const int n = num_params;
    say(std::string(calibration_msg::kSceEnter) + "\n");
    if (write_output == 1 && output_file)
        std::fputs(calibration_msg::kSceEnterOutput, output_file.get_fp());
    best_seen = kStartBest;
    nloop = 0;
    // The seed is made non-positive, so the first ran1b refills the shuffle table from |iseed|.
    // Together with the cleared spare deviate, equal iseed values give equal draws.
    seed = iseed < 0 ? iseed : -static_cast<long long>(iseed);
    sce_clear_spare_deviate();
    say(formatted(calibration_msg::kSceLoopNumber, 0));
    int complexes = ngs;
    int npt = ngs * npg;
    if (maxn < npt) {
        say(std::string(calibration_msg::kSceMaxnTooSmall) + "\n");
        say(formatted(calibration_msg::kSceIncreaseCalls, npt));
        return -1;
    }

    // Arrays are 1-based with row 0 unused, and are sized to hold npt = ngs * npg rows with room
    // to spare.
    const auto rows = static_cast<std::size_t>((npg + 1) * ngs + 1);
    const auto columns = static_cast<std::size_t>(n) + 1;
    const std::vector<double> row(columns, 0.0);
    x.assign(rows, row);
    xf.assign(rows, 0.0);
    cx.assign(rows, row);
    cf.assign(rows, 0.0);
    s.assign(rows, row);
    sf.assign(rows, 0.0);
    spare.assign(rows, row);
    spare_f.assign(rows, 0.0);
    lcs.assign(rows, 0);
    order.assign(rows, 0);
    xnstd.assign(columns, 0.0);
    bound.assign(columns, 0.0);
    unit.assign(columns, 1.0);
    snew.assign(columns, 0.0);
    ce.assign(columns, 0.0);
    criter.assign(kRing + 1, 0.0);
    bestx.assign(columns, 0.0);
    std::vector<double> xx(columns, 0.0);
    for (int j = 1; j <= n; ++j) {
        const auto k = static_cast<std::size_t>(j);
        bound[k] = bu[k] - bl[k];
    }

    // Initial population: its points come from the generator alone, then their runs.
    for (int k = 1; k <= npt; ++k) {
        // With iniflg 1, the first point is the given initial values; every other point is uniform
        // over the bounds box.
        if (k == 1 && iniflg == 1) {
            xx = a;
        } else if (!getpnt(1, xx.data(), unit.data(), bl.data())) {
            return end_search();
        }
        x[static_cast<std::size_t>(k)] = xx;
        xf[static_cast<std::size_t>(k)] = functn(xx.data());
        // An abort here ends the search with best_valid false, so no final estimate is written.
        if (abort_reason != SCE_NOT_ABORTED) return end_search();
    }
    // Runs of the initial batch are numbered 1..npt, leaving icall at npt + 1.
    icall = 1;
    update_and_log(npt, xf, x);
    sort(npt, x, xf);
    bestx = x[1];
    bestf = xf[1];
    worstf = xf[static_cast<std::size_t>(npt)];
    best_valid = true;
    parstt(npt);
    // The search can end before any loop, when the run limit is already reached or the first
    // population has converged.
    if (icall >= maxn || ipcnvg == 1) return end_search();

    for (;;) {
        ++nloop;
        say(formatted(calibration_msg::kSceLoopNumber, nloop));
        // Complexes occupy disjoint interleaved rows, so evolving them in turn on the shared x
        // never mixes them.
        for (int igs = 1; igs <= complexes; ++igs)
            if (!do_complex_step(igs, complexes)) return end_search();
        sort(npt, x, xf);
        bestx = x[1];
        bestf = xf[1];
        worstf = xf[static_cast<std::size_t>(npt)];
        parstt(npt);
        if (write_output == 1 && output_file) report_loop(complexes, npt);

        // The limit is tested only after a whole loop, so the runs made can pass maxn by up to one
        // loop's evaluations.
        if (icall >= maxn) {
            say(std::string(calibration_msg::kSceLimit1) + "\n");
            say(formatted(calibration_msg::kSceLimit2, maxn));
            char text[256];
            std::snprintf(text, sizeof text, calibration_msg::kSceLimit3, nspl, complexes, nloop);
            say(text);
            break;
        }
        // After the shift below, criter[20 - d] holds the best of d loops back. With kstop 5, loop
        // 6 compares against loop 1: costs 10.0 and 9.995 differ by 0.0005 relative, which is
        // below pcento 0.001, so the search stops.
        criter[kRing] = bestf;
        if (nloop >= kstop + 1) {
            const double earlier = criter[static_cast<std::size_t>(kRing - kstop)];
            const double denominator = std::fabs(earlier + criter[kRing]) / 2.0;
            // When both bests are zero, the denominator is zero and the test is skipped.
            if (denominator != 0.0 && std::fabs(earlier - criter[kRing]) / denominator < pcento) {
                if (write_output == 1 && output_file) {
                    std::fputs(calibration_msg::kSceCriter1, output_file.get_fp());
                    std::fprintf(output_file.get_fp(), calibration_msg::kSceCriter2, pcento * 100.0,
                                 kstop);
                }
                break;
            }
        }
        for (int l = 1; l < kRing; ++l)
            criter[static_cast<std::size_t>(l)] = criter[static_cast<std::size_t>(l) + 1];
        if (ipcnvg == 1) {
            if (write_output == 1 && output_file) {
                std::fputs(calibration_msg::kSceConverged1, output_file.get_fp());
                std::fprintf(output_file.get_fp(), calibration_msg::kSceConverged2, gnrng * 100.0);
            }
            break;
        }
        // One complex is dropped per loop until mings remain. x is sorted at this point, so comp
        // removes the worst point of each rank group and npt shrinks by npg.
        if (mings < complexes) {
            comp(complexes);
            --complexes;
            npt -= npg;
        }
    }
    return end_search();
}
