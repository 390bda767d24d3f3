// Conceptual groundwater model: the basin record of its slow and fast reservoirs.
// Read at start-up by the conceptual groundwater reader and advanced by its loop step.
#pragma once

// Depths in mm over the basin, rates per step. All zero when constructed.
struct congw_params {
    double slow_max = 0.0;          // capacity of the slow reservoir
    double fast_max = 0.0;          // capacity of the fast reservoir
    double slow_rate = 0.0;         // fraction of the slow content released per step
    double fast_rate = 0.0;         // fraction of the fast content released per step
    double slow_content = 0.0;      // content of the slow reservoir
    double fast_content = 0.0;      // content of the fast reservoir
    double underflow_percent = 0.0; // read and bounded, used by no step
    double outflow = 0.0;           // outflow of the last step (slow + fast)
};
