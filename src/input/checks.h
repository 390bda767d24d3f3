// Consistency checks between the options of a run, after they have been copied into the run
// state and before any file is opened. The first contradiction that makes the run impossible
// is left in the error record; a few conflicts are only warned of and switched off. Called
// by the per-run driver.
#pragma once

class main_var_struct;

// Tests the working fields against each other in a fixed order; the outcome is errptr (the
// result carries no meaning).
int main_consistency_checks(main_var_struct* var);

// A check of settings that a higher layer owns, run at its place in the order: 0 when the run
// must stop (its code is then in the error record), 1 otherwise.
using main_consistency_check = int (*)(main_var_struct* var);
// Installs the check of the plot window's settings, run after the rain checks (null: none).
void main_consistency_set_plot_window_check(main_consistency_check check);
