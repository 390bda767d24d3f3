// Entry points of the overland readers and steps that the start-up chain and the time loop
// call before their modules exist. Each does nothing; a project that switches such a process
// on is refused at start-up (framework/unbuilt.h).
#pragma once

class main_var_struct;

// Dike map and low-spot file.
void Read_Dikes(main_var_struct* var);
// Wetland mask and wetland table.
void Read_Wetlands(main_var_struct* var);
// Overland boundary codes, values and rating curves.
void Read_OV_Boundary(main_var_struct* var);
// Overland lake map and lake data.
void Read_Overland_Lakes(main_var_struct* var);
// Retention depth per cell.
void Read_Retention_Depth(main_var_struct* var);
// Manning roughness per cell and its depth exponent.
void Read_Overland_Roughness(main_var_struct* var);
// Roughness copy for snow-covered cells.
void Copy_Overland_Roughness_Values(main_var_struct* var);
// Blocked area and side fractions.
void Read_Ovr_Flow_Block(main_var_struct* var);
// Best-management-practice table.
void Read_BMPs(main_var_struct* var);
// Initial overland depth, water-surface level and snow.
void ReadOVHotstart(main_var_struct* var);
// Start-up: initial overland water volume.
void compute_OV_VOLSTART(main_var_struct* var);
// Loop: overland boundary values and pumping.
void mainloop_ov_boundary(main_var_struct* var);
// Loop: BMP storage units.
void mainloop_ov_BMP(main_var_struct* var);
// Loop: the overland routing step.
void mainloop_overland_routing(main_var_struct* var);
// Loop: overland lake volumes and extents.
void mainloop_overland_lakes(main_var_struct* var);
