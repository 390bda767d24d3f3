// The soil's arrays that the rain and weather steps fill: the soil hands each array, writable,
// to the step's own code at the point of the step where it is filled, so the filling keeps its
// arithmetic and order and no pass is added. Inline: the rain distribution fills the rates at
// every rain period.
#pragma once

#include "framework/run_state.h"
#include "soil/soil_state.h"

// The rain distribution sets the cells' rain rates: `set` is called with `ri` [cell] (mm/h).
template <class F> void soil_set_rain_rates(main_var_struct* var, F&& set) {
    set(var->soil->ri.get());
}

// The start-up reader of the evapotranspiration parameters reads the cells' albedo, wilting
// point and initial moisture: `read` is called with `alb`, `Wp` and `thi` [cell] (each null
// when the run does not have it) and the initial moisture map (closed when none was opened).
template <class F> void soil_read_et_maps(main_var_struct* var, F&& read) {
    read(var->soil->alb.get(), var->soil->Wp.get(), var->soil->thi.get(), var->soil->moisture_fp);
}

// A long-term run makes the cells' albedo and direct evaporation [cell] among the snow's arrays
// (at that point of the allocation order, which the allocation messages follow); the soil makes
// them, once.
inline void soil_alloc_albedo(main_var_struct* var) {
    var->soil->alb.alloc_once(var->num_cells, "alb");
}
inline void soil_alloc_direct_evap(main_var_struct* var) {
    var->soil->DIRECT_EVAP.alloc_once(var->num_cells, "DIRECT_EVAP");
}
