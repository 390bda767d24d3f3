#include "snow/snow_canopy.h"

void Read_Snow_Canopy(main_var_struct*) {}
