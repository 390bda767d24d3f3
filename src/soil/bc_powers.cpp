#include "soil/bc_powers.h"

#include <cmath>

void bc_powers::make(int n) {
    made_.alloc_once(n, "bc_powers made");
    lambda_.alloc_once(n, "bc_powers lambda");
    Si_.alloc_once(n, "bc_powers Si");
    e_.alloc_once(n, "bc_powers exponents");
    Se_.alloc_once(n, "bc_powers Si powers");
}

void bc_powers::make_exponents(int i, double lambda, std::uint64_t key) {
    e_[i] = {3.0 + 2.0 / lambda, 3.0 + 1.0 / lambda};
    lambda_[i] = key;
    // Powers made under another pore index no longer hold.
    made_[i] = kExponents;
}

void bc_powers::make_initial(int i, double Si, std::uint64_t key) {
    Se_[i] = {std::pow(Si, e_[i].cond), std::pow(Si, e_[i].drive)};
    Si_[i] = key;
    made_[i] |= kInitial;
}
