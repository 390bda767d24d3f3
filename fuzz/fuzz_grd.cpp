// libFuzzer harness for the grid cards: a small overland project whose ROWS, COLS, GRIDSIZE,
// OUTROW and OUTCOL values, and the size, edges and cells of its mask and elevation headers,
// come from the fuzzer's bytes, run whole through the driver. Sizes beyond the limits must be
// refused with a message, never end in a crash, an overflow or a hang.
//
// Input layout, little-endian, each field taking its default when the input is too short:
// int64 ROWS, COLS, header rows, header columns, OUTROW, OUTCOL; double GRIDSIZE, header cell
// size; then one byte of flags (bit 0: headers take ROWS and COLS; bit 1: the mask's edges
// give GRIDSIZE cells) and the mask pattern, one bit a cell (a cell is active when its bit is
// set; cells past the pattern are active).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/size_limits.h"
#include "run/driver.h"

namespace {

// Largest map body written: a header larger than this gets a short body (its end-of-file
// message is what the readers must give).
constexpr int64_t kBodySide = 64;
// Grids the model accepts above this many cells are skipped: they are legal, and would only
// spend the fuzzer's time allocating and walking large grids.
constexpr long long kLargestGridRun = 4'000'000;

std::string folder;

class byte_reader {
  public:
    byte_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    template <class T> T take(T fallback) {
        if (size_ - at_ < sizeof(T)) {
            at_ = size_;
            return fallback;
        }
        T v;
        std::memcpy(&v, data_ + at_, sizeof(T));
        at_ += sizeof(T);
        return v;
    }
    // Bit k of the bytes left (1 beyond them).
    bool bit(size_t k) const {
        const size_t byte = at_ + k / 8;
        return byte >= size_ || ((data_[byte] >> (k % 8)) & 1) != 0;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// A map of header rows x cols over cells of `size` m; the body holds at most kBodySide rows
// and columns, a cell's value given by `value(r, c)`.
template <class F> std::string map_text(int64_t rows, int64_t cols, double size, F value) {
    std::string s = "north: " + number(rows * size) + "\nsouth: 0\neast: " + number(cols * size) +
                    "\nwest: 0\n";
    s += "rows: " + std::to_string(rows) + "\ncols: " + std::to_string(cols) + "\n";
    for (int64_t r = 1; r <= std::min(rows, kBodySide); ++r) {
        for (int64_t c = 1; c <= std::min(cols, kBodySide); ++c)
            s += value(r, c) + " ";
        s += "\n";
    }
    return s;
}

void put(const std::string& name, const std::string& text) {
    std::ofstream f(folder + name, std::ios::binary);
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool accepted_grid(int64_t rows, int64_t cols) {
    return rows >= 1 && rows <= GRID_SIDE_MAX && cols >= 1 && cols <= GRID_SIDE_MAX &&
           rows * cols <= GRID_CELLS_MAX;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/korve_fuzz_grd_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) std::abort();
    folder = std::string(tmpl) + "/";
    // The program's screen output would drown the fuzzer's.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    byte_reader in(data, size);
    const int64_t rows = in.take<int64_t>(4);
    const int64_t cols = in.take<int64_t>(3);
    int64_t map_rows = in.take<int64_t>(4);
    int64_t map_cols = in.take<int64_t>(3);
    const int64_t outrow = in.take<int64_t>(4);
    const int64_t outcol = in.take<int64_t>(2);
    const double gridsize = in.take<double>(10.0);
    double cell = in.take<double>(10.0);
    const uint8_t flags = in.take<uint8_t>(3);
    if (flags & 1) {
        map_rows = rows;
        map_cols = cols;
    }
    if (flags & 2) cell = gridsize;
    if (accepted_grid(rows, cols) && rows * cols > kLargestGridRun) return 0;

    const auto active = [&](int64_t r, int64_t c) {
        return in.bit(static_cast<size_t>((r - 1) * kBodySide + (c - 1)));
    };
    put("g.msk", map_text(map_rows, map_cols, cell, [&](int64_t r, int64_t c) {
            return std::string(active(r, c) ? "1" : "0");
        }));
    put("g.ele", map_text(map_rows, map_cols, cell, [&](int64_t r, int64_t c) {
            return number(100.0 + 0.1 * static_cast<double>(r + c));
        }));
    put("g.prj", "KORVEPROJECT\nWATERSHED_MASK g.msk\nELEVATION g.ele\nROWS " +
                     std::to_string(rows) + "\nCOLS " + std::to_string(cols) + "\nGRIDSIZE " +
                     number(gridsize) + "\nTOT_TIME 2\nTIMESTEP 10\nHYD_FREQ 1\nOUTROW " +
                     std::to_string(outrow) + "\nOUTCOL " + std::to_string(outcol) +
                     "\nOUTSLOPE 0.01\nSTART_DATE 2001 7 4\nSTART_TIME 0 0\nPRECIP_UNIF\n"
                     "RAIN_INTENSITY 20\nRAIN_DURATION 1\nMANNING_N 0.05\nOVERTYPE ADE\n"
                     "SUMMARY g.sum\nOUTLET_HYDRO g.otl\n");
    errptr = err_struct();
    ResetNamingSettings();
    SetProjectFolder(folder);
    main_korve((folder + "g.prj").c_str(), nullptr, nullptr);
    ResetNamingSettings();
    return 0;
}
