// Parameter bookkeeping of the estimation toolbox: adjustable, fixed and tied parameters,
// the inverse-weight marks, tie ratios, the map from adjustable columns to parameter numbers,
// and the value file "values.in" written before every model run. The run modes and the
// optimiser call them on the control record (toolbox/pest_control.h).
#pragma once

#include "calibration/toolbox/pest_control.h"

// kind: 1 "fixed", 2 "tied", 0 adjustable (any other PARTRANS). Returns 0.
int AdjustableYesNo(const PESTControlFile* c, int param, int* kind);
// Counts adjustable, fixed, tied and inverse-weight ("iw_") parameters; clears numFrozen.
int NumAdjustableParams(PESTControlFile* c);
// Parent and value ratio of every tied parameter (1 and no parent for the others).
int DetermineTiedParamRatios(PESTControlFile* c);
// Calls f(param, k) for every adjustable parameter in record order, k its adjustable ordinal.
template <typename F> void tb_each_adjustable(const PESTControlFile* c, F&& f) {
    int k = 0;
    for (int i = 1; i <= c->NPAR; ++i) {
        int kind;
        AdjustableYesNo(c, i, &kind);
        if (kind == 0) f(i, ++k);
    }
}
// The natural value of a held value of `p` (10 to its power for a "log" parameter).
double tb_natural(const PESTParameter& p, double held);
// Every tied parameter := its tie ratio times its parent's natural value.
void tb_set_tied(PESTControlFile* c);
// map[j] = parameter number of the j-th adjustable parameter, j = 1..numAdjustable.
int IndexMapping(const PESTControlFile* c, int* map);
// *column = j where map[j] is `param`; unchanged when the parameter is not adjustable.
int FindInIndexes(const PESTControlFile* c, int param, const int* map, int* column);
// Writes the chosen value set (natural units) to "values.in" on one line; 0, or 1 after a
// message when the file cannot be written.
int GenerateValuesInput(const PESTControlFile* c, int value_set);
