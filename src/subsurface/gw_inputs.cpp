#include "subsurface/gw_inputs.h"

void Read_GW1(main_var_struct*) {}
