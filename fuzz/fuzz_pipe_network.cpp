// libFuzzer harness for the pipe-network readers: the fuzzer's bytes, split at the first NUL
// byte, are a network file and its grid-pipe file, read as a storm sewer (with division) or a
// drain network (KORVE_FUZZ_DRAIN) over a 3 x 4 grid whose corner cell lies outside the
// watershed. Numbers of any size and lines of any shape must be read or refused with a
// message, never end in a crash, an out-of-range write or memory out of proportion to the input.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "framework/errors.h"
#include "subsurface/drains.h"
#include "subsurface/sewer_network.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int rows_[4][5] = {{0, 0, 0, 0, 0}, {0, 0, 1, 2, 3}, {0, 4, 5, 6, 7}, {0, 8, 9, 10, 11}};
    static int* mask[4] = {rows_[0], rows_[1], rows_[2], rows_[3]};
    std::size_t cut = 0;
    while (cut < size && data[cut] != 0)
        ++cut;
    std::vector<char> net(data, data + cut);
    std::vector<char> gpi(cut < size ? data + cut + 1 : data + size, data + size);
    net.push_back('\n');
    gpi.push_back('\n');
    FILE* f = fmemopen(net.data(), net.size(), "r");
    FILE* g = fmemopen(gpi.data(), gpi.size(), "r");
    if (f == nullptr || g == nullptr) {
        if (f) std::fclose(f);
        if (g) std::fclose(g);
        return 0;
    }
    // The refusals print; the fuzzer's own output stays readable.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    errptr = err_struct();
    pipe_read_setup s;
    s.net_name = "net.txt";
    s.gpi_name = "pipes.gpi";
    s.mask = mask;
    s.rows = 3;
    s.cols = 4;
#ifdef KORVE_FUZZ_DRAIN
    s.kind = pipe_net_kind::drain;
    drain_var_struct d;
    read_drains(f, g, s, d);
#else
    s.kind = pipe_net_kind::sewer;
    s.c_opt = size % 2;
    sewer_network n;
    read_superlink(f, g, s, n);
#endif
    std::fclose(f);
    std::fclose(g);
    errptr = err_struct();
    return 0;
}
