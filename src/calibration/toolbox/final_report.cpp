/*
 * Appends the closing results block of a search's record file: the estimates, with or without 95
 * percent limits, then tied and fixed parameters, observation and prior residuals, the objective
 * function by group, and finally the covariance, correlation and eigenvector matrices and the
 * eigenvalues. One flag, computed in WriteDataToFiles3 from cov_status and NOPTMAX, chooses
 * between the limits and the reason lines, and later between the matrices and the same reasons.
 * The matrices are one-based and indexed by the position among adjustable parameters that
 * tb_each_adjustable hands out.
 */
#include "calibration/toolbox/final_report.h"

#include <cmath>
#include <vector>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/params.h"
#include "calibration/toolbox/upgrade.h"

namespace {

// This is both the last row of the tables and the largest dof that students_t accepts; for dof
// outside 1..kInfinity, *t keeps the caller's value.
constexpr int kInfinity = 9999999; // the table's row for infinitely many degrees of freedom

// Rows 1..30, then 40, 60, 120 and "infinity".
constexpr double kT95[34] = {12.706, 4.303, 3.182, 2.776, 2.571, 2.447, 2.365, 2.306, 2.262,
                             2.228,  2.201, 2.179, 2.160, 2.145, 2.131, 2.120, 2.110, 2.101,
                             2.093,  2.086, 2.080, 2.074, 2.069, 2.064, 2.060, 2.056, 2.052,
                             2.048,  2.045, 2.042, 2.021, 2.000, 1.980, 1.960};
constexpr double kT90[34] = {6.314, 2.920, 2.353, 2.132, 2.015, 1.943, 1.895, 1.860, 1.833,
                             1.812, 1.796, 1.782, 1.771, 1.761, 1.753, 1.746, 1.740, 1.734,
                             1.729, 1.725, 1.721, 1.717, 1.714, 1.711, 1.708, 1.706, 1.703,
                             1.701, 1.699, 1.697, 1.684, 1.671, 1.658, 1.645};

void students_t(const double* table, int dof, double* t) {
    if (dof < 1 || dof > kInfinity) return;
    if (dof <= 30) {
        *t = table[dof - 1];
        return;
    }
    // Table index 29 + r holds row rows[r]: 29 is row 30, 30 is 40, 31 is 60, 32 is 120 and 33 is
    // infinity.
    const int rows[5] = {30, 40, 60, 120, kInfinity};
    for (int r = 0; r < 4; ++r)
        if (dof <= rows[r + 1]) {
            // Example with kT95 and dof 50: r = 1 is the first with 50 <= 60, so a = 2.021 and b =
            // 2.000, giving t = 2.021 + 10 * (-0.021) / 20 = 2.0105. Between 120 and kInfinity the
            // span is so wide that t stays at about 1.980.
            const double a = table[29 + r], b = table[30 + r];
            *t = a + (dof - rows[r]) * (b - a) / (rows[r + 1] - rows[r]);
            return;
        }
}

// Covariance elements and eigenvalues: fixed point above 1e-4 in magnitude, else exponent.
void magnitude(FILE* fp, double v) {
    // Zero and anything up to 1e-4 in magnitude are printed in exponent form, e.g. 0 as
    // 0.0000E+00, while 0.00012 prints as 0.000120.
    std::fprintf(fp, std::fabs(v) > 1e-4 ? "%lf" : "%.4E", v);
}

// The adjustable parameters' square matrix under their names; the last parameter of the
// control file closes each line whether or not it is adjustable.
void write_matrix(FILE* fp, const PESTControlFile* c, double** a, bool by_magnitude) {
    // Kind 0 marks an adjustable parameter; WriteDataToFiles3 lists kind 2 as tied and kind 1 as
    // fixed.
    auto adjustable = [&](int i) {
        int kind;
        AdjustableYesNo(c, i, &kind);
        return kind == 0;
    };
    // The header holds only adjustable names, with a tab after each one that is not the control
    // file's last parameter; the newline comes at the last parameter whatever its kind.
    std::fprintf(fp, "\t\t");
    for (int i = 1; i <= c->NPAR; ++i) {
        if (adjustable(i)) std::fprintf(fp, "%s", c->params[i].PARNME.c_str());
        if (i < c->NPAR && adjustable(i)) std::fprintf(fp, "\t");
        if (i == c->NPAR) std::fprintf(fp, "\n");
    }
    tb_each_adjustable(c, [&](int row_param, int k) {
        std::fprintf(fp, "%s\t", c->params[row_param].PARNME.c_str());
        int col = 0;
        for (int i = 1; i <= c->NPAR; ++i) {
            if (adjustable(i)) {
                // col counts adjustable parameters in control-file order, so the columns follow
                // the header names one to one, while k picks the row.
                const double v = a[k][++col];
                if (by_magnitude)
                    magnitude(fp, v);
                else
                    std::fprintf(fp, "%lf", v);
                if (i < c->NPAR) std::fprintf(fp, "\t");
            }
            if (i == c->NPAR) std::fprintf(fp, "\n");
        }
    });
    std::fprintf(fp, "\n");
}

// Status 2 writes the too-few-weighted reason, any other nonzero status the near-singular one, and
// 0 writes nothing.
void reason_lines(FILE* fp, int cov_status, const char* singular_end) {
    if (cov_status == 2) {
        std::fprintf(fp, "%s%s", calibration_msg::kTooFewWeighted, singular_end);
    } else if (cov_status != 0) {
        std::fprintf(fp, "%s%s", calibration_msg::kNearlySingular, singular_end);
    }
}

// Each matching parameter is printed with PARVAL1 as stored, whereas the adjustable rows pass
// through tb_natural.
void kind_rows(FILE* fp, const PESTControlFile* c, int wanted) {
    for (int i = 1; i <= c->NPAR; ++i) {
        int kind;
        AdjustableYesNo(c, i, &kind);
        if (kind == wanted)
            std::fprintf(fp, calibration_msg::kParameterRow, c->params[i].PARNME.c_str(),
                         c->params[i].PARVAL1);
    }
}

} // namespace

void Students_t_95(int dof, double* t) {
    students_t(kT95, dof, t);
}

void Students_t_90(int dof, double* t) {
    students_t(kT90, dof, t);
}

int WriteDataToFiles3(FILE* fp, double phi, double** covariance, double** correlation,
                      double** eigenvectors, const double* eigenvalues, const PESTControlFile* c,
                      int cov_status, double** X) {
    // When cov_status is nonzero or NOPTMAX is 0, the covariance is never read: the estimates go
    // out bare, and the matrix section ends after the reason lines.
    const bool limits = cov_status == 0 && c->NOPTMAX != 0;
    std::fprintf(fp, "%s", calibration_msg::kResultsTitle);
    if (!limits) {
        std::fprintf(fp, "%s", calibration_msg::kNoLimits);
        reason_lines(fp, cov_status, "\n");
        if (c->NOPTMAX == 0) std::fprintf(fp, "%s", calibration_msg::kNoIterationsLimits);
        std::fprintf(fp, "%s", calibration_msg::kAdjustableHeader);
        tb_each_adjustable(c, [&](int i, int) {
            const PESTParameter& p = c->params[i];
            std::fprintf(fp, calibration_msg::kParameterRow, p.PARNME.c_str(),
                         tb_natural(p, p.PARVAL1));
        });
        std::fprintf(fp, "\n\n\n");
    } else {
        double t = 0.0;
        // Degrees of freedom are observations plus prior items minus adjustable parameters; below
        // 1, t stays 0.0 and both limits equal the estimate. Example: 20 + 2 - 4 = 18 gives t =
        // 2.101.
        Students_t_95(c->NOBS + c->NPRIOR - c->numAdjustable, &t);
        std::fprintf(fp, "%s", calibration_msg::kAdjustableLimitsHeader);
        tb_each_adjustable(c, [&](int i, int k) {
            const PESTParameter& p = c->params[i];
            // The limits v - t*s and v + t*s are formed on PARVAL1's scale, and each end is then
            // mapped through tb_natural on its own.
            const double v = p.PARVAL1, s = std::sqrt(covariance[k][k]);
            std::fprintf(fp, calibration_msg::kLimitsRow, p.PARNME.c_str(), tb_natural(p, v),
                         tb_natural(p, v - t * s), tb_natural(p, v + t * s));
        });
        std::fprintf(fp, "%s", calibration_msg::kLimitsNote);
    }
    if (c->numTied > 0) {
        std::fprintf(fp, "%s", calibration_msg::kTiedHeader);
        kind_rows(fp, c, 2);
        std::fprintf(fp, "\n\n");
    }
    if (c->numFixed > 0) {
        std::fprintf(fp, "%s", calibration_msg::kFixedHeader);
        kind_rows(fp, c, 1);
        std::fprintf(fp, "\n\n");
    }
    std::fprintf(fp, "%s", calibration_msg::kObservationsHeader);
    for (int i = 1; i <= c->NOBS; ++i) {
        const PESTObservation& o = c->observations[i];
        std::fprintf(fp, calibration_msg::kResidualRow, o.OBSNME.c_str(), o.OBSVAL, o.simulated,
                     o.OBSVAL - o.simulated, o.WEIGHT, o.OBGNME.c_str());
    }
    std::fprintf(fp, "\n\n");
    if (c->NPRIOR > 0) {
        // Both vectors are sized one past their counts for one-based use; h receives the prior
        // items' values computed from X and the current adjustable values.
        std::vector<double> q(c->numAdjustable + 1), h(c->NPRIOR + 1);
        tb_adjustable_values(c, q.data());
        tb_prior_values(c, X, q.data(), h.data());
        std::fprintf(fp, "%s", calibration_msg::kPriorHeader);
        for (int l = 1; l <= c->NPRIOR; ++l) {
            const PESTPriorInfo& pi = c->priorInfo[l];
            std::fprintf(fp, calibration_msg::kResidualRow, pi.PILBL.c_str(), pi.PIVAL, h[l],
                         pi.PIVAL - h[l], pi.WEIGHT, pi.OBGNME.c_str());
        }
        std::fprintf(fp, "\n\n");
    }
    std::fprintf(fp, calibration_msg::kObjectiveHeader, phi);
    for (int g = 1; g <= c->NOBSGP; ++g)
        std::fprintf(fp, calibration_msg::kGroupPhi, c->obsGroups[g].OBGNME.c_str(),
                     c->obsGroups[g].groupPhi);
    std::fprintf(fp, "\n\n");
    if (!limits) {
        std::fprintf(fp, "%s", calibration_msg::kNoMatrices);
        reason_lines(fp, cov_status, "");
        if (c->NOPTMAX == 0) std::fprintf(fp, "%s", calibration_msg::kNoIterationsMatrices);
        return 0;
    }
    std::fprintf(fp, "%s", calibration_msg::kCovarianceTitle);
    write_matrix(fp, c, covariance, true);
    std::fprintf(fp, "%s", calibration_msg::kCorrelationTitle);
    write_matrix(fp, c, correlation, false);
    std::fprintf(fp, "%s", calibration_msg::kEigenvectorsTitle);
    write_matrix(fp, c, eigenvectors, false);
    std::fprintf(fp, "%s", calibration_msg::kEigenvaluesTitle);
    // The eigenvalues go on one line, each followed by a tab, with no closing newline.
    for (int k = 1; k <= c->numAdjustable; ++k) {
        magnitude(fp, eigenvalues[k]);
        std::fprintf(fp, "\t");
    }
    return 0;
}
