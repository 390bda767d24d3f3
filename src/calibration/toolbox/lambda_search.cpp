/*
 * Runs the lambda search of one iteration. Each trial computes an upgrade for the current RLAMBDA1
 * and applies it. It then runs the model into simulated1 and scores phi, updating the Jacobian by
 * the secant rule when due. Phi, lambda, outputs and upgrade are recorded under trial number k.
 * CheckToEndCurrentIteration decides when the search stops and which trial it keeps. Between
 * trials the upgrade is taken off and MarquardtLambdaUpdate sets the next lambda. The accepted
 * values are rebuilt from s->start_values plus the chosen trial's upgrade, not taken from where
 * the trials left the parameters.
 */
#include "calibration/toolbox/lambda_search.h"

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/bounds.h"
#include "calibration/toolbox/evaluation.h"
#include "calibration/toolbox/jacobian.h"
#include "calibration/toolbox/lambda.h"
#include "calibration/toolbox/objective.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/screen_record.h"
#include "calibration/toolbox/upgrade.h"

namespace {

void copy_simulated1(PESTControlFile* c, const double* from) {
    for (int i = 1; i <= c->NOBS; ++i)
        c->observations[i].simulated1 = from[i];
}

// The secant form carries the Jacobian along the trials, except when a full recomputation
// follows anyway (the ratio above the full-update threshold) or in the first iteration.
bool secant_update_due(const PESTControlFile* c, int iteration) {
    // Mirrors tb_jacobian_choice: with slmFullUpdate 1, a phiRatio above slmFullUpdateRatio means
    // every column is recomputed next, so the secant step is skipped.
    if (iteration <= 1 || c->slmMethod != 1) return false;
    return c->slmFullUpdate == 0 || (c->slmFullUpdate == 1 && c->phiRatio < c->slmFullUpdateRatio);
}

// Takes the trial's upgrade back off the parameters before the next lambda.
void undo_trial(PESTControlFile* c, const double* u) {
    // A bound flag is cleared only once the value lies strictly inside that bound; tied parameters
    // follow their parents again after the loop.
    tb_each_adjustable(c, [&](int i, int k) {
        PESTParameter& p = c->params[i];
        p.PARVAL1 -= u[k];
        if (p.atUpperBound == 1 && p.PARVAL1 < p.PARUBND) p.atUpperBound = 0;
        if (p.atLowerBound == 1 && p.PARVAL1 > p.PARLBND) p.atLowerBound = 0;
    });
    tb_set_tied(c);
}

void record_values(FILE* rec, const PESTControlFile* c) {
    std::fprintf(rec, "%s", calibration_msg::kValuesHeader);
    for (int i = 1; i <= c->NPAR; ++i) {
        const PESTParameter& p = c->params[i];
        std::fprintf(rec, calibration_msg::kValuesRow, p.PARNME.c_str(), tb_natural(p, p.PARVAL1),
                     p.PARNME.c_str(), tb_natural(p, p.previousValue));
    }
    std::fprintf(rec, "\n");
}

} // namespace

int tb_search_evaluate(PESTControlFile* c, slm_search_state* s, const gml_files& f, int slot,
                       bool final, bool counted) {
    const int before = s->model_calls;
    tb_outputs out;
    const int status =
        tb_evaluate(c, f.argv[1], f.instructions, VALUES_CURRENT, final, &s->model_calls, &out);
    // Restoring the count leaves the run out of the totals, though the evaluation still happened.
    if (!counted) s->model_calls = before;
    if (status == 0) tb_store_outputs(c, out, slot);
    return status;
}

double tb_search_phi(PESTControlFile* c, slm_search_state* s, int which) {
    double phi = 0.0;
    ComputeChiSquare(c, which, &phi);
    if (c->NPRIOR > 0) {
        ComputeRegulObjFunc2(c, s->prior, &s->prior_phi);
        phi += s->prior_phi;
    }
    return phi;
}

int tb_lambda_search(PESTControlFile* c, slm_search_state* s, const gml_files& f) {
    // The lambda the search began with; MarquardtLambdaUpdate jumps above it on a reversal.
    const double first = c->RLAMBDA1;
    double previous = first;
    double best_trial_phi = s->starting_phi;
    // Until a trial beats starting_phi, the best outputs are the starting ones of slot 0.
    for (int i = 1; i <= c->NOBS; ++i)
        s->best_trial_simulated[i] = c->observations[i].simulated;
    int k = 0, chosen = 0;
    while (chosen == 0 && k < c->NUMLAM) {
        // With insensitive parameters the upgrade is not recomputed here, and UpdateParameters2
        // works from s->upgrade as it stands.
        if (c->numInsensitive == 0) {
            GMLParameterUpgrade1a2(s->jacobian, s->prior, s->weights, c, s->upgrade);
            OptimalUpgradeLength(s->jacobian, s->prior, s->weights, c, s->upgrade);
        }
        UpdateParameters2(s->jacobian, s->prior, s->weights, c, s->upgrade, s->index_map, f.rec);
        // Nothing is left free to move: the search ends with no model run for this trial and no
        // values recorded.
        if (c->numFrozen + c->numInsensitive == c->numAdjustable) {
            s->all_at_limits = 1;
            s->lambda_reversal = 0;
            return 0;
        }
        tb_say(f.rec, calibration_msg::kLambdaTrial, c->RLAMBDA1);
        s->status = tb_search_evaluate(c, s, f, VALUES_PERTURBED1, false, true);
        if (s->status) return s->status;
        s->phi = tb_search_phi(c, s, 1);
        // Needs simulated1 from the run just made: the Broyden update takes simulated1 minus
        // simulated as the output change.
        if (secant_update_due(c, s->iteration)) BroydenRankOneUpdate(c, s->jacobian, s->prior);
        ++k;
        s->phi_trial[k] = s->phi;
        s->lambda_trial[k] = c->RLAMBDA1;
        for (int i = 1; i <= c->NOBS; ++i)
            s->simulated_trial[i][k] = c->observations[i].simulated1;
        // Strictly lower only, so among equal phis the earliest trial's outputs are kept.
        if (s->phi < best_trial_phi) {
            best_trial_phi = s->phi;
            for (int i = 1; i <= c->NOBS; ++i)
                s->best_trial_simulated[i] = c->observations[i].simulated1;
        }
        for (int j = 1; j <= c->numAdjustable; ++j)
            s->upgrade_trial[k][j] = s->upgrade[j];
        tb_say(f.rec, calibration_msg::kLambdaPhi, s->phi, s->phi / s->starting_phi);
        CheckToEndCurrentIteration(f.rec, s->starting_phi, k, s->phi_trial, c, &chosen);
        if (chosen != 0) break;
        // The last trial always ends the search; this only guards the per-trial arrays.
        if (k == c->NUMLAM) {
            chosen = k;
            break;
        }
        undo_trial(c, s->upgrade);
        MarquardtLambdaUpdate(first, &previous, &s->lambda_reversal, s->phi, s->phi_trial, k, c);
    }

    const double chosen_phi = s->phi_trial[chosen];
    // A phi that is not a number never counts as an improvement.
    const bool above = !(chosen_phi <= s->starting_phi);
    // First iteration, no trial at or below starting_phi, and switch_available set: every trial is
    // discarded.
    if (s->iteration == 1 && above && s->switch_available) {
        // Back to the start, so that the next iteration repeats with three-point derivatives.
        s->three_point = 1;
        c->RLAMBDA1 = s->lambda_trial[1];
        copy_simulated1(c, s->best_trial_simulated);
        // The returned phi is discarded; with prior information the call still resets
        // s->prior_phi.
        tb_search_phi(c, s, 1);
        s->phi = s->starting_phi;
        tb_each_adjustable(c, [&](int i, int j) { c->params[i].PARVAL1 = s->start_values[j]; });
        tb_set_tied(c);
    } else {
        // A later iteration without improvement, still on two-point derivatives, returns to the
        // values and outputs held in s->best_values and s->best_simulated.
        if (s->iteration > 1 && s->three_point == 0 && s->switch_available && above) {
            for (int i = 1; i <= c->NPAR; ++i)
                c->params[i].PARVAL1 = s->best_values[i];
            copy_simulated1(c, s->best_simulated);
        } else {
            // Rebuilt from the start values, since each trial's upgrade was undone except the last
            // one's.
            tb_each_adjustable(c, [&](int i, int j) {
                c->params[i].PARVAL1 = s->start_values[j] + s->upgrade_trial[chosen][j];
            });
            tb_set_tied(c);
            if (!above) {
                copy_simulated1(c, s->best_trial_simulated);
            } else {
                for (int i = 1; i <= c->NOBS; ++i)
                    c->observations[i].simulated1 = s->simulated_trial[i][chosen];
            }
        }
        s->phi = tb_search_phi(c, s, 1);
        // After a reversal the next iteration starts from the chosen trial's lambda; otherwise
        // lambda takes one more step from the last trial.
        if (s->lambda_reversal == 1)
            c->RLAMBDA1 = s->lambda_trial[chosen];
        else
            MarquardtLambdaUpdate(first, &previous, &s->lambda_reversal, s->phi, s->phi_trial, k,
                                  c);
    }
    s->lambda_reversal = 0;
    record_values(f.rec, c);
    return 0;
}
