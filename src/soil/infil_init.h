// Initial soil-water state: the starting state of every cell for the run's infiltration
// method and soil-moisture accounting, the coupling with a water table at the surface, the
// snow model's start in long-term runs, and the storage totals the run's balances start from.
// A start-up step of the per-run driver, after the weather set-up and the hot starts.
#pragma once

class main_var_struct;

// Sets the initial state and totals; an overland lake whose surface lies below one of its
// cells stops the run. Initial moisture outside residual..porosity is first brought inside
// with one warning per bound.
void main_infil_init(main_var_struct* var);
