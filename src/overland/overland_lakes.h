// Overland lakes, one record per lake number 1..num_oland_lakes (record 0 unused), made
// by the overland-lake reader; the run state owns the array (`oland_lakes`).
#pragma once

struct lk {
    double wse = 0.0;       // current water-surface elevation, m
    double init_wse = 0.0;  // initial water-surface elevation; the level never falls below it
    double volume = 0.0;    // lake volume, m3
    double step_dvol = 0.0; // volume gained (+) or lost (-) since the last overland-lake step, m3
    int cell_count = 0;     // number of cells of the lake
};
