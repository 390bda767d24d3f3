#include "subsurface/entry_points_subsurface.h"

void mainloop_superlink_routing(main_var_struct*) {}
