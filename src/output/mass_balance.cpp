#include "output/mass_balance.h"

#include "framework/run_state.h"

void mainloop_EoEv_Mass_Balance(main_var_struct* var) {
    if (var->mass_balance_due == 0) return;
    var->mass_balance_due = 0;
    // The balance report itself comes with the event reports; the count keeps the rainfall
    // step from asking for the same event twice.
    var->events_done += 1;
}
