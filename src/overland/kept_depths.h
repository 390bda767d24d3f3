// The depths the overland keeps for a channel sub-step that may be redone: the channel's
// overbank exchange changes the cells' water within the sub-step, and a sub-step that leaves a
// node dry is redone at half the length from the water the cells held at its start. The
// overland keeps that water itself; channel routing says when to keep it and when to go back.
#pragma once

class main_var_struct;

// Channel routing's work arrays for a grid of n cells are (re)made: the kept depths are made
// with them, so that no sub-step allocates.
void ov_alloc_kept_depths(main_var_struct* var, int n);
// A channel sub-step with overbank exchange starts: every cell's depth is kept.
void ov_keep_depths(main_var_struct* var);
// The channel sub-step is redone: every cell's depth goes back to the kept one.
void ov_return_to_kept_depths(main_var_struct* var);
