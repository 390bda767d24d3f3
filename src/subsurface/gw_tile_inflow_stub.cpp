// Placeholder of the groundwater inflow to leaky pipes until that module lands: no inflow.
// Unreachable in this build (a leaky storm sewer needs GRID_PIPE, which is refused).
#include "subsurface/gw_tile_inflow_stub.h"

int gw_tile_exchange(main_var_struct*, pipe_network&, double, double**, double*) {
    return 0;
}
