// Overland boundary codes of the OVERLAND_BOUNDARY table (`boundary_type` per cell) and the
// test for the specified-head codes, whose cell depths the boundary step sets and every other
// step leaves alone. Read by the boundary step, the overland schemes and the rain step.
#pragma once

enum ov_boundary_code : int {
    OV_BOUND_NONE = 0,
    OV_BOUND_NORMAL_DEPTH = 1,
    OV_BOUND_FIXED_STAGE = 2,
    OV_BOUND_TS_STAGE = 3,
    OV_BOUND_TS_FLUX_CFS = 4,
    OV_BOUND_TS_FLUX_CMS = 5,
    OV_BOUND_RATING_EXCHANGE = 6,
    OV_BOUND_RATING_OUTFLOW = 7,
    OV_BOUND_XY_INTERP = 8,
    OV_BOUND_XY_SERIES = 9,
    OV_BOUND_RATING_RECEIVER = 99,
};

// True for the specified-head codes 2, 3, 8 and 9.
inline bool ov_is_head_boundary(int code) {
    return code == OV_BOUND_FIXED_STAGE || code == OV_BOUND_TS_STAGE ||
           code == OV_BOUND_XY_INTERP || code == OV_BOUND_XY_SERIES;
}
