// Powers of the Brooks-Corey relations that change only with a cell's parameters, kept per cell
// for the run: the conductivity and capillary-drive exponents of the pore index, and the powers
// of the initial saturation. The redistribution and the soil-moisture accounting take them here
// instead of raising them again at every step, and get the very values a power computed in
// place gives. A cell's entries are written only by the call for that cell, so a cell loop may
// run on the thread team.
#pragma once

#include <bit>
#include <cstdint>

#include "framework/fixed_array.h"

// Powers of an initial saturation Si: Si^(3 + 2/lambda) and Si^(3 + 1/lambda).
struct bc_initial {
    double cond = 0.0;
    double drive = 0.0;
};

class bc_powers {
  public:
    // The first time: the exponents of cells 1..n from their pore indexes, which stay as read
    // at start-up for the whole run, and no cell with powers of its initial saturation.
    void make(int n, const double* lambda);
    // Exponents of cell i: conductivity 3 + 2/lambda, capillary drive 3 + 1/lambda.
    double cond(int i) const { return cond_[i]; }
    double drive(int i) const { return drive_[i]; }
    // The powers of cell i's initial saturation Si. The initial moisture changes from event to
    // event, so they are kept with the saturation they were made from, compared bit for bit.
    bc_initial initial(int i, double Si) {
        const std::uint64_t key = std::bit_cast<std::uint64_t>(Si);
        if (initial_[i].Si != key) make_initial(i, Si, key);
        return initial_[i].power;
    }

  private:
    struct kept {
        std::uint64_t Si; // the saturation's bits; kUnmade before the first
        bc_initial power;
    };
    // A signalling NaN: a saturation computed by arithmetic never has these bits.
    static constexpr std::uint64_t kUnmade = 0x7ff0000000000001ULL;
    void make_initial(int i, double Si, std::uint64_t key);
    fixed_array_1d<double> cond_;
    fixed_array_1d<double> drive_;
    fixed_array_1d<kept> initial_;
};
