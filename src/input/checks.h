// Consistency checks between the options of a run, after they have been copied into the run
// state and before any file is opened. The first contradiction that makes the run impossible
// is left in the error record; a few conflicts are only warned of and switched off. Called
// by the per-run driver.
#pragma once

class main_var_struct;

// Tests the working fields against each other in a fixed order; the outcome is errptr (the
// result carries no meaning).
int main_consistency_checks(main_var_struct* var);

// overland: the checks of its cards, which stand at their places among these (the run installs
// them before any project is read; one not installed is passed over). A check returns 0 after
// leaving the refusal in the error record, else 1.
enum class checks_slot : int {
    overland_roughness,    // first of all: uniform and distributed roughness both given
    overland_snow_routing, // after the aquifer layer thickness of a Richards run
    count
};
void main_checks_set_check(checks_slot slot, int (*check)(main_var_struct* var));
