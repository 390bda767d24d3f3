#include "forcing/radar.h"

#include "framework/alloc.h"

radar_container::~radar_container() {
    i_free(&korve_to_precip);
    d_free(&precip_data);
}
