#include "snow/entry_points_snow.h"

void Setup_GIPL(main_var_struct*) {}
void mainloop_GIPL(main_var_struct*) {}
void frost_index(main_var_struct*) {}
double calculate_soil_ice(double, double, double, double) {
    return 1.0;
}
