// The Gauss-Marquardt-Levenberg optimiser of the estimation toolbox (and its secant form):
// from the control record's starting values (or a restart file) it iterates Jacobian and
// lambda search until a stop test, the iteration limit or the bounds end the search, runs the
// model once more with the best values and writes the final report. The run modes call it;
// the global searches adapt it through a small policy instead of copies of it.
#pragma once

#include <cstdio>

#include "calibration/toolbox/pest_control.h"
#include "calibration/toolbox/search_state.h"

// What a variant of the search adds to the plain one. The hooks see the search's state; a
// nonzero status from one ends the search as a failing step does.
class gml_policy {
  public:
    virtual ~gml_policy() = default;
    // After the first model run and the start record (not on a restart).
    virtual int started(PESTControlFile*, slm_search_state*) { return 0; }
    // At the top of every iteration after the first, after the best-objective bookkeeping.
    virtual int iteration_top(PESTControlFile*, slm_search_state*) { return 0; }
    // After the ordinary stop test let an iteration after the first go on: *stop 1 ends the
    // search as that test does.
    virtual int stop_test(PESTControlFile*, slm_search_state*, int* /*stop*/) { return 0; }
    // Whether each iteration writes "jac.txt".
    virtual bool writes_jacobian_file() const { return true; }
    // Whether the relative parameter change of a "log" parameter is taken on its held
    // logarithm (else on its natural value).
    virtual bool relative_change_held() const { return false; }
    // On the way out, after the final report, whatever the status.
    virtual void finished(const PESTControlFile*, const slm_search_state*) {}
};

// The search with `policy` (the plain search when null). 0, or the status of the first step
// that failed (after its message).
int gml_search(PESTControlFile* c, const gml_files& f, gml_policy* policy);
// The search on the caller's record, names, open files and tables (the plain one without a
// policy).
int GML(int argc, char** argv, PESTControlFile* c, const FileWrite* names, FILE* recfile,
        FILE* senfile, FILE* mttfile, FILE* parfile, FileWrite2* templates,
        FileWrite2* instructions, gml_policy* policy = nullptr);
