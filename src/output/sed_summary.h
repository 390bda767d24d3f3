// Sediment budgets of the summary file: the event report's overland, channel and lake
// sediment summaries, and the run's at the end, with the channel bed elevations file. The run
// report and the end-of-run output call them when soil erosion is simulated.
#pragma once

class main_var_struct;

// Error of a budget in percent: (in - out) / in x 100, 0 when in is not above 1e-16.
double sed_budget_error(double in, double out);
// Event report: the sediment summaries of the event.
void report_sediment_summaries(const main_var_struct* var);
// End of the run: the sediment summary and the bed-elevation file; false when a file could
// not be opened (the end-of-run output stops).
bool finish_sediment_summary(const main_var_struct* var);
