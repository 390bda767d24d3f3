#include "quality/nutrients.h"

// Until the nutrient model comes no constituent is a nutrient: no names, no kinetics totals.
void ntr_PrintName(char*, int, int) {}
void ntr_print_kinetics_summary(main_var_struct*, FILE*) {}
