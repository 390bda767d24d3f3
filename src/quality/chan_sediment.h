// Sediment exchange of the channel step (first sediment scheme): overland sediment and its
// attached constituents into the channel nodes (or wash load back onto cells where channel
// water left), the channel sand and wash-load transport, and the step's sediment totals.
// Called by the channel step after routing.
#pragma once

class main_var_struct;

// Runs the exchange over `step` seconds. False after a failure (error record set): the channel
// step then ends at once.
bool chan_sediment_exchange(main_var_struct* var, double step);
