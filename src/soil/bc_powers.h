// Powers of the Brooks-Corey relations that change only with a cell's parameters, kept per cell
// for the run: the conductivity and capillary-drive exponents of the pore index, and the powers
// of the initial saturation. The redistribution and the soil-moisture accounting take them here
// instead of raising them again at every step. Each is kept with the value it was made from,
// compared bit for bit, so a cell whose parameters change (a new event's initial moisture, a
// calibration run's maps) gets new ones, and every value is the one a power computed in place
// gives. A cell's entries are written only by the call for that cell, so a cell loop may run on
// the thread team.
#pragma once

#include <bit>
#include <cstdint>

#include "framework/fixed_array.h"

// Exponents of pore index lambda: conductivity 3 + 2/lambda, capillary drive 3 + 1/lambda.
struct bc_exponents {
    double cond = 0.0;
    double drive = 0.0;
};

// Powers of an initial saturation Si: Si^(3 + 2/lambda) and Si^(3 + 1/lambda).
struct bc_initial {
    double cond = 0.0;
    double drive = 0.0;
};

class bc_powers {
  public:
    // Makes the arrays for cells 1..n, every cell without powers; an existing set is kept.
    void make(int n);
    // The exponents of cell i, whose pore index is lambda.
    bc_exponents exponents(int i, double lambda) {
        const std::uint64_t key = std::bit_cast<std::uint64_t>(lambda);
        if ((made_[i] & kExponents) == 0 || lambda_[i] != key) make_exponents(i, lambda, key);
        return e_[i];
    }
    // The powers of cell i's initial saturation Si under pore index lambda.
    bc_initial initial(int i, double Si, double lambda) {
        exponents(i, lambda);
        const std::uint64_t key = std::bit_cast<std::uint64_t>(Si);
        if ((made_[i] & kInitial) == 0 || Si_[i] != key) make_initial(i, Si, key);
        return Se_[i];
    }

  private:
    static constexpr unsigned char kExponents = 1, kInitial = 2;
    void make_exponents(int i, double lambda, std::uint64_t key);
    void make_initial(int i, double Si, std::uint64_t key);
    fixed_array_1d<unsigned char> made_;   // kExponents | kInitial: which of a cell's are made
    fixed_array_1d<std::uint64_t> lambda_; // pore index the exponents were made from, its bits
    fixed_array_1d<std::uint64_t> Si_;     // initial saturation the powers were made from
    fixed_array_1d<bc_exponents> e_;
    fixed_array_1d<bc_initial> Se_;
};
