// Per-cell array allocation: once per run, after the mask has numbered the cells, each
// process's allocation group allocates its arrays (1-based, zero-filled) by the options the
// project switched on, in a fixed order of groups; the run-state record frees them. Called by
// the input reading of the start-up.
#pragma once

class main_var_struct;

// Allocates the per-cell arrays of the run's options and reads the overland depth and
// water-surface output locations; an array that already exists is kept.
void Alloc_memory(main_var_struct* var);
