#include "subsurface/wells.h"

// No well is ever put on the list until the well reader exists.
void wlDestroyWellList() {}
