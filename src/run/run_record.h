// The run-state record as it is made and freed: `run_record` makes every option record and
// state of the run, hands each the deleter that frees it, and installs the scheduler's rules.
// The per-run driver makes one per run, as do the tests and benchmarks that need a record; the
// steps take it as the `main_var_struct` it is.
#pragma once

#include "framework/run_state.h"
#include "output/held_streams.h"

class run_record : public main_var_struct {
  public:
    // Every field at its default, every state made.
    run_record();
    // Frees the states with everything they hold and empties the process-wide lists of the run
    // (time series, elevation series, pumps, wells, parameter replacement).
    ~run_record();
    run_record(const run_record&) = delete;
    run_record& operator=(const run_record&) = delete;
};

// The streams of the series files other folders hold and output writes, taken from their holders
// for output's writers.
held_streams held_streams_of(main_var_struct* var);
