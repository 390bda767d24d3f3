#include "subsurface/entry_points_subsurface.h"
