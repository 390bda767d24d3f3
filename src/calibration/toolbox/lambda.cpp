/*
 * Decides the three steps of the Marquardt lambda search. MarquardtLambdaUpdate multiplies or
 * divides RLAMBDA1 by RLAMFAC, keeping the direction that last lowered phi.
 * CheckToEndCurrentIteration chooses the trial to keep, either through lowest_trial or as the
 * first trial good enough. StopCheck tests the phi history and counters against the control-file
 * limits. Only RLAMBDA1, *previous, *reversal and the output arguments change.
 */
#include "calibration/toolbox/lambda.h"

#include <cmath>

#include "calibration/calibration_messages.h"
#include "calibration/toolbox/screen_record.h"

namespace {

// The trial of lowest phi, the later of equal ones; phis above 1e30 or not numbers are never
// taken. When none qualifies the last trial is kept: a search that has ended must keep one.
int lowest_trial(int k, const double* phis) {
    int chosen = k;
    double lowest = 1e30;
    for (int i = 1; i <= k; ++i)
        if (phis[i] <= lowest) {
            lowest = phis[i];
            chosen = i;
        }
    return chosen;
}

} // namespace

int MarquardtLambdaUpdate(double first, double* previous, int* reversal, double phi,
                          const double* phis, int k, PESTControlFile* c) {
    const double lambda = c->RLAMBDA1;
    const double down = lambda * (1.0 / c->RLAMFAC);
    const double up = lambda * c->RLAMFAC;
    double next;
    // The first trial always lowers lambda: with RLAMBDA1 10 and RLAMFAC 2, next is 5 and
    // *previous becomes 10.
    if (k == 1) {
        next = down;
    } else if (phis[k - 1] > phi) {
        // Phi improved on the trial before: lower again when the last step lowered lambda
        // (previous above lambda), else raise it.
        next = *previous > lambda ? down : up;
    } else if (first >= *previous && first > lambda) {
        next = first * c->RLAMFAC;
        *reversal = 1;
    } else {
        next = *previous > lambda ? down : up;
    }
    *previous = lambda;
    c->RLAMBDA1 = next;
    return 0;
}

int CheckToEndCurrentIteration(FILE* recfile, double starting_phi, int k, const double* phis,
                               const PESTControlFile* c, int* chosen) {
    *chosen = 0;
    if (k == c->NUMLAM) {
        tb_say(recfile, calibration_msg::kNoMoreLambdasCount, c->NUMLAM);
        *chosen = lowest_trial(k, phis);
        return 0;
    }
    // The first trial reaching the ratio is kept, not necessarily the lowest.
    for (int i = 1; i <= k; ++i)
        if (phis[i] <= c->PHIRATSUF * starting_phi) {
            tb_say(recfile, calibration_msg::kNoMoreLambdasRatio, c->PHIRATSUF);
            *chosen = i;
            return 0;
        }
    if (k > 1 && phis[k] > phis[k - 1]) {
        // Rising at the second trial only turns the search towards larger lambdas.
        if (k == 2) return 0;
        tb_say(recfile, "%s", calibration_msg::kNoMoreLambdasRising);
        *chosen = lowest_trial(k, phis);
    } else if (k > 1 && c->PHIREDLAM >= 1.0 - phis[k] / phis[k - 1]) {
        tb_say(recfile, calibration_msg::kNoMoreLambdasReduction, c->PHIREDLAM);
        *chosen = lowest_trial(k, phis);
    }
    return 0;
}

int StopCheck(FILE* recfile, int iter, int best_iteration, int small_changes, const double* history,
              double best_phi, double phi, const PESTControlFile* c, int* stop, int model_calls) {
    *stop = 0;
    if (std::fabs(phi) <= 1e-30) {
        tb_say(recfile, "%s\n", calibration_msg::kOptZero);
        *stop = 1;
    } else {
        int close = 0;
        // Counts iterations within the fraction PHIREDSTP above the best phi: with best 100 and
        // PHIREDSTP 0.01, 100.5 counts and 102 does not.
        for (int i = 1; i <= iter; ++i)
            if ((history[i] - best_phi) / history[i] <= c->PHIREDSTP) ++close;
        if (close >= c->NPHISTP) {
            tb_say(recfile, calibration_msg::kOptPhiStp1, c->NPHISTP);
            tb_say(recfile, calibration_msg::kOptPhiStp2, c->PHIREDSTP);
            *stop = 1;
        } else if (iter - best_iteration > c->NPHINORED) {
            tb_say(recfile, calibration_msg::kOptNoRed1, c->NPHINORED);
            tb_say(recfile, "%s\n", calibration_msg::kOptNoRed2);
            *stop = 1;
        } else if (small_changes >= c->NRELPAR) {
            tb_say(recfile, calibration_msg::kOptRelPar1, c->RELPARSTP);
            tb_say(recfile, calibration_msg::kOptRelPar2, c->NRELPAR);
            *stop = 1;
        }
    }
    if (*stop) tb_say(recfile, calibration_msg::kTotalModelCalls, model_calls);
    return 0;
}
