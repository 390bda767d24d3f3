/*
 * Tests the single-process run context, mpi_setup, together with its global instance mpidata and
 * the helpers built on it. In one process the context reports id 0 and a single partition. Its
 * exchange calls return a fresh copy or leave the data as it was. A row and column decomposition
 * mask is built with procs_per_part 2 but not with the default. count_opt, the splitter of per-row
 * counts into contiguous blocks, is checked on its own.
 */
#include <gtest/gtest.h>

#include <omp.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/alloc.h"
#include "run/run_context.h"

namespace {

// A context records the thread count when it is built. A later omp_set_num_threads changes the
// runtime's count, but neither this context's GetNPes nor that of mpidata.
TEST(RunContext, ThreadCountIsFixedAtStartUp) {
    const int at_start = omp_get_max_threads();
    const int global_count = mpidata.GetNPes();
    {
        mpi_setup context;
        EXPECT_EQ(context.GetNPes(), at_start);
        EXPECT_EQ(omp_get_max_threads(), at_start);
        omp_set_num_threads(2); // as the NUM_THREADS card does
        EXPECT_EQ(context.GetNPes(), at_start);
        EXPECT_EQ(mpidata.GetNPes(), global_count);
        EXPECT_EQ(omp_get_max_threads(), 2);
    }
    // Restored so later tests start from the same thread count.
    omp_set_num_threads(at_start);
    // Without settings from the environment the global context counts the processors.
    if (std::getenv("OMP_NUM_THREADS") == nullptr && std::getenv("OMP_THREAD_LIMIT") == nullptr) {
        EXPECT_EQ(mpidata.GetNPes(), omp_get_num_procs());
    }
}

TEST(RunContext, SingleProcessSinglePartition) {
    EXPECT_EQ(mpidata.GetMyId(), 0);
    EXPECT_EQ(mpidata.GetMyPartitionRank(), 0);
    // The floors below the run gate their output on the same ids.
    EXPECT_EQ(my_process_id(), mpidata.GetMyId());
    EXPECT_EQ(my_partition_rank(), mpidata.GetMyPartitionRank());
    EXPECT_EQ(mpidata.GetMyPartition(), 0);
    EXPECT_EQ(mpidata.GetNPartitions(), 1);
    // In one process, a request for 4 partitions yields 1, and the partition stays 0.
    EXPECT_EQ(mpidata.SetupPartitions(4), 1);
    EXPECT_EQ(mpidata.GetNPartitions(), 1);
    EXPECT_EQ(mpidata.GetMyPartition(), 0);
}

TEST(RunContext, CommunicateThroughPartitionsCopies) {
    const double values[5] = {1.0, -2.5, 3.25, 0.0, 1e9};
    // The copy is a new[] array the caller frees with delete[]; a count of 0 returns nullptr
    // instead of an empty array.
    double* copy = mpidata.communicate_through_partitions(5, values);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, values);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(copy[i], values[i]);
    delete[] copy;
    EXPECT_EQ(mpidata.communicate_through_partitions(0, values), nullptr);

    int sizes[3] = {1, 2, 3};
    mpidata.communicate_across_partition(3, sizes); // nobody to exchange with
    EXPECT_EQ(sizes[2], 3);
}

// What the calibration modes are handed: the context's ids and an exchange through it.
TEST(RunContext, CalibrationViewMirrorsTheContext) {
    const calib_context view = calib_context_of(mpidata);
    EXPECT_EQ(view.id, mpidata.GetMyId());
    EXPECT_EQ(view.partition, mpidata.GetMyPartition());
    EXPECT_EQ(view.partition_rank, mpidata.GetMyPartitionRank());
    EXPECT_EQ(view.partitions, mpidata.GetNPartitions());
    EXPECT_EQ(view.pes, mpidata.GetNPes());
    ASSERT_TRUE(view.gather);
    const double values[2] = {4.5, -1.0};
    // gather hands back a new[] copy in the same way, and nullptr for a count of 0.
    double* copy = view.gather(2, values);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy[0], 4.5);
    EXPECT_EQ(copy[1], -1.0);
    delete[] copy;
    EXPECT_EQ(view.gather(0, values), nullptr);
}

TEST(RunContext, PrintArrayFormat) {
    const double values[3] = {1.0, 22.5, -3.456};
    testing::internal::CaptureStdout();
    PrintArray(7, 3, values);
    // Each value is printed with two decimals, so -3.456 becomes -3.46.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "7:  Array   [3]:  1.00   22.50   -3.46  \n");
}

// get_best fills sizes[1..parts] with the row count of each contiguous block and returns the
// largest block total minus the smallest. For example, {8,1,1,1,1} in 2 parts splits best as 8 |
// 4, score 4.
TEST(RunContext, CountOptFindsTheMostEvenSplit) {
    struct Case {
        std::vector<int> counts; // rows 1..n
        int parts;
        std::vector<int> sizes;
        int score;
    };
    const std::vector<Case> cases = {
        {{5, 5, 5, 5}, 2, {2, 2}, 0},          {{10, 1, 1, 1, 1, 10}, 2, {3, 3}, 0},
        {{3, 3, 3}, 3, {1, 1, 1}, 0},          {{8, 1, 1, 1, 1}, 2, {1, 4}, 4},
        {{1, 2, 3, 4, 5, 6}, 3, {3, 2, 1}, 3}, // totals 6, 9, 6
    };
    for (const Case& c : cases) {
        std::vector<int> counts = {0};
        int total = 0;
        for (int v : c.counts) {
            counts.push_back(v);
            total += v;
        }
        count_opt split(counts.data(), static_cast<int>(c.counts.size()), total, c.parts);
        std::vector<int> sizes(c.parts + 1, -1);
        EXPECT_EQ(split.get_best(sizes.data()), c.score);
        EXPECT_EQ(std::vector<int>(sizes.begin() + 1, sizes.end()), c.sizes);
    }
    int counts[2] = {0, 4};
    // With 0 parts, get_best returns -1 and accepts a null sizes array.
    count_opt none(counts, 1, 4, 0);
    EXPECT_EQ(none.get_best(nullptr), -1);
}

TEST(RunContext, DecompositionOnlyWithSeveralProcessesPerPartition) {
    // Numbered 3 x 3 mask with one inactive cell (row 1, column 3).
    int** mask = nullptr;
    l2_alloc(3, 3, &mask, "mask");
    int cell = 0;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            if (!(r == 1 && c == 3)) mask[r][c] = ++cell;
    // Index 0 is unused because cells are numbered from 1.
    double values[9] = {0, 1, 1, 1, 1, 1, 1, 1, 1};

    mpi_setup single;
    // With the default processes per partition, no row mask is built and merge_in_x leaves every
    // value as it was.
    single.init_mask(8, 3, 3, mask);
    EXPECT_EQ(single.row_part_mask, nullptr);
    single.merge_in_x(values);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(values[i], 1.0);

    mpi_setup split;
    split.procs_per_part = 2;
    split.init_mask(8, 3, 3, mask);
    ASSERT_NE(split.row_part_mask, nullptr);
    // Row 1 and column 3 each count only two active cells, because each loses the inactive cell.
    EXPECT_EQ(split.row_cells[1], 2);
    EXPECT_EQ(split.col_cells[3], 2);
    // Rows: totals 2, 3, 3 split as {2 rows, 1 row} (5 vs 3) or {1, 2} (2 vs 6): the first.
    EXPECT_EQ(split.row_block_mask[1] + split.row_block_mask[2] + split.row_block_mask[3], 2);
    EXPECT_EQ(split.row_block_mask[3], 0);
    // Cells 1..5 fill rows 1 and 2, the first block. Merging keeps them and zeroes cells 6..8 of
    // row 3.
    split.merge_in_x(values);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(values[i], i <= 5 ? 1.0 : 0.0) << i;
    l2_free(&mask);
}

} // namespace
