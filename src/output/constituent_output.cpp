#include "output/constituent_output.h"

void Mapwrite_OpenTheNutrientFiles(const nutr_options*, main_var_struct*) {}

void ntr_WriteNutrients(main_var_struct*) {}
