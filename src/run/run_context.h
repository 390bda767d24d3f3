// Run context of the process: its id (which gates screen output and the writers), the number
// of processing elements (the OpenMP thread maximum at start-up) and a partition of one.
// One global instance, `mpidata`, is built before main and read by the entry point, the
// per-run driver and the command line's run modes, whose bodies are calibration's. The floors
// below the run read the ids through framework/process_id.h, the calibration modes through the
// record `calib_context_of` makes. The grid-decomposition interface does nothing with the
// single process per partition of this program.
#pragma once

#include "calibration/calib_context.h"
#include "framework/flex_array.h"
#include "framework/process_id.h"

// Splits n rows (or columns) with cell counts c[1..n] into P consecutive blocks whose cell
// totals differ as little as a greedy search around the mean can make them.
class count_opt {
  public:
    // counts[1..n] cells per row, `total` their sum, `parts` the number of blocks P.
    count_opt(const int* counts, int n, int total, int parts);
    // Rows per block of the best split into sizes[1..P]; returns its score (largest block
    // total minus smallest), or -1 when no split was made (P < 1 or n < 1).
    int get_best(int* sizes);

  private:
    int parts = 0;
    int best = 0;              // row of `splits` holding the best split; 0 = none
    flex_array_2d<int> splits; // per candidate target: rows per block 1..P
    flex_array_1d<int> scores; // per candidate target: its score
};

class mpi_setup {
  public:
    int** mask_grid = nullptr;     // watershed mask of a decomposed set-up (not owned)
    int* col_part_mask = nullptr;  // per cell: 1 inside this process's column block
    int* row_part_mask = nullptr;  // per cell: 1 inside this process's row block
    int* row_block_mask = nullptr; // per row: 1 for this process's rows
    int* col_block_mask = nullptr; // per column: 1 for this process's columns
    int mask_rows = 0;
    int mask_cols = 0;
    int mask_cells = 0;
    int* row_cells = nullptr; // active cells per row
    int* col_cells = nullptr; // active cells per column
    int proc_id = my_process_id();
    int proc_count = 0; // OpenMP thread maximum at construction
    int part_rank = my_partition_rank();
    int procs_per_part = 1;
    int part_count = 1;
    int part_id = 0;

    // Records the thread maximum and makes it the default of every parallel loop.
    mpi_setup();
    ~mpi_setup();
    mpi_setup(const mpi_setup&) = delete;
    mpi_setup& operator=(const mpi_setup&) = delete;

    // Process id (0); screen messages are printed only when it is 0.
    int GetMyId() const { return proc_id; }
    // Thread maximum at start-up (not changed by the NUM_THREADS card).
    int GetNPes() const { return proc_count; }
    // Rank within the partition (0); output writers write only on rank 0.
    int GetMyPartitionRank() const { return part_rank; }
    // Number of partitions (1).
    int GetNPartitions() const { return part_count; }
    // This process's partition (0).
    int GetMyPartition() const { return part_id; }
    // Keeps a single partition whatever `count` asks; returns 1.
    int SetupPartitions(int count);
    // Exchanges n values with the other processes of the partition (there are none).
    void communicate_across_partition(int n, int* values);
    // New array of n x part_count doubles copied from values (caller frees with delete[]);
    // null when n <= 0.
    double* communicate_through_partitions(int n, const double* values);
    // Decomposes the numbered mask (cells 1..cells, grid [1..rows][1..cols]) into blocks of
    // rows and columns; returns at once with fewer than two processes per partition.
    void init_mask(int cells, int rows, int cols, int** mask);
    // Sets to 0 every cell value (1..mask_cells) outside this process's row block.
    void merge_in_x(double* values);
    // Sets to 0 every cell value (1..mask_cells) outside this process's column block.
    void merge_in_y(double* values);

    // Run modes; their bodies are calibration's (batch, calib_modes). main_sce returns 1 when
    // the mode ended on an error, main_montecarlo 1 when its runs were made without one.
    int main_batch(int n, char* file, char* run_name);
    int main_sce(char* file);
    int main_montecarlo(int n, char* file);
    int main_sensitivity(char* file);

  private:
    // Releases the arrays of a decomposition made by init_mask.
    void release_decomposition();
};

// The run context of the process.
extern mpi_setup mpidata;

// The context as the calibration modes see it; its exchange goes through `setup`.
calib_context calib_context_of(mpi_setup& setup);
// Diagnostic dump: "%d:  Array   [%d]:" then values[0..n-1] as "%6.2lf  ", line end, flush.
void PrintArray(int id, int n, const double* values);
