/*
 * Runs the nutrient option checks only when nutrients are on; the checks themselves do nothing.
 */
#include "quality/nutrient_checks.h"

#include "framework/run_state.h"
#include "input/options.h"
#include "quality/quality_options.h"

void main_nutrient_checks(main_var_struct* var) {
    if (var->quality_opts->nutrients) ntr_Checks(var->quality_opts->nutr.get());
}

void ntr_Checks(const nutr_options*) {}
