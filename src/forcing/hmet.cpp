#include "forcing/hmet.h"

#include <cstdio>

#include "forcing/forcing_messages.h"
#include "framework/errors.h"

int read_hmet(gFILE&, int, double*, double*, double*, double*, double*, double*, double*, int*,
              int*, int*, int*, int*, int*, int*, int*, double*, double*, int*, int, int, int, int,
              char*, int*, int, double*, double*, double*, double*, double*, double*, double*, int,
              int, int, int**, int, double, double, double) {
    // The weather formats are not readable yet: a long-term run cannot go on without them.
    std::printf(forcing_msg::kNoHourlyWeather);
    raise_stop();
    return -1;
}
