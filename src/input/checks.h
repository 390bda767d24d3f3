// Consistency checks between the options of a run, after they have been copied into the run
// state and before any file is opened. The first contradiction that makes the run impossible
// is left in the error record; a few conflicts are only warned of and switched off. The order
// of the checks, each folder's own among them, is the run's table (run/startup_order).
#pragma once

class main_var_struct;

// Input's own rows of the checks, whose order is the run's table (run/startup_order); each
// leaves its refusal in the error record and returns false, and the checks then end:
// - a long-term run needs a soil method (redistribution, Richards or layered soil);
bool input_check_long_term_method(main_var_struct* var);
// - implicit channel routing is not built;
bool input_check_implicit_channels(main_var_struct* var);
// - START_DATE, START_TIME and END_TIME name real moments (a year of 0 is a card not given);
bool input_check_dates(main_var_struct* var);
// - not a check: explicit channels route the sediment that soil erosion makes (always true).
bool input_route_channel_sediment(main_var_struct* var);
