/*
 * Empty bodies: the permafrost setup and loop step return at once.
 */
#include "snow/entry_points_snow.h"

void Setup_GIPL(main_var_struct*) {}
void mainloop_GIPL(main_var_struct*) {}
