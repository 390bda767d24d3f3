// Constituent and nutrient output datasets: the contaminants' overland concentration and mass
// maps, and the nutrient map and link-node datasets, set up at start-up and written at each
// map time. Called by the constituent dataset start-up, the map dataset start-up and the map
// step and the end of the run.
#pragma once

class main_var_struct;
struct nutr_options;

// Start-up: the contaminants' map and link-node datasets that ALL_CONTAM_OUTPUT asks for.
void main_write_open_constituentdatasets(const main_var_struct* var);
// Sets up the nutrient datasets that the settings `nutr` ask for (start-up, when NUTRIENTS is
// on).
void Mapwrite_OpenTheNutrientFiles(const nutr_options* nutr, const main_var_struct* var);
// Sets up the concentration and mass map datasets of every contaminant (start-up, with
// ALL_CONTAM_OUTPUT and overland constituent transport).
void OpenOvContamOutput(const main_var_struct* var);
// Sets up the concentration and mass link-node datasets of every contaminant, "<name>.chan.conc"
// and "<name>.chan.mass" (start-up, with ALL_CONTAM_OUTPUT and channel constituent transport,
// after the overland maps, which count the contaminants).
void OpenStContamOutput(const main_var_struct* var);
// Writes one map time of the nutrient datasets.
void ntr_WriteNutrients(const main_var_struct* var);
// Writes the header line of the mass-at-locations file (nothing calls it).
void Write_Headers(const main_var_struct* var);
// End of the run: the closing records of the species' map and link-node datasets.
void finish_nutrient_datasets(const main_var_struct* var);
// End of the run: the closing records of the contaminants' map and link-node datasets (a
// dataset of per-time grid files has none).
void finish_contaminant_datasets(const main_var_struct* var);
