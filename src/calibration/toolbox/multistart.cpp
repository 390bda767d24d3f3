/*
 * Runs the -ms mode in two passes over one table of N starts. The first pass draws each start from
 * a state seeded by setting 1, writes its natural values to parameters.prn and its seed to
 * RandomNumberSeeds.prn, then evaluates it with NOPTMAX at 0 and tabulates the result. The second
 * pass loads each stored start back into the control data and runs a full search from it, in draw
 * order.
 */
#include "calibration/toolbox/multistart.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/global_search.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/repulsion.h"
#include "calibration/toolbox/sampling.h"

namespace {

constexpr tb_global_mode kMode = {calibration_msg::kMsBanner, "ms.in", "slm_qel_ms1.rec",
                                  calibration_msg::kMsPrediction};

int multistart(tb_global_case* g) {
    PESTControlFile* c = &g->c;
    unsigned seed_setting = 0;
    int n = 0;
    if (!tb_setting_seed(*g, 1, "the random seed", &seed_setting)) return 1;
    if (!tb_setting_int(*g, 2, "the number of samples N", &n)) return 1;
    // N = 0 is accepted: both loops are skipped, and the record gets the search heading but no
    // pre-run heading or rows.
    if (n < 0)
        return tb_setting_refuse(*g, 2, "the number of samples N", g->settings[1], "0 or more");
    FILE* fp = g->record;
    FILE* values = g->values = tb_create("parameters.prn");
    if (!values) return 1;
    g->seeds = tb_create("RandomNumberSeeds.prn");
    if (!g->seeds) return 1;

    tb_point_table samples(c->NPAR, n);
    // Row 0 is unused because samples are numbered 1..n.
    std::vector<std::vector<double>> start_phi(n + 1, std::vector<double>(c->NOBSGP + 1, 0.0));
    const int noptmax = c->NOPTMAX;
    const double rlambda1 = c->RLAMBDA1;
    // The iteration limit and starting lambda are saved here; NOPTMAX stays 0 for the whole first
    // pass and is put back before any search.
    c->NOPTMAX = 0;
    std::uint64_t state = seed_setting;
    for (int i = 1; i <= n; ++i) {
        long seed;
        tb_draw_sample(c, &state, SEEDS_AFTER, g->seeds, &seed);
        for (int j = 1; j <= c->NPAR; ++j)
            std::fprintf(values, "%.12E\t", tb_natural(c->params[j], c->params[j].PARVAL1));
        std::fprintf(values, "\n");
        if (const int status = tb_evaluate_sample(g, &samples, i, &start_phi[i])) return status;
        // The head is written only after sample 1 has been evaluated, so a failure on that sample
        // leaves the record without it.
        if (i == 1) {
            std::fprintf(fp, "%s", calibration_msg::kMsHead);
            std::fprintf(fp, calibration_msg::kGsSeedLine, seed_setting);
            std::fprintf(fp, calibration_msg::kGsPreRuns, n);
            std::fprintf(fp, calibration_msg::kGsControlName, g->names.caseName.c_str());
            std::fprintf(fp, "%s", calibration_msg::kGsPreResults);
            tb_write_table_head(fp, c, true);
        }
        tb_write_sample_row(fp, c, samples.column(i), calibration_msg::kGsValue, start_phi[i]);
    }
    c->NOPTMAX = noptmax;

    std::fprintf(fp, "%s", calibration_msg::kGsCtResults);
    for (int i = 1; i <= n; ++i) {
        // The saved lambda is restored before every search, so each one starts from the control
        // file's RLAMBDA1 rather than from what the previous search left.
        c->RLAMBDA1 = rlambda1;
        samples.load(i, c);
        if (const int status = tb_run_gml(g)) return status;
        std::fprintf(fp, calibration_msg::kGsCtRun, i);
        tb_write_search_result(fp, c, samples.column(i), start_phi[i].data(),
                               calibration_msg::kGsRow, calibration_msg::kGsRow);
        std::fprintf(fp, "\n\n");
    }
    return 0;
}

} // namespace

int ms_qel(int argc, char** argv) {
    tb_global_case g;
    if (tb_global_start(argc, argv, kMode, &g)) return 1;
    return multistart(&g);
}
