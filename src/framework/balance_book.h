// The writers of the balance terms that several folders book (framework/balance_state.h): the
// specified-head boundary totals, which the overland schemes, the bank exchange, the rain and the
// soil's exchange with the surface each add to, and the flag of an event balance still owed.
// Each folder books through these, so the terms have one writer.
#pragma once

#include "framework/balance_state.h"
#include "framework/run_state.h"

// Adds water a specified-head boundary cell gained (m3) to the run's total.
inline void book_head_boundary_in(main_var_struct* var, double vol) {
    var->balance->tot_ov_head_bound_in_vol += vol;
}
// Adds water a specified-head boundary cell lost (m3) to the run's total.
inline void book_head_boundary_out(main_var_struct* var, double vol) {
    var->balance->tot_ov_head_bound_out_vol += vol;
}
// Marks an event's balance as owed (an event ended) or as written.
inline void set_balance_due(main_var_struct* var, bool due) {
    var->balance->mass_balance_due = due ? 1 : 0;
}
