// Consistency checks between the options of a run, after they have been copied into the run
// state and before any file is opened. The first contradiction that makes the run impossible
// is left in the error record; a few conflicts are only warned of and switched off. Called
// by the per-run driver.
#pragma once

class main_var_struct;

// Tests the working fields against each other in a fixed order; the outcome is errptr (the
// result carries no meaning).
int main_consistency_checks(main_var_struct* var);
