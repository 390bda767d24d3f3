/*
 * Computes a search's sensitivity figures: composite sensitivities of adjustable parameters, the
 * flagging of parameters with no effect, the sensitivity-file tables and the parameter covariance
 * and correlation matrices. Composites are stored on each parameter. WriteSenFile's per-iteration
 * tables print values stored earlier, while its completion tables recompute them per group and
 * then over all rows, leaving the all-rows values stored. In regularisation mode, prior rows come
 * from X scaled by the weight factor instead of from the Jacobian.
 */
#include "calibration/toolbox/sensitivity.h"

#include <cmath>
#include <string>
#include <vector>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/dense.h"
#include "calibration/toolbox/one_based.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/screen_record.h"
#include "calibration/toolbox/upgrade.h"

namespace {

// A composite sensitivity below this absolute value counts as having no effect.
constexpr double kInsensitive = 1e-8;

bool regularisation(const PESTControlFile* c) {
    return c->PESTMODE == "regularisation" || c->PESTMODE == "regularization";
}

// Composite sensitivity of column k over the weighted rows of `group` (all rows when null):
// sqrt of the sum of squared weighted sensitivities over the number of rows summed, 0 when
// no row is weighted.
double composite(const PESTControlFile* c, double** J, double** X, int k,
                 const std::string* group) {
    // Divides the root of the sum by the row count. Example: two weighted rows with weighted
    // sensitivities 3 and 4 give sqrt(25)/2 = 2.5.
    const int m = c->NOBS;
    double sum = 0.0;
    int rows = 0;
    for (int i = 1; i <= m; ++i) {
        const PESTObservation& o = c->observations[i];
        // The negated test skips zero, negative and NaN weights alike.
        if (!(o.WEIGHT > 0.0) || (group && o.OBGNME != *group)) continue;
        const double t = o.WEIGHT * J[i][k];
        sum += t * t;
        ++rows;
    }
    const bool reg = regularisation(c);
    for (int l = 1; l <= c->NPRIOR; ++l) {
        const PESTPriorInfo& pi = c->priorInfo[l];
        if (!(pi.WEIGHT > 0.0) || (group && pi.OBGNME != *group)) continue;
        // Outside regularisation the prior row is read from the Jacobian below the observations,
        // at row NOBS + l.
        const double t = reg ? c->regWeightFactor * X[l][k] * pi.WEIGHT : pi.WEIGHT * J[m + l][k];
        sum += t * t;
        ++rows;
    }
    return rows == 0 ? 0.0 : std::sqrt(sum) / rows;
}

// Weighted rows: observations, plus prior items, of `group` (all when null).
int weighted_rows(const PESTControlFile* c, const std::string* group) {
    int count = 0;
    for (int i = 1; i <= c->NOBS; ++i)
        if (c->observations[i].WEIGHT > 0.0 && (!group || c->observations[i].OBGNME == *group))
            ++count;
    for (int l = 1; l <= c->NPRIOR; ++l)
        if (c->priorInfo[l].WEIGHT > 0.0 && (!group || c->priorInfo[l].OBGNME == *group)) ++count;
    return count;
}

// The header line and one line per adjustable parameter, with the composite sensitivities
// over the rows of `group` (all when null) stored and written; `store` false writes the
// stored ones.
void parameter_table(PESTControlFile* c, double** J, double** X, FILE* fp, const std::string* group,
                     bool store) {
    std::fprintf(fp, "%s", calibration_msg::kSenHeader);
    // k is the parameter's column in J and X, and i its parameter number.
    tb_each_adjustable(c, [&](int i, int k) {
        PESTParameter& p = c->params[i];
        if (store) p.compositeSensitivity = composite(c, J, X, k, group);
        // A log-transformed value is shown as 10 to its stored power.
        const double value = p.PARTRANS == "log" ? std::pow(10.0, p.PARVAL1) : p.PARVAL1;
        std::fprintf(fp, "%s\t%s\t%lf\t%lf\n", p.PARNME.c_str(), p.PARGP.c_str(), value,
                     p.compositeSensitivity);
    });
}

} // namespace

// Refreshes every composite but flags each parameter only once; one already marked insensitive is
// not counted or reported again.
int CheckForInsensitiveParameters(PESTControlFile* c, double** J, double** X, FILE* recfile) {
    tb_each_adjustable(c, [&](int i, int k) {
        PESTParameter& p = c->params[i];
        p.compositeSensitivity = composite(c, J, X, k, nullptr);
        if (std::fabs(p.compositeSensitivity) < kInsensitive && !p.insensitive) {
            p.insensitive = 1;
            ++c->numInsensitive;
            tb_say(recfile, calibration_msg::kNoEffect, p.PARNME.c_str());
        }
    });
    return 0;
}

int WriteSenFile(PESTControlFile* c, double** J, double** X, const FileWrite* names, int iter,
                 FILE* senfile, int final) {
    // With no sensitivity file nothing happens. When final is 0, the iteration table prints the
    // stored composites, and only iteration 1 adds the banner.
    if (!senfile) return 0;
    if (final == 0) {
        if (iter == 1) std::fprintf(senfile, calibration_msg::kSenBanner, names->caseName.c_str());
        if (iter == 1) std::fprintf(senfile, "\n\n");
        std::fprintf(senfile, calibration_msg::kSenIteration, iter);
        parameter_table(c, J, X, senfile, nullptr, false);
        std::fprintf(senfile, "\n\n");
        return 0;
    }
    std::fprintf(senfile, "\n%s", calibration_msg::kSenCompletion);
    for (int g = 1; g <= c->NOBSGP; ++g) {
        const std::string& name = c->obsGroups[g].OBGNME;
        std::fprintf(senfile, calibration_msg::kSenGroup, name.c_str());
        const int count = weighted_rows(c, &name);
        // A group with no weighted rows gets a notice, and the stored composites stay as they
        // were.
        if (count == 0) {
            std::fprintf(senfile, "%s", calibration_msg::kSenNoneInGroup);
        } else {
            std::fprintf(senfile, calibration_msg::kSenCount, count);
            parameter_table(c, J, X, senfile, &name, true);
        }
        std::fprintf(senfile, "\n\n");
    }
    std::fprintf(senfile, "%s", calibration_msg::kSenAll);
    std::fprintf(senfile, calibration_msg::kSenCount, weighted_rows(c, nullptr));
    parameter_table(c, J, X, senfile, nullptr, true);
    return 0;
}

void ParamCovMatrix(double** J, const double* Q, double phi, double** C, const PESTControlFile* c,
                    int* status) {
    const int n = c->numAdjustable;
    // Prior rows enter the normal matrix only outside regularisation and only when there are any.
    const int rows = !regularisation(c) && c->NPRIOR > 0 ? c->NOBS + c->NPRIOR : c->NOBS;
    double** A = dmatrix(1, n, 1, n);
    double** Ainv = dmatrix(1, n, 1, n);
    tb_normal_matrix(J, rows, n, Q, A);
    dinverse2(A, n, Ainv, status);
    const int nz = weighted_rows(c, nullptr);
    // phi / (nz - n) is undefined or negative: no covariance to form.
    if (*status == 0 && nz <= n) *status = 2;
    if (*status == 0) {
        // Example: phi 14 with 10 weighted rows and 3 parameters gives factor 14 / 7 = 2.
        const double factor = phi / (nz - n);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                C[i][j] = factor * Ainv[i][j];
    }
    // The temporaries are freed whatever the status; C is left unchanged when status is nonzero.
    free_dmatrix(A, 1, n, 1, n);
    free_dmatrix(Ainv, 1, n, 1, n);
}

// Example: C11 4, C22 9 and C12 3 give R12 = 3 / sqrt(36) = 0.5. The diagonal must be positive.
void ParamCorCoeffMatrix(double** C, double** R, const PESTControlFile* c) {
    const int n = c->numAdjustable;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            R[i][j] = C[i][j] / std::sqrt(C[j][j] * C[i][i]);
}

// Uses the normal matrix of observation rows only: each composite is the square root of the
// parameter's diagonal entry divided by the number of weighted observations, or 0 when none is
// weighted.
int ComputeSensitivities(PESTControlFile* c, double** J, const double* Q) {
    const int n = c->numAdjustable;
    double** A = dmatrix(1, n, 1, n);
    tb_normal_matrix(J, c->NOBS, n, Q, A);
    int weighted = 0;
    for (int i = 1; i <= c->NOBS; ++i)
        if (c->observations[i].WEIGHT > 0.0) ++weighted;
    tb_each_adjustable(c, [&](int i, int k) {
        c->params[i].compositeSensitivity = weighted == 0 ? 0.0 : std::sqrt(A[k][k]) / weighted;
    });
    free_dmatrix(A, 1, n, 1, n);
    return 0;
}
