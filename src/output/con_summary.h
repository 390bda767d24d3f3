// Constituent mass budgets in the summary file: the event's soil, overland, channel and lake
// balances of the event report, and the run's soil, overland, channel with lake, and global
// balances at the end of the run, each with its error in percent. The event report and the
// end-of-run output call them through their entry points.
#pragma once

class main_var_struct;

// A balance error in percent, (in - out) / in x 100; 0 when in is not above `threshold`.
double con_balance_error(double in, double out, double threshold);
// Adds a signed exchange with sediment to a balance: a loss (e not above 0) to the outputs,
// a gain to the inputs.
void con_add_exchange(double e, double& in, double& out);
// Event report: the constituent balances of the event.
void report_constituent_summaries(const main_var_struct* var);
// End of the run: the constituent transport summaries.
void finish_constituent_summaries(const main_var_struct* var);
