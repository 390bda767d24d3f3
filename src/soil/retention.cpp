/*
 * Evaluates the Brooks-Corey and Haverkamp retention and conductivity relations for the nodes of a
 * Richards column, writing straight into the column's arrays. Brooks-Corey follows a power law at
 * or below its junction head BChc and a parabola in saturation above it, and the parabola's
 * coefficient is derived from the node's junction moisture thehac. unsat_theta and unsat_head
 * convert one node between head and moisture. brooks, havercamp and rich_state_at_heads fill
 * conductivity and capacity for nodes 1..n, then copy node 1 into node 0. A positive head counts
 * as saturated: relative conductivity 1 and capacity 0.
 */
#include "soil/retention.h"

#include <algorithm>
#include <cmath>

// With r = 2/lambda the junction moisture is thetas r/(r + 1); for lambda = 0.5, r = 4 and the
// junction sits at 0.8 thetas.
double brooks_junction_theta(double thetas, double lambda) {
    const double r = 2.0 / lambda;
    return thetas * r / (r + 1.0);
}

// This is the power-law head of that same fraction: for lambda = 0.5, 0.8^-2 = 1.5625, so a
// bubbling head of -10 cm puts the junction at -15.625 cm.
double brooks_junction_head(double bp, double lambda) {
    const double r = 2.0 / lambda;
    return std::pow(r / (r + 1.0), -1.0 / lambda) * bp;
}

namespace {

// Junction saturation of a Brooks-Corey node.
double junction_saturation(const rich_column& c, int j) {
    return (c.thehac[j] - c.THETAR[j]) / (c.THETAS[j] - c.THETAR[j]);
}

// Coefficient k of the parabola Se = 1 - (k psi)^2.
double parabola_root(const rich_column& c, int j) {
    const double sj = junction_saturation(c, j);
    // k = sqrt(1 - sj) sj^(1/lambda) / BP, so (k psi)^2 = 1 - sj at the power-law head BP
    // sj^(-1/lambda) of saturation sj; the parabola reaches full saturation at zero head.
    return std::sqrt(1.0 - sj) * (1.0 / c.BP[j]) / std::pow(sj, -1.0 / c.LAM[j]);
}

} // namespace

bool brooks_junction_step(const rich_column& c, int j, double theta) {
    const double tr = c.THETAR[j], dt = c.THETAS[j] - tr, psi = c.BChc[j];
    const double power = tr + dt * std::pow(c.BP[j] / psi, c.LAM[j]);
    const double kp = parabola_root(c, j) * psi;
    const double parabola = tr + dt * (1.0 - kp * kp);
    // The bounds are taken by min and max, so the test holds whichever branch gives the wetter
    // moisture at BChc.
    return theta >= std::min(power, parabola) && theta <= std::max(power, parabola);
}

void unsat_theta(const rich_column& c, int j, int option) {
    const double psi = c.PHEAD[j];
    const double ts = c.THETAS[j], tr = c.THETAR[j], dt = ts - tr;
    if (psi >= 0.0) {
        c.THETA[j] = ts;
        return;
    }
    if (option == RICH_BROOKS) {
        // The branch is chosen by head against BChc here, while unsat_head chooses it by moisture
        // against thehac.
        if (psi <= c.BChc[j]) {
            c.THETA[j] = tr + dt * std::pow(c.BP[j] / psi, c.LAM[j]);
        } else {
            const double k = parabola_root(c, j) * psi;
            c.THETA[j] = tr + dt * (1.0 - k * k);
        }
        return;
    }
    c.THETA[j] = tr + dt / (std::pow(std::fabs(psi) / c.ALPHA[j], c.BETA[j]) + 1.0);
}

void unsat_head(const rich_column& c, int j, int option) {
    const double ts = c.THETAS[j], tr = c.THETAR[j];
    const double se = (c.THETA[j] - tr) / (ts - tr);
    if (option == RICH_BROOKS) {
        if (c.THETA[j] <= c.thehac[j]) {
            // At or below residual moisture se is not positive and the power gives no finite head,
            // so PHEAD keeps its previous value.
            if (se > 0.0) c.PHEAD[j] = c.BP[j] / std::pow(se, 1.0 / c.LAM[j]);
        } else {
            const double sj = junction_saturation(c, j);
            // Inverse of the parabola, psi = sqrt(1 - se)/k: it is negative because BP is, and se
            // = 1 gives zero head.
            c.PHEAD[j] =
                std::pow(sj, -1.0 / c.LAM[j]) * std::sqrt(1.0 - se) * c.BP[j] / std::sqrt(1.0 - sj);
        }
        return;
    }
    if (se > 0.0) c.PHEAD[j] = -c.ALPHA[j] * std::pow(1.0 / se - 1.0, 1.0 / c.BETA[j]);
}

void brooks(const rich_column& c, int n) {
    for (int j = 1; j <= n; ++j) {
        const double psi = c.PHEAD[j], lam = c.LAM[j], bp = c.BP[j];
        const double dt = c.THETAS[j] - c.THETAR[j];
        const double e = -(3.0 * lam + 2.0);
        if (psi <= c.BChc[j]) {
            // On the power branch K = (psi/bp)^-(3 lambda + 2), and the capacity is the derivative
            // of tr + dt (psi/bp)^-lambda.
            c.KHEAD[j] = std::pow(psi / bp, e);
            c.WATCAP[j] = std::pow(psi / bp, -(lam + 1.0)) * (-dt) * lam / bp;
        } else if (psi <= 0.0) {
            const double se = (c.THETA[j] - c.THETAR[j]) / dt;
            // This branch reads se from THETA, so THETA must already match PHEAD before the call.
            c.KHEAD[j] = std::pow(se, -e / lam);
            const double k = parabola_root(c, j);
            c.WATCAP[j] = dt * psi * (-2.0) * k * k;
        } else {
            c.KHEAD[j] = 1.0;
            c.WATCAP[j] = 0.0;
        }
    }
    // Node 0 takes node 1's values, so either mean of face 1 gives node 1's conductivity.
    c.KHEAD[0] = c.KHEAD[1];
    c.WATCAP[0] = c.WATCAP[1];
}

void havercamp(const rich_column& c, int n) {
    for (int j = 1; j <= n; ++j) {
        const double psi = c.PHEAD[j];
        if (psi < 0.0) {
            const double a = std::fabs(psi);
            const double alpha = c.ALPHA[j], beta = c.BETA[j];
            const double x = std::pow(a / alpha, beta);
            // The conductivity falls from 1 at zero head to one half at |psi| = AHAV^(1/BHAV).
            c.KHEAD[j] = c.AHAV[j] / (std::pow(a, c.BHAV[j]) + c.AHAV[j]);
            c.WATCAP[j] = std::pow(a / alpha, beta - 1.0) *
                          ((c.THETAS[j] - c.THETAR[j]) * beta / alpha) / ((1.0 + x) * (1.0 + x));
        } else {
            c.KHEAD[j] = 1.0;
            c.WATCAP[j] = 0.0;
            // Unlike brooks, this also sets a saturated node's moisture.
            c.THETA[j] = c.THETAS[j];
        }
    }
    c.KHEAD[0] = c.KHEAD[1];
    c.WATCAP[0] = c.WATCAP[1];
}

void rich_state_at_heads(const rich_column& c, int n, int option) {
    for (int j = 1; j <= n; ++j) {
        const double psi = c.PHEAD[j];
        const double ts = c.THETAS[j], tr = c.THETAR[j], dt = ts - tr;
        if (psi >= 0.0) {
            c.THETA[j] = ts;
            c.KHEAD[j] = 1.0;
            c.WATCAP[j] = 0.0;
            continue;
        }
        if (option == RICH_BROOKS) {
            const double lam = c.LAM[j], bp = c.BP[j];
            if (psi <= c.BChc[j]) {
                // With r = psi / bp and se = r^-lam: K = r^-(3 lam + 2) = se^3 / r^2 and
                // the capacity's r^-(lam + 1) = se / r.
                const double r = psi / bp, se = std::pow(bp / psi, lam);
                c.THETA[j] = tr + dt * se;
                c.KHEAD[j] = se * se * se / (r * r);
                c.WATCAP[j] = se / r * (-dt) * lam / bp;
            } else {
                const double k = parabola_root(c, j), kp = k * psi;
                c.THETA[j] = tr + dt * (1.0 - kp * kp);
                c.KHEAD[j] = std::pow((c.THETA[j] - tr) / dt, (3.0 * lam + 2.0) / lam);
                c.WATCAP[j] = dt * psi * (-2.0) * k * k;
            }
            continue;
        }
        // x = (|psi| / alpha)^beta gives the moisture and the capacity, whose power
        // (|psi| / alpha)^(beta - 1) over alpha is x / |psi|.
        const double a = std::fabs(psi), x = std::pow(a / c.ALPHA[j], c.BETA[j]);
        c.THETA[j] = tr + dt / (x + 1.0);
        c.KHEAD[j] = c.AHAV[j] / (std::pow(a, c.BHAV[j]) + c.AHAV[j]);
        c.WATCAP[j] = x * (dt * c.BETA[j]) / (a * (1.0 + x) * (1.0 + x));
    }
    c.KHEAD[0] = c.KHEAD[1];
    c.WATCAP[0] = c.WATCAP[1];
}

void rich_refresh(const rich_column& c, int n, int option) {
    // Any option other than RICH_BROOKS takes Haverkamp.
    if (option == RICH_BROOKS)
        brooks(c, n);
    else
        havercamp(c, n);
}
