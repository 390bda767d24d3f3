#include "quality/entry_points_quality.h"

void ntr_startup(main_var_struct*) {}
void ntr_soil_startup(main_var_struct*) {}
