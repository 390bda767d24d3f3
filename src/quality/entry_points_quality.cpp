#include "quality/entry_points_quality.h"

void ntr_startup(main_var_struct*) {}
void ntr_soil_startup(main_var_struct*) {}
void mainloop_chan_sediment_contam(main_var_struct*) {}
void event_constituent_masses(main_var_struct*) {}
