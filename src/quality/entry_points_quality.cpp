#include "quality/entry_points_quality.h"

void mainloop_chan_sediment_contam(main_var_struct*) {}
void event_constituent_masses(main_var_struct*) {}
