/*
 * Runs the Gauss-Marquardt-Levenberg search as one object whose run() fixes the order of its
 * steps. set_up fills the prior rows and squared weights, and first_run evaluates the starting
 * values unless a "/r" restart skips it. iterate then repeats top-of-iteration bookkeeping, the
 * stop tests, the Jacobian and the lambda search, and closing_statistics writes the covariance
 * report. All steps share one slm_search_state; a failing step sets its status and every later
 * step checks it. A gml_policy is consulted at fixed points (start, iteration top, stop test,
 * end), so variants change behaviour without copying the loop.
 */
#include "calibration/toolbox/gml.h"

#include <cmath>
#include <cstring>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/dense.h"
#include "calibration/toolbox/final_report.h"
#include "calibration/toolbox/jacobian.h"
#include "calibration/toolbox/lambda.h"
#include "calibration/toolbox/lambda_search.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/restart.h"
#include "calibration/toolbox/run_record.h"
#include "calibration/toolbox/screen_record.h"
#include "calibration/toolbox/sensitivity.h"

namespace {

// A value this close to a bound is put on it at the top of an iteration.
constexpr double kOnBound = 1e-8;

// Matrices here are 1-based: rows 1..rows and columns 1..cols are copied, and row 0 and column 0
// are left untouched.
void copy_matrix(double** from, double** to, int rows, int cols) {
    for (int i = 1; i <= rows; ++i)
        for (int j = 1; j <= cols; ++j)
            to[i][j] = from[i][j];
}

class search {
  public:
    search(PESTControlFile* c, const gml_files& f, gml_policy* policy)
        : c_(c), f_(f), policy_(policy) {
        // The state is built from the control record in the constructor and released in the
        // destructor, so every way out of run() frees it.
        slm_search_start(c, &s_);
    }
    ~search() { slm_search_end(&s_); }
    search(const search&) = delete;
    search& operator=(const search&) = delete;

    int run() {
        set_up();
        // A restart is signalled by "/r" as the third argument; it skips the first run and lets
        // iterate() read the restart file instead.
        const bool restart = f_.argc > 3 && std::strcmp(f_.argv[3], "/r") == 0;
        if (!restart) first_run();
        // With NOPTMAX 0 the search stops after the first run: there is no iteration, and
        // closing_statistics skips the covariance work.
        if (s_.status == 0 && c_->NOPTMAX != 0) iterate(restart);
        closing_statistics();
        policy_->finished(c_, &s_);
        return s_.status;
    }

  private:
    void set_up() {
        // Whether any adjustable parameter's group may go over to three-point derivatives.
        tb_each_adjustable(c_, [&](int i, int) {
            // Once one group allows the switch, the remaining parameters are skipped; for each
            // parameter only the first group with its group name is examined.
            if (s_.switch_available) return;
            for (int g = 1; g <= c_->NPARGP; ++g)
                if (c_->groups[g].PARGPNME == c_->params[i].PARGP) {
                    if (c_->groups[g].FORCEN == "switch") s_.switch_available = 1;
                    break;
                }
        });
        IndexMapping(c_, s_.index_map);
        c_->numInsensitive = 0;
        for (int i = 1; i <= c_->NPAR; ++i) {
            PESTParameter& p = c_->params[i];
            p.atUpperBound = p.atLowerBound = p.frozen = p.insensitive = 0;
            p.compositeSensitivity = 0.0;
            // best_values starts at the control record's values, so a search that never improves
            // still has a set to return.
            s_.best_values[i] = p.PARVAL1;
        }
        const int n = c_->numAdjustable, m = c_->NOBS;
        // Prior rows sit below the m observation rows: prior equation k is row m + k of both
        // Jacobians. Its factors also go to s_.prior, which is zeroed first so that absent terms
        // read 0.
        if (c_->NPRIOR > 0) {
            for (int k = 1; k <= c_->NPRIOR; ++k)
                for (int j = 1; j <= n; ++j)
                    s_.prior[k][j] = 0.0;
            for (int k = 1; k <= c_->NPRIOR; ++k) {
                const PESTPriorInfo& pi = c_->priorInfo[k];
                for (int t = 1; t <= pi.numTerms; ++t) {
                    // The first adjustable parameter of the name takes the factor; a later term
                    // naming it again replaces it.
                    int column = 0;
                    tb_each_adjustable(c_, [&](int i, int j) {
                        if (column == 0 && c_->params[i].PARNME == pi.termParams[t]) column = j;
                    });
                    // A term naming a parameter that is not adjustable has no column and is
                    // dropped.
                    if (column == 0) continue;
                    s_.jacobian[m + k][column] = s_.best_jacobian[m + k][column] = pi.PIFAC[t];
                    s_.prior[k][column] = pi.PIFAC[t];
                }
            }
        }
        // Weights are stored squared: an observation WEIGHT of 0.5 enters as 0.25.
        for (int i = 1; i <= m; ++i)
            s_.weights[i] = c_->observations[i].WEIGHT * c_->observations[i].WEIGHT;
        for (int k = 1; k <= c_->NPRIOR; ++k)
            s_.weights[m + k] = c_->priorInfo[k].WEIGHT * c_->priorInfo[k].WEIGHT;
    }

    void first_run() {
        s_.status = tb_search_evaluate(c_, &s_, f_, VALUES_CURRENT, false, true);
        if (s_.status) return;
        // The starting phi is also the best so far, and it is written as all three values of the
        // first screen and record lines.
        s_.phi = tb_search_phi(c_, &s_, 0);
        for (int i = 1; i <= c_->NOBS; ++i)
            s_.best_simulated[i] = c_->observations[i].simulated;
        s_.best_phi = s_.phi;
        WriteDataToScreen(s_.phi, s_.phi, s_.phi, c_, *f_.names);
        WriteDataToFiles(f_.rec, f_.par, s_.phi, s_.phi, s_.phi, c_);
        s_.iteration = 1;
        // With NOPTMAX -1 the history has no slot, so the first phi is not kept there.
        if (c_->NOPTMAX > 0) s_.phi_history[1] = s_.phi;
        s_.status = policy_->started(c_, &s_);
    }

    // The history holds NOPTMAX entries; a restart file written after the last iteration
    // names one more.
    double* history_slot(int iteration) {
        return iteration >= 1 && iteration <= c_->NOPTMAX ? &s_.phi_history[iteration] : nullptr;
    }

    void iterate(bool restart) {
        bool first_pass = true;
        while (s_.status == 0) {
            // The restart file is read once, on the loop's first pass, and only while the
            // iteration count is still 0.
            if (first_pass && restart && s_.iteration == 0) {
                s_.status = ReadRSTFile(c_, *f_.names, &s_);
                if (s_.status) return;
                std::fprintf(f_.rec, "%s", calibration_msg::kRestartBanner);
            }
            first_pass = false;
            top_of_iteration();
            if (s_.status) return;

            int stop = 0;
            if (c_->NOPTMAX != -1) {
                // StopCheck never gets an iteration above NOPTMAX: with NOPTMAX 5, iteration 6 is
                // passed as 5.
                const int counted = s_.iteration <= c_->NOPTMAX ? s_.iteration : c_->NOPTMAX;
                StopCheck(f_.rec, counted, s_.best_iteration, s_.small_change_count, s_.phi_history,
                          s_.best_phi, s_.phi, c_, &stop, s_.model_calls);
            }
            // The policy can add a stop but cannot cancel one from StopCheck, and it is not asked
            // on the first iteration.
            if (stop != 1 && s_.iteration > 1) s_.status = policy_->stop_test(c_, &s_, &stop);
            if (s_.status) return;
            if (stop == 1) {
                final_run(false);
                return;
            }
            WriteDataToScreen2(c_, s_.iteration, s_.model_calls, s_.phi, s_.phi, s_.phi);
            WriteDataToFiles2(c_, f_.rec, s_.iteration, s_.model_calls, s_.phi, s_.phi, s_.phi);
            const int rows = c_->NOBS + c_->NPRIOR, n = c_->numAdjustable;
            s_.status = ModelSensitivityMatrix(
                c_, s_.index_map, f_.names, s_.jacobian, &s_.model_calls, s_.three_point,
                f_.templates, f_.instructions, s_.iteration, &s_.last_cyclic_column, f_.argv);
            // The first Jacobian becomes the best one even when the status just set is nonzero, so
            // best_jacobian holds a Jacobian from the first iteration on.
            if (s_.iteration == 1) copy_matrix(s_.jacobian, s_.best_jacobian, rows, n);
            if (s_.status) return;
            CheckForInsensitiveParameters(c_, s_.jacobian, s_.prior, f_.rec);
            WriteSenFile(c_, s_.jacobian, s_.prior, f_.names, s_.iteration, f_.sen, 0);
            if (policy_->writes_jacobian_file()) tb_write_jac_file(s_.jacobian, rows, n, s_.status);
            // With NOPTMAX -1 no lambda search runs, so the Jacobian at the starting values is all
            // this loop computes.
            if (c_->NOPTMAX > 0) s_.status = tb_lambda_search(c_, &s_, f_);
            if (s_.status) return;

            ++s_.iteration;
            relative_changes();
            if (c_->RSTFLE == "restart" && c_->NOPTMAX > 0) WriteRSTFile(c_, *f_.names, &s_);
            // all_at_limits ends the search early; with NOPTMAX -1 it is the only way to reach a
            // final run.
            if ((s_.iteration > c_->NOPTMAX && c_->NOPTMAX != -1) || s_.all_at_limits) {
                final_run(true);
                return;
            }
            // With NOPTMAX -1 any iteration above 0 passes this test, so the loop leaves after one
            // Jacobian and without a final run.
            if (s_.iteration > c_->NOPTMAX) return;
        }
    }

    void top_of_iteration() {
        c_->numFrozen = 0;
        c_->numInsensitive = 0;
        for (int i = 1; i <= c_->NPAR; ++i) {
            PESTParameter& p = c_->params[i];
            p.insensitive = 0;
            // With PARUBND 10, a value of 9.999999995 becomes 10 and atUpperBound becomes 1; the
            // lower bound is tested after the upper.
            if (std::fabs(p.PARVAL1 - p.PARUBND) < kOnBound) p.PARVAL1 = p.PARUBND;
            if (std::fabs(p.PARVAL1 - p.PARLBND) < kOnBound) p.PARVAL1 = p.PARLBND;
            p.atUpperBound = p.PARVAL1 < p.PARUBND ? 0 : 1;
            p.atLowerBound = p.PARVAL1 > p.PARLBND ? 0 : 1;
            p.frozen = 0;
        }
        const int rows = c_->NOBS + c_->NPRIOR, n = c_->numAdjustable;
        // The first ratio divides by 0 (no earlier phi): the first iteration recomputes the
        // whole Jacobian whatever it says.
        c_->phiRatio = s_.phi / s_.starting_phi;
        s_.starting_phi = s_.phi;
        if (double* slot = history_slot(s_.iteration)) *slot = s_.phi;
        // s_.phi here is the result of the iteration just ended, which is why the best iteration
        // is recorded as iteration - 1; that result's simulated values are in simulated1.
        if (s_.phi < s_.best_phi) {
            s_.best_phi = s_.phi;
            s_.best_iteration = s_.iteration - 1;
            for (int i = 1; i <= c_->NPAR; ++i)
                s_.best_values[i] = c_->params[i].PARVAL1;
            for (int i = 1; i <= c_->NOBS; ++i)
                s_.best_simulated[i] = c_->observations[i].simulated1;
            tb_rewrite_par_file(f_.par, c_, s_.best_values);
            copy_matrix(s_.jacobian, s_.best_jacobian, rows, n);
        }
        // The policy sees the updated best before the three-point switch and the copies below.
        if (s_.iteration > 1) s_.status = policy_->iteration_top(c_, &s_);
        if (s_.status) return;
        const double* before = history_slot(s_.iteration - 1);
        const double* now = history_slot(s_.iteration);
        // Switches to three-point derivatives when phi fell too little: a history of 100 then 95
        // is a reduction of 0.05, which switches when PHIREDSWH is 0.1. Both history slots must
        // exist, so there is no switch past NOPTMAX, and the switch is never undone.
        if (s_.three_point == 0 && s_.switch_available && s_.iteration > 1 && before && now &&
            (*before - *now) / *before <= c_->PHIREDSWH)
            s_.three_point = 1;
        if (s_.iteration > 1)
            for (int i = 1; i <= c_->NOBS; ++i)
                c_->observations[i].simulated = c_->observations[i].simulated1;
        for (int i = 1; i <= c_->NPAR; ++i)
            c_->params[i].previousValue = c_->params[i].PARVAL1;
        tb_each_adjustable(c_, [&](int i, int k) { s_.start_values[k] = c_->params[i].PARVAL1; });
    }

    void relative_changes() {
        if (s_.iteration <= 1) return;
        const bool held = policy_->relative_change_held();
        double largest = 0.0;
        tb_each_adjustable(c_, [&](int i, int k) {
            const PESTParameter& p = c_->params[i];
            // A start of 2 and a value of 2.5 give a change of 0.25.
            const double s = held ? s_.start_values[k] : tb_natural(p, s_.start_values[k]);
            const double v = held ? p.PARVAL1 : tb_natural(p, p.PARVAL1);
            const double change = std::fabs((s - v) / s);
            // last_relative_change ends up holding the last adjustable parameter's change, not the
            // largest one.
            s_.last_relative_change = change;
            // 0 / 0 (start and value both 0) says nothing; x / 0 is the largest change.
            if (!std::isnan(change) && change > largest) largest = change;
        });
        s_.largest_relative_change = largest;
        // Counts consecutive iterations whose largest change is under RELPARSTP; a single larger
        // change resets the count to 0.
        if (largest < c_->RELPARSTP)
            ++s_.small_change_count;
        else
            s_.small_change_count = 0;
    }

    void set_best_values() {
        for (int i = 1; i <= c_->NPAR; ++i)
            c_->params[i].PARVAL1 = s_.best_values[i];
    }

    // The last model run, with the best values, so that the model's files hold them. After a
    // stop test (limit false) it is counted; after the iteration limit or with every
    // parameter at a limit (limit true) it is not.
    void final_run(bool limit) {
        const int rows = c_->NOBS + c_->NPRIOR, n = c_->numAdjustable;
        // At the limit, the last lambda search's phi has not gone through top_of_iteration, so it
        // is compared with the best here.
        if (limit && s_.phi < s_.best_phi) {
            s_.best_phi = s_.phi;
            for (int i = 1; i <= c_->NPAR; ++i)
                s_.best_values[i] = c_->params[i].PARVAL1;
            copy_matrix(s_.jacobian, s_.best_jacobian, rows, n);
        }
        // The restart file is removed before the last run, since the search ends here.
        std::remove(f_.names->rstFile.c_str());
        // Both branches make the best values current before the evaluation: after a stop test they
        // are set before the notices, at the limit only after the .par file is written.
        if (!limit) set_best_values();
        std::printf("%s", calibration_msg::kFinalRunScreen);
        const bool at_limits = limit && s_.all_at_limits;
        if (!limit) {
            std::fprintf(f_.rec, "%s", calibration_msg::kFinalRunRecord);
        } else if (!at_limits) {
            std::fprintf(f_.rec, "%s", calibration_msg::kOptMaxIterations);
            std::fprintf(f_.rec, calibration_msg::kTotalModelCalls, s_.model_calls);
            std::fprintf(f_.rec, "%s", calibration_msg::kFinalRunRecord);
        }
        tb_rewrite_par_file(f_.par, c_, s_.best_values);
        if (limit) set_best_values();
        // The last argument, !limit, follows the rule in the comment above: the run is counted
        // after a stop test and not at a limit.
        s_.status = tb_search_evaluate(c_, &s_, f_, VALUES_CURRENT, true, !limit);
        if (s_.status) return;
        s_.phi = tb_search_phi(c_, &s_, 0);
        // With every parameter at a limit the notices follow the run, through tb_say, rather than
        // preceding it as at the iteration limit.
        if (at_limits) {
            tb_say(f_.rec, "%s", calibration_msg::kOptAtLimits);
            tb_say(f_.rec, calibration_msg::kTotalModelCalls, s_.model_calls);
            std::fprintf(f_.rec, "%s", calibration_msg::kFinalRunRecord);
        }
    }

    void closing_statistics() {
        const int rows = c_->NOBS + c_->NPRIOR, n = c_->numAdjustable;
        // With NOPTMAX -1 the loop leaves before any later top_of_iteration could copy the
        // Jacobian, so it is copied here.
        if (c_->NOPTMAX == -1) copy_matrix(s_.jacobian, s_.best_jacobian, rows, n);
        int cov_status = 0;
        if (s_.status == 0 && c_->NOPTMAX != 0) {
            WriteSenFile(c_, s_.best_jacobian, s_.prior, f_.names, s_.iteration, f_.sen, 1);
            ParamCovMatrix(s_.best_jacobian, s_.weights, s_.phi, s_.covariance, c_, &cov_status);
            // jacobi works in place on the matrix it is given, so it gets a copy and s_.covariance
            // stays intact for the report.
            copy_matrix(s_.covariance, s_.covariance_copy, n, n);
            // The correlation and eigen analysis run only when ParamCovMatrix reported success;
            // cov_status is passed on to the report either way.
            if (cov_status == 0) {
                ParamCorCoeffMatrix(s_.covariance_copy, s_.correlation, c_);
                int rotations = 0;
                jacobi(s_.covariance_copy, n, s_.eigenvalues, s_.eigenvectors, &rotations);
                eigsrt(s_.eigenvalues, s_.eigenvectors, n);
            }
        }
        if (s_.status == 0)
            WriteDataToFiles3(f_.rec, s_.phi, s_.covariance, s_.correlation, s_.eigenvectors,
                              s_.eigenvalues, c_, cov_status, s_.prior);
    }

    PESTControlFile* c_;
    const gml_files& f_;
    gml_policy* policy_;
    slm_search_state s_;
};

} // namespace

int gml_search(PESTControlFile* c, const gml_files& f, gml_policy* policy) {
    gml_policy plain;
    // The plain policy lives on this frame and outlives s, which is used only inside this call.
    search s(c, f, policy ? policy : &plain);
    return s.run();
}

int GML(int argc, char** argv, PESTControlFile* c, const FileWrite* names, FILE* recfile,
        FILE* senfile, FILE* mttfile, FILE* parfile, FileWrite2* templates,
        FileWrite2* instructions, gml_policy* policy) {
    // Packs the separate arguments into gml_files; f lives for the whole search, which holds a
    // reference to it.
    gml_files f;
    f.argc = argc;
    f.argv = argv;
    f.names = names;
    f.rec = recfile;
    f.sen = senfile;
    f.mtt = mttfile;
    f.par = parfile;
    f.templates = templates;
    f.instructions = instructions;
    return gml_search(c, f, policy);
}
