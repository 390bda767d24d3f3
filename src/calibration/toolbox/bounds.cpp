/*
 * Turns an upgrade vector into new values for the adjustable parameters of a PEST control record
 * while keeping each parameter within its bounds. parameter_update::run applies the steps in a
 * fixed order: it solves without the insensitive parameters, applies the vector, and freezes at a
 * bound any parameter the descent direction pushes out. It then solves again over the parameters
 * still free, clips what is left outside, and sets the tied parameters. UpdateParameters2 and
 * UpdateParameters2Reg supply the reduced solver and the descent vector as lambdas over the same
 * h, computed once at entry. scale_to_optimum, reached through the OptimalUpgradeLength wrappers,
 * scales a vector to the length that minimises the linearised weighted objective.
 */
#include "calibration/toolbox/bounds.h"

#include <cmath>
#include <functional>
#include <vector>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/one_based.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/screen_record.h"
#include "calibration/toolbox/upgrade.h"

namespace {

// A value within this distance of a bound counts as at the bound.
constexpr double kAtBound = 1e-8;

// Scales w (cols) by num / den of the linearised objective along it; rows are the NOBS
// observations then the prior items with values h.
void scale_to_optimum(double** Jr, int cols, const double* h, const PESTControlFile* c, double* w) {
    // Row i's predicted change is s = Jr[i]·w. Here num = Σ weight²·residual·s and den = Σ
    // (weight·s)², so num/den is the α that minimises Σ weight²(residual − α s)². Worked example:
    // one row with weight 1, residual 2 and s = 4 gives factor 0.5, which halves w. Jr must have
    // NOBS + NPRIOR rows. Rows past NOBS take priorInfo[i − m] and h[i − m].
    const int m = c->NOBS;
    double num = 0.0, den = 0.0;
    for (int i = 1; i <= m + c->NPRIOR; ++i) {
        double s = 0.0;
        for (int k = 1; k <= cols; ++k)
            s += Jr[i][k] * w[k];
        double weight, residual;
        if (i <= m) {
            weight = c->observations[i].WEIGHT;
            residual = c->observations[i].OBSVAL - c->observations[i].simulated;
        } else {
            weight = c->priorInfo[i - m].WEIGHT;
            residual = c->priorInfo[i - m].PIVAL - h[i - m];
        }
        num += weight * weight * residual * s;
        den += (s * weight) * (s * weight);
    }
    // No predicted change of any weighted output: the length is undefined and u stays.
    if (den == 0.0) return;
    const double factor = num / den;
    for (int k = 1; k <= cols; ++k)
        w[k] *= factor;
}

// Solves the problem over the kept columns (keep[k] for adjustable ordinal k) into w[1..cols];
// `without_frozen` tells the re-solve (frozen columns dropped) from the first solve.
using reduced_solve =
    std::function<void(const std::vector<char>& keep, int cols, double* w, bool without_frozen)>;
// Fills the descent vector g[1..n] of the values on entry.
using descent_vector = std::function<void(double* g)>;

// Columns of J kept by `keep`, in order, into Jr (rows x cols).
void take_columns(double** J, int rows, int n, const std::vector<char>& keep, double** Jr) {
    // j counts only kept columns, so Jr needs as many columns as keep has ones. With keep =
    // {_,1,0,1}, Jr[i][1] = J[i][1] and Jr[i][2] = J[i][3].
    for (int i = 1; i <= rows; ++i) {
        int j = 0;
        for (int k = 1; k <= n; ++k)
            if (keep[k]) Jr[i][++j] = J[i][k];
    }
}

// u_ is the caller's vector, changed in place to the step each parameter finally took. map_[k]
// turns adjustable ordinal k into an index into c->params. n_ is numAdjustable at construction,
// and each keep vector, w and g_ are 1-based with slot 0 unused.
class parameter_update {
  public:
    parameter_update(PESTControlFile* c, double* u, const int* map, FILE* rec, reduced_solve solve,
                     descent_vector descent)
        : c_(c), u_(u), map_(map), rec_(rec), n_(c->numAdjustable), solve_(std::move(solve)),
          descent_(std::move(descent)) {}

    // freeze_outside runs only when nothing is frozen after first_pass. resolve_free runs only
    // when something is frozen and at least one parameter is neither frozen nor insensitive, since
    // a solve with no columns would have nothing to give. Tied parameters come last so they follow
    // their parents' final values.
    void run() {
        solve_without_insensitive();
        first_pass();
        if (c_->numFrozen == 0) freeze_outside();
        if (c_->numFrozen > 0 && c_->numFrozen + c_->numInsensitive < n_) resolve_free();
        final_clip();
        set_tied();
    }

  private:
    PESTParameter& par(int k) { return c_->params[map_[k]]; }
    bool is_free(int k) { return !par(k).frozen && !par(k).insensitive; }

    // The descent vector is made on the first call and reused for the rest of run. The bound tests
    // call g(k) only after their other conditions hold, so a run that never needs the direction
    // never computes it.
    double g(int k) {
        if (g_.empty()) {
            g_.assign(n_ + 1, 0.0);
            descent_(g_.data());
        }
        return g_[k];
    }

    // Freezes the parameter at most once per iteration; true when it was frozen now.
    bool freeze(PESTParameter& p, const char* message) {
        if (p.frozen) return false;
        p.frozen = 1;
        // c_->numFrozen is what run and resolve_free read to decide whether to re-solve and when
        // to stop.
        ++c_->numFrozen;
        tb_say(rec_, message, p.PARNME.c_str());
        return true;
    }

    // Adds step to the value, clears bound flags the value has left, and stops a parameter
    // that was inside at the bound it overshoots, shortening the step by the overshoot.
    static void apply(PESTParameter& p, double& step) {
        // Worked example: value 9, upper bound 10, step 3, not flagged at the upper bound gives
        // 12. The step is then cut to 3 − 2 = 1, the value set to 10 and the flag raised. A
        // parameter already flagged at the bound is left outside it for the caller's tests.
        p.PARVAL1 += step;
        if (p.PARVAL1 < p.PARUBND && p.atUpperBound == 1) p.atUpperBound = 0;
        if (p.PARLBND < p.PARVAL1 && p.atLowerBound == 1) p.atLowerBound = 0;
        if (p.PARVAL1 > p.PARUBND && p.atUpperBound == 0) {
            step -= p.PARVAL1 - p.PARUBND;
            p.PARVAL1 = p.PARUBND;
            p.atUpperBound = 1;
        }
        if (p.PARVAL1 < p.PARLBND && p.atLowerBound == 0) {
            step += p.PARLBND - p.PARVAL1;
            p.PARVAL1 = p.PARLBND;
            p.atLowerBound = 1;
        }
    }

    void solve_without_insensitive() {
        // With no insensitive parameters the caller's u is used as it stands. Otherwise
        // insensitive parameters get a zero step and the rest take the solution entries in order.
        if (c_->numInsensitive <= 0) return;
        std::vector<char> keep(n_ + 1, 0);
        for (int k = 1; k <= n_; ++k)
            keep[k] = !par(k).insensitive;
        const int cols = n_ - c_->numInsensitive;
        std::vector<double> w(cols + 1, 0.0);
        solve_(keep, cols, w.data(), false);
        int j = 0;
        for (int k = 1; k <= n_; ++k)
            u_[k] = par(k).insensitive ? 0.0 : w[++j];
    }

    // A parameter that started at a bound and is pushed further out stays outside for now
    // when the descent direction points back in; otherwise it is frozen at the bound.
    void first_pass() {
        for (int k = 1; k <= n_; ++k) {
            PESTParameter& p = par(k);
            if (p.frozen) continue;
            // Worked example: upper bound 10, before = 10, g(k) = −0.5. Then 9.5 ≤ 10, so the
            // direction points back in and the parameter is not frozen here.
            const double before = p.PARVAL1;
            apply(p, u_[k]);
            if (p.PARVAL1 > p.PARUBND && p.atUpperBound == 1 && before + g(k) > p.PARUBND) {
                p.PARVAL1 = p.PARUBND;
                freeze(p, calibration_msg::kFrozenGradient);
            }
            if (p.PARVAL1 < p.PARLBND && p.atLowerBound == 1 && before + g(k) < p.PARLBND) {
                p.PARVAL1 = p.PARLBND;
                freeze(p, calibration_msg::kFrozenGradient);
            }
        }
    }

    void freeze_outside() {
        for (int k = 1; k <= n_; ++k) {
            PESTParameter& p = par(k);
            // Only overshoots beyond kAtBound count here. This catches parameters flagged at a
            // bound that first_pass left outside because their descent pointed back in.
            if (p.PARVAL1 - p.PARUBND > kAtBound && p.atUpperBound == 1) {
                p.PARVAL1 = p.PARUBND;
                freeze(p, calibration_msg::kFrozenUpdate);
            }
            if (p.PARLBND - p.PARVAL1 > kAtBound && p.atLowerBound == 1) {
                p.PARVAL1 = p.PARLBND;
                freeze(p, calibration_msg::kFrozenUpdate);
            }
        }
    }

    // Solves again for the parameters still free until a pass freezes none; every pass that
    // repeats froze one more parameter, so there are at most n passes.
    void resolve_free() {
        int frozen_now;
        do {
            frozen_now = 0;
            const int nfree = n_ - c_->numInsensitive - c_->numFrozen;
            std::vector<char> keep(n_ + 1, 0);
            for (int k = 1; k <= n_; ++k) {
                if (!is_free(k)) continue;
                keep[k] = 1;
                PESTParameter& p = par(k);
                // Each pass first undoes the step the previous pass gave this parameter. The bound
                // flags are then recomputed from that undone value, so the next solve starts from
                // where the step began.
                p.PARVAL1 -= u_[k];
                p.atUpperBound =
                    p.PARVAL1 >= p.PARUBND || std::fabs(p.PARVAL1 - p.PARUBND) < kAtBound;
                p.atLowerBound =
                    p.PARVAL1 <= p.PARLBND || std::fabs(p.PARVAL1 - p.PARLBND) < kAtBound;
            }
            std::vector<double> w(nfree + 1, 0.0);
            solve_(keep, nfree, w.data(), true);
            int j = 0;
            for (int k = 1; k <= n_; ++k) {
                if (!keep[k]) {
                    u_[k] = 0.0;
                    continue;
                }
                PESTParameter& p = par(k);
                // A reference into w, so apply's shortening is what u_[k] receives below.
                double& step = w[++j];
                const double before = p.PARVAL1;
                apply(p, step);
                if (p.PARVAL1 > p.PARUBND && p.atUpperBound == 1) {
                    // Both cases freeze, and the step is recorded as zero. The message tells
                    // whether the descent from the undone value would stay inside the bound
                    // (update) or also points out (gradient).
                    const bool inward = before + g(k) <= p.PARUBND;
                    step = 0.0;
                    p.PARVAL1 = p.PARUBND;
                    if (freeze(p, inward ? calibration_msg::kFrozenUpdate
                                         : calibration_msg::kFrozenGradient))
                        ++frozen_now;
                }
                if (p.PARVAL1 < p.PARLBND && p.atLowerBound == 1) {
                    const bool inward = before + g(k) >= p.PARLBND;
                    step = 0.0;
                    p.PARVAL1 = p.PARLBND;
                    if (freeze(p, inward ? calibration_msg::kFrozenUpdate
                                         : calibration_msg::kFrozenGradient))
                        ++frozen_now;
                }
                u_[k] = step;
            }
        } while (frozen_now > 0 && c_->numFrozen + c_->numInsensitive < n_);
    }

    void final_clip() {
        for (int k = 1; k <= n_; ++k) {
            PESTParameter& p = par(k);
            if (p.frozen) continue;
            // A parameter that is not frozen, flagged at a bound and still outside, for example
            // one first_pass kept outside when no re-solve followed, is put on the bound and
            // recorded as not moved.
            if (p.atLowerBound == 1 && p.PARVAL1 < p.PARLBND) {
                p.PARVAL1 = p.PARLBND;
                u_[k] = 0.0;
            }
            if (p.atUpperBound == 1 && p.PARVAL1 > p.PARUBND) {
                p.PARVAL1 = p.PARUBND;
                u_[k] = 0.0;
            }
        }
    }

    void set_tied() { tb_set_tied(c_); }

    PESTControlFile* c_;
    double* u_;
    const int* map_;
    FILE* rec_;
    int n_;
    reduced_solve solve_;
    descent_vector descent_;
    std::vector<double> g_;
};

} // namespace

int OptimalUpgradeLength(double** J, double** X, const double* /*Q*/, const PESTControlFile* c,
                         double* u) {
    // h comes from the current adjustable values through X. J must hold NOBS + NPRIOR rows,
    // because scale_to_optimum walks the prior rows too. Always returns 0.
    const int n = c->numAdjustable;
    std::vector<double> q(n + 1), h(c->NPRIOR + 1);
    tb_adjustable_values(c, q.data());
    tb_prior_values(c, X, q.data(), h.data());
    scale_to_optimum(J, n, h.data(), c, u);
    return 0;
}

int OptimalUpgradeLength2(double** Jr, const double* h, const double* /*Q*/,
                          const PESTControlFile* c, double* w) {
    // Column count for the re-solve, with frozen and insensitive columns both dropped.
    scale_to_optimum(Jr, c->numAdjustable - c->numInsensitive - c->numFrozen, h, c, w);
    return 0;
}

int OptimalUpgradeLength3(double** Jr, const double* h, const double* /*Q*/,
                          const PESTControlFile* c, double* w) {
    // Column count for the first solve, with only insensitive columns dropped.
    scale_to_optimum(Jr, c->numAdjustable - c->numInsensitive, h, c, w);
    return 0;
}

int OptimalUpgradeLengthReg(double** J, double** X, const PESTControlFile* c, double* u) {
    const int n = c->numAdjustable, m = c->NOBS, p = c->NPRIOR;
    // scale_to_optimum needs observation rows and prior rows in one matrix, so J's NOBS rows and
    // X's NPRIOR rows are stacked into a temporary (m + p) × n matrix, freed after scaling.
    double** stacked = dmatrix(1, m + p, 1, n);
    for (int i = 1; i <= m + p; ++i)
        for (int k = 1; k <= n; ++k)
            stacked[i][k] = i <= m ? J[i][k] : X[i - m][k];
    OptimalUpgradeLength(stacked, X, nullptr, c, u);
    free_dmatrix(stacked, 1, m + p, 1, n);
    return 0;
}

int UpdateParameters2(double** J, double** X, const double* Q, PESTControlFile* c, double* u,
                      const int* indexmap, FILE* recfile) {
    // J holds both observation and prior rows here. h is computed once from the values at entry,
    // and every solve and the descent vector use it.
    const int n = c->numAdjustable, rows = c->NOBS + c->NPRIOR;
    std::vector<double> q(n + 1), h(c->NPRIOR + 1);
    tb_adjustable_values(c, q.data());
    tb_prior_values(c, X, q.data(), h.data());
    auto solve = [&](const std::vector<char>& keep, int cols, double* w, bool without_frozen) {
        double** Jr = dmatrix(1, rows, 1, cols);
        take_columns(J, rows, n, keep, Jr);
        // w is scaled to the optimum length only when the upgrade routine returns 0. Otherwise w
        // stays as that routine left it.
        if (GMLParameterUpgrade1a2General(Jr, h.data(), rows, cols, Q, c, w) == 0) {
            if (without_frozen)
                OptimalUpgradeLength2(Jr, h.data(), Q, c, w);
            else
                OptimalUpgradeLength3(Jr, h.data(), Q, c, w);
        }
        free_dmatrix(Jr, 1, rows, 1, cols);
    };
    auto descent = [&](double* g) {
        std::vector<double> r(rows + 1);
        tb_residuals(c, rows, h.data(), r.data());
        tb_weighted_gradient(J, rows, n, Q, r.data(), g);
        for (int k = 1; k <= n; ++k)
            g[k] *= 2.0;
    };
    parameter_update(c, u, indexmap, recfile, solve, descent).run();
    return 0;
}

int UpdateParameters2Reg(double** J, const double* Q, double** X, const double* Qp,
                         PESTControlFile* c, double* u, const int* indexmap, FILE* recfile) {
    const int n = c->numAdjustable, m = c->NOBS, p = c->NPRIOR;
    std::vector<double> q(n + 1), h(p + 1);
    tb_adjustable_values(c, q.data());
    tb_prior_values(c, X, q.data(), h.data());
    auto solve = [&](const std::vector<char>& keep, int cols, double* w, bool without_frozen) {
        double** Jr = dmatrix(1, m, 1, cols);
        double** Xr = dmatrix(1, p, 1, cols);
        take_columns(J, m, n, keep, Jr);
        take_columns(X, p, n, keep, Xr);
        // The solver is told how many frozen columns were dropped only on re-solves. On the first
        // solve it gets 0.
        GMLParameterUpgrade1a2RegGeneral(Jr, Q, Xr, Qp, c, w, m, p, c->numInsensitive,
                                         without_frozen ? c->numFrozen : 0);
        free_dmatrix(Jr, 1, m, 1, cols);
        free_dmatrix(Xr, 1, p, 1, cols);
    };
    auto descent = [&](double* g) {
        std::vector<double> r(m + p + 1), rp(p + 1), gp(n + 1);
        tb_residuals(c, m + p, h.data(), r.data());
        // Only prior items of an observation group steer the descent.
        for (int l = 1; l <= p; ++l) {
            rp[l] = 0.0;
            for (int gi = 1; gi <= c->NOBSGP; ++gi)
                if (c->obsGroups[gi].OBGNME == c->priorInfo[l].OBGNME) {
                    // A matched item's residual is PIVAL − h. An item whose group name matches no
                    // observation group keeps 0 and adds nothing to gp.
                    rp[l] = c->priorInfo[l].PIVAL - h[l];
                    break;
                }
        }
        tb_weighted_gradient(J, m, n, Q, r.data(), g);
        tb_weighted_gradient(X, p, n, Qp, rp.data(), gp.data());
        // Worked example: regWeightFactor 0.5 gives mu2 = 0.25, so g = 2·g_obs + 0.5·g_prior.
        const double mu2 = c->regWeightFactor * c->regWeightFactor;
        for (int k = 1; k <= n; ++k)
            g[k] = 2.0 * g[k] + 2.0 * mu2 * gp[k];
    };
    parameter_update(c, u, indexmap, recfile, solve, descent).run();
    return 0;
}
