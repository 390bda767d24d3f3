/*
 * Writes the readable run record: the record file's header, the initial conditions on screen and
 * in the record file, each iteration's opening and the recalculated regularisation factor. All
 * texts are formats from calibration_msg. Each screen/file pair shares a helper that takes the
 * stream, so both print the same lines. The mode string decides what appears: either spelling of
 * regularisation adds weight-factor and phi lines, and iteration openings print only in estimation
 * or regularisation mode. tb_rewrite_par_file replaces the parameter-value file's content through
 * the same open FILE*.
 */
#include "calibration/toolbox/run_record.h"

#include <unistd.h>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/params.h"

namespace {

// Both spellings of the mode count as regularisation.
bool regularisation(const PESTControlFile* c) {
    return c->PESTMODE == "regularization" || c->PESTMODE == "regularisation";
}

// format receives the group name, then its phi, once for each group 1..NOBSGP.
void group_lines(FILE* fp, const PESTControlFile* c, const char* format) {
    for (int g = 1; g <= c->NOBSGP; ++g)
        std::fprintf(fp, format, c->obsGroups[g].OBGNME.c_str(), c->obsGroups[g].groupPhi);
}

// The regularisation lines of the initial conditions and of an iteration's opening; the
// initial ones stand two columns further in.
void regularisation_lines(FILE* fp, const char* indent, double factor, double phi_meas,
                          double phi_reg) {
    // Each of the three lines gets the indent prefix.
    std::fprintf(fp, "%s", indent);
    std::fprintf(fp, calibration_msg::kRegWeightFactor, factor);
    std::fprintf(fp, "%s", indent);
    std::fprintf(fp, calibration_msg::kRegMeasurementPhi, phi_meas);
    std::fprintf(fp, "%s", indent);
    std::fprintf(fp, calibration_msg::kRegPriorPhi, phi_reg);
}

void iteration_opening(FILE* fp, const PESTControlFile* c, int iteration, int model_calls,
                       double phi_a, double phi_b, double phi_c) {
    const bool reg = regularisation(c);
    // In any other mode nothing is printed, not even the iteration number.
    if (!reg && c->PESTMODE != "estimation") return;
    std::fprintf(fp, calibration_msg::kIterationNumber, iteration);
    std::fprintf(fp, calibration_msg::kIterationCalls, model_calls);
    // In regularisation, phi_a and phi_b are printed as the measurement and prior phi and phi_c as
    // the iteration phi. Otherwise phi_a is printed and phi_b and phi_c are ignored.
    if (reg) regularisation_lines(fp, "", c->regWeightFactor, phi_a, phi_b);
    std::fprintf(fp, calibration_msg::kIterationPhi, reg ? phi_c : phi_a);
    group_lines(fp, c, calibration_msg::kGroupPhi);
    std::fprintf(fp, "\n");
}

void recalculated_factor(FILE* fp, const PESTControlFile* c, double phi_c) {
    // Prints nothing outside regularisation; in it, phi_c follows the recalculated factor.
    if (!regularisation(c)) return;
    std::fprintf(fp, calibration_msg::kRegRecalculated, c->regWeightFactor);
    std::fprintf(fp, calibration_msg::kRegNewPhi, phi_c);
    group_lines(fp, c, calibration_msg::kGroupPhi);
    std::fprintf(fp, "\n");
}

} // namespace

int WriteInitRecFileInfo(char** argv, const PESTControlFile* c, FILE* fp) {
    std::fprintf(fp, "%s", calibration_msg::kRecTitle);
    // argv must have at least three entries; argv[2] is printed unchanged.
    std::fprintf(fp, calibration_msg::kRecCaseName, argv[2]);
    std::fprintf(fp, "%s", calibration_msg::kRecAlgorithm);
    // slmMethod 0 or 1 selects an algorithm line, and any other value prints none. The full-update
    // lines need both slmMethod 1 and slmFullUpdate 1.
    if (c->slmMethod == 0) {
        std::fprintf(fp, "%s", calibration_msg::kRecLM);
    } else if (c->slmMethod == 1) {
        std::fprintf(fp, "%s", calibration_msg::kRecSLM);
        std::fprintf(fp, calibration_msg::kRecCyclic, c->slmCyclicColumns);
        if (c->slmFullUpdate == 1) {
            std::fprintf(fp, "%s", calibration_msg::kRecFullUpdate);
            std::fprintf(fp, calibration_msg::kRecThreshold, c->slmFullUpdateRatio);
        }
    }
    std::fprintf(fp, "%s", calibration_msg::kRecControlData);
    // kRecCounts must hold one format for each of these eight counts, in this order.
    const int counts[8] = {c->NPAR, c->numAdjustable, c->numFixed, c->numTied,
                           c->NOBS, c->NPRIOR,        c->NPARGP,   c->NOBSGP};
    for (int i = 0; i < 8; ++i)
        std::fprintf(fp, calibration_msg::kRecCounts[i], counts[i]);
    std::fprintf(fp, "\n\n\n");
    return 0;
}

int WriteDataToScreen(double phi_meas, double phi_reg, double phi, const PESTControlFile* c,
                      const FileWrite& names) {
    std::printf(calibration_msg::kScreenCase, names.caseName.c_str());
    std::printf(calibration_msg::kScreenCommand, c->preBatchFile.c_str(), c->postBatchFile.c_str());
    std::printf("%s", calibration_msg::kScreenRunning);
    // The initial conditions use WFINIT with a two-space indent, while iteration openings use
    // regWeightFactor with none.
    if (regularisation(c)) regularisation_lines(stdout, "  ", c->WFINIT, phi_meas, phi_reg);
    std::printf(calibration_msg::kInitSum, phi);
    group_lines(stdout, c, calibration_msg::kInitGroup);
    std::printf("\n");
    return 0;
}

int WriteDataToFiles(FILE* recfile, FILE* parfile, double phi_meas, double phi_reg, double phi,
                     const PESTControlFile* c) {
    std::fprintf(recfile, "%s", calibration_msg::kRecOptimizationRecord);
    if (regularisation(c)) regularisation_lines(recfile, "  ", c->WFINIT, phi_meas, phi_reg);
    // The record file indents the sum and each group line by three spaces; the screen version does
    // not.
    std::fprintf(recfile, "   ");
    std::fprintf(recfile, calibration_msg::kInitSum, phi);
    for (int g = 1; g <= c->NOBSGP; ++g) {
        std::fprintf(recfile, "   ");
        std::fprintf(recfile, calibration_msg::kInitGroup, c->obsGroups[g].OBGNME.c_str(),
                     c->obsGroups[g].groupPhi);
    }
    std::fprintf(recfile, "\n%s", calibration_msg::kRecCurrentValues);
    for (int i = 1; i <= c->NPAR; ++i)
        std::fprintf(recfile, calibration_msg::kRecCurrentValue, c->params[i].PARNME.c_str(),
                     tb_natural(c->params[i], c->params[i].PARVAL1));
    // The same natural-unit values go to the par file, one "%lf" line each, at the stream's
    // current position.
    for (int i = 1; i <= c->NPAR; ++i)
        std::fprintf(parfile, "%lf\n", tb_natural(c->params[i], c->params[i].PARVAL1));
    return 0;
}

int WriteDataToScreen2(const PESTControlFile* c, int iteration, int model_calls, double phi_a,
                       double phi_b, double phi_c) {
    iteration_opening(stdout, c, iteration, model_calls, phi_a, phi_b, phi_c);
    return 0;
}

int WriteDataToFiles2(const PESTControlFile* c, FILE* recfile, int iteration, int model_calls,
                      double phi_a, double phi_b, double phi_c) {
    iteration_opening(recfile, c, iteration, model_calls, phi_a, phi_b, phi_c);
    return 0;
}

// Only phi_c is used; the unnamed arguments are ignored.
int WriteDataToScreenReg(const PESTControlFile* c, int, int, double, double, double phi_c) {
    recalculated_factor(stdout, c, phi_c);
    return 0;
}

int WriteDataToFilesReg(const PESTControlFile* c, FILE* recfile, int, int, double, double,
                        double phi_c) {
    recalculated_factor(recfile, c, phi_c);
    return 0;
}

void tb_rewrite_par_file(FILE* parfile, const PESTControlFile* c, const double* values) {
    // Buffered text is flushed before the rewind, so it cannot land in the file after the
    // truncation.
    std::fflush(parfile);
    std::rewind(parfile);
    // A shorter text must not leave the tail of the previous one behind.
    const int cut = ftruncate(fileno(parfile), 0);
    (void)cut;
    for (int i = 1; i <= c->NPAR; ++i)
        std::fprintf(parfile, "%lf\n", tb_natural(c->params[i], values[i]));
    // Flushed so the file holds the new values at once.
    std::fflush(parfile);
}
