// The lambda search of one Gauss-Marquardt-Levenberg iteration: Marquardt lambdas tried one
// after another (upgrade, bounds, model run, phi, secant update) until one is chosen, then
// the chosen trial accepted or the iteration sent back to better derivatives. The optimiser
// (toolbox/gml.h) calls it after each Jacobian.
#pragma once

#include "calibration/toolbox/pest_control.h"
#include "calibration/toolbox/search_state.h"

// One model evaluation of a search at PARVAL1, its outputs stored in the simulated slot
// `slot`; `final` skips the stop file, `counted` false leaves the model-call count as it was.
// The evaluation's status.
int tb_search_evaluate(PESTControlFile* c, slm_search_state* s, const gml_files& f, int slot,
                       bool final, bool counted);
// The total objective function from the simulated slot `which` (0 or 1): the measurement part
// plus, with prior information, the prior part (kept in s->prior_phi).
double tb_search_phi(PESTControlFile* c, slm_search_state* s, int which);
// The lambda search of the iteration s->iteration from s->starting_phi. Leaves the accepted
// values in PARVAL1 and simulated1 with their phi in s->phi, or the start values back with
// three_point set, or all_at_limits set. The status of the first step that failed, else 0.
int tb_lambda_search(PESTControlFile* c, slm_search_state* s, const gml_files& f);
