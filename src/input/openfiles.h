// Opening the project's files: every input map, table and location list that a start-up
// reader needs and every output file of the run is opened once, in one fixed order, into its
// stream of the run state, where readers and writers find it. The first file that cannot be
// opened stops the run, naming its role; parameter maps that the mapping table can supply
// may be missing. Called by the per-run driver after the consistency checks.
#pragma once

class main_var_struct;

// Opens the files the options ask for; from the summary file on, every message of the error
// record also reaches that file.
void main_openfiles(main_var_struct* var);

// The nutrient model's outlet files are opened among the network outputs, after the link-node
// outputs and before the storm-sewer outputs, by the opener that the owner of those files
// installs here (the per-run driver installs output's before the project is read); with none
// installed nothing is opened there. A stop that the opener leaves ends the step.
using main_openfiles_opener = void (*)(main_var_struct* var);
// Installs the opener of the nutrient outlet files for every run from now on (null: none).
void main_openfiles_set_nutrient_opener(main_openfiles_opener open);
