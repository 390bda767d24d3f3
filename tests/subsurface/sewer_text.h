// Storm-sewer network texts and a harness that runs solver sub-steps by hand, for the tests
// and the benchmarks (no test framework needed).
#pragma once

#include <cstdio>
#include <string>

#include "subsurface/sewer_network.h"
#include "subsurface/superlink_solver.h"

namespace sewer_test {

// A superlink of `pipes` circular pipes (diameter D, length len, slope S0, n 0.013) from
// superjunction `us` (invert z) to `ds`, interior nodes of plan area `As`, inlet codes 0.
inline std::string superlink_text(int k, int us, int ds, int pipes, double z, double D, double len,
                                  double S0, double As = 1.0) {
    std::string t = "CONNECT " + std::to_string(k) + " " + std::to_string(us) + " " +
                    std::to_string(ds) + "\nSLINK " + std::to_string(k) + " " +
                    std::to_string(pipes) + "\n";
    char line[200];
    for (int m = 1; m <= pipes + 1; ++m) {
        const double inv = z - S0 * len * (m - 1);
        // The end nodes stand in their superjunctions, which hold their storage.
        const double area = m == 1 || m == pipes + 1 ? 0.0 : As;
        std::snprintf(line, sizeof line, "NODE %d %.6f %.6f %.3f 0 0 0\n", m, inv + 3.0, inv, area);
        t += line;
    }
    for (int p = 1; p <= pipes; ++p) {
        std::snprintf(line, sizeof line, "PIPE %d 1 %.3f 0 %.6f 0.013 %.3f\n", p, D, S0, len);
        t += line;
    }
    return t + "\n";
}

// One solver sub-step of dt s by hand (the flows in Q_junc and Q_node stay as set).
inline int substep(superlink_solver& s, sewer_network& net, double dt) {
    for (int l = 1; l <= net.links; ++l)
        if (superlink_reduce(s, net, l, dt) != 0) return -1;
    superlink_assemble(s, net, dt);
    if (superlink_solve_heads(s, net) != 0) return -1;
    for (int l = 1; l <= net.links; ++l)
        superlink_back_substitute(s, net, l);
    return 0;
}

} // namespace sewer_test
