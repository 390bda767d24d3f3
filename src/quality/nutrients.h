// Nutrient model state: the root object `nutr_main` that the run state owns (`nutr`). The
// nutrient cards' settings are input's (input/nutrient_options: the option record's `nutr` and
// `kvl_nutrient_properties`). The nutrient set-up is to create this object with the species
// holders, which its destructor releases; until the nutrient model comes nothing creates it.
#pragma once

#include <cstdio>

class main_var_struct;

// Writes the display name of nutrient `type` into buf (room for 40 bytes): with soil 0 the
// aquatic species and quantities, otherwise the soil pools; another type leaves buf unchanged.
void ntr_PrintName(char* buf, int type, int soil);
// End of the run: the nutrient-kinetics totals in the summary file.
void ntr_print_kinetics_summary(main_var_struct* var, FILE* fp);

class nutr_main {
  public:
    nutr_main() = default;
    ~nutr_main() = default;
    nutr_main(const nutr_main&) = delete;
    nutr_main& operator=(const nutr_main&) = delete;
};
