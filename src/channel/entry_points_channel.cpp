#include "channel/entry_points_channel.h"
