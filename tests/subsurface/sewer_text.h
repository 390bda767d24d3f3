// Storm-sewer network texts and a harness that runs solver sub-steps by hand, for the tests
// and the benchmarks (no test framework needed).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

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

// A dendritic sewer of J superjunctions: a binary tree draining to boundary outlet 1, one
// superlink of 10 circular pipes (0.6 m, 30 m, slope 0.003) under every junction but the
// outlet, each junction 0.1 m above the end of the pipes below it. `cross` adds that many
// superlinks of 4 pipes (0.3 m, 20 m, slope 0.001) between sibling junctions 2k and 2k + 1,
// k = 1, 2, ..., which close loops.
inline std::string dendritic_text(int J, int cross = 0) {
    std::string t = "SJUNC 1 100 0 1 11 0 0\n";
    std::vector<double> bottom(static_cast<size_t>(J) + 1, 0.0);
    for (int j = 2; j <= J; ++j) {
        bottom[j] = bottom[j / 2] + 10.0 * 30.0 * 0.003 + 0.1;
        t += "SJUNC " + std::to_string(j) + " " + std::to_string(bottom[j] + 5.0) + " " +
             std::to_string(bottom[j]) + " 1.5 0 0 0\n";
    }
    for (int j = 2; j <= J; ++j)
        t += superlink_text(j - 1, j, j / 2, 10, bottom[j], 0.6, 30.0, 0.003);
    for (int k = 1; k <= cross && 2 * k + 1 <= J; ++k)
        t += superlink_text(J - 1 + k, 2 * k, 2 * k + 1, 4, bottom[2 * k], 0.3, 20.0, 0.001);
    return t;
}

// The valley example's sewer: inlet superjunctions on the plane at row 6, column 4 (takes all)
// and row 9, column 12 (a grate), joined by two superlinks to an outlet into channel link 1,
// node 3.
inline std::string valley_sewer_text() {
    return "SJUNC 1 10 8 1 10 6 4 0.5 0.3\nSJUNC 2 10 8 1 1 9 12 0.5 0.3\n"
           "SJUNC 3 9 7 1 999 1 3\n" +
           superlink_text(1, 1, 3, 3, 8.0, 0.4, 30.0, 0.005) +
           superlink_text(2, 2, 3, 4, 8.0, 0.4, 25.0, 0.005);
}

// One solver sub-step of dt s by hand, its flows booked into the water the network holds
// (the flows in Q_junc and Q_node stay as set).
inline int substep(superlink_solver& s, sewer_network& net, double dt) {
    for (int l = 1; l <= net.links; ++l)
        if (superlink_reduce(s, net, l, dt) != 0) return -1;
    superlink_assemble(s, net, dt);
    if (superlink_solve_heads(s, net) != 0) return -1;
    for (int l = 1; l <= net.links; ++l)
        superlink_back_substitute(s, net, l);
    superlink_limit_outflows(s, net, dt);
    superlink_end_halves(s, net, dt);
    superlink_store(s, net, dt);
    return 0;
}

} // namespace sewer_test
