// Reads the map dataset files of a run back for the whole-run tests: the steps of a binary
// dataset (the values of its active cells, in cell order) and whether a dataset file, ASCII or
// binary, ends with its closing record.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_util.h"

namespace map_dataset {

// One step of a binary dataset: its time and the values of the active cells.
struct step {
    double time = 0.0;
    std::vector<double> values;
};

// The steps of the binary dataset file `path` over a grid of `cells` (rows x cols) cells;
// `ok` false when the file does not hold whole records followed by the closing 210.
inline std::vector<step> read_binary(const std::string& path, int cells, bool* ok) {
    const std::string bytes = korve_test::read_file(path);
    std::vector<step> steps;
    *ok = false;
    size_t at = 100; // header
    auto take = [&](void* out, size_t n) {
        if (at + n > bytes.size()) return false;
        std::memcpy(out, bytes.data() + at, n);
        at += n;
        return true;
    };
    while (true) {
        int32_t tag = 0;
        if (!take(&tag, 4)) return steps;
        if (tag == 210) {
            *ok = at == bytes.size();
            return steps;
        }
        int16_t one = 0;
        step s;
        if (tag != 200 || !take(&one, 2) || !take(&s.time, 8)) return steps;
        std::vector<int16_t> status(static_cast<size_t>(cells));
        std::vector<double> values(static_cast<size_t>(cells));
        if (!take(status.data(), 2 * status.size()) || !take(values.data(), 8 * values.size()))
            return steps;
        for (size_t i = 0; i < status.size(); ++i)
            if (status[i] != 0) s.values.push_back(values[i]);
        steps.push_back(s);
    }
}

// True when the ASCII dataset `path` ends with "ENDDS\n".
inline bool ascii_closed(const std::string& path) {
    const std::string text = korve_test::read_file(path);
    return text.size() >= 6 && text.compare(text.size() - 6, 6, "ENDDS\n") == 0;
}

// The number of steps ("TS 1 " lines) of the ASCII dataset `path`.
inline int ascii_steps(const std::string& path) {
    const std::string text = korve_test::read_file(path);
    int n = 0;
    for (size_t at = text.find("TS 1 "); at != std::string::npos; at = text.find("TS 1 ", at + 1))
        ++n;
    return n;
}

} // namespace map_dataset
