// The terms of the overall balance that several folders book: the specified-head boundary
// totals (booked by the overland steps and by the exchanges that change a cell's depth) and the
// flag of an event balance still owed, each written through framework/balance_book. Every
// other term lives in the state of the folder that books it, and output's own figures in
// output's state (docs/ARCHITECTURE.md, "The balance ledger"). The run-state record holds it as
// `var->balance`.
#pragma once

#include "framework/calendar.h"

struct balance_state {
    // 1 when an event has ended and its mass balance is still to be written (set by the end-of-
    // event steps, cleared by the mass balance)
    int mass_balance_due = 0;

    // run total volume lost to the specified-head overland boundary
    double tot_ov_head_bound_out_vol = 0.0;
    // run total volume gained from the specified-head overland boundary
    double tot_ov_head_bound_in_vol = 0.0;
};
