#include "soil/entry_points_soil.h"

void Read_Infiltration(main_var_struct*) {}
void Read_Sacramento(main_var_struct*) {}
void Read_Conceptual_GW(main_var_struct*) {}
void ReadSMHotstart(main_var_struct*) {}
void main_infil_init(main_var_struct*) {}
void mainloop_infiltrate(main_var_struct*) {}
void mainloop_soil_moisture(main_var_struct*) {}
void mainloop_sac_sma(main_var_struct*) {}
void mainloop_conceptual_groundwater(main_var_struct*) {}
double richards_solver(double, main_var_struct*) {
    return 0;
}
