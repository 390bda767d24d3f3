// Which cells the overland constituent steps treat as lake cells. A channel lake owns the
// constituent mass of the cells it covers; the sources and the transport leave them alone.
#pragma once

#include "channel/channel_view.h"
#include "framework/run_state.h"

// A cell covered by a channel lake (decay, uptake, the channel exchange and the release).
inline bool con_cell_in_lake(const main_var_struct* var, int j) {
    const channel_state& ch = *chan_view(var);
    return ch.lakes_present && ch.lake_mask && ch.lake_mask[j] >= 1;
}

// A lake cell for precipitation, infiltration and the transport faces: covered and not just
// flooded, or a cell that has just left its lake.
inline bool con_cell_lake_or_leaving(const main_var_struct* var, int j) {
    const channel_state& ch = *chan_view(var);
    if (!ch.lakes_present) return false;
    const int flooded = ch.new_flooded_grid ? ch.new_flooded_grid[j] : 0;
    return (ch.lake_mask && ch.lake_mask[j] >= 1 && flooded == 0) || flooded == -1;
}
