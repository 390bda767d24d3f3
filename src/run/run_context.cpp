/*
 * Holds the process's run context and the block split of a watershed mask among the processes of a
 * partition. `count_opt` searches greedy splits of per-line cell counts, and `init_mask` applies
 * the best one twice, to rows and to columns, to build per-line and per-cell masks of this
 * process's block, which `merge_in_x` and `merge_in_y` use to zero values outside it. The exchange
 * methods act for a single partition of one process. Run modes pass through to calibration with a
 * `calib_context` whose gather calls back into this object.
 */
#include "run/run_context.h"

#include <omp.h>

#include <cstdio>

#include "calibration/batch.h"
#include "calibration/calib_modes.h"
#include "framework/alloc.h"
#include "framework/framework_messages.h"

namespace {

// Runs of the sensitivity mode.
constexpr int kSensitivityRuns = 500;

} // namespace

// Built before main; its constructor fixes the OpenMP thread count the whole run uses.
mpi_setup mpidata;

// Tries each target block total from centre - 2w to centre + 2w and keeps the split with the
// smallest spread. For example, with counts 3,5,2,6 and two parts: the mean is 4, w = 1 + |6 - 4|
// = 3 and the centre is 8. Target 8 fills rows 1-2 (sum 8) and leaves rows 3-4 (sum 8), so its
// score is 0.
count_opt::count_opt(const int* counts, int n, int total, int parts_)
    : parts(parts_), splits(parts_ > 0 ? parts_ : 0) {
    if (counts == nullptr || n < 1 || parts < 1) return;
    const int mean = total / n;
    const long long distance = counts[n] > mean ? static_cast<long long>(counts[n]) - mean
                                                : static_cast<long long>(mean) - counts[n];
    const long long width = 1 + distance;
    const long long centre = total / parts;
    for (long long target = centre - 2 * width; target <= centre + 2 * width; ++target) {
        splits.add_arrays(1, 0, parts);
        int* sizes = splits[splits.row_count];
        if (sizes == nullptr) return;
        long long smallest = 0;
        long long largest = 0;
        int row = 1;
        for (int b = 1; b <= parts; ++b) {
            // Every block still to come keeps at least one row; the last one takes the rest.
            const int last_row = b < parts ? n - (parts - b) : n;
            long long sum = 0;
            int size = 0;
            while (row <= last_row) {
                sum += counts[row];
                ++row;
                ++size;
                // Only a block before the last stops at the target. The last block runs to row n
                // whatever its sum.
                if (b < parts && sum >= target) break;
            }
            sizes[b] = size;
            // The first block seeds both extremes, so the score compares real block totals only.
            if (b == 1 || sum < smallest) smallest = sum;
            if (b == 1 || sum > largest) largest = sum;
        }
        const int score = static_cast<int>(largest - smallest);
        scores.add_cells(1, score);
        // The index of the score just added. The strict `<` keeps the earliest target among equal
        // scores.
        if (best == 0 || score < scores[best]) best = scores.get_num_cells();
    }
}

int count_opt::get_best(int* sizes) {
    if (best == 0) return -1;
    // `best` is nonzero here, so the row exists and holds sizes 1..parts.
    const int* row = splits[best];
    for (int b = 1; sizes != nullptr && b <= parts; ++b)
        sizes[b] = row[b];
    return scores[best];
}

mpi_setup::mpi_setup() {
    proc_count = omp_get_max_threads();
    omp_set_num_threads(proc_count);
}

mpi_setup::~mpi_setup() {
    release_decomposition();
}

// Called before every new decomposition and by the destructor, so arrays from an earlier mask are
// released.
void mpi_setup::release_decomposition() {
    l_free(&col_cells);
    l_free(&row_cells);
    l_free(&row_part_mask);
    l_free(&col_part_mask);
    l_free(&row_block_mask);
    l_free(&col_block_mask);
}

int mpi_setup::SetupPartitions(int) {
    // The requested count is ignored: the run keeps one partition with id 0.
    part_id = 0;
    part_count = 1;
    return 1;
}

void mpi_setup::communicate_across_partition(int, int*) {}

double* mpi_setup::communicate_through_partitions(int n, const double* values) {
    if (n <= 0 || values == nullptr) return nullptr;
    const long long dims[2] = {n, part_count};
    // A zero count means the size check refused n x part_count. It is reported before allocating.
    const std::size_t count = alloc_detail::block_count(dims, 2, sizeof(double));
    if (count == 0) alloc_detail::refused_count("partition values", dims, 2, sizeof(double));
    double* all = alloc_detail::new_block<double>(count, "partition values");
    // Only the first n slots are filled, which is all of them with one partition.
    for (int i = 0; i < n; ++i)
        all[i] = values[i];
    return all;
}

// Marks block `block` (1-based) of a split given as sizes[1..parts] in a per-line mask
// 1..lines.
static void mark_block(const int* sizes, int block, int* line_mask, int lines) {
    int first = 1;
    for (int b = 1; b < block; ++b)
        first += sizes[b];
    const int last = first + sizes[block] - 1;
    for (int i = 1; i <= lines; ++i)
        line_mask[i] = (i >= first && i <= last) ? 1 : 0;
}

void mpi_setup::init_mask(int cells, int rows, int cols, int** mask) {
    // Nothing is stored or allocated unless the partition has at least two processes.
    if (procs_per_part < 2) return;
    mask_cells = cells;
    mask_rows = rows;
    mask_cols = cols;
    mask_grid = mask;
    release_decomposition();
    if (mask == nullptr || cells < 1 || rows < 1 || cols < 1) return;
    l_alloc(&col_cells, cols, "");
    l_alloc(&row_cells, rows, "");
    l_alloc(&row_part_mask, cells, "");
    l_alloc(&col_part_mask, cells, "");
    l_alloc(&row_block_mask, rows, "short_row_mask");
    l_alloc(&col_block_mask, cols, "short_row_mask");
    if (col_cells == nullptr || row_cells == nullptr || row_part_mask == nullptr ||
        col_part_mask == nullptr || row_block_mask == nullptr || col_block_mask == nullptr)
        return;
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c)
            if (mask[r][c] > 0) {
                ++row_cells[r];
                ++col_cells[c];
            }

    int* sizes = T_alloc<int>(procs_per_part);
    if (sizes == nullptr) return;
    // Blocks are numbered from 1, while ranks start at 0.
    const int block = part_rank + 1;
    for (int pass = 0; pass < 2; ++pass) {
        const int lines = pass == 0 ? rows : cols;
        const int* line_cells = pass == 0 ? row_cells : col_cells;
        int total = 0;
        for (int i = 1; i <= lines; ++i)
            total += line_cells[i];
        // Only rank 0 searches the split. The others receive its sizes through the exchange. A
        // failed search leaves all sizes 0, so no line is marked.
        if (part_rank == 0) {
            count_opt split(line_cells, lines, total, procs_per_part);
            if (split.get_best(sizes) < 0) T_init<int>(sizes, procs_per_part, 0);
        }
        communicate_across_partition(procs_per_part + 1, sizes);
        mark_block(sizes, block, pass == 0 ? row_block_mask : col_block_mask, lines);
    }
    T_1_free(&sizes);

    // A numbered cell inherits the masks of its row and column. Mask values outside 1..cells are
    // skipped.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const int cell = mask[r][c];
            if (cell < 1 || cell > cells) continue;
            row_part_mask[cell] = row_block_mask[r];
            col_part_mask[cell] = col_block_mask[c];
        }
}

void mpi_setup::merge_in_x(double* values) {
    if (values == nullptr || row_part_mask == nullptr) return;
    for (int i = 1; i <= mask_cells; ++i)
        if (row_part_mask[i] == 0) values[i] = 0.0;
}

void mpi_setup::merge_in_y(double* values) {
    if (values == nullptr || col_part_mask == nullptr) return;
    for (int i = 1; i <= mask_cells; ++i)
        if (col_part_mask[i] == 0) values[i] = 0.0;
}

int mpi_setup::main_batch(int n, char* file, char* run_name) {
    return batch_runs(n, file, run_name);
}

int mpi_setup::main_sce(char* file) {
    return sce_mode(file, calib_context_of(*this));
}

int mpi_setup::main_montecarlo(int n, char* file) {
    // The requested runs are divided evenly among the partitions.
    return montecarlo_mode(n / GetNPartitions(), file, calib_context_of(*this));
}

int mpi_setup::main_sensitivity(char* file) {
    // Sensitivity is a Monte Carlo run with a fixed count of runs.
    return main_montecarlo(kSensitivityRuns, file);
}

calib_context calib_context_of(mpi_setup& setup) {
    calib_context context;
    context.id = setup.GetMyId();
    context.partition = setup.GetMyPartition();
    context.partition_rank = setup.GetMyPartitionRank();
    context.partitions = setup.GetNPartitions();
    context.pes = setup.GetNPes();
    // The gather captures `setup` by reference, so the context must not outlive it.
    context.gather = [&setup](int n, const double* values) {
        return setup.communicate_through_partitions(n, values);
    };
    return context;
}

void PrintArray(int id, int n, const double* values) {
    std::printf(framework_msg::kArrayListing, id, n);
    for (int i = 0; values != nullptr && i < n; ++i)
        std::printf("%6.2lf  ", values[i]);
    std::printf("\n");
    std::fflush(stdout);
}
