/*
 * Computes phi terms on the shared control data: weighted residuals of observations and prior
 * items are squared and added into each observation group's groupPhi and into a total. Prior
 * values come from h = X q, with q the current adjustable values, so X must be current before a
 * prior phi is taken. ComputeRegulObjFunc first rebuilds the inverse-weight entries of X through
 * updateZ and resets the prior weights, and only then computes h.
 */
#include "calibration/toolbox/objective.h"

#include <cmath>
#include <vector>

#include "calibration/toolbox/params.h"
#include "calibration/toolbox/upgrade.h"

namespace {

// Natural logarithm of 10, as the derivative of 10^-x is written.
constexpr double kLn10 = 2.302585093;

// h = X q at the current values.
std::vector<double> current_prior_values(const PESTControlFile* c, double** X) {
    std::vector<double> q(c->numAdjustable + 1), h(c->NPRIOR + 1);
    tb_adjustable_values(c, q.data());
    tb_prior_values(c, X, q.data(), h.data());
    return h;
}

// Adds the prior terms to their groups and returns their sum.
double add_prior_terms(PESTControlFile* c, const std::vector<double>& h) {
    // A prior item counts once for each group whose name it matches; an item naming no group adds
    // nothing to the total or to any group.
    double total = 0.0;
    for (int g = 1; g <= c->NOBSGP; ++g) {
        PESTObservationGroup& group = c->obsGroups[g];
        for (int l = 1; l <= c->NPRIOR; ++l) {
            const PESTPriorInfo& pi = c->priorInfo[l];
            if (pi.OBGNME != group.OBGNME) continue;
            const double t = (pi.PIVAL - h[l]) * pi.WEIGHT;
            group.groupPhi += t * t;
            total += t * t;
        }
    }
    return total;
}

} // namespace

int ComputeChiSquare(PESTControlFile* c, int which, double* phi) {
    *phi = 0.0;
    for (int g = 1; g <= c->NOBSGP; ++g)
        c->obsGroups[g].groupPhi = 0.0;
    if (which == 0 || which == 1) {
        for (int g = 1; g <= c->NOBSGP; ++g) {
            PESTObservationGroup& group = c->obsGroups[g];
            for (int i = 1; i <= c->NOBS; ++i) {
                const PESTObservation& o = c->observations[i];
                if (o.OBGNME != group.OBGNME) continue;
                // For example, OBSVAL 5, model value 4 and WEIGHT 2 give t = 2, so the group gains
                // 4.
                const double t = (o.OBSVAL - (which == 0 ? o.simulated : o.simulated1)) * o.WEIGHT;
                group.groupPhi += t * t;
            }
        }
    }
    for (int g = 1; g <= c->NOBSGP; ++g)
        *phi += c->obsGroups[g].groupPhi;
    return 0;
}

int ComputeRegulObjFunc2(PESTControlFile* c, double** X, double* phiprior) {
    *phiprior = add_prior_terms(c, current_prior_values(c, X));
    return 0;
}

int updateZ(double** X, const PESTControlFile* c) {
    // h is taken once, before any X entry changes, so every rebuilt entry uses the residual at the
    // old matrix.
    const std::vector<double> h = current_prior_values(c, X);
    if (c->numWeightParams <= 0) return 0;
    std::vector<int> map(c->numAdjustable + 1);
    IndexMapping(c, map.data());
    for (int l = 1; l <= c->NPRIOR; ++l)
        for (int k = 1; k <= c->numAdjustable; ++k) {
            const PESTParameter& p = c->params[map[k]];
            if (p.weightGroupName != c->priorInfo[l].OBGNME) continue;
            // For example, PIVAL - h = 0.5 and PARVAL1 = 1 give 0.5 * 2.302585093 / 10 = 0.1151.
            X[l][k] = (c->priorInfo[l].PIVAL - h[l]) * kLn10 / std::pow(10.0, p.PARVAL1);
        }
    return 0;
}

int ComputeRegulObjFunc(PESTControlFile* c, double** X, double* Qp, double* phiprior) {
    if (c->numWeightParams > 0) {
        updateZ(X, c);
        for (int l = 1; l <= c->NPRIOR; ++l) {
            PESTPriorInfo& pi = c->priorInfo[l];
            for (int i = 1; i <= c->NPAR; ++i) {
                const PESTParameter& p = c->params[i];
                int kind;
                AdjustableYesNo(c, i, &kind);
                // Only the first parameter of kind 0 that is flagged as a weight parameter and
                // shares the prior's group sets the weight; if there is none, the item keeps its
                // current weight.
                if (kind != 0 || !p.isWeightParam || p.weightGroupName != pi.OBGNME) continue;
                pi.WEIGHT = 1.0 / std::pow(10.0, p.PARVAL1);
                break;
            }
            // Qp is filled only when weight parameters exist. For example, PARVAL1 = 2 gives
            // WEIGHT 0.01 and Qp 1e-4.
            Qp[l] = pi.WEIGHT * pi.WEIGHT;
        }
    }
    // h is recomputed after updateZ has changed X, so the phi below uses the rebuilt entries.
    const std::vector<double> h = current_prior_values(c, X);
    *phiprior = add_prior_terms(c, h);
    const double mu = c->regWeightFactor;
    for (int g = 1; g <= c->NOBSGP; ++g) {
        PESTObservationGroup& group = c->obsGroups[g];
        bool holds_prior = false;
        double sum = 0.0;
        for (int l = 1; l <= c->NPRIOR; ++l) {
            const PESTPriorInfo& pi = c->priorInfo[l];
            if (pi.OBGNME != group.OBGNME) continue;
            holds_prior = true;
            const double t = (pi.PIVAL - h[l]) * mu * pi.WEIGHT;
            sum += t * t;
        }
        // A group holding prior items ends with only this mu-scaled sum, replacing what was in it
        // before; *phiprior keeps the unscaled sum. For example, mu 2, residual 0.5 and weight 1
        // give the group 1 and phiprior 0.25.
        if (holds_prior) group.groupPhi = sum;
    }
    return 0;
}
