#include "quality/nutrient_checks.h"

#include "framework/run_state.h"
#include "input/options.h"

void main_nutrient_checks(main_var_struct* var) {
    if (var->options->nutrients) ntr_Checks(var->options->nutr);
}

void ntr_Checks(const nutr_options*) {}
