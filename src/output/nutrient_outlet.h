// Outlet series of the nutrient model: total channel nitrogen, Kjeldahl nitrogen and
// phosphorus, and the concentration and mass series of each nutrient species. The
// file-opening step opens them, through the opener the per-run driver installs there
// (input/openfiles), when the project couples the nutrient model; the hydrograph step writes
// the species' lines.
#pragma once

class main_var_struct;

// Opens the nutrient outlet files that the cards ask for; the first failure stops the run
// (code 4, naming the file's role and name).
void ntr_OpenNutrientHydOut(const main_var_struct* var);
