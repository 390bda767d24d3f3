// The snow's ground-surface arrays that the hour's evapotranspiration carries on: the snow
// hands them, writable, to that step's energy balance at the point of its step, so the balance
// keeps its arithmetic and order and no pass is added.
#pragma once

#include "framework/run_state.h"
#include "snow/snow_state.h"

// The hour's energy balance: `step` is called with the ground temperature `Ts` [cell] (K) and
// the ground heat flux `fTs` [cell] (kW/m2), which it carries from the last hour; its result is
// returned.
template <class F> decltype(auto) snow_ground_energy_step(main_var_struct* var, F&& step) {
    return step(var->snow->Ts.get(), var->snow->fTs.get());
}
