#include "forcing/hmet.h"

#include <cstdio>

#include "framework/errors.h"

int read_hmet(gFILE&, int, double*, double*, double*, double*, double*, double*, double*, int*,
              int*, int*, int*, int*, int*, int*, int*, double*, double*, int*, int, int, int, int,
              char*, int*, int, double*, double*, double*, double*, double*, double*, double*, int,
              int, int, int**, int, double, double, double) {
    // The weather formats are not readable yet: a long-term run cannot go on without them.
    std::printf("Error: hourly weather files cannot be read by this version of KORVE.\n");
    raise_stop();
    return -1;
}
