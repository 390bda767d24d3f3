/*
 * Reads a table of observed event peaks and volumes with per-line weights, and scores one model
 * run's simulated peaks and volumes against it. compute_results is the per-run entry: it fills the
 * hmle, rmse, cost, max_peak, max_vol and log_error fields in turn, adds them with the trial
 * values to logs and appends a comparison table; print_results later writes out and empties logs.
 * Every array, observed and simulated, is indexed 1..count, and slot i of a run is matched to
 * observed line i. The HMLE, root-sum-square, log error and maxima first call compute_weight,
 * which sets vol_scale from the observed maxima. The HMLE picks an exponent by golden-section
 * search, using free functions that work on packed copies of the weighted peaks.
 */
#include "calibration/observed.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/alloc.h"
#include "framework/checked_read.h"
#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/text.h"

namespace {

constexpr double kMissing = 999999.99; // a measure that met a missing simulated value
constexpr double kNoMax = -99999.999;  // start of the maxima
constexpr double kWeighted = 1e-6;     // a weight counts above this
constexpr double kNegative = -1e-16;   // a simulated value below this is missing
// kGoldenLow is 1 minus kGoldenHigh and also its square, which lets each search step reuse one
// interior point.
constexpr double kGoldenLow = 0.381966012;
constexpr double kGoldenHigh = 0.618033988;

// Builds per-run file names from a pattern with one %d: "%d_cost.out" with id 3 gives
// "3_cost.out". Longer results are cut to 63 characters.
std::string numbered(const char* pattern, int id) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, id);
    return name;
}

} // namespace

observed_data::~observed_data() {
    free_arrays();
}

void observed_data::free_arrays() {
    d_free(&obs_peak);
    d_free(&obs_vol);
    d_free(&peak_weight);
    d_free(&vol_weight);
}

int observed_data::read_observed_weighted_peakvol(const char* file) {
    gFILE in;
    if (!in.open(file, "r")) return -1;
    da_line line;
    if (!daGetLine(line, in)) return -1;
    std::string word;
    daReadString(line, word);
    count = 0;
    int declared = 0;
    if (!checked_int_word(word, read_place{file, 1}, "count of observed lines", &declared))
        return -1;
    if (declared <= 0) return -1;
    // The lines are taken before anything is sized: the count is bounded by what the file holds.
    std::vector<std::string> rows;
    while (static_cast<int>(rows.size()) < declared && daGetLine(line, in))
        rows.push_back(line.text);
    // A count of 3 with two lines after it returns -1 here, before free_arrays, so the previous
    // arrays are not released.
    if (static_cast<int>(rows.size()) < declared) return -1;
    count = declared;
    free_arrays();
    d_alloc(&obs_peak, count, "obs_peak");
    d_alloc(&peak_weight, count, "peak_weight");
    d_alloc(&obs_vol, count, "obs_vol");
    d_alloc(&vol_weight, count, "vol_weight");
    if (obs_peak == nullptr || peak_weight == nullptr || obs_vol == nullptr ||
        vol_weight == nullptr)
        return -1;
    static constexpr const char* kWhat[4] = {"observed peak", "peak weight", "observed volume",
                                             "volume weight"};
    // Four words are read from each row, in the order peak, peak weight, volume, volume weight;
    // any words after the fourth are ignored.
    for (int i = 1; i <= count; ++i) {
        da_line row(rows[static_cast<std::size_t>(i) - 1]);
        double* into[4] = {&obs_peak[i], &peak_weight[i], &obs_vol[i], &vol_weight[i]};
        std::string words[4];
        int found = 0;
        for (std::string& w : words)
            found += daReadString(row, w);
        if (found < 4) {
            raise_error(ERR_OBS_FORMAT);
            return -1;
        }
        // A word is no observation: read as 0 it would be fitted to. A peak or volume below 0
        // is no flow the model can give, and its logarithm is not a number.
        for (int k = 0; k < 4; ++k)
            if (!checked_double_word(words[k], read_place{file, i + 1}, kWhat[k], into[k], 0.0))
                return -1;
    }
    return 1;
}

double observed_data::compute_results(const double* peaks, const double* volumes, int id, int n,
                                      const double* values) {
    // Every measure runs even when an earlier one gave the missing sentinel. compute_cost appends
    // to the cost file on each call, and the cost, sentinel or not, is what the caller gets back.
    hmle = compute_weighted_hmle(peaks, volumes);
    rmse = compute_weighted_rmse(peaks, volumes);
    cost = compute_cost(peaks, volumes, id);
    max_peak = get_max_peak(peaks);
    max_vol = get_max_vol(volumes);
    log_error = compute_weighted_logerr(peaks, volumes);
    logs.add_log(cost, hmle, rmse, log_error, max_peak, max_vol, values, n);
    print_comparison(peaks, volumes, id);
    return cost;
}

// Both maxima start at -1. A largest observed peak of 50 and a largest volume of 1000 give
// vol_scale 0.05, which brings volume misses onto the scale of peak misses.
void observed_data::compute_weight() {
    double peak = -1.0;
    double vol = -1.0;
    for (int i = 1; i <= count; ++i) {
        if (obs_peak[i] > peak) peak = obs_peak[i];
        if (obs_vol[i] > vol) vol = obs_vol[i];
    }
    vol_scale = peak / vol;
}

double observed_data::compute_weighted_hmle(const double* peaks, const double* volumes) {
    // Only weighted lines are checked for a missing simulated value, so a missing value on an
    // unweighted line does not stop the estimate.
    if (peaks == nullptr || volumes == nullptr) return kMissing;
    compute_weight();
    // The estimator works on the logarithms of the observed peaks: a peak of 0 takes no part,
    // and without a weighted peak (volumes alone) it has nothing to measure.
    int peaks_taken = 0;
    for (int i = 1; i <= count; ++i) {
        if (peak_weight[i] > kWeighted) {
            if (peaks[i] < kNegative) return kMissing;
            if (obs_peak[i] > 0.0) ++peaks_taken;
        }
        if (vol_weight[i] > kWeighted && volumes[i] < kNegative) return kMissing;
    }
    // -1 when no weighted line has a positive observed peak, the same sentinel compute_cost
    // returns when nothing is weighted.
    if (peaks_taken == 0) return -1.0;
    return minimize_hmle(peaks, volumes);
}

// Packs the weighted, positive observed peaks into o[1..M] and their residuals (observed minus
// simulated) into r; slot 0 is a placeholder that keeps the helpers 1-based. L is the mean natural
// logarithm of the packed peaks and g[i] = ln o[i] / L, so the g average to exactly 1.
double observed_data::minimize_hmle(const double* peaks, const double*) {
    std::vector<double> o(1), r(1);
    for (int i = 1; i <= count; ++i)
        if (peak_weight[i] > kWeighted && obs_peak[i] > 0.0) {
            o.push_back(obs_peak[i]);
            r.push_back(obs_peak[i] - peaks[i]);
        }
    const int M = static_cast<int>(o.size()) - 1;
    double L = 0.0;
    for (int i = 1; i <= M; ++i)
        L += std::log(o[i]);
    L /= M;
    std::vector<double> g(M + 1), w(M + 1);
    for (int i = 1; i <= M; ++i)
        g[i] = std::log(o[i]) / L;
    // The exponent is searched on [0.1, 3.0]. w is scratch that each trial point overwrites with
    // o^(2(x-1)).
    const double x = HMLEGoldenSectionSearch(0.1, 3.0, w.data(), o.data(), r.data(), g.data(), M);
    return comp_hmle(r.data(), o.data(), x, M, L);
}

double HMLEGoldenSectionSearch(double a, double b, double* w, const double* o, const double* r,
                               const double* g, int N) {
    // R(x) refreshes the weights for x and returns |R|. R is 0 where the mean of g, weighted by w
    // r^2, equals 1.
    auto R = [&](double x) {
        computeW_t(w, o, N, x);
        return std::fabs(computeR(w, r, g, N));
    };
    // On [0.1, 3.0] the first interior points are 0.1 + 0.381966012 * 2.9 ≈ 1.2077 and 0.1 +
    // 0.618033988 * 2.9 ≈ 1.8923. Each later step keeps one of these points and evaluates only one
    // new one.
    double x1 = a + kGoldenLow * (b - a);
    double x2 = a + kGoldenHigh * (b - a);
    const double Ra = R(a), Rb = R(b);
    double R1 = R(x1), R2 = R(x2);
    const double xs[4] = {a, x1, x2, b};
    const double Rs[4] = {Ra, R1, R2, Rb};
    // The best point starts as the smallest of the four first values, with ties going to the
    // leftmost. A new point replaces it only when strictly smaller, so the result is the least |R|
    // seen, not the centre of the final bracket.
    const int first = min4(Ra, R1, R2, Rb) - 1;
    double best_x = xs[first];
    double best_R = Rs[first];
    // The bracket shrinks to about 0.618 of its width each step, so a width of 2.9 needs about 31
    // steps to fall below 1e-6.
    while (b - a > 1e-6) {
        double x_new, R_new;
        if (R1 > R2) {
            a = x1;
            x1 = x2;
            R1 = R2;
            x2 = a + kGoldenHigh * (b - a);
            R2 = R(x2);
            x_new = x2;
            R_new = R2;
        } else {
            b = x2;
            x2 = x1;
            R2 = R1;
            x1 = a + kGoldenLow * (b - a);
            R1 = R(x1);
            x_new = x1;
            R_new = R1;
        }
        if (R_new < best_R) {
            best_R = R_new;
            best_x = x_new;
        }
    }
    return best_x;
}

// With x = 1 every weight is 1 and the divisor exp(0) is 1, so the result is the mean squared
// residual. For example, residuals 2 and -4 give (4 + 16) / 2 = 10.
double comp_hmle(const double* r, const double* o, double x, int N, double L) {
    double sum = 0.0;
    for (int i = 1; i <= N; ++i)
        sum += std::pow(o[i], 2.0 * (x - 1.0)) * r[i] * r[i];
    return (sum / N) / std::exp(2.0 * (x - 1.0) * L);
}

void computeW_t(double* w, const double* o, int N, double x) {
    for (int i = 1; i <= N; ++i)
        w[i] = std::pow(o[i], 2.0 * (x - 1.0));
}

// top and bottom add the same terms; bottom also multiplies each term by g[i].
double computeR(const double* w, const double* r, const double* g, int N) {
    double top = 0.0, bottom = 0.0;
    for (int i = 1; i <= N; ++i) {
        top += w[i] * r[i] * r[i];
        bottom += g[i] * w[i] * r[i] * r[i];
    }
    return top / bottom - 1.0;
}

// min4(3, 1, 1, 2) returns 2, because the scan moves only on a strictly smaller value.
int min4(double a, double b, double c, double d) {
    int at = 1;
    double least = a;
    const double rest[3] = {b, c, d};
    for (int i = 0; i < 3; ++i)
        if (rest[i] < least) {
            least = rest[i];
            at = i + 2;
        }
    return at;
}

// Every line is checked for a missing simulated value, weighted or not. The result is the square
// root of the sum, not of the mean: a peak miss of 3 and a scaled volume miss of 4 give 5.
double observed_data::compute_weighted_rmse(const double* peaks, const double* volumes) {
    if (peaks == nullptr || volumes == nullptr) return kMissing;
    compute_weight();
    double sum = 0.0;
    for (int i = 1; i <= count; ++i) {
        if (peaks[i] < kNegative) return kMissing;
        if (peak_weight[i] > kWeighted) sum += std::pow(peaks[i] - obs_peak[i], 2);
        if (volumes[i] < kNegative) return kMissing;
        if (vol_weight[i] > kWeighted) sum += std::pow((volumes[i] - obs_vol[i]) * vol_scale, 2);
    }
    return std::sqrt(sum);
}

double observed_data::compute_weighted_logerr(const double* peaks, const double* volumes) {
    if (peaks == nullptr || volumes == nullptr) return kMissing;
    compute_weight();
    // The field itself is the accumulator, so after an early return it holds a partial sum until
    // compute_results overwrites it with the returned value.
    log_error = 0.0;
    // The scale cancels in the difference of logarithms; without observed peaks it is 0.
    const double scale = vol_scale > 0.0 && std::isfinite(vol_scale) ? vol_scale : 1.0;
    bool no_flow = false;
    for (int i = 1; i <= count; ++i) {
        if (peaks[i] < kNegative) return kMissing;
        // An observed 0 has no logarithm: the line takes no part in this term.
        if (peak_weight[i] > kWeighted && obs_peak[i] > 0.0) {
            if (peaks[i] > 0.0)
                log_error += std::fabs(std::log(peaks[i]) - std::log(obs_peak[i]));
            else
                no_flow = true;
        }
        if (volumes[i] < kNegative) return kMissing;
        if (vol_weight[i] > kWeighted && obs_vol[i] > 0.0) {
            if (volumes[i] > 0.0)
                log_error += std::fabs(std::log(scale * volumes[i]) - std::log(scale * obs_vol[i]));
            else
                no_flow = true;
        }
    }
    // A trial that gave no flow where some was observed is infinitely far off in logarithms:
    // it gets the measure's sentinel, a number a search can compare.
    return no_flow ? kMissing : log_error;
}

namespace {

// The largest simulated value with a counted weight, up to the first missing one.
double largest(const double* sim, const double* weight, int count) {
    // kNoMax comes back when sim is null, the first value is missing, or no weighted line comes
    // before the first missing value. Simulated 5, 9, missing, 20, all weighted, gives 9.
    double most = kNoMax;
    if (sim == nullptr) return most;
    for (int i = 1; i <= count; ++i) {
        if (sim[i] < kNegative) break;
        if (weight[i] > kWeighted && sim[i] > most) most = sim[i];
    }
    return most;
}

} // namespace

double observed_data::get_max_peak(const double* peaks) {
    // compute_weight is called only for its effect on vol_scale; largest does not read it.
    if (peaks != nullptr) compute_weight();
    return largest(peaks, peak_weight, count);
}

double observed_data::get_max_vol(const double* volumes) {
    if (volumes != nullptr) compute_weight();
    return largest(volumes, vol_weight, count);
}

// Each weighted term is |weight * (simulated - observed)|, divided by the observed value when that
// is positive (above 1e-16 for peaks). An observed peak of 10 with simulated 12 and weight 1 adds
// 0.2, while an observed volume of 0 with simulated 3 adds the raw 3.
double observed_data::compute_cost(const double* peaks, const double* volumes, int id) {
    if (peaks == nullptr || volumes == nullptr) return kMissing;
    gFILE out;
    // The file is reopened for append on every run. When it cannot be opened, f is null and the
    // cost is still computed without writing. Its lines hold the differences before division, and
    // an early return for a missing value leaves them without a total.
    out.open(numbered("%d_cost.out", id), "a");
    std::FILE* f = out;
    int points = 0;
    double sum = 0.0;
    for (int i = 1; i <= count; ++i) {
        if (peak_weight[i] > kWeighted) {
            const double s = peaks[i];
            if (s < kNegative) return kMissing;
            ++points;
            double d = s - obs_peak[i];
            if (f) std::fprintf(f, "p:%lf, %lf  ", s, d);
            if (obs_peak[i] > 1e-16) d /= obs_peak[i];
            sum += std::fabs(peak_weight[i] * d);
        }
        if (vol_weight[i] > kWeighted) {
            const double v = volumes[i];
            if (v < kNegative) return kMissing;
            ++points;
            double d = v - obs_vol[i];
            if (f) std::fprintf(f, "v:%lf, %lf  \n", v, d);
            if (obs_vol[i] > 0.0) d /= obs_vol[i];
            sum += std::fabs(vol_weight[i] * d);
        }
    }
    // -1 when no line has a counted weight; no total is written then.
    if (points == 0) return -1.0;
    if (f) {
        std::fprintf(f, "Total Points: %d\n", points);
        std::fprintf(f, "cost: %lf\n", sum);
        std::fputs(
            "-------------------------------------------------------------------------------\n", f);
    }
    return sum;
}

void observed_data::print_results(int id, int partition, int rank, int unused, int partitions,
                                  int runs, int runs_per_partition) {
    // Only rank 0 aggregates the partitions and only id 0 writes results_all.out, but every caller
    // empties its logs afterwards.
    if (rank == 0)
        logs.aggregate_across_partitions(partition, 0, unused, partitions, runs,
                                         runs_per_partition);
    if (id == 0) logs.print(R_ALL, "results_all.out");
    reset_log();
}

void observed_data::reset_log() {
    logs.restart_logs();
}

void observed_data::print_comparison(const double* peaks, const double* volumes, int id) {
    if (peaks == nullptr || volumes == nullptr) return;
    gFILE out;
    if (!out.open(numbered("%d_obs.log", id), "a")) return;
    // The Diff columns are observed minus simulated, the opposite sign of the differences written
    // to the cost file.
    std::fputs("-------------------------------------------------------\n", out);
    std::fputs("Event\tWeight\tObs Peak   \tSim Peak    \tDiff        \tWeight\tObs Vol     \tSim "
               "Vol     \tDiff\n",
               out);
    for (int i = 1; i <= count; ++i)
        std::fprintf(out,
                     "%-5d\t%-6.2lf\t%-12.2lf\t%-12.2lf\t%-12.2lf\t%-6.2lf\t%-12.2lf\t%-12.2lf\t%-"
                     "12.2lf\n",
                     i, peak_weight[i], obs_peak[i], peaks[i], obs_peak[i] - peaks[i],
                     vol_weight[i], obs_vol[i], volumes[i], obs_vol[i] - volumes[i]);
    std::fputs("\n\n", out);
}

// ---- Statistics of two series --------------------------------------------------------------

double compute_rmse(const double* a, const double* b, int m) {
    // The square root of the sum of squares, not of their mean, as in compute_weighted_rmse.
    double sum = 0.0;
    for (int i = 1; i <= m; ++i)
        sum += (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum);
}

double compute_AbsErr(const double* a, const double* b, int m) {
    double sum = 0.0;
    for (int i = 1; i <= m; ++i)
        sum += std::fabs(a[i] - b[i]);
    return sum;
}

double compute_log10Err(const double* a, const double* b, int m) {
    double sum = 0.0;
    for (int i = 1; i <= m; ++i)
        sum += std::log10(std::fabs(a[i] - b[i]));
    // Raising 10 to the sum of base-10 logarithms gives the product of the absolute differences:
    // differences 2 and 5 give 10.
    return std::pow(10.0, sum);
}

double compute_bias(const double* a, const double* b, int m) {
    double sum = 0.0;
    for (int i = 1; i <= m; ++i)
        sum += a[i] - b[i];
    return sum;
}

double compute_mean(const double* a, int m) {
    double sum = 0.0;
    for (int i = 1; i <= m; ++i)
        sum += a[i];
    return sum / m;
}

double compute_R2(const double* a, const double* b, int m) {
    const double ma = compute_mean(a, m), mb = compute_mean(b, m);
    double sab = 0.0, saa = 0.0, sbb = 0.0;
    for (int i = 1; i <= m; ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    // The squared correlation of a and b: sab² / (saa · sbb).
    return sab * sab / (saa * sbb);
}

double compute_E(const double* a, const double* b, int m) {
    const double ma = compute_mean(a, m);
    double num = 0.0, den = 0.0;
    for (int i = 1; i <= m; ++i) {
        num += (a[i] - b[i]) * (a[i] - b[i]);
        den += (a[i] - ma) * (a[i] - ma);
    }
    // 1 when b equals a everywhere, and 0 when the squared errors equal the spread of a about its
    // own mean, as when b is that mean throughout.
    return 1.0 - num / den;
}

double compute_d(const double* a, const double* b, int m) {
    const double ma = compute_mean(a, m);
    double num = 0.0, den = 0.0;
    for (int i = 1; i <= m; ++i) {
        num += (a[i] - b[i]) * (a[i] - b[i]);
        const double s = std::fabs(a[i] - ma) + std::fabs(b[i] - ma);
        den += s * s;
    }
    // Each denominator term (|a - mean| + |b - mean|)² is at least the matching squared error, so
    // whenever the denominator is not 0 the result is at least 0.
    return 1.0 - num / den;
}
