// The nutrient model's totals that output's nutrient datasets show: total nitrogen, Kjeldahl
// nitrogen and phosphorus of the cells, stream nodes and lakes, with the un-ionised ammonia
// they take. Computed here, in the model's holders, so that output only reads them; called by
// output/constituent_output when it opens the datasets and at each map time.
#pragma once

class main_var_struct;

// Start-up: the totals the opened datasets are bound to (TOTAL_OV_N, TOTAL_OV_P and, with a
// channel network, TOTAL_CHAN_N, TOTAL_CHAN_KN, TOTAL_CHAN_P), from the first values.
void ntr_totals_start(main_var_struct* var);
// Map time: the lakes' totals, and those the total cards ask for, from the present masses.
void ntr_totals_compute(main_var_struct* var);
