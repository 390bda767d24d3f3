#include "subsurface/entry_points_subsurface.h"

void Read_Superlink(main_var_struct*) {}
void Read_Drain_Pipe_Network(main_var_struct*) {}
void Setup_Superlink_Info(main_var_struct*) {}
void Setup_Drain_Info(main_var_struct*) {}
void mainloop_drains(main_var_struct*) {}
void mainloop_superlink_routing(main_var_struct*) {}
