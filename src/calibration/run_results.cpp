#include "calibration/run_results.h"

#include "framework/alloc.h"

run_results::~run_results() {
    d_free(&peaks);
    d_free(&volumes);
    d_free(&qp_loc);
    d_free(&vol_loc);
}
