// The soil at the start of an event: the redistribution method restarts its wetting fronts
// and the three-layer method takes its layer contents from the soil stores; in long-term runs
// both set the initial soil-water content of the event report and book the cells' downward
// flux and direct evaporation. Called by the event start (run/event_start.cpp).
#pragma once

class main_var_struct;

// Event start of Green-Ampt with redistribution: fronts cleared, start moisture per cell.
void redist_event_start(main_var_struct* var);
// Event start of the three-layer soil in long-term runs: layer contents from the stores.
void layered_soil_event_start(main_var_struct* var);
