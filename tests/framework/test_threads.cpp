// The summing loops give the same totals, bit for bit, whatever the team and the schedule.
#include <gtest/gtest.h>

#include <omp.h>

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "framework/threads.h"

namespace {

// Values of far apart magnitudes and both signs, so that any other grouping of the additions
// changes the last bits of a total; every fifth element adds nothing, as a skipped cell.
double value(int i, int k) {
    const double v = std::ldexp(1.0 + 1e-3 * i, (i * 37 + k * 11) % 90 - 45);
    return (i + k) % 3 ? v : -v;
}
bool skipped(int i) {
    return i % 5 == 0;
}

bool same_bits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct restore_sizes {
    ~restore_sizes() {
        threads_set_loop_sizes(loop_sizes{});
        omp_set_num_threads(threads);
    }
    int threads = omp_get_max_threads();
};

} // namespace

TEST(BalancedSums, AddEachElementOnceInTheFixedBlocksOrderOnAnyTeamAndTaskSize) {
    const restore_sizes restore;
    for (const int n : {1, 7, 1000, 2500})
        for (const int block : {7, 1024}) {
            loop_sizes s;
            s.sum_block = block;
            threads_set_loop_sizes(s);
            omp_set_num_threads(1);
            const auto fixed = blocked_sums<2>(n, false, [](int lo, int hi, auto& t) {
                for (int i = lo; i <= hi; ++i) {
                    if (skipped(i)) continue;
                    t[0] += value(i, 0);
                    t[1] += value(i, 1);
                }
            });
            for (const int task : {1, 3, 16})
                for (const int threads : {1, 8}) {
                    SCOPED_TRACE(::testing::Message() << "n " << n << ", block " << block
                                                      << ", task " << task << ", threads "
                                                      << threads);
                    s.task = task;
                    threads_set_loop_sizes(s);
                    omp_set_num_threads(threads);
                    std::vector<int> visits(n + 1, 0);
                    const auto balanced =
                        balanced_sums<2>(n, true, [&](int i, std::array<double, 2>& t) {
                            ++visits[i];
                            if (skipped(i)) return;
                            t[0] += value(i, 0);
                            t[1] += value(i, 1);
                        });
                    for (int i = 1; i <= n; ++i)
                        ASSERT_EQ(visits[i], 1) << "element " << i;
                    EXPECT_TRUE(same_bits(balanced[0], fixed[0]))
                        << balanced[0] << " against " << fixed[0];
                    EXPECT_TRUE(same_bits(balanced[1], fixed[1]))
                        << balanced[1] << " against " << fixed[1];
                }
        }
}

// Every chunk is handed out once, whatever the count, the team (also a team smaller than the
// one the shares were made for, or a single thread outside a team) and which thread comes
// first; a thread that meets no delay takes its own share first, in order.
TEST(ChunkShares, HandEachChunkOutOnceToAnyTeam) {
    restore_sizes restore;
    omp_set_num_threads(4);
    for (const int count : {0, 1, 3, 4, 7, 96, 1001}) {
        for (const int team : {1, 2, 4}) {
            chunk_shares shares(count);
            std::vector<int> taken(static_cast<size_t>(count), 0);
            int beyond = 0;
#pragma omp parallel num_threads(team) reduction(+ : beyond)
            for (int c = shares.take(); c >= 0; c = shares.take()) {
                if (c >= count) {
                    ++beyond;
                    continue;
                }
#pragma omp atomic
                ++taken[static_cast<size_t>(c)];
            }
            ASSERT_EQ(beyond, 0);
            for (int c = 0; c < count; ++c)
                ASSERT_EQ(taken[static_cast<size_t>(c)], 1) << count << " chunks, team " << team;
        }
        chunk_shares alone(count);
        std::vector<int> order;
        for (int c = alone.take(); c >= 0; c = alone.take())
            order.push_back(c);
        ASSERT_EQ(static_cast<int>(order.size()), count);
        const std::array<int, 2> own = chunk_shares::share(count, 0, 4);
        for (int c = own[0]; c < own[1]; ++c)
            EXPECT_EQ(order[static_cast<size_t>(c - own[0])], c);
    }
    // The shares are the runs a static schedule gives: contiguous, the first ones one longer.
    EXPECT_EQ(chunk_shares::share(10, 0, 4), (std::array<int, 2>{0, 3}));
    EXPECT_EQ(chunk_shares::share(10, 1, 4), (std::array<int, 2>{3, 6}));
    EXPECT_EQ(chunk_shares::share(10, 2, 4), (std::array<int, 2>{6, 8}));
    EXPECT_EQ(chunk_shares::share(10, 3, 4), (std::array<int, 2>{8, 10}));
}
