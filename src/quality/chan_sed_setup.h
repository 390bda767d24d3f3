// Channel sediment set-up: the channel and lake sediment arrays of a run and the starting sand
// of the erodible beds. The channel set-up calls it once, right after reading the channel file.
#pragma once

class main_var_struct;

// Allocates the channel sediment arrays when sediment is routed in channels and fills the
// erodible beds with their starting sand; a missing SAND_SIZE stops the run here.
void Setup_Channel_Sediment(main_var_struct* var);
// Starting bed sand of a trapezoidal node (m3): a layer `max_eros` deep over the bottom.
double trapezoid_bed_sand(double porosity, double max_eros, double bottom, double dx);
// Starting bed sand of a break-point node (m3): the box between the section's outer stations,
// its top and `max_eros` below its lowest point, less the section's flow area at the top.
double breakpoint_bed_sand(double porosity, double max_eros, double width, double dx, double height,
                           double top_area);
