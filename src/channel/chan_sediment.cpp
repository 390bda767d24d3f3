#include "channel/chan_sediment.h"

#include "framework/run_state.h"

bool chan_sediment_exchange(main_var_struct*, double) { return true; }
