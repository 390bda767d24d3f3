#include "calibration/toolbox/sampling.h"

#include <cmath>
#include <limits>

#include "calibration/toolbox/params.h"

namespace {

// Minimal standard generator by Schrage's factorisation, shuffled through a table.
constexpr std::int64_t kIa = 16807, kIm = 2147483647, kIq = 127773, kIr = 2836;
constexpr int kTable = 32;
constexpr std::int64_t kDiv = 1 + (kIm - 1) / kTable;
constexpr double kScale = 1.0 / kIm;
constexpr double kLargest = 1.0 - 1.2e-7;

struct shuffle_state {
    std::int64_t last = 0; // the last shuffled output; 0 until the first start
    std::int64_t table[kTable] = {};
};
// Process-wide, as the generator is used one sample at a time by one search.
shuffle_state generator;

void schrage(std::int64_t* s) {
    const std::int64_t k = *s / kIq;
    *s = kIa * (*s - k * kIq) - kIr * k;
    if (*s < 0) *s += kIm;
}

// One step of the chain and one pick from the table; returns the value picked.
std::int64_t shuffle_step(std::int64_t* s) {
    schrage(s);
    const int j = static_cast<int>(generator.last / kDiv);
    generator.last = generator.table[j];
    generator.table[j] = *s;
    return generator.last;
}

} // namespace

long NextSampleSeed(std::uint64_t* state) {
    *state = *state * 1664525ULL + 1013904223ULL;
    // Near 2^64 the product is -2^63 exactly, which still fits.
    return static_cast<long>(std::trunc(static_cast<double>(*state) * -0.5));
}

void tb_ran1_reset() {
    generator = shuffle_state();
}

double ran1(long* seed) {
    std::int64_t s = *seed;
    if (s <= 0 || generator.last == 0) {
        s = s < 0 && s != std::numeric_limits<std::int64_t>::min() ? -s : 1;
        // The first steps are discarded: they bring any 64-bit seed into 1..kIm - 1.
        for (int j = kTable + 7; j >= 0; --j) {
            schrage(&s);
            if (j < kTable) generator.table[j] = s;
        }
        generator.last = generator.table[0];
        // A freshly filled table holds one run of the chain in order, and its first picks are
        // biased (the very first returns the table's own index value when that index is 0:
        // below 1/32 one time in 32). The samples restart here, so their first draws would
        // carry it; twice through the table the picks are as uniform as the chain's.
        for (int k = 0; k < 2 * kTable; ++k)
            (void)shuffle_step(&s);
    }
    const std::int64_t picked = shuffle_step(&s);
    *seed = static_cast<long>(s);
    const double u = kScale * static_cast<double>(picked);
    return u > kLargest ? kLargest : u;
}

int URS(PESTControlFile* c, long* seed) {
    tb_each_adjustable(c, [&](int i, int) {
        PESTParameter& p = c->params[i];
        const double u = ran1(seed);
        if (p.PARTRANS == "log") {
            const double lower = std::pow(10.0, p.PARLBND), upper = std::pow(10.0, p.PARUBND);
            p.PARVAL1 = std::log10(lower + (upper - lower) * u);
        } else {
            p.PARVAL1 = p.PARLBND + (p.PARUBND - p.PARLBND) * u;
        }
    });
    return 0;
}

void tb_draw_sample(PESTControlFile* c, std::uint64_t* state, tb_seeds_use use, FILE* seeds,
                    long* seed) {
    *seed = NextSampleSeed(state);
    // Only the low half of a seed is recorded; read back, it replaces the low half of the
    // derived seed, so the same base seed reproduces every sample.
    const auto low = [](long v) {
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(v)));
    };
    if (use == SEEDS_WRITE) std::fprintf(seeds, "%d\n", low(*seed));
    long draw = *seed;
    if (use == SEEDS_READ) {
        int recorded;
        if (std::fscanf(seeds, "%d", &recorded) == 1) {
            const std::uint64_t high = static_cast<std::uint64_t>(*seed) & 0xFFFFFFFF00000000ULL;
            *seed = draw = static_cast<long>(high | static_cast<std::uint32_t>(recorded));
        }
    }
    URS(c, &draw);
    if (c->numTied > 0) tb_set_tied(c);
    if (use == SEEDS_AFTER) std::fprintf(seeds, "%d\n", low(draw));
}
