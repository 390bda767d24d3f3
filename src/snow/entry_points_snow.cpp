#include "snow/entry_points_snow.h"

void Setup_GIPL(main_var_struct*) {}
void Read_NWSRFS_Model(main_var_struct*) {}
void Setup_NWSRFS_Ret(main_var_struct*) {}
void Setup_Snow_Variables(main_var_struct*) {}
void mainloop_GIPL(main_var_struct*) {}
void mainloop_snowmelt(main_var_struct*) {}
void mainloop_snow_melt_to_ov(main_var_struct*) {}
void frost_index(main_var_struct*) {}
double calculate_soil_ice(double, double, double, double) {
    return 1.0;
}
