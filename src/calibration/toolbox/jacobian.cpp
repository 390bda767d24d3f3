#include "calibration/toolbox/jacobian.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/dense.h"
#include "calibration/toolbox/evaluation.h"
#include "calibration/toolbox/one_based.h"
#include "calibration/toolbox/params.h"

namespace {

// Below this natural value a log parameter's relative increment would vanish in log10: it
// gets fixed held values instead.
constexpr double kTinyLogValue = 1e-8;

enum derivative_scheme { NO_RUN, TWO_POINT, OUTSIDE_POINTS, PARABOLIC, BEST_FIT };

const PESTParameterGroup* group_of(const PESTControlFile* c, const PESTParameter& p) {
    for (int g = 1; g <= c->NPARGP; ++g)
        if (c->groups[g].PARGPNME == p.PARGP) return &c->groups[g];
    return nullptr;
}

derivative_scheme scheme_of(const PESTControlFile* c, const PESTParameter& p, int three_point) {
    const PESTParameterGroup* g = group_of(c, p);
    if (!g) return NO_RUN;
    const bool is_switch = g->FORCEN == "switch";
    if (g->FORCEN == "always_2" || (is_switch && three_point == 0)) return TWO_POINT;
    if (g->FORCEN != "always_3" && !is_switch) return NO_RUN;
    if (g->DERMTHD == "outside_pts") return OUTSIDE_POINTS;
    if (g->DERMTHD == "parabolic") return PARABOLIC;
    if (g->DERMTHD == "best_fit") return BEST_FIT;
    return NO_RUN;
}

// Model runs one parameter's derivative takes, as the message counts them.
int runs_counted(const PESTControlFile* c, const PESTParameter& p, int three_point) {
    const PESTParameterGroup* g = group_of(c, p);
    if (g && g->FORCEN == "always_2") return 1;
    if (g && g->FORCEN == "switch") return three_point == 0 ? 1 : 2;
    return 2;
}

bool is_log(const PESTParameter& p) {
    return p.PARTRANS == "log";
}

double natural(const PESTParameter& p, double held) {
    return is_log(p) ? std::pow(10.0, held) : held;
}

// The held value moved by the fraction f of the value: of x = 10^v for a log parameter
// (log10(x + f x)), of |v| otherwise.
double moved(const PESTParameter& p, double f) {
    const double v = p.PARVAL1;
    if (is_log(p)) {
        const double x = std::pow(10.0, v);
        return std::log10(x + f * x);
    }
    return v + f * std::fabs(v);
}

bool tiny_log(const PESTParameter& p) {
    return is_log(p) && std::pow(10.0, p.PARVAL1) < kTinyLogValue;
}

// A value of 0 has no relative increment: it moves by f itself.
double moved_or_fixed(const PESTParameter& p, double f) {
    return !is_log(p) && p.PARVAL1 == 0.0 ? f : moved(p, f);
}

double two_point_value(const PESTParameter& p) {
    if (p.atUpperBound == 0) {
        double p1 = tiny_log(p) ? -2.0 : moved_or_fixed(p, 0.01);
        if (p1 > p.PARUBND) {
            // Downwards instead; a value of 0 would get no increment at all, so it takes the
            // step it takes at its upper bound.
            p1 = moved_or_fixed(p, -0.01);
            if (p1 < p.PARLBND && !is_log(p) && p.PARVAL1 == 0.0) p1 = p.PARLBND;
        }
        return p1;
    }
    double p1 = tiny_log(p) ? 2.0 : moved_or_fixed(p, -0.01);
    if (p1 < p.PARLBND) p1 = p.PARLBND;
    return p1;
}

void three_point_values(const PESTParameter& p, double* p1, double* p2) {
    const bool tiny = tiny_log(p);
    if (p.atUpperBound == 1) {
        *p1 = tiny ? 2.0 : moved_or_fixed(p, -0.01);
        *p2 = tiny ? std::log10(50.0) : moved_or_fixed(p, -0.02);
        return;
    }
    if (p.atLowerBound == 1) {
        *p1 = tiny ? -2.0 : moved_or_fixed(p, 0.01);
        *p2 = tiny ? std::log10(0.02) : moved_or_fixed(p, 0.02);
        return;
    }
    *p1 = tiny ? -2.0 : moved_or_fixed(p, 0.01);
    *p2 = tiny ? 2.0 : moved_or_fixed(p, -0.01);
    // The cut forms give a value of 0 the fixed steps of the bound cases: relative ones would
    // put both points on the value itself.
    if (*p1 > p.PARUBND) {
        *p1 = moved_or_fixed(p, -0.01);
        *p2 = moved_or_fixed(p, -0.02);
    }
    if (*p2 < p.PARLBND) {
        *p2 = moved_or_fixed(p, 0.01);
        *p1 = moved_or_fixed(p, 0.02);
    }
}

// One model run of the list: every parameter's value as written (held units).
struct jacobian_run {
    int value_set;
    std::vector<double> values;
};

// One recomputed column: its parameter, scheme, points and runs.
struct jacobian_column {
    int column;
    derivative_scheme scheme;
    double v, p1, p2;
    int run1, run2; // indexes into the run list (run2 for three-point schemes)
};

// Values of a run perturbing parameter j to held value pj: the current values, with j and the
// parameters tied to it moved.
std::vector<double> perturbed_values(const PESTControlFile* c, int j, double pj) {
    std::vector<double> values(c->NPAR + 1);
    for (int i = 1; i <= c->NPAR; ++i)
        values[i] = c->params[i].PARVAL1;
    values[j] = pj;
    const double parent = natural(c->params[j], pj);
    int tied = 0;
    for (int i = 1; i <= c->NPAR && tied < c->numTied; ++i) {
        const PESTParameter& p = c->params[i];
        if (p.PARTRANS != "tied" || p.PARTIED != c->params[j].PARNME) continue;
        values[i] = p.tieRatio * parent;
        ++tied;
    }
    return values;
}

void print_best_fit() {
    std::printf("\n");
    for (const char* line :
         {calibration_msg::kBestFit1, calibration_msg::kBestFit2, calibration_msg::kBestFit3,
          calibration_msg::kBestFit4, calibration_msg::kBestFit5, calibration_msg::kBestFit6})
        std::printf("%s\n", line);
}

// Derivatives of every observation into column `col.column` of J from the runs' outputs.
void take_derivatives(const PESTControlFile* c, const jacobian_column& col,
                      const std::vector<std::vector<double>>& outputs, double** J) {
    const int m = c->NOBS;
    const std::vector<double>& y1 = outputs[col.run1];
    if (col.scheme == TWO_POINT) {
        for (int i = 1; i <= m; ++i)
            J[i][col.column] = (y1[i] - c->observations[i].simulated) / (col.p1 - col.v);
        return;
    }
    const std::vector<double>& y2 = outputs[col.run2];
    if (col.scheme == OUTSIDE_POINTS) {
        for (int i = 1; i <= m; ++i)
            J[i][col.column] = (y1[i] - y2[i]) / (col.p1 - col.p2);
        return;
    }
    // The parabola a t^2 + b t + c through the three points of every observation at once;
    // its slope at v is 2 a v + b.
    double** A = dmatrix(1, 3, 1, 3);
    double** B = dmatrix(1, 3, 1, m);
    double** coef = dmatrix(1, 3, 1, m);
    const double t[4] = {0.0, col.p2, col.v, col.p1};
    for (int r = 1; r <= 3; ++r) {
        A[r][1] = t[r] * t[r];
        A[r][2] = t[r];
        A[r][3] = 1.0;
    }
    for (int i = 1; i <= m; ++i) {
        B[1][i] = y2[i];
        B[2][i] = c->observations[i].simulated;
        B[3][i] = y1[i];
    }
    dinverse_mult(A, 3, B, m, coef);
    for (int i = 1; i <= m; ++i)
        J[i][col.column] = 2.0 * coef[1][i] * col.v + coef[2][i];
    free_dmatrix(A, 1, 3, 1, 3);
    free_dmatrix(B, 1, 3, 1, m);
    free_dmatrix(coef, 1, 3, 1, m);
}

} // namespace

tb_jacobian_columns tb_jacobian_choice(const PESTControlFile* c, int iteration) {
    if (c->slmMethod != 1 || iteration == 1) return TB_COLUMNS_ALL;
    if (c->slmFullUpdate == 1 && c->phiRatio > c->slmFullUpdateRatio) return TB_COLUMNS_ALL;
    return c->slmCyclicColumns > 0 ? TB_COLUMNS_CYCLIC : TB_COLUMNS_NONE;
}

std::vector<int> tb_cyclic_parameters(const PESTControlFile* c, int* last_cyclic) {
    std::vector<int> chosen;
    if (c->numAdjustable <= 0 || c->NPAR <= 0) return chosen;
    int i = *last_cyclic;
    while (static_cast<int>(chosen.size()) < c->slmCyclicColumns) {
        i = i >= c->NPAR || i < 1 ? 1 : i + 1;
        int kind;
        AdjustableYesNo(c, i, &kind);
        if (kind == 0) chosen.push_back(i);
    }
    *last_cyclic = chosen.back();
    return chosen;
}

int NumberPerturbations(const PESTControlFile* c, int three_point, const std::vector<int>& cyclic,
                        int iteration, int* count) {
    *count = 0;
    const tb_jacobian_columns choice = tb_jacobian_choice(c, iteration);
    if (choice == TB_COLUMNS_NONE) return 0;
    if (choice == TB_COLUMNS_CYCLIC) {
        for (int i : cyclic)
            *count += runs_counted(c, c->params[i], three_point);
        return 0;
    }
    for (int i = 1; i <= c->NPAR; ++i) {
        int kind;
        AdjustableYesNo(c, i, &kind);
        const PESTParameter& p = c->params[i];
        if (kind != 0 || (c->numWeightParams > 0 && p.isWeightParam)) continue;
        *count += runs_counted(c, p, three_point);
    }
    return 0;
}

int ModelSensitivityMatrix(PESTControlFile* c, const int* indexmap, const FileWrite* /*names*/,
                           double** J, int* model_calls, int three_point,
                           const FileWrite2* /*templates*/, const FileWrite2* instructions,
                           int iteration, int* last_cyclic, char** argv) {
    const tb_jacobian_columns choice = tb_jacobian_choice(c, iteration);
    std::vector<int> cyclic;
    if (choice == TB_COLUMNS_CYCLIC) cyclic = tb_cyclic_parameters(c, last_cyclic);
    int count = 0;
    NumberPerturbations(c, three_point, cyclic, iteration, &count);
    std::printf(calibration_msg::kJacobianRuns, count);
    if (count == 0) {
        std::printf("\n\n");
        return 0;
    }
    std::vector<char> chosen(c->NPAR + 1, choice == TB_COLUMNS_ALL);
    for (int i : cyclic)
        chosen[i] = 1;

    // The list of runs, parameter by parameter in record order.
    std::vector<jacobian_run> runs;
    std::vector<jacobian_column> columns;
    bool best_fit = false;
    for (int j = 1; j <= c->NPAR && !best_fit; ++j) {
        int kind;
        AdjustableYesNo(c, j, &kind);
        if (kind != 0) continue;
        const PESTParameter& p = c->params[j];
        int column = 0;
        FindInIndexes(c, j, indexmap, &column);
        if (c->numWeightParams > 0 && p.isWeightParam) {
            for (int i = 1; i <= c->NOBS; ++i)
                J[i][column] = 0.0;
            continue;
        }
        if (!chosen[j]) continue;
        jacobian_column col{column, scheme_of(c, p, three_point), p.PARVAL1, 0.0, 0.0, -1, -1};
        if (col.scheme == NO_RUN) continue;
        if (col.scheme == BEST_FIT) {
            best_fit = true;
            break;
        }
        if (col.scheme == TWO_POINT)
            col.p1 = two_point_value(p);
        else
            three_point_values(p, &col.p1, &col.p2);
        col.run1 = static_cast<int>(runs.size());
        runs.push_back({VALUES_PERTURBED1, perturbed_values(c, j, col.p1)});
        if (col.scheme != TWO_POINT) {
            col.run2 = static_cast<int>(runs.size());
            runs.push_back({VALUES_PERTURBED2, perturbed_values(c, j, col.p2)});
        }
        columns.push_back(col);
    }

    // The runs in list order; each run's outputs as the simulated slot holds them after it
    // (an observation no instruction reads keeps the slot's earlier value).
    std::vector<std::vector<double>> outputs;
    outputs.reserve(runs.size());
    int status = 0, good_runs = 0;
    tb_outputs out;
    for (const jacobian_run& run : runs) {
        for (int i = 1; i <= c->NPAR; ++i) {
            PESTParameter& p = c->params[i];
            (run.value_set == VALUES_PERTURBED1 ? p.perturbedValue1 : p.perturbedValue2) =
                run.values[i];
        }
        if (tb_evaluate_run(c, argv[1], run.value_set, model_calls)) {
            status = 1;
            break;
        }
        tb_print_runs_completed(static_cast<int>(outputs.size()) + 1);
        if (tb_evaluate_read(c, instructions, false, &out)) status = 1;
        tb_store_outputs(c, out, run.value_set);
        std::vector<double> y(c->NOBS + 1);
        for (int i = 1; i <= c->NOBS; ++i)
            y[i] = run.value_set == VALUES_PERTURBED1 ? c->observations[i].simulated1
                                                      : c->observations[i].simulated2;
        outputs.push_back(std::move(y));
        if (status) break;
        ++good_runs;
    }

    // Derivatives of the columns whose runs all succeeded.
    for (const jacobian_column& col : columns) {
        if (std::max(col.run1, col.run2) >= good_runs) break;
        take_derivatives(c, col, outputs, J);
    }
    if (best_fit && status == 0) {
        print_best_fit();
        status = 1;
    }
    std::printf("\n\n");
    return status;
}

int BroydenRankOneUpdate(const PESTControlFile* c, double** J, double** X) {
    const int n = c->numAdjustable, m = c->NOBS, p = c->NPRIOR, rows = m + p;
    if (n <= 0 || rows <= 0) return 0;
    double** dp = dmatrix(1, n, 1, 1);
    double s = 0.0;
    tb_each_adjustable(c, [&](int i, int k) {
        dp[k][1] = c->params[i].PARVAL1 - c->params[i].previousValue;
        s += dp[k][1] * dp[k][1];
    });
    // No parameter moved: there is no secant to fit.
    if (s == 0.0) {
        free_dmatrix(dp, 1, n, 1, 1);
        return 0;
    }
    double* step = dvector(1, n);
    double* jdp = dvector(1, rows);
    double* xdp = dvector(1, p);
    for (int i = 1; i <= n; ++i)
        step[i] = dp[i][1];
    dmvmult(J, rows, n, step, n, jdp);
    // The prior rows change by X dp, the difference of the prior values, formed so that the
    // prior rows of J (equal to X) stay exactly as they are.
    if (p > 0) dmvmult(X, p, n, step, n, xdp);
    double** r = dmatrix(1, rows, 1, 1);
    for (int i = 1; i <= rows; ++i) {
        const double dy =
            i <= m ? c->observations[i].simulated1 - c->observations[i].simulated : xdp[i - m];
        r[i][1] = (dy - jdp[i]) / s;
    }
    double** dpt = dmatrix(1, 1, 1, n);
    double** change = dmatrix(1, rows, 1, n);
    dmtranspose(dp, n, 1, dpt);
    dmmult(r, rows, 1, dpt, 1, n, change);
    dmadd(J, rows, n, change, J);
    free_dmatrix(change, 1, rows, 1, n);
    free_dmatrix(dpt, 1, 1, 1, n);
    free_dmatrix(r, 1, rows, 1, 1);
    free_dvector(xdp, 1, p);
    free_dvector(jdp, 1, rows);
    free_dvector(step, 1, n);
    free_dmatrix(dp, 1, n, 1, 1);
    return 0;
}

void tb_print_runs_completed(int done) {
    if (done >= 10000) return;
    const int length = std::printf(calibration_msg::kRunsCompleted, done);
    for (int i = 0; i < length; ++i)
        std::putchar('\b');
}

void tb_write_jac_file(double** J, int rows, int cols, int status) {
    FILE* fp = std::fopen("jac.txt", "w");
    if (!fp) return;
    if (status == 0)
        for (int i = 1; i <= rows; ++i) {
            for (int k = 1; k <= cols; ++k)
                std::fprintf(fp, "%lf\t", J[i][k]);
            std::fprintf(fp, "\n");
        }
    std::fclose(fp);
}
