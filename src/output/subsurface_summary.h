// End-of-run summary blocks of the subsurface stores: the groundwater block and the
// Sacramento block, which also restates the soil and groundwater terms of the global balance
// in the model's own terms. Called by the end-of-run output before the global block.
#pragma once

class main_var_struct;

// End of the run: the groundwater volumes and error of a groundwater run.
void finish_groundwater_summary(const main_var_struct* var);
// End of the run: the Sacramento stores and ledger, then the restated global balance.
void finish_sacramento_summary(const main_var_struct* var);
