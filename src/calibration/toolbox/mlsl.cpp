/*
 * Runs a multilevel single-linkage global search. Each iteration draws N more parameter sets and
 * evaluates them, then sorts every set drawn so far by total phi and keeps the lowest fraction
 * gamma. From each kept set that passes the candidate tests it starts a Gauss-Marquardt-Levenberg
 * local search through GML_MLSL. read_settings reads and checks the eleven settings. mlsl_search
 * holds the tables of samples, minima, start points and local iterates, all sized from those
 * settings. A search ending within 1e-6 of a known minimum is not stored as a new minimum. The run
 * stops on one of five rules, writes a summary and runs the best set once more.
 */
#include "calibration/toolbox/mlsl.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/global_numerics.h"
#include "calibration/toolbox/global_search.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/repulsion.h"
#include "calibration/toolbox/sampling.h"

namespace {

constexpr tb_global_mode kMode = {calibration_msg::kMlslBanner, "mlsl.in", "slm_qel_mlsl.rec",
                                  calibration_msg::kMs2Prediction};
// Marks best_ and level_best_ as not yet set, and fills the per-group phi columns of local-search
// iterates, for which no group phis are kept.
constexpr double kUnset = -999.999;

struct mlsl_settings {
    int n = 0;
    double gamma = 0.0, sigma = 0.0, end_distance = 0.0;
    std::string word;
    unsigned seed = 0;
    int max_iterations = 0, max_searches = 0, searches_no_gain = 0, iterations_no_gain = 0;
    double f = 0.0;
};

// Returns 1 at the first setting that cannot be read or is refused; settings are numbered 1 to 11
// as the tb_setting calls pass them.
int read_settings(tb_global_case* g, mlsl_settings* s, int* use) {
    static const char* const what[11] = {"the sample size N",
                                         "the reduction fraction gamma",
                                         "sigma",
                                         "the end-point distance",
                                         "the seed mode",
                                         "the random seed",
                                         "the maximum number of iterations",
                                         "the maximum number of local searches",
                                         "the local searches without improvement",
                                         "the iterations without improvement",
                                         "the improvement fraction f"};
    PESTControlFile* c = &g->c;
    if (!tb_setting_int(*g, 1, what[0], &s->n) || !tb_setting_real(*g, 2, what[1], &s->gamma) ||
        !tb_setting_real(*g, 3, what[2], &s->sigma) ||
        !tb_setting_real(*g, 4, what[3], &s->end_distance))
        return 1;
    std::printf("%s", calibration_msg::kGsSeedsIntro);
    if (!tb_setting_word(*g, 5, what[4], &s->word) || !tb_setting_seed(*g, 6, what[5], &s->seed) ||
        !tb_setting_int(*g, 7, what[6], &s->max_iterations) ||
        !tb_setting_int(*g, 8, what[7], &s->max_searches) ||
        !tb_setting_int(*g, 9, what[8], &s->searches_no_gain) ||
        !tb_setting_int(*g, 10, what[9], &s->iterations_no_gain) ||
        !tb_setting_real(*g, 11, what[10], &s->f))
        return 1;
    // The tables are sized by these; a reduction outside (0, 1] keeps no set or more than drawn.
    if (s->n < 1) return tb_setting_refuse(*g, 1, what[0], g->settings[0], "1 or more");
    if (!(s->gamma > 0.0 && s->gamma <= 1.0))
        return tb_setting_refuse(*g, 2, what[1], g->settings[1], "above 0 and at most 1");
    if (s->max_iterations < 1)
        return tb_setting_refuse(*g, 7, what[6], g->settings[6], "1 or more");
    if (s->max_searches < 1) return tb_setting_refuse(*g, 8, what[7], g->settings[7], "1 or more");
    // The sample, minimum and iterate tables hold these products of settings.
    constexpr long long kTableMax = 1000000;
    // Samples accumulate over up to max_iterations iterations of n draws each; for example, n 1000
    // allows at most 1000 iterations.
    if (static_cast<long long>(s->max_iterations) * s->n > kTableMax)
        return tb_setting_refuse(*g, 7, what[6], g->settings[6],
                                 "at most 1000000 divided by the sample size");
    // The minima and start tables are sized max_searches times n as well.
    if (static_cast<long long>(s->max_searches) * s->n > kTableMax)
        return tb_setting_refuse(*g, 8, what[7], g->settings[7],
                                 "at most 1000000 divided by the sample size");
    // The iterate table holds NOPTMAX + 1 columns per local search.
    if (c->NOPTMAX >= 1 &&
        static_cast<long long>(s->max_searches) * (static_cast<long long>(c->NOPTMAX) + 1) >
            kTableMax)
        return tb_setting_refuse(*g, 8, what[7], g->settings[7],
                                 "at most 1000000 divided by NOPTMAX + 1");
    if (c->NOPTMAX < 1) {
        std::printf(calibration_msg::kGsNoptmaxRange, c->controlFile.c_str(), c->NOPTMAX,
                    g->settings_name.c_str());
        return 1;
    }
    // The control file carries these four settings; alphak receives only the control file and the
    // count of sets.
    c->mlslSampleSize = s->n;
    c->mlslReduction = s->gamma;
    c->mlslSigma = s->sigma;
    c->mlslEndPointDistance = s->end_distance;
    return tb_open_seeds(g, s->word, use) ? 0 : 1;
}

class mlsl_search {
  public:
    // Tables are sized once from the checked settings; the phi vectors have one extra slot because
    // sets are numbered from 1.
    mlsl_search(tb_global_case* g, const mlsl_settings& s, int use)
        : g_(g), c_(&g->c), s_(s), use_(static_cast<tb_seeds_use>(use)), fp_(g->record),
          samples_(c_->NPAR, s.max_iterations * s.n),
          sample_phi_(static_cast<size_t>(s.max_iterations) * s.n + 1,
                      std::vector<double>(c_->NOBSGP + 1, 0.0)),
          minima_(c_->NPAR, s.max_searches * s.n),
          minimum_phi_(static_cast<size_t>(s.max_searches) * s.n + 1, 0.0),
          starts_(c_->NPAR, s.max_searches * s.n),
          iterates_(c_->NPAR, s.max_searches * (c_->NOPTMAX + 1)),
          iterate_phi_(static_cast<size_t>(s.max_searches) * (c_->NOPTMAX + 1) + 1, 0.0),
          best_values_(c_->NPAR, 1) {}

    int run() {
        write_head();
        // Every local search starts from this lambda, whatever earlier searches left in RLAMBDA1.
        rlambda1_ = c_->RLAMBDA1;
        state_ = s_.seed;
        int status = 0;
        // Iterations continue until one fails or sets stop_; k_ is the iteration number the
        // summary reports.
        for (k_ = 1;; ++k_) {
            status = iteration();
            if (status || stop_ != 0) break;
        }
        summary(status == 0);
        // The case's files end on the last model run, a drawn set or a search that need not
        // be the best: the best set found is run once more.
        if (status == 0) status = tb_run_best(g_, best_set());
        return status;
    }

  private:
    void write_head() {
        std::fprintf(fp_, "%s", calibration_msg::kMlslHead);
        std::fprintf(fp_, calibration_msg::kGsSeedLine, s_.seed);
        std::fprintf(fp_, calibration_msg::kMlslSampleSize, s_.n);
        std::fprintf(fp_, calibration_msg::kMlslReduction, s_.gamma);
        std::fprintf(fp_, calibration_msg::kMlslSigma, s_.sigma);
        std::fprintf(fp_, calibration_msg::kMlslMaxIterations, s_.max_iterations);
        std::fprintf(fp_, calibration_msg::kMlslMaxSearches, s_.max_searches);
        std::fprintf(fp_, calibration_msg::kMlslSearchesNoImprovement, s_.searches_no_gain);
        std::fprintf(fp_, calibration_msg::kMlslIterationsNoImprovement, s_.iterations_no_gain);
        std::fprintf(fp_, calibration_msg::kGsFraction, s_.f);
        std::fprintf(fp_, calibration_msg::kGsControlName, g_->names.caseName.c_str());
    }

    int sampling() {
        const int noptmax = c_->NOPTMAX;
        // NOPTMAX is 0 for the draws and set back after the last one.
        c_->NOPTMAX = 0;
        for (int i = 1; i <= s_.n; ++i) {
            long seed;
            tb_draw_sample(c_, &state_, use_, g_->seeds, &seed);
            // kn_ numbers sets across all iterations: with n 10, iteration 2 fills sets 11 to 20.
            ++kn_;
            if (const int status = tb_evaluate_sample(g_, &samples_, kn_, &sample_phi_[kn_]))
                return status;
            if (i == 1) {
                std::fprintf(fp_, calibration_msg::kMlslSampling, k_);
                tb_write_table_head(fp_, c_, true);
            }
            tb_write_sample_row(fp_, c_, samples_.column(kn_), calibration_msg::kGsValue,
                                sample_phi_[kn_]);
        }
        std::fprintf(fp_, "\n");
        calls_ += s_.n;
        c_->NOPTMAX = noptmax;
        return 0;
    }

    int iteration() {
        if (const int status = sampling()) return status;
        // Totals of every set drawn so far, so earlier iterations' sets compete with the new ones.
        std::vector<double> totals(kn_ + 1, 0.0);
        for (int j = 1; j <= kn_; ++j)
            totals[j] = sample_phi_[j][0];
        order_.assign(kn_ + 1, 0);
        // order_[1..kn_] lists the sets by ascending total phi, with order_[1] the lowest.
        indexx(kn_, totals.data(), order_.data());
        // For example, 20 sets and gamma 0.25 keep the 5 lowest.
        const int reduced = static_cast<int>(std::floor(kn_ * s_.gamma));
        for (int r = 1; r <= reduced; ++r) {
            if (r == 1) {
                std::fprintf(fp_, calibration_msg::kMlslReduced, k_);
                tb_write_table_head(fp_, c_, false);
            }
            tb_write_adjustable(fp_, c_, samples_.column(order_[r]), calibration_msg::kGsValue);
            std::fprintf(fp_, calibration_msg::kGsValue, totals[order_[r]]);
            std::fprintf(fp_, "\n");
        }
        double alpha = 0.0;
        // alpha is the critical distance the candidate tests use, computed from the control file
        // and kn_.
        alphak(c_, kn_, &alpha);
        std::fprintf(fp_, calibration_msg::kMlslAlpha, k_, alpha);

        // Reset each iteration so that after_candidates sees only this iteration's searches; it
        // stays 1e300 when none ran.
        iteration_best_ = 1e300;
        for (int r = 1; r <= reduced; ++r) {
            if (!accepted(r, reduced, alpha)) continue;
            if (const int status = local_search(r)) return status;
            if (bookkeeping()) break;
        }
        after_candidates();
        return 0;
    }

    // The candidate tests of member r; every rejection is written.
    bool accepted(int r, int reduced, double alpha) {
        const double* x = samples_.column(order_[r]);
        const double phi = sample_phi_[order_[r]][0];
        bool accept = true;
        // Rejected when a lower-phi member of the reduced sample lies within alpha; each such
        // neighbour writes its own line.
        for (int j = 1; j <= reduced; ++j) {
            if (j == r) continue;
            if (tb_distance(c_, x, samples_.column(order_[j])) <= alpha &&
                sample_phi_[order_[j]][0] < phi) {
                accept = false;
                std::fprintf(fp_, calibration_msg::kMlslNoLsNeighbour, r, j);
            }
        }
        // Rejected when a known minimum within alpha has a lower phi.
        if (accept)
            for (int j = 1; j <= minima_count_; ++j)
                if (tb_distance(c_, x, minima_.column(j)) <= alpha && minimum_phi_[j] < phi) {
                    accept = false;
                    std::fprintf(fp_, calibration_msg::kMlslNoLsMinimum, r);
                }
        // Rejected when any known minimum lies closer than end_distance, whatever its phi.
        if (accept)
            for (int j = 1; j <= minima_count_; ++j)
                if (tb_distance(c_, x, minima_.column(j)) < s_.end_distance) {
                    accept = false;
                    std::fprintf(fp_, calibration_msg::kMlslNoLsEndPoint, r, s_.end_distance);
                }
        // Rejected when the set already served as a start, to within 1e-8.
        if (accept)
            for (int j = 1; j <= searches_; ++j)
                if (tb_distance(c_, x, starts_.column(j)) < 1e-8) {
                    accept = false;
                    std::fprintf(fp_, calibration_msg::kMlslNoLsStart, r);
                }
        return accept;
    }

    int local_search(int r) {
        const int set = order_[r];
        std::fprintf(fp_, calibration_msg::kMlslLsStart, r, k_);
        c_->RLAMBDA1 = rlambda1_;
        // The counters move before the search runs; on failure they stay moved, and a minimum that
        // proves not new gives its slot back.
        ++searches_;
        ++minima_count_;
        ++column_;
        // The sample set becomes the current values, stored as the first iterate and as this
        // search's start.
        samples_.load(set, c_);
        iterates_.store(column_, c_);
        starts_.store(searches_, c_);
        int runs = 0;
        const int first = column_;
        // GML_MLSL stores further iterates after column_ and leaves column_ at the last one, so
        // first..last spans this search's iterates.
        const int status =
            GML_MLSL(g_->argc, g_->argv, c_, &g_->names, g_->files.rec, g_->files.sen,
                     g_->files.mtt, g_->files.par, &g_->tables.templates, &g_->tables.instructions,
                     &iterates_, &iterate_phi_, &column_, &runs);
        calls_ += runs;
        if (status) return status;
        const int last = column_;

        std::vector<double> end(c_->NPAR + 1, 0.0);
        for (int j = 1; j <= c_->NPAR; ++j)
            end[j] = c_->params[j].PARVAL1;
        bool is_new = true;
        // Compared only with earlier minima; slot minima_count_ belongs to this search and is
        // still unfilled.
        if (minima_count_ > 1)
            for (int j = 1; j < minima_count_; ++j)
                if (tb_distance(c_, end.data(), minima_.column(j)) < 1e-6) is_new = false;
        // Set before the new-or-old decision, so bookkeeping uses it in both cases.
        phi_ = tb_total_phi(c_);
        const double* start = samples_.column(set);
        // An old minimum writes its result but no iterate table.
        if (!is_new) {
            --minima_count_;
            std::fprintf(fp_, "%s", calibration_msg::kMlslNotNew);
            std::fprintf(fp_, calibration_msg::kMlslResultsOld, k_);
            write_result(start, sample_phi_[set].data(), runs);
            return 0;
        }
        minima_.store(minima_count_, c_);
        minimum_phi_[minima_count_] = phi_;
        std::fprintf(fp_, calibration_msg::kMlslResultsNew, minima_count_, k_);
        write_result(start, sample_phi_[set].data(), runs);
        std::fprintf(fp_, calibration_msg::kMlslUpgradeVectors, minima_count_, k_);
        for (int col = first; col <= last; ++col) {
            tb_write_adjustable(fp_, c_, iterates_.column(col), calibration_msg::kGsValue);
            std::fprintf(fp_, calibration_msg::kGsValue, iterate_phi_[col]);
            for (int j = 1; j <= c_->NOBSGP; ++j)
                std::fprintf(fp_, calibration_msg::kGsValue, kUnset);
            std::fprintf(fp_, "\n");
        }
        std::fprintf(fp_, "\n\n");
        return 0;
    }

    void write_result(const double* start, const double* start_phi, int runs) {
        tb_write_search_result(fp_, c_, start, start_phi, calibration_msg::kGsRow,
                               calibration_msg::kGsRow);
        std::fprintf(fp_, "\n\n");
        std::fprintf(fp_, calibration_msg::kMlslRuns, runs);
        std::fprintf(fp_, calibration_msg::kGsCallsSoFar, calls_);
        std::fprintf(fp_, "\n\n\n\n");
    }

    // After a local search with end objective phi_ (its end point still in the record): true
    // when the candidate phase ends.
    bool bookkeeping() {
        if (phi_ < iteration_best_) iteration_best_ = phi_;
        // From the second search on, a gain needs a phi below (1 - f) times the best so far: with
        // best 100 and f 0.01, below 99; otherwise the count of searches without gain grows.
        if (searches_ > 1) {
            if (phi_ < (1.0 - s_.f) * best_)
                searches_no_gain_ = 0;
            else
                ++searches_no_gain_;
        }
        // The first search always sets best_, replacing the kUnset marker.
        if (searches_ == 1 || phi_ < best_) {
            best_ = phi_;
            best_search_ = searches_;
            best_values_.store(1, c_);
        }
        // Compared for equality: a setting of 0 ends the phase after the first search, and a
        // negative one never ends it this way.
        if (searches_no_gain_ == s_.searches_no_gain) {
            stop_ = 1;
            return true;
        }
        if (searches_ >= s_.max_searches) {
            stop_ = 2;
            return true;
        }
        return false;
    }

    void after_candidates() {
        // After iteration 1, level_best_ takes the best phi found so far when a search ran.
        if (k_ == 1 && searches_ > 0 && level_best_ == kUnset) level_best_ = best_;
        // A later iteration gains only when its best end phi beats (1 - f) times level_best_; an
        // iteration with no search keeps 1e300 and counts as no gain.
        if (k_ > 1) {
            if (iteration_best_ < (1.0 - s_.f) * level_best_)
                iterations_no_gain_ = 0;
            else
                ++iterations_no_gain_;
            if (iteration_best_ < level_best_) level_best_ = iteration_best_;
        }
        // Rule 5 returns at once and so takes precedence over rules 3 and 4; rule 4 is set after
        // rule 3 and overrides it.
        if (iterations_no_gain_ == s_.iterations_no_gain) {
            stop_ = 5;
            return;
        }
        // tb_bayes_stop receives the unfloored product kn_ times gamma and the count of distinct
        // minima.
        if (tb_bayes_stop(kn_ * s_.gamma, minima_count_)) stop_ = 3;
        if (k_ >= s_.max_iterations) stop_ = 4;
    }

    // The end point of the best local search; with none made, the best set drawn.
    const double* best_set() const {
        // order_[1] is the lowest-phi set of the last sort.
        return searches_ > 0 ? best_values_.column(1) : samples_.column(order_[1]);
    }

    // The closing summary; the stop reason's line only after a search that did not fail.
    void summary(bool with_reason) {
        std::fprintf(fp_, "%s", calibration_msg::kGsGlobalResults);
        std::fprintf(fp_, calibration_msg::kMlslSearchCount, searches_);
        std::fprintf(fp_, calibration_msg::kMlslMinimaCount, minima_count_);
        std::fprintf(fp_, calibration_msg::kMlslIterationCount, k_);
        std::fprintf(fp_, calibration_msg::kGsBestPhi, best_);
        std::fprintf(fp_, calibration_msg::kMlslBestRun, best_search_);
        std::fprintf(fp_, calibration_msg::kMlslTotalCalls, calls_);
        if (!with_reason || stop_ == 0) return;
        // kMlslStop holds one line per stop reason 1 to 5; number[stop_] is the value each line
        // prints, 0 for reason 3.
        const char* line = calibration_msg::kMlslStop[stop_ - 1];
        const int number[6] = {0, searches_no_gain_, searches_,
                               0, s_.max_iterations, iterations_no_gain_};
        std::fprintf(fp_, line, number[stop_]);
    }

    tb_global_case* g_;
    PESTControlFile* c_;
    const mlsl_settings s_;
    const tb_seeds_use use_;
    FILE* fp_;
    tb_point_table samples_;
    std::vector<std::vector<double>> sample_phi_; // 0 the total, g the groups, per set
    tb_point_table minima_;
    std::vector<double> minimum_phi_;
    tb_point_table starts_;
    tb_point_table iterates_;
    std::vector<double> iterate_phi_;
    std::vector<int> order_;
    tb_point_table best_values_; // the end point of the best local search
    // Random state for the draws, seeded from the seed setting in run.
    std::uint64_t state_ = 0;
    double rlambda1_ = 0.0;
    // kn_ counts sets drawn over all iterations, column_ is the last used column of iterates_, and
    // minima_count_ is the number of distinct minima stored.
    int k_ = 0, kn_ = 0, calls_ = 0, searches_ = 0, minima_count_ = 0, column_ = 0;
    int searches_no_gain_ = 0, iterations_no_gain_ = 0, stop_ = 0, best_search_ = 0;
    // best_ is the lowest end phi of any search; level_best_ is the reference for judging whether
    // an iteration gained.
    double phi_ = 0.0, best_ = kUnset, level_best_ = kUnset, iteration_best_ = 1e300;
};

int mlsl(tb_global_case* g) {
    mlsl_settings s;
    int use = SEEDS_NONE;
    // Settings are read and checked before any table is allocated.
    if (const int status = read_settings(g, &s, &use)) return status;
    mlsl_search search(g, s, use);
    return search.run();
}

} // namespace

// Returns 1 when the case cannot be started, else the status of the search.
int mlsl_qel(int argc, char** argv) {
    tb_global_case g;
    if (tb_global_start(argc, argv, kMode, &g)) return 1;
    return mlsl(&g);
}
