/*
 * Classifies parameters by their PARTRANS word, counts them, links each tied parameter to a parent
 * with a fixed value ratio, maps adjustable columns to parameter numbers, and writes one value set
 * to "values.in". The counting, mapping and iteration helpers all rely on AdjustableYesNo and walk
 * parameters in record order, so column j of the map and ordinal k of tb_each_adjustable name the
 * same parameter. DetermineTiedParamRatios must run after the control file is read, and before
 * tb_set_tied, which reads parentIndex and tieRatio.
 */
#include "calibration/toolbox/params.h"

#include <cmath>
#include <cstdio>

#include "calibration/calibration_messages.h"

// Only the exact words "fixed" and "tied" are recognised; "log", "none" or a misspelling all count
// as adjustable.
int AdjustableYesNo(const PESTControlFile* c, int param, int* kind) {
    const std::string& trans = c->params[param].PARTRANS;
    *kind = trans == "fixed" ? 1 : trans == "tied" ? 2 : 0;
    return 0;
}

int NumAdjustableParams(PESTControlFile* c) {
    // numFrozen is zeroed too, so a recount starts clean, while numInsensitive is left as it was.
    c->numAdjustable = c->numFixed = c->numTied = c->numFrozen = c->numWeightParams = 0;
    for (int i = 1; i <= c->NPAR; ++i) {
        PESTParameter& p = c->params[i];
        p.isWeightParam = 0;
        int kind;
        AdjustableYesNo(c, i, &kind);
        if (kind == 1) {
            ++c->numFixed;
        } else if (kind == 2) {
            ++c->numTied;
        } else {
            ++c->numAdjustable;
            // rfind at position 0 matches only a prefix: "iw_flow" gets weightGroupName "flow",
            // but "xiw_flow" is an ordinary parameter.
            if (p.PARNME.rfind("iw_", 0) == 0) {
                ++c->numWeightParams;
                p.isWeightParam = 1;
                p.weightGroupName = p.PARNME.substr(3);
            }
        }
    }
    return 0;
}

int DetermineTiedParamRatios(PESTControlFile* c) {
    for (int i = 1; i <= c->NPAR; ++i) {
        c->params[i].parentIndex = 0;
        c->params[i].tieRatio = 1.0;
    }
    if (c->numTied == 0) return 0;
    auto natural = [&](int i) {
        const PESTParameter& p = c->params[i];
        return p.PARTRANS == "log" ? std::pow(10.0, p.PARVAL1) : p.PARVAL1;
    };
    for (int t = 1; t <= c->NPAR; ++t) {
        PESTParameter& p = c->params[t];
        if (p.PARTRANS != "tied") continue;
        // The first parameter with the matching name becomes the parent; with no match parentIndex
        // stays 0 and tb_set_tied leaves this value alone.
        for (int q = 1; q <= c->NPAR; ++q)
            if (c->params[q].PARNME == p.PARTIED) {
                p.parentIndex = q;
                // Ratio of natural values: tied value 5 under a "log" parent held as 1 (natural
                // 10) gives 0.5.
                p.tieRatio = natural(t) / natural(q);
                break;
            }
    }
    return 0;
}

double tb_natural(const PESTParameter& p, double held) {
    return p.PARTRANS == "log" ? std::pow(10.0, held) : held;
}

void tb_set_tied(PESTControlFile* c) {
    for (int i = 1; i <= c->NPAR; ++i) {
        PESTParameter& p = c->params[i];
        if (p.parentIndex <= 0) continue;
        const PESTParameter& parent = c->params[p.parentIndex];
        // A tied parameter is never "log", so its value is stored natural; ratio 0.5 and a log
        // parent held at 2 give 50.
        p.PARVAL1 = p.tieRatio * tb_natural(parent, parent.PARVAL1);
    }
}

int IndexMapping(const PESTControlFile* c, int* map) {
    int j = 0;
    for (int i = 1; i <= c->NPAR; ++i) {
        int kind;
        AdjustableYesNo(c, i, &kind);
        // Pre-increment fills map from index 1, so map needs numAdjustable + 1 elements and
        // element 0 is never written.
        if (kind == 0) map[++j] = i;
    }
    return 0;
}

// The loop bound is the numAdjustable that NumAdjustableParams set, matching the entries
// IndexMapping wrote.
int FindInIndexes(const PESTControlFile* c, int param, const int* map, int* column) {
    for (int j = 1; j <= c->numAdjustable; ++j)
        if (map[j] == param) {
            *column = j;
            break;
        }
    return 0;
}

int GenerateValuesInput(const PESTControlFile* c, int value_set) {
    FILE* fp = std::fopen("values.in", "w");
    if (!fp) {
        std::printf(calibration_msg::kCannotWrite, "values.in");
        std::fflush(stdout);
        return 1;
    }
    for (int i = 1; i <= c->NPAR; ++i) {
        const PESTParameter& p = c->params[i];
        // Perturbed values are held like PARVAL1, logarithms for "log" parameters, so all three
        // sets are converted the same way below.
        double v = value_set == VALUES_PERTURBED1   ? p.perturbedValue1
                   : value_set == VALUES_PERTURBED2 ? p.perturbedValue2
                                                    : p.PARVAL1;
        if (p.PARTRANS == "log") v = std::pow(10.0, v);
        std::fprintf(fp, "%.7E ", v);
    }
    // The stream error is read before fclose, and both are checked, so a failed buffered write is
    // reported even when fclose succeeds.
    const bool failed = std::ferror(fp) != 0;
    if (std::fclose(fp) != 0 || failed) {
        std::printf(calibration_msg::kCannotWrite, "values.in");
        std::fflush(stdout);
        return 1;
    }
    return 0;
}
