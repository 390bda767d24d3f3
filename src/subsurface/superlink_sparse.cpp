/*
 * Builds a compressed-column pattern of the superjunction system from the network's links, has KLU
 * order it once, and then solves one system per call on that pattern. Setup gathers each column's
 * rows (the diagonal plus one row for each non-boundary end of each link), sorts them and removes
 * duplicates. It also records the slot of every diagonal and link entry, so the caller can write
 * Ax in place. Solve refactors with the kept pivots while a numeric factorisation exists and L's
 * multipliers stay in bounds, and otherwise factors afresh. Free releases everything and resets
 * the counters.
 */
#include "subsurface/superlink_sparse.h"

#include <klu.h>

#include <algorithm>
#include <cmath>

#include "framework/deep_ptr.h"
#include "subsurface/sewer_network.h"

// The destructor frees KLU's records, so the type cannot be copied: a copy would free them twice.
struct superlink_klu {
    klu_common common{};
    deep_ptr<klu_symbolic> symbolic;
    deep_ptr<klu_numeric> numeric;
    // L of the last factorisation, read back after each refactorisation
    std::vector<int> Lp, Li;
    // Sized to lnz after each fresh factorisation, so klu_extract has room to write L into them.
    std::vector<double> Lx;

    superlink_klu() { klu_defaults(&common); }
    ~superlink_klu() {
        if (numeric != nullptr) klu_free_numeric(numeric.slot(), &common);
        if (symbolic != nullptr) klu_free_symbolic(symbolic.slot(), &common);
    }
    superlink_klu(const superlink_klu&) = delete;
    superlink_klu& operator=(const superlink_klu&) = delete;
};

void superlink_klu_free::operator()(superlink_klu* k) const {
    delete k;
}

namespace {

// Slot of the entry in row `row` of column `col` (0-based), which the pattern holds.
int slot(const superlink_sparse& sp, int row, int col) {
    // Relies on each column's rows being sorted, which setup ensures. Example: Ap[c] = 4, Ap[c+1]
    // = 7 and Ai[4..6] = {1, 2, 5} give row 2 the slot 5.
    const auto first = sp.Ai.begin() + sp.Ap[static_cast<size_t>(col)];
    const auto last = sp.Ai.begin() + sp.Ap[static_cast<size_t>(col) + 1];
    return static_cast<int>(std::lower_bound(first, last, row) - sp.Ai.begin());
}

// The kept pivots pass when every multiplier of L is within what a fresh factorisation lets
// through (|l| <= 1/tol on the scaled matrix): a refactorisation is then as sound as a
// factorisation that had chosen the same pivots.
bool pivots_pass(superlink_klu& k) {
    // Only L is extracted; every other output is null. A failed extract counts as a failed test,
    // so the caller factors afresh.
    if (!klu_extract(k.numeric, k.symbolic, k.Lp.data(), k.Li.data(), k.Lx.data(), nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     &k.common))
        return false;
    // With tol = 0.001, every |l| must be at most 1000.
    const double bound = 1.0 / k.common.tol;
    for (const double l : k.Lx)
        if (!(std::fabs(l) <= bound)) return false; // a NaN fails too
    return true;
}

} // namespace

bool superlink_sparse_setup(superlink_sparse& sp, const sewer_network& net) {
    superlink_sparse_free(sp);
    // The network numbers junctions and links from 1; KLU's rows and columns start at 0.
    const int J = net.junctions, L = net.links;
    std::vector<std::vector<int>> rows(static_cast<size_t>(J)); // per column
    for (int j = 0; j < J; ++j)
        rows[static_cast<size_t>(j)].push_back(j);
    for (int l = 1; l <= L; ++l) {
        const int u = net.us_junc[l] - 1, d = net.ds_junc[l] - 1;
        // A boundary row keeps only its diagonal. Example: a link from junction 2 to 5 with
        // neither end a boundary puts row 1 in column 4 and row 4 in column 1.
        if (!net.bound[u + 1]) rows[static_cast<size_t>(d)].push_back(u);
        if (!net.bound[d + 1]) rows[static_cast<size_t>(u)].push_back(d);
    }
    sp.n = J;
    sp.Ap.assign(static_cast<size_t>(J) + 1, 0);
    for (int j = 0; j < J; ++j) {
        std::vector<int>& r = rows[static_cast<size_t>(j)];
        std::sort(r.begin(), r.end());
        // Parallel links between the same two junctions share one entry.
        r.erase(std::unique(r.begin(), r.end()), r.end());
        sp.Ai.insert(sp.Ai.end(), r.begin(), r.end());
        sp.Ap[static_cast<size_t>(j) + 1] = static_cast<int>(sp.Ai.size());
    }
    sp.Ax.assign(sp.Ai.size(), 0.0);
    sp.x.assign(static_cast<size_t>(J), 0.0);
    sp.row_big.assign(static_cast<size_t>(J), 0.0);
    // Indexed by junction from 1, so slot 0 stays -1.
    sp.diag.assign(static_cast<size_t>(J) + 1, -1);
    for (int j = 1; j <= J; ++j)
        sp.diag[static_cast<size_t>(j)] = slot(sp, j - 1, j - 1);
    sp.up.assign(static_cast<size_t>(L) + 1, -1);
    sp.down.assign(static_cast<size_t>(L) + 1, -1);
    for (int l = 1; l <= L; ++l) {
        const int u = net.us_junc[l], d = net.ds_junc[l];
        if (!net.bound[u]) sp.up[static_cast<size_t>(l)] = slot(sp, u - 1, d - 1);
        if (!net.bound[d]) sp.down[static_cast<size_t>(l)] = slot(sp, d - 1, u - 1);
    }
    sp.klu.reset(new superlink_klu);
    superlink_klu& k = *sp.klu;
    // Only the symbolic ordering is made here; numeric stays null, so the first solve factors.
    k.symbolic = klu_analyze(J, sp.Ap.data(), sp.Ai.data(), &k.common);
    if (k.symbolic == nullptr) {
        // On failure the pattern and sp.klu are cleared; the caller then solves dense.
        superlink_sparse_free(sp);
        return false;
    }
    return true;
}

// Requires a successful setup, since sp.klu is dereferenced.
int superlink_sparse_solve(superlink_sparse& sp) {
    superlink_klu& k = *sp.klu;
    if (k.numeric != nullptr) {
        if (klu_refactor(sp.Ap.data(), sp.Ai.data(), sp.Ax.data(), k.symbolic, k.numeric,
                         &k.common) &&
            k.common.status == KLU_OK && pivots_pass(k))
            ++sp.refactors;
        else
            klu_free_numeric(k.numeric.slot(), &k.common);
    }
    if (k.numeric == nullptr) {
        k.numeric = klu_factor(sp.Ap.data(), sp.Ai.data(), sp.Ax.data(), k.symbolic, &k.common);
        if (k.numeric == nullptr) return 1;
        ++sp.factors;
        // L's arrays follow the new factorisation's size, for pivots_pass after later refactors.
        k.Lp.resize(static_cast<size_t>(sp.n) + 1);
        k.Li.resize(static_cast<size_t>(k.numeric->lnz));
        k.Lx.resize(static_cast<size_t>(k.numeric->lnz));
    }
    // Solves in place with one right-hand side: x goes in as the right-hand side and comes out as
    // the heads.
    if (!klu_solve(k.symbolic, k.numeric, sp.n, 1, sp.x.data(), &k.common)) return 1;
    return 0;
}

void superlink_sparse_free(superlink_sparse& sp) {
    sp.klu.reset();
    for (std::vector<int>* v : {&sp.Ap, &sp.Ai, &sp.diag, &sp.up, &sp.down})
        std::vector<int>().swap(*v);
    for (std::vector<double>* v : {&sp.Ax, &sp.x, &sp.row_big})
        std::vector<double>().swap(*v);
    sp.n = 0;
    sp.factors = sp.refactors = 0;
}
