// Sediment budgets of the summary file: the event report's overland, channel and lake
// sediment summaries, and the run's at the end, with the channel bed elevations file. The run
// report and the end-of-run output call them when soil erosion is simulated.
#pragma once

class main_var_struct;

// Error of a budget in percent: (in - out) / in x 100, 0 when in is not above 1e-16.
double sed_budget_error(double in, double out);
