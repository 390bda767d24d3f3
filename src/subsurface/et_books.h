// The evapotranspiration rates the soil-moisture steps take from the aquifer's state: the hour's
// evapotranspiration fills them, handed writable from here at the point of its step, so it keeps
// its arithmetic and order and no pass is added.
#pragma once

#include "framework/run_state.h"
#include "subsurface/subsurface_state.h"

// The hour's evapotranspiration: `step` is called with the potential and the actual rates
// `pot_et` and `pot_aet` [cell] (cm/s) it sets; its result is returned.
template <class F> decltype(auto) gw_potential_et_step(main_var_struct* var, F&& step) {
    return step(var->subsurface->pot_et.get(), var->subsurface->pot_aet.get());
}

// A long-term run makes the potential and actual rates [cell] among the snow's arrays (at that
// point of the allocation order, which the allocation messages follow); the aquifer makes them,
// once.
inline void gw_alloc_potential_et(main_var_struct* var) {
    var->subsurface->pot_et.alloc_once(var->num_cells, "pot_et");
    var->subsurface->pot_aet.alloc_once(var->num_cells, "pot_aet");
}
