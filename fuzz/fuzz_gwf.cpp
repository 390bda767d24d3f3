// libFuzzer harness for the groundwater static flux table: the fuzzer's bytes are the table,
// read over a 3 x 4 grid whose corner cell lies outside the watershed. Counts, rows and
// columns of any size and lines of any shape must be read or refused with a message naming
// the file and line, never end in a crash, an out-of-grid write or a hang.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "framework/errors.h"
#include "subsurface/gw_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int rows_[4][5] = {{0, 0, 0, 0, 0}, {0, 1, 2, 3, 0}, {0, 4, 5, 6, 7}, {0, 8, 9, 10, 11}};
    static int* mask[4] = {rows_[0], rows_[1], rows_[2], rows_[3]};
    std::vector<char> text(data, data + size);
    FILE* fp = fmemopen(text.empty() ? nullptr : text.data(), text.size(), "r");
    if (fp == nullptr) return 0;
    std::vector<double> q(12, 0.0);
    // The refusals print; the fuzzer's own output stays readable.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    errptr = err_struct();
    read_gw_flux_table(fp, "flux.txt", mask, 3, 4, 10.0, q.data());
    std::fclose(fp);
    errptr = err_struct();
    return 0;
}
