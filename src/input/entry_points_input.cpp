/*
 * Placeholders for the reading and setup steps: each ignores its arguments, and
 * main_consistency_checks always returns 0.
 */
#include "input/entry_points_input.h"

void main_readprj(char*, main_var_struct*) {}
int main_consistency_checks(main_var_struct*) {
    return 0;
}
void main_openfiles(main_var_struct*) {}
void read_watershed_mask(main_var_struct*) {}
void Read_Elevation_Map(main_var_struct*) {}
void main_BuildCheckConnectivity(main_var_struct*) {}
void main_calc_slopes(main_var_struct*) {}
void main_calc_slopes_2_Sides(main_var_struct*) {}
void main_check_unbuilt_features(main_var_struct*) {}
