/*
 * Defines the overland-lake reader and step as empty bodies.
 */
#include "overland/entry_points_overland.h"

// The argument is unnamed and never read, so any pointer passes.
void Read_Overland_Lakes(main_var_struct*) {}
void mainloop_overland_lakes(main_var_struct*) {}
