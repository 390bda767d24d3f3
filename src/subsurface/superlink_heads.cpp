// The superjunction system of a sub-step: its assembly from the superlinks' end relations,
// dense or sparse by the network's size, and its solve for the heads, with the lines and the
// error of a singular system; see superlink_internal.h.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "framework/errors.h"
#include "framework/lu.h"
#include "subsurface/inlets.h"
#include "subsurface/sewer_network.h"
#include "subsurface/subsurface_messages.h"
#include "subsurface/superlink_internal.h"
#include "subsurface/superlink_solver.h"
#include "subsurface/superlink_sparse.h"

using namespace superlink_detail;

namespace {

namespace msg = subsurface_msg;

// Networks of this many superjunctions and more are solved sparse. Assembly and solve of the
// heads on one core (bench_superlink, BM_SuperjunctionSolve, dendritic networks, CPU time at a
// load of 23 on 8 cores), dense against sparse: J = 5 0.51 and 0.53 us, 8 1.07 and 0.85 us,
// 10 1.58 and 1.02 us, 20 4.8 and 2.1 us, 200 1.8 ms and 20 us, 1,000 384 ms and 0.10 ms; an
// earlier run at a load of 16 put the crossing between J = 10 and 15. Below it the dense LU
// is as fast and keeps the small networks' answers as they always were.
constexpr int kSparseFromJunctions = 10;

// The way solvers set up from now on take (tests and benchmarks may force one).
superlink_solve_path solve_setting = superlink_solve_path::by_size;
superlink_solve_comparison comparison;

} // namespace

superlink_solve_path superlink_set_solve_path(superlink_solve_path path) {
    return std::exchange(solve_setting, path);
}

superlink_solve_comparison superlink_compared() {
    return comparison;
}

superlink_solve_path superlink_detail::solve_path_for(int junctions) {
    if (solve_setting != superlink_solve_path::by_size) return solve_setting;
    return junctions >= kSparseFromJunctions ? superlink_solve_path::sparse
                                             : superlink_solve_path::dense;
}

namespace {

// The superjunction system's entries as the dense path holds them.
struct dense_entries {
    double** F;
    const sewer_network& net;
    void clear() {
        for (int j = 1; j <= net.junctions; ++j)
            std::fill(F[j] + 1, F[j] + net.junctions + 1, 0.0);
    }
    double& up(int l) { return F[net.us_junc[l]][net.ds_junc[l]]; }
    double& down(int l) { return F[net.ds_junc[l]][net.us_junc[l]]; }
    double& diag(int j) { return F[j][j]; }
};

// The same entries in the sparse path's slots.
struct sparse_entries {
    superlink_sparse& sp;
    void clear() { std::fill(sp.Ax.begin(), sp.Ax.end(), 0.0); }
    double& up(int l) { return sp.Ax[static_cast<size_t>(sp.up[static_cast<size_t>(l)])]; }
    double& down(int l) { return sp.Ax[static_cast<size_t>(sp.down[static_cast<size_t>(l)])]; }
    double& diag(int j) { return sp.Ax[static_cast<size_t>(sp.diag[static_cast<size_t>(j)])]; }
};

template <class Entries>
void assemble(superlink_solver& s, const sewer_network& net, double dt, Entries F) {
    const int J = net.junctions, L = net.links;
    F.clear();
    for (int j = 1; j <= J; ++j)
        s.in_beta[j] = s.in_chi[j] = s.out_alpha[j] = s.out_chi[j] = 0.0;
    // One pass over the superlinks in order gives every superjunction's sums in link order.
    for (int l = 1; l <= L; ++l) {
        const int u = net.us_junc[l], d = net.ds_junc[l];
        s.in_beta[d] += s.ds_beta[l];
        s.in_chi[d] += s.ds_chi[l];
        if (u != d) {
            s.out_alpha[u] += s.us_alpha[l];
            s.out_chi[u] += s.us_chi[l];
        }
        if (!net.bound[u]) F.up(l) += s.us_beta[l];
        if (!net.bound[d]) F.down(l) += -s.ds_alpha[l];
    }
    for (int j = 1; j <= J; ++j) {
        if (net.bound[j]) {
            F.diag(j) = 1.0;
            s.G[j] = s.bound_junc_head[j];
            continue;
        }
        // The outer halves of the end pipes fill and empty with the superjunction's head.
        double surface = net.As_sjunc[j];
        for (const std::pair<int, int>& e : s.junc_ends[static_cast<size_t>(j)]) {
            if (!junction_holds(s, e)) continue;
            double water = 0.0, top = 0.0;
            end_half(net, e, net.sjunc_head[j], &water, &top);
            surface += top;
        }
        const double storage = surface / dt;
        F.diag(j) = storage - s.in_beta[j] + s.out_alpha[j];
        double g = storage * net.sjunc_head[j] + s.in_chi[j] - s.out_chi[j];
        if (net.inlet_type[0][j] < OUTLET_TO_OVERLAND) g += net.Q_junc[j];
        s.G[j] = g;
    }
}

} // namespace

void superlink_assemble(superlink_solver& s, const sewer_network& net, double dt) {
    if (s.path != superlink_solve_path::sparse) assemble(s, net, dt, dense_entries{s.F, net});
    if (s.path != superlink_solve_path::dense) assemble(s, net, dt, sparse_entries{s.sparse});
}

void sl_nrerror(const char* message) {
    std::fputs(msg::kNrErrorHead, stderr);
    std::fprintf(stderr, "%s\n", message);
    std::fputs(msg::kNrErrorTail, stderr);
}

namespace {

// The lines of a row whose elements are all zero (a NaN counts as zero).
void zero_row_lines(int row) {
    std::printf(msg::kSewerZeroRow, row);
    sl_nrerror(msg::kSewerSingularMatrix);
}

// One line per NaN head of b[1..n], last superjunction first.
void nan_head_lines(const double* b, int n) {
    for (int i = n; i >= 1; --i)
        if (std::isnan(b[i])) std::printf(msg::kSewerHeadNaN, i);
}

} // namespace

int ludcmp_cwd(double** a, int n, int* indx, double* d, double* vv) {
    const int zero_row = lu_decompose(a, n, indx, d, vv);
    if (zero_row == 0) return 0;
    zero_row_lines(zero_row);
    return -1;
}

void lubksb_cwd(double** a, int n, const int* indx, double* b) {
    lu_solve(a, n, indx, b);
    nan_head_lines(b, n);
}

namespace {

// Dense LU of aa with right-hand side bb, the solution in x. 0, or -1 with code 134 stored.
int dense_solve(superlink_solver& s, int J) {
    double d = 1.0;
    if (ludcmp_cwd(s.aa, J, s.indx, &d, s.scale) != 0) {
        report_error(ERR_SEWER_CRASH, "", "");
        return -1;
    }
    std::copy(s.bb.get() + 1, s.bb.get() + J + 1, s.x.get() + 1);
    lubksb_cwd(s.aa, J, s.indx, s.x);
    return 0;
}

// The sparse solve of the assembled system, the solution in x. 0, or -1 with code 134 stored.
int sparse_solve(superlink_solver& s, int J) {
    superlink_sparse& sp = s.sparse;
    // The dense LU's first check, row by row over the stored elements (the others are zero).
    std::fill(sp.row_big.begin(), sp.row_big.end(), 0.0);
    bool finite = true;
    for (size_t p = 0; p < sp.Ax.size(); ++p) {
        double& big = sp.row_big[static_cast<size_t>(sp.Ai[p])];
        big = std::fmax(big, std::fabs(sp.Ax[p]));
        finite = finite && std::isfinite(sp.Ax[p]);
    }
    for (int j = 1; j <= J; ++j)
        if (sp.row_big[static_cast<size_t>(j) - 1] == 0.0) {
            zero_row_lines(j);
            report_error(ERR_SEWER_CRASH, "", "");
            return -1;
        }
    for (int j = 1; j <= J; ++j) {
        sp.x[static_cast<size_t>(j) - 1] = s.G[j];
        finite = finite && std::isfinite(s.G[j]);
    }
    if (finite && superlink_sparse_solve(sp) == 0) {
        std::copy(sp.x.begin(), sp.x.end(), s.x.get() + 1);
        nan_head_lines(s.x, J);
        return 0;
    }
    // What KLU cannot factor (a zero pivot) and a NaN or infinite element go to the dense LU,
    // which answers them as it always has: its pivot floor of 1e-20, its NaN lines.
    s.aa.alloc_once(J, J, "aa");
    if (s.aa == nullptr) return -1;
    for (int j = 1; j <= J; ++j)
        std::fill(s.aa[j] + 1, s.aa[j] + J + 1, 0.0);
    for (int c = 0; c < J; ++c)
        for (int p = sp.Ap[static_cast<size_t>(c)]; p < sp.Ap[static_cast<size_t>(c) + 1]; ++p)
            s.aa[sp.Ai[static_cast<size_t>(p)] + 1][c + 1] = sp.Ax[static_cast<size_t>(p)];
    std::copy(s.G.get() + 1, s.G.get() + J + 1, s.bb.get() + 1);
    return dense_solve(s, J);
}

// Solves the dense system (F copied into aa), and when comparing the sparse one too: the dense
// heads stay in x, the difference is recorded. 0, or -1 with code 134 stored.
int dense_and_compared(superlink_solver& s, int J) {
    for (int j = 1; j <= J; ++j) {
        std::copy(s.F[j] + 1, s.F[j] + J + 1, s.aa[j] + 1);
        s.bb[j] = s.G[j];
    }
    if (dense_solve(s, J) != 0) return -1;
    if (s.path != superlink_solve_path::compare) return 0;
    const std::vector<double> dense(s.x.get() + 1, s.x.get() + J + 1);
    for (const double h : dense)
        if (std::isnan(h)) return 0; // the dense solve has spoken; nothing to compare
    if (sparse_solve(s, J) != 0) {
        comparison.worst = HUGE_VAL;
        return -1;
    }
    ++comparison.systems;
    for (int j = 1; j <= J; ++j) {
        const double hd = dense[static_cast<size_t>(j) - 1], hs = s.x[j];
        const double size = std::fmax(std::fabs(hd), std::fabs(hs));
        const double rel = size > 0.0 ? std::fabs(hs - hd) / size : 0.0;
        if (!(rel <= comparison.worst)) comparison.worst = std::isnan(rel) ? HUGE_VAL : rel;
        s.x[j] = hd;
    }
    return 0;
}

} // namespace

int superlink_solve_heads(superlink_solver& s, sewer_network& net) {
    const int J = net.junctions;
    const int rc =
        s.path == superlink_solve_path::sparse ? sparse_solve(s, J) : dense_and_compared(s, J);
    if (rc != 0) return -1;
    for (int j = 1; j <= J; ++j) {
        net.sjunc_head[j] = s.x[j];
        if (s.x[j] < net.junc_bottom[j] - 0.001) net.sjunc_head[j] = net.junc_bottom[j];
    }
    return 0;
}
