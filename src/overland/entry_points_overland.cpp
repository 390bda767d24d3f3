#include "overland/entry_points_overland.h"

void Read_Dikes(main_var_struct*) {}
void Read_Wetlands(main_var_struct*) {}
void Read_OV_Boundary(main_var_struct*) {}
void Read_Overland_Lakes(main_var_struct*) {}
void Read_Retention_Depth(main_var_struct*) {}
void Read_Overland_Roughness(main_var_struct*) {}
void Copy_Overland_Roughness_Values(main_var_struct*) {}
void Read_Ovr_Flow_Block(main_var_struct*) {}
void Read_BMPs(main_var_struct*) {}
void ReadOVHotstart(main_var_struct*) {}
void compute_OV_VOLSTART(main_var_struct*) {}
void mainloop_ov_boundary(main_var_struct*) {}
void mainloop_ov_BMP(main_var_struct*) {}
void mainloop_overland_routing(main_var_struct*) {}
void mainloop_overland_lakes(main_var_struct*) {}
