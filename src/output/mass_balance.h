// End-of-event water balance: written once per finished event, when the event's end has
// been flagged. Called by the loop and by the rainfall step before it reads the next event.
#pragma once

class main_var_struct;

// When `mass_balance_due` is set: clears it, writes the balance of the event just ended and
// counts it in `events_done`.
void mainloop_EoEv_Mass_Balance(main_var_struct* var);
