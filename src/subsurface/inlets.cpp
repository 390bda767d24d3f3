#include "subsurface/inlets.h"

#include <algorithm>
#include <cmath>

#include "overland/cell_water.h"
#include "overland/pipe_inlets.h"

namespace {
constexpr double kWet = 1e-16;         // m: a depth below this is no ponded water
constexpr double kFeet = 3.28;         // ft per m
constexpr double kSquareFeet = 10.764; // ft2 per m2
constexpr double kCfsToCms = 0.02832;

// Capacity of one grate (ft3/s) at ponded depth d_ft (ft): a weir over three sides at shallow
// depths, an orifice over the opening at deep ones, the smaller in between.
double grate_capacity_cfs(double d_ft, double side, double dia) {
    const double weir = 3.0 * (3.0 * kFeet * side) * std::pow(d_ft, 1.5);
    const double orifice = 0.67 * (0.785 * dia * dia * kSquareFeet) * std::sqrt(64.4 * d_ft);
    if (d_ft <= 0.4) return weir;
    if (d_ft >= 1.0) return orifice;
    return weir < orifice ? weir : orifice;
}
} // namespace

inlet_take inlet_flow(int code, int high_head_release, double head, double ground_elev,
                      double area, double dt, const double* h, int cell, double cell_area,
                      double grate_side, double grate_dia) {
    inlet_take t;
    if (code >= 1 && code <= 9) {
        if (high_head_release != 0 && head > ground_elev) {
            t.rate = code * (-(head - ground_elev) * area / dt);
            t.volume = t.rate * dt;
            // The released water stands on the cell; the network step books it.
            t.lower = t.volume / cell_area;
            t.lowers = true;
            return t;
        }
        const double d = h[cell];
        if (!(d > kWet)) return t;
        const double available = d * cell_area;
        const double capacity =
            code * kCfsToCms * grate_capacity_cfs(kFeet * d, grate_side, grate_dia);
        const double taken = std::min(capacity * dt, available);
        t.lower = taken / cell_area;
        t.lowers = true;
        t.volume = taken;
        t.rate = taken / dt;
        return t;
    }
    if (code == INLET_CAPTURE_ALL) {
        if (!(h[cell] > kWet)) return t;
        t.volume = h[cell] * cell_area;
        t.empties = true;
        t.rate = t.volume / dt;
        return t;
    }
    return t;
}

void inlet_apply(main_var_struct* var, int cell, const inlet_take& t) {
    if (t.empties)
        ov_empty_cell(var, cell);
    else if (t.lowers)
        ov_take_inlet_water(var, cell, t.lower);
}
