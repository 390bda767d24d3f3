// The three decisions that steer the estimation toolbox's Levenberg-Marquardt search: the
// next Marquardt lambda of a lambda search, whether that search ends and which trial it keeps,
// and whether the whole optimisation ends. Each returns 0 and hands its decision back through
// an argument; messages go to the screen and the record file.
#pragma once

#include <cstdio>

#include "calibration/toolbox/pest_control.h"

// Sets RLAMBDA1 to the next lambda from the trials so far (phis[1..k], phi the latest);
// *previous takes the lambda before the change; *reversal becomes 1 when the search turns from
// smaller to larger lambdas. A phi that is not a number counts as no improvement.
int MarquardtLambdaUpdate(double first, double* previous, int* reversal, double phi,
                          const double* phis, int k, PESTControlFile* c);
// *chosen: 0 while the lambda search goes on, else the trial (1..k) to keep: the last one when
// no trial has a phi that is a number not above 1e30.
int CheckToEndCurrentIteration(FILE* recfile, double starting_phi, int k, const double* phis,
                               const PESTControlFile* c, int* chosen);
// *stop: 1 when the optimisation is complete (the reason and the model-call count written).
// iter is the number of values in history[1..iter].
int StopCheck(FILE* recfile, int iter, int best_iteration, int small_changes, const double* history,
              double best_phi, double phi, const PESTControlFile* c, int* stop, int model_calls);
