#include "soil/bc_powers.h"

#include <cmath>

void bc_powers::make(int n, const double* lambda) {
    if (cond_ != nullptr || n <= 0 || lambda == nullptr) return;
    cond_.alloc(n, "bc_powers cond");
    drive_.alloc(n, "bc_powers drive");
    initial_.alloc(n, "bc_powers initial");
    // A heap's refusal has ended the process; an array still missing is a refused size, and
    // none is kept half made, so that a later call makes all three again.
    if (cond_ == nullptr || drive_ == nullptr || initial_ == nullptr) {
        cond_.reset();
        drive_.reset();
        initial_.reset();
        return;
    }
    for (int i = 1; i <= n; ++i) {
        cond_[i] = 3.0 + 2.0 / lambda[i];
        drive_[i] = 3.0 + 1.0 / lambda[i];
        initial_[i].Si = kUnmade;
    }
}

void bc_powers::make_initial(int i, double Si, std::uint64_t key) {
    initial_[i] = {key, {std::pow(Si, cond_[i]), std::pow(Si, drive_[i])}};
}
