#include "subsurface/entry_points_subsurface.h"

void mainloop_drains(main_var_struct*) {}
