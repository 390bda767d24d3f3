// Channel wash load: the fine classes carried in suspension through the channel nodes with a
// predictor-corrector step on the water volumes that passed each node, the outlet wash-load
// discharge, and settling and balance of the suspended sediment of channel lakes. The channel
// sediment exchange calls it once per channel step, after the sand step.
#pragma once

class main_var_struct;

// One channel step of wash-load transport over `step` seconds.
void chan_wash_transport(main_var_struct* var, double step);
