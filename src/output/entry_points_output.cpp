#include "output/entry_points_output.h"

void main_write_open_constituentdatasets(main_var_struct*) {}
void main_init_Graphics(main_var_struct*) {}
void mainloop_do_win_graphics(main_var_struct*) {}
void mainloop_do_xwin_graphics(main_var_struct*) {}
void main_finish_output(main_var_struct*) {}
int q8FluxInit(q8_data_struct*, q8_options*, int**, int, int, int, double, int) {
    return 0;
}
