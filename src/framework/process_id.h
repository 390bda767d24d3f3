// Which process of the run this is, for the code below the run floor that decides whether to
// print or write: screen messages are printed only by process 0, and output files are written
// only by rank 0 of a partition. The program runs as one process in one partition, so both are
// 0; the run context (run/run_context.h), which describes the process for the run modes,
// reports the same ids.
#pragma once

// This process's id (0).
inline int my_process_id() {
    return 0;
}
// This process's rank within its partition (0).
inline int my_partition_rank() {
    return 0;
}

// Set-up hook of the Richards reader for a decomposed run; nothing to do with one process.
inline void MPI_SetupRichardsVars() {}
