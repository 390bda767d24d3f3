// Project variables and the reading order of the inputs: two steps of the start-up chain.
// main_prjvarinit turns the job options into the base step, the output intervals and the
// grid and outlet values; main_alloc_and_read allocates the grids, reads mask and elevation
// and calls every process's reader in one fixed order. Called by the per-run driver.
#pragma once

class main_var_struct;

// Base time step, output intervals (in base steps), grid, outlet and location values; stops
// with code 52, 56, 57 or 58, warns with 55.
void main_prjvarinit(main_var_struct* var);
// Every input in its fixed order; returns early when a reader raised the stop flag.
void main_alloc_and_read(main_var_struct* var);
