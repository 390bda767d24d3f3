#include "calibration/analyzers.h"

#include "framework/run_state.h"

void do_analyzers(main_var_struct* var, int trigger) {
    // No analyzer kind exists yet, so the run's list is always empty and nothing acts.
    (void)var;
    (void)trigger;
}
