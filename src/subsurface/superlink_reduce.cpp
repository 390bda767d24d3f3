// A superlink's reduction: the depth floor, its pipes' geometry and coefficients, the
// recurrences, the end conditions and the two relations between its end flows and its
// superjunctions' heads; and the back-substitution of the heads solved; see
// superlink_internal.h.
#include <algorithm>
#include <cmath>

#include "framework/errors.h"
#include "subsurface/conduit_geometry.h"
#include "subsurface/sewer_network.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/superlink_internal.h"
#include "subsurface/superlink_solver.h"

using namespace superlink_detail;

namespace {

namespace msg = subsurface_msg;

constexpr double kFullPi = 3.14159; // the full circle keeps this rounding

// A division by zero in the superlink equations stops the run, naming where it met.
int singular(int l, int n, const char* what) {
    raise_error(ERR_STOP, msg::kSewerSingular, l, n, what);
    return -1;
}

// End condition of one end: depth = gam H + kap Q + mu.
struct end_condition {
    double gam, kap, mu;
};

int end_depths(const sewer_network& net, int n, int l, double Q, double* yn, double* yc) {
    const int kind = net.sec_type[n][l];
    const double D = net.diameter[n][l], B = net.width[n][l];
    if (superlink_norm_calc(kind, D, B, net.M_n[n][l], std::fabs(Q), std::fabs(net.S0[n][l]), yn) !=
            0 ||
        superlink_crit_calc(kind, D, B, std::fabs(Q), yc) != 0) {
        raise_error(ERR_STOP); // the depth routine wrote its message
        return -1;
    }
    return 0;
}

// The depths an end condition reads, and only those: the critical depth of end pipe n when
// flow leaves the superlink there (`leaves`), and its normal depth when the critical one also
// stands above `over` (the superjunction's head over the end's invert). A circular pipe's
// normal depth cannot fail for a finite flow, so leaving it out changes nothing; its critical
// depth's iteration settles for every finite flow tried (diameters 0.05 to 6 m, flows 1e-14 to
// 1e4 m3/s), and were it not to, only an end that reads it stops the run. Every other section,
// and a flow that is not finite, has both depths found, first the normal one, as the end
// condition has always had them, so that a failure says what it always said.
int end_depths_read(const sewer_network& net, int n, int l, double Q, bool leaves, double over,
                    double* yn, double* yc) {
    const double D = net.diameter[n][l];
    if (net.sec_type[n][l] != 1 || !std::isfinite(Q) || !std::isfinite(D) || !(D > 0.0) ||
        !(net.M_n[n][l] > 0.0))
        return end_depths(net, n, l, Q, yn, yc);
    if (!leaves) return 0;
    if (superlink_crit_calc(1, D, net.width[n][l], std::fabs(Q), yc) != 0) {
        raise_error(ERR_STOP); // the depth routine wrote its message
        return -1;
    }
    if (*yc <= over) return 0;
    if (superlink_norm_calc(1, D, net.width[n][l], net.M_n[n][l], std::fabs(Q),
                            std::fabs(net.S0[n][l]), yn) != 0) {
        raise_error(ERR_STOP);
        return -1;
    }
    return 0;
}

} // namespace

int superlink_reduce(superlink_solver& s, sewer_network& net, int l, double dt) {
    const int N = net.superlink_cnodes[l];
    double** y = net.slink_node_depth;
    const double g = kGravity;
    // 1. Depth floor.
    for (int n = 1; n <= N + 1; ++n)
        if (y[n][l] < kDepthFloor) y[n][l] = kDepthFloor;
    // 2. Pipe geometry.
    for (int n = 1; n <= N; ++n) {
        const double Dm = net.diameter[n][l], B = net.width[n][l];
        const int kind = net.sec_type[n][l];
        s.ldepth[n][l] = (y[n][l] + y[n + 1][l]) / 2.0;
        double area = 0.0, per = 0.0, top = 0.0;
        if (s.ldepth[n][l] >= Dm) {
            if (kind == 1) {
                area = kFullPi * Dm * Dm / 4.0;
                per = kFullPi * Dm;
            } else {
                // Boxes and arches keep their own full section.
                superlink_culvsec(Dm, Dm, B, kind, &area, &per, &top);
            }
            top = kSlot * Dm; // the slot that keeps a surcharged pipe's storage finite
        } else {
            superlink_culvsec(Dm, y[n][l], B, kind, &area, &per, &top);
        }
        s.A[n][l] = area;
        s.wet_per[n][l] = per;
        s.top_width[n][l] = top;
        s.l_veloc[n][l] = area > 0.0 ? s.Q[n][l] / area : 0.0;
        s.hyd_R[n][l] = area / per;
        s.Ac[n][l] = area;
    }
    {
        double area = 0.0, per = 0.0, top = 0.0;
        superlink_culvsec(net.diameter[N][l], y[N + 1][l], net.width[N][l], net.sec_type[N][l],
                          &area, &per, &top);
        s.ds_A[l] = area;
    }
    // 3. Node velocities.
    s.n_veloc[1][l] = s.l_veloc[1][l];
    s.n_veloc[N + 1][l] = s.l_veloc[N][l];
    for (int n = 2; n <= N; ++n) {
        const double d1 = net.dxc[n][l], d0 = net.dxc[n - 1][l];
        s.n_veloc[n][l] = (s.l_veloc[n][l] * d1 + s.l_veloc[n - 1][l] * d0) / (d1 + d0);
    }
    // 4. Momentum coefficients.
    for (int n = 1; n <= N; ++n) {
        const double Q = s.Q[n][l], A = s.A[n][l], R = s.hyd_R[n][l], dxc = net.dxc[n][l];
        const double nm = net.M_n[n][l], Cn = s.C[n][l], Ac = s.Ac[n][l];
        s.a[n][l] = s.n_veloc[n][l] > 0.0 ? -s.n_veloc[n][l] : 0.0;
        s.c[n][l] = s.n_veloc[n + 1][l] < 0.0 ? s.n_veloc[n + 1][l] : 0.0;
        s.b[n][l] = dxc / dt +
                    g * nm * nm * std::fabs(Q) * dxc / (std::pow(R, 1.3333333333333333) * A) +
                    A * std::fabs(Q) / (Cn * Cn * Ac * Ac) - s.a[n][l] - s.c[n][l];
        s.P[n][l] = g * A * net.S0[n][l] * dxc + dxc * Q / dt;
    }
    // 5. Continuity coefficients; the missing pipes 0 and N + 1 add nothing.
    for (int n = 1; n <= N + 1; ++n) {
        double area = net.As[n][l];
        if (n > 1) area += net.dxc[n - 1][l] * s.top_width[n - 1][l] / 2.0;
        if (n <= N) area += net.dxc[n][l] * s.top_width[n][l] / 2.0;
        s.E[n][l] = area / dt;
        s.D[n][l] = s.E[n][l] * y[n][l] + net.Q_node[n][l];
    }
    // 6. Forward and backward recurrences. The end nodes stand in their superjunctions and
    // hold no storage of their own: both recurrences leave out the upwind exchange with them
    // (the forward one starts without node 1's, the backward one without node N + 1's), so
    // that both describe the same momentum balance of the end pipes and the back-substituted
    // flows keep the interior nodes' continuity.
    double **a = s.a, **b = s.b, **c = s.c, **P = s.P, **E = s.E, **D = s.D, **A = s.A;
    double **T = s.T, **U = s.U, **V = s.V, **W = s.W, **O = s.O, **X = s.X, **Y = s.Y, **Z = s.Z;
    auto c_in = [&](int n) { return n == N ? 0.0 : c[n][l]; }; // exchange with node n + 1
    auto a_in = [&](int n) { return n == 1 ? 0.0 : a[n][l]; }; // exchange with node n
    T[1][l] = a[1][l] + b[1][l] + c[1][l];
    if (T[1][l] == 0.0) return singular(l, 1, "T");
    U[1][l] = (c_in(1) * E[2][l] - g * A[1][l]) / T[1][l];
    V[1][l] = (P[1][l] - c_in(1) * D[2][l]) / T[1][l];
    W[1][l] = g * A[1][l] / T[1][l];
    for (int n = 2; n <= N; ++n) {
        const double k = (g * A[n][l] - a[n][l] * E[n][l]) / (U[n - 1][l] - E[n][l]);
        T[n][l] = a[n][l] + b[n][l] + c[n][l] - k;
        if (T[n][l] == 0.0) return singular(l, n, "T");
        U[n][l] = (c_in(n) * E[n + 1][l] - g * A[n][l]) / T[n][l];
        V[n][l] =
            (a[n][l] * D[n][l] + P[n][l] - c_in(n) * D[n + 1][l] - (D[n][l] + V[n - 1][l]) * k) /
            T[n][l];
        W[n][l] = -k * W[n - 1][l] / T[n][l];
    }
    O[N][l] = a[N][l] + b[N][l] + c[N][l];
    if (O[N][l] == 0.0) return singular(l, N, "O");
    X[N][l] = (g * A[N][l] - a_in(N) * E[N][l]) / O[N][l];
    Y[N][l] = (a_in(N) * D[N][l] + P[N][l]) / O[N][l];
    Z[N][l] = -g * A[N][l] / O[N][l];
    for (int n = N - 1; n >= 1; --n) {
        const double m = (g * A[n][l] - c[n][l] * E[n + 1][l]) / (E[n + 1][l] + X[n + 1][l]);
        O[n][l] = a[n][l] + b[n][l] + c[n][l] + m;
        if (O[n][l] == 0.0) return singular(l, n, "O");
        X[n][l] = (g * A[n][l] - a_in(n) * E[n][l]) / O[n][l];
        Y[n][l] = (a_in(n) * D[n][l] + P[n][l] - c[n][l] * D[n + 1][l] -
                   (D[n + 1][l] - Y[n + 1][l]) * m) /
                  O[n][l];
        Z[n][l] = m * Z[n + 1][l] / O[n][l];
    }
    // Back-substitution divides by X at every interior node.
    for (int n = 2; n <= N; ++n)
        if (X[n][l] == 0.0) return singular(l, n, "X");

    // 7. End conditions and the superlink's two relations.
    const double H_us = net.sjunc_head[net.us_junc[l]], H_ds = net.sjunc_head[net.ds_junc[l]];
    double yn = 0.0, yc = 0.0;
    if (end_depths_read(net, 1, l, s.Q_us[l], !(s.Q_us[l] >= 0.0), H_us - net.us_Zinv[l], &yn,
                        &yc) != 0)
        return -1;
    end_condition us{1.0, 0.0, -net.us_Zinv[l]};
    if (!(s.Q_us[l] >= 0.0 || yc <= H_us - net.us_Zinv[l])) {
        // Flow leaves upstream over a superjunction standing below critical depth.
        us = {0.0, (yc <= yn ? yc : yn) / s.Q_us[l], 0.0};
        if (std::fabs(s.Q_us[l]) < 1e-11) us.kap = 0.0;
    }
    if (end_depths_read(net, N, l, s.Q_ds[l], !(s.Q_ds[l] <= 0.0), H_ds - net.ds_Zinv[l], &yn,
                        &yc) != 0)
        return -1;
    end_condition ds{1.0, 0.0, -net.ds_Zinv[l]};
    if (s.Q_ds[l] <= 0.0 || yc <= H_ds - net.ds_Zinv[l]) {
        const double Cn = s.C[N + 1][l];
        const double den = 2.0 * Cn * Cn * s.ds_A[l] * s.ds_A[l] * g;
        ds.kap = std::fabs(den) > 1e-9 ? std::fabs(s.Q_ds[l]) / den : 0.0;
    } else {
        // Free fall into the downstream superjunction.
        ds = {0.0, (yc <= yn ? yc : yn) / s.Q_ds[l], 0.0};
        if (std::fabs(s.Q_ds[l]) < 1e-11) ds.kap = 0.0;
    }
    s.us_gam[l] = us.gam;
    s.us_kap[l] = us.kap;
    s.us_mu[l] = us.mu;
    s.ds_gam[l] = ds.gam;
    s.ds_kap[l] = ds.kap;
    s.ds_mu[l] = ds.mu;

    const double X1 = X[1][l], Y1 = Y[1][l], Z1 = Z[1][l];
    const double UN = U[N][l], VN = V[N][l], WN = W[N][l];
    const double Ds = ds.kap * Z1 * us.kap * (-WN) + (1.0 - us.kap * X1) * (1.0 - ds.kap * UN);
    if (Ds == 0.0) return singular(l, 1, "Dstar");
    s.Dstar[l] = Ds;
    s.us_alpha[l] = (ds.kap * Z1 * WN * us.gam + us.gam * (1.0 - ds.kap * UN) * X1) / Ds;
    s.us_beta[l] = (ds.kap * Z1 * UN * ds.gam + ds.gam * (1.0 - ds.kap * UN) * Z1) / Ds;
    s.us_chi[l] = ((ds.mu * UN + VN + us.mu * WN) * Z1 * ds.kap +
                   (1.0 - ds.kap * UN) * (ds.mu * Z1 + Y1 + us.mu * X1)) /
                  Ds;
    s.ds_alpha[l] = (us.kap * X1 * WN * us.gam + us.gam * (1.0 - us.kap * X1) * WN) / Ds;
    s.ds_beta[l] = (us.kap * WN * Z1 * ds.gam + ds.gam * (1.0 - us.kap * X1) * UN) / Ds;
    s.ds_chi[l] = ((ds.mu * Z1 + Y1 + us.mu * X1) * WN * us.kap +
                   (1.0 - us.kap * X1) * (ds.mu * UN + VN + us.mu * WN)) /
                  Ds;
    s.Q_us[l] = s.us_alpha[l] * H_us + s.us_beta[l] * H_ds + s.us_chi[l];
    s.Q_ds[l] = s.ds_alpha[l] * H_us + s.ds_beta[l] * H_ds + s.ds_chi[l];
    return 0;
}

void superlink_back_substitute(superlink_solver& s, sewer_network& net, int l) {
    const int N = net.superlink_cnodes[l];
    double** y = net.slink_node_depth;
    const double H_us = net.sjunc_head[net.us_junc[l]], H_ds = net.sjunc_head[net.ds_junc[l]];
    s.Q_us[l] = s.us_alpha[l] * H_us + s.us_beta[l] * H_ds + s.us_chi[l];
    s.Q_ds[l] = s.ds_alpha[l] * H_us + s.ds_beta[l] * H_ds + s.ds_chi[l];
    y[1][l] = s.us_gam[l] * H_us + s.us_kap[l] * s.Q_us[l] + s.us_mu[l];
    y[N + 1][l] = s.ds_gam[l] * H_ds + s.ds_kap[l] * s.Q_ds[l] + s.ds_mu[l];
    s.Q[1][l] = s.Q_us[l];
    s.Q[N][l] = s.Q_ds[l];
    // A surcharged pipe's pressure head may stand far above its crown, up to the higher of
    // the superlink's end heads: only a depth beyond that by ten diameters is taken for a
    // runaway of the recurrences.
    const double H_top = std::max(H_us, H_ds);
    for (int n = N; n >= 2; --n) {
        double d = (s.Q[n][l] - s.Y[n][l] - y[N + 1][l] * s.Z[n][l]) / s.X[n][l];
        const double Dm = net.diameter[n][l];
        const double reach = std::max(H_top - net.slink_node_Zinv[n][l], 0.0);
        if (d > reach + 10.0 * Dm || d < -10.0 * Dm) d = 0.0;
        if (d < 0.0) d = kDepthFloor;
        y[n][l] = d;
        if (n > 2) s.Q[n - 1][l] = y[1][l] * s.W[n - 1][l] + s.V[n - 1][l] + d * s.U[n - 1][l];
    }
}
