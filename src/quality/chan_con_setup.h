// Channel and lake constituents at start-up: the dissolved state of every constituent in the
// channel nodes and lakes, the pending source masses, the step masses and the event and run
// totals, the transport's work vectors, the channel constituent output file, and the initial
// concentrations and coefficients. The channel set-up calls Setup_Channel_Contaminants after
// the hot start, and the channel initialisation calls chan_con_init_masses.
#pragma once

class main_var_struct;

// Allocates the channel and lake constituent arrays (with CHAN_CON_TRANS; nothing otherwise),
// opens "con_output" and gives every node and lake its initial concentration, decay and
// dispersion coefficients. A "con_output" that cannot be opened stops the run (code 4000).
void Setup_Channel_Contaminants(main_var_struct* var);
// Initial node masses from the concentrations and flow areas, into CHAN_MASS_INIT and
// GLOBAL_MASS_INIT (kg); a node of flow area 1e-16 m2 or less starts empty.
void chan_con_init_masses(main_var_struct* var);
