// Consistency checks between the options of a run, after they have been copied into the run
// state and before any file is opened. The first contradiction that makes the run impossible
// is left in the error record; a few conflicts are only warned of and switched off. Called
// by the per-run driver.
#pragma once

class main_var_struct;

// Tests the working fields against each other in a fixed order; the outcome is errptr (the
// result carries no meaning).
int main_consistency_checks(main_var_struct* var);

// A process folder checks its own cards by the check that the run installs here for its place in
// the order (the per-run driver installs them before the project is read); with none installed
// nothing is checked there. A check returns 0 when the run cannot go on (the error record then
// holds why). The places:
enum class checks_slot {
    // subsurface's: the aquifer node's thickness with Richards columns, before their Green-Ampt
    // maps are cleared
    richards_aquifer,
    groundwater,     // the aquifer's cards, after the channel checks
    tpx_groundwater, // no simulated groundwater with the land-management coupling
    count
};
using main_checks_check = int (*)(main_var_struct* var);
// Installs the check of `slot` for every run from now on (null: none).
void main_checks_set_check(checks_slot slot, main_checks_check check);
