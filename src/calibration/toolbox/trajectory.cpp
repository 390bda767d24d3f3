/*
 * Runs the -tr global mode. It reads six settings, then evaluates N random samples with NOPTMAX
 * set to 0 and ranks them by total phi. It then runs up to M searches through GML_MS2, the first
 * from the best sample and each later one from the sample tb_trajectory_start picks. One points
 * table holds every search's start point and the points GML_MS2 appends, and the shared count
 * tracks its filled columns. The run stops early after P searches in a row without enough
 * improvement, and writes its tables to the record file.
 */
#include "calibration/toolbox/trajectory.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/global_numerics.h"
#include "calibration/toolbox/global_search.h"
#include "calibration/toolbox/repulsion.h"
#include "calibration/toolbox/sampling.h"

namespace {

constexpr tb_global_mode kMode = {calibration_msg::kTrBanner, "tr.in", "slm_qel_ms2.rec",
                                  calibration_msg::kMs2Prediction};

struct tr_settings {
    std::string word;
    unsigned seed = 0;
    int n = 0, m = 0, p = 0;
    double f = 0.0;
};

// Settings are read in order as positions 1 to 6. A refusal reports the position, the setting's
// name and the text it was given. Only the word length and the signs of N and M are checked here.
int read_settings(tb_global_case* g, tr_settings* s, int* use) {
    std::printf("%s", calibration_msg::kGsSeedsIntro);
    const char* what[6] = {"the seed mode",
                           "the random seed",
                           "the number of samples N",
                           "the number of searches M",
                           "the searches without improvement P",
                           "the improvement fraction f"};
    if (!tb_setting_word(*g, 1, what[0], &s->word)) return 1;
    // The seed mode is a word of at most 23 characters.
    if (s->word.size() > 23)
        return tb_setting_refuse(*g, 1, what[0], s->word, "at most 23 characters long");
    if (!tb_setting_seed(*g, 2, what[1], &s->seed) || !tb_setting_int(*g, 3, what[2], &s->n) ||
        !tb_setting_int(*g, 4, what[3], &s->m) || !tb_setting_int(*g, 5, what[4], &s->p) ||
        !tb_setting_real(*g, 6, what[5], &s->f))
        return 1;
    if (s->n < 0) return tb_setting_refuse(*g, 3, what[2], g->settings[2], "0 or more");
    if (s->m < 0) return tb_setting_refuse(*g, 4, what[3], g->settings[3], "0 or more");
    // Only the N samples can be candidates.
    s->m = std::min(s->m, s->n);
    return tb_open_seeds(g, s->word, use) ? 0 : 1;
}

int trajectory(tb_global_case* g) {
    PESTControlFile* c = &g->c;
    tr_settings set;
    int use = SEEDS_NONE;
    if (const int status = read_settings(g, &set, &use)) return status;
    const int n = set.n, m = set.m;
    FILE* fp = g->record;

    tb_point_table samples(c->NPAR, n);
    // Row k holds sample k's total phi at index 0 and the phi of observation groups 1..NOBSGP
    // after it; row 0 is unused.
    std::vector<std::vector<double>> start_phi(n + 1, std::vector<double>(c->NOBSGP + 1, 0.0));
    const int noptmax = c->NOPTMAX;
    const double rlambda1 = c->RLAMBDA1;
    // NOPTMAX and the initial lambda are saved. NOPTMAX is zeroed so that each sample gets a
    // single evaluation, as NOPTMAX 0 means in PEST, and it is restored once sampling ends.
    c->NOPTMAX = 0;
    std::uint64_t state = set.seed;
    // The call count starts with the N sampling runs, and each search adds the runs GML_MS2
    // reports.
    int calls = n;
    for (int k = 1; k <= n; ++k) {
        long seed;
        tb_draw_sample(c, &state, static_cast<tb_seeds_use>(use), g->seeds, &seed);
        if (const int status = tb_evaluate_sample(g, &samples, k, &start_phi[k])) return status;
        // The header and settings are written only once, just before the first sample's row.
        if (k == 1) {
            std::fprintf(fp, "%s", calibration_msg::kTrHead);
            std::fprintf(fp, calibration_msg::kGsSeedLine, set.seed);
            std::fprintf(fp, calibration_msg::kGsPreRuns, n);
            std::fprintf(fp, calibration_msg::kTrMaxRuns, m);
            std::fprintf(fp, calibration_msg::kTrNoImprovementRuns, set.p);
            std::fprintf(fp, calibration_msg::kGsFraction, set.f);
            std::fprintf(fp, calibration_msg::kGsControlName, g->names.caseName.c_str());
            std::fprintf(fp, "%s", calibration_msg::kGsPreResults);
            tb_write_table_head(fp, c, true);
        }
        tb_write_sample_row(fp, c, samples.column(k), calibration_msg::kTrSampleValue,
                            start_phi[k]);
    }
    c->NOPTMAX = noptmax;

    std::vector<double> totals(n + 1, 0.0);
    for (int k = 1; k <= n; ++k)
        totals[k] = start_phi[k][0];
    std::vector<int> ranking(n + 1, 0);
    // indexx ranks in ascending order, so totals {_, 5, 2, 9} give ranking {_, 2, 1, 3}, and
    // ranking[1] is the sample with the lowest phi.
    indexx(n, totals.data(), ranking.data());
    std::vector<int> used;
    // A start point per search and at most NOPTMAX - 1 points each search appends.
    tb_point_table points(c->NPAR, m * (std::max(noptmax, 0) + 1));
    int count = 0;
    std::fprintf(fp, "%s", calibration_msg::kGsCtResults);

    // The placeholder is never compared, because the first search always sets best.
    double best = -999.999;
    int best_search = 0, no_improvement = 0;
    for (int k = 1; k <= m; ++k) {
        // Each search starts from the control file's initial lambda, whatever the previous search
        // left in the record.
        c->RLAMBDA1 = rlambda1;
        const int start =
            k == 1 ? ranking[1] : tb_trajectory_start(c, samples, points, count, ranking, used, m);
        // The start point takes the next column, and GML_MS2 appends its points after it through
        // &count. Later starts and the repulsion therefore see every point visited.
        ++count;
        for (int j = 1; j <= c->NPAR; ++j)
            points.column(count)[j] = samples.column(start)[j];
        // The chosen sample's values become the parameters' starting values for the search.
        samples.load(start, c);
        used.push_back(start);
        int runs = 0;
        const int status = GML_MS2(g->argc, g->argv, c, &g->names, g->files.rec, g->files.sen,
                                   g->files.mtt, g->files.par, &g->tables.templates,
                                   &g->tables.instructions, &points, &count, &runs);
        // Runs are counted before the status check, so a failed search's runs still add to the
        // total.
        calls += runs;
        if (status) return status;
        const double total = tb_total_phi(c);
        std::fprintf(fp, calibration_msg::kGsCtRun, k);
        tb_write_search_result(fp, c, samples.column(start), start_phi[start].data(),
                               calibration_msg::kTrRow, calibration_msg::kTrObjectiveRow);
        std::fprintf(fp, "\n\n");
        std::fprintf(fp, calibration_msg::kTrRuns, runs);
        std::fprintf(fp, calibration_msg::kGsCallsSoFar, calls);
        std::fprintf(fp, "\n\n\n\n");
        // The test uses the best total from before this search. With best 100 and f = 0.05 the
        // total must fall below 95 to reset the counter. A total of 97 still becomes the new best
        // but counts as no improvement.
        if (k > 1) {
            if (total < (1.0 - set.f) * best)
                no_improvement = 0;
            else
                ++no_improvement;
        }
        if (k == 1 || total < best) {
            best = total;
            best_search = k;
        }
        // With P = 0 the loop stops after the first search, because the counter is still 0. A
        // negative P never matches, so all M searches run.
        if (no_improvement == set.p) break;
    }
    std::fprintf(fp, "%s", calibration_msg::kGsGlobalResults);
    std::fprintf(fp, calibration_msg::kGsBestPhi, best);
    std::fprintf(fp, calibration_msg::kTrBestRun, best_search);
    return 0;
}

} // namespace

// A failed start gives 1; otherwise trajectory's status is returned.
int tr_qel(int argc, char** argv) {
    tb_global_case g;
    if (tb_global_start(argc, argv, kMode, &g)) return 1;
    return trajectory(&g);
}
