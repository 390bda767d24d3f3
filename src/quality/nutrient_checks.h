// Start-up checks of the nutrient options, a start-up row of their own right after the
// consistency checks, acting when the project couples the nutrient model. The nutrient options
// have no checks of their own beyond those; the row keeps their place in the start-up order.
#pragma once

class main_var_struct;
struct nutr_options;

// Start-up row: with NUTRIENTS on, checks the nutrient settings of the option record.
void main_nutrient_checks(main_var_struct* var);
// Checks the nutrient settings against themselves; it finds nothing to refuse.
void ntr_Checks(const nutr_options* nutr);
