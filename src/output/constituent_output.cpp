#include "output/constituent_output.h"

void Mapwrite_OpenTheNutrientFiles(nutr_main*, main_var_struct*) {}

void ntr_WriteNutrients(main_var_struct*) {}
