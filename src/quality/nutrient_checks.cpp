#include "quality/nutrient_checks.h"

void ntr_Checks(nutr_main*) {}
