// Start-up of the nutrient model: the root object with its overland holder, the aquatic
// environment, the nine species constituents bound to the holders' arrays and their first
// values (reading order, with NUTRIENTS); the stream and lake holders (channel set-up); the
// soil pools and their link to the overland holder (reading order, with soil transport too).
#pragma once

class main_var_struct;

// Overland half; stops (error code set) on an aquatic-environment or initial-value error.
void ntr_startup(main_var_struct* var);
// Stream and lake holders before the channel constituent arrays are made.
void ntr_chan_holders(main_var_struct* var);
// Stream and lake holders' set-up after the channel constituent arrays, the stream id map and
// the stream initial values.
void ntr_chan_startup(main_var_struct* var);
// The soil pools' first values and the overland holder's link to them.
void ntr_soil_startup(main_var_struct* var);
