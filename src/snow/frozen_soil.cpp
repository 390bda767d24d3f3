#include "snow/frozen_soil.h"

#include <algorithm>
#include <cmath>

double K_frozen_soil(double K, double f) {
    // Log-linear between an ice-sealed 1e-6 and the unfrozen value.
    return std::min(K, std::exp((1.0 - f) * std::log(1.0e-6) + f * std::log(K)));
}
