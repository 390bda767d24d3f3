// Constituent and nutrient output datasets: the nutrient map and link-node datasets set up
// at start-up. Called by the map dataset start-up. The datasets themselves come with the
// nutrient output; until then the set-up has nothing to open.
#pragma once

class main_var_struct;
class nutr_main;

// Sets up the nutrient datasets of `nutr` (start-up, when NUTRIENTS is on).
void Mapwrite_OpenTheNutrientFiles(nutr_main* nutr, main_var_struct* var);
