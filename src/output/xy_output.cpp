#include "output/xy_output.h"

void Do_XY_Output(main_var_struct*) {}
