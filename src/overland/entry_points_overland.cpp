#include "overland/entry_points_overland.h"

void Read_Dikes(main_var_struct*) {}
void Read_OV_Boundary(main_var_struct*) {}
void Read_Overland_Lakes(main_var_struct*) {}
void Read_BMPs(main_var_struct*) {}
void mainloop_ov_boundary(main_var_struct*) {}
void mainloop_ov_BMP(main_var_struct*) {}
void mainloop_overland_lakes(main_var_struct*) {}
