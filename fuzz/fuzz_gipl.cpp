// libFuzzer harness for the permafrost node files: the first two bytes give the value counts
// of soil types 1 and 2 (never more than the input's size, so the arrays stay as small as the
// input), the rest is the file, read block by block as an initial-temperature file (two values
// a line) and again as a node-depth file (one). Blocks in any order, missing or cut short,
// lines of any length and words for numbers must be read or refused with a message naming the
// file and line, never end in a crash or a read outside the arrays.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "framework/errors.h"
#include "framework/fixed_array.h"
#include "snow/permafrost_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int counts[3] = {0, static_cast<int>(data[0] % 64), static_cast<int>(data[1] % 64)};
    std::vector<char> text(data + 2, data + size);
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    const int most = std::max(counts[1], counts[2]);
    if (static_cast<size_t>(most) > size) return 0;
    fixed_array_2d<double> a, b;
    a.alloc(2, most, "a");
    b.alloc(2, most, "b");
    for (int per_line = 1; per_line <= 2; ++per_line) {
        FILE* fp = fmemopen(text.empty() ? nullptr : text.data(), text.size(), "r");
        if (fp == nullptr) return 0;
        gipl_node_file f;
        f.fp = fp;
        f.name = "node.txt";
        errptr = err_struct();
        for (int t = 1; t <= 2; ++t)
            if (gipl_read_node_block(f, t, counts[t], per_line, a, b) < 0) break;
        std::fclose(fp);
    }
    errptr = err_struct();
    return 0;
}
