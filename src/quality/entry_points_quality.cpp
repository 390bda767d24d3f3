#include "quality/entry_points_quality.h"

