// Run-time analyzers: tests of run-state arrays at chosen trigger points of a run, kept
// in the run's list (`analyzer_list` of the calibration state, each owning the next). The analyzer kinds and their reader come with the
// calibration toolbox.
#pragma once

#include <memory>

#include "framework/gfile.h"

class main_var_struct;

class analyzer {
  public:
    analyzer() = default;
    // The output file closes with its wrapper.
    virtual ~analyzer() = default;
    analyzer(const analyzer&) = delete;
    analyzer& operator=(const analyzer&) = delete;

    int time_flags = 0;       // trigger points at which the analyzer acts
    int print_flags = 0;      // what and where it reports
    std::unique_ptr<analyzer> next; // next analyzer of the run's list (owned)
    int op = 0;               // comparison operator
    double test_value = 0.0;  // right-hand value of the comparison
    gFILE out_file;           // the analyzer's own output file
};

// Runs the analyzers of the run's list that act at `trigger` (2 = event start, ...).
void do_analyzers(main_var_struct* var, int trigger);
