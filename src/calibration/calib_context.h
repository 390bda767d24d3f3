// The run context as the calibration run modes see it. The context itself (`mpi_setup`,
// run/run_context.h) lies above this folder; it hands this record to a mode when it starts one.
#pragma once

#include <functional>

struct calib_context {
    int id = 0;             // process id: only process 0 reports on the screen
    int partition = 0;      // this process's partition
    int partition_rank = 0; // rank within the partition: only rank 0 samples and logs
    int partitions = 1;     // number of partitions
    int pes = 1;            // processing elements (the thread maximum at start-up)
    // Every partition's copy of n values, one row each (the caller frees it with delete[]);
    // null when n <= 0. Unset: nobody to exchange with.
    std::function<double*(int n, const double* values)> gather;
};
