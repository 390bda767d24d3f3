#include "output/nutrient_outlet.h"

void ntr_OpenNutrientHydOut(main_var_struct*) {}
