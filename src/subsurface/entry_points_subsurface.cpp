#include "subsurface/entry_points_subsurface.h"

void mainloop_drains(main_var_struct*) {}
void mainloop_superlink_routing(main_var_struct*) {}
