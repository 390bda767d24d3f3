// Wetland properties, one record per wetland number (record 0 never filled), read from
// the wetland table; the run state owns the array (`wetland_props`).
#pragma once

struct wland {
    double init_depth = 0.0;       // depth given to the wetland's cells at event start, m
    double flow_layer_depth = 0.0; // depth of the seepage layer, m
    double flow_layer_k = 0.0;     // seepage conductivity of the layer, m/s
    double transition_depth = 0.0; // blend depth above the layer to Manning flow, m
    double transition_k = 0.0;     // velocity coefficient of the blend's lower end, m/s
    double manning_n = 0.0;        // Manning roughness of the flow above the layer
    double elev_drop = 0.0;        // lowering of the wetland cells' ground at event start, m
};
