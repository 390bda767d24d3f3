#include "quality/erosion.h"

// Not built yet: the start-up refuses soil erosion, so no volumes are produced.
void soil_erode(main_var_struct* /*mv*/, double /*dt*/) {}
