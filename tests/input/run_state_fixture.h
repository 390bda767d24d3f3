// Fixture of the start-up step tests: a fresh run-state record per test on top of the input
// fixture (temporary folder, clean error record, captured output), the temporary folder as
// output folder, and the report of the error record as the per-run driver makes it.
#pragma once

#include <memory>
#include <string>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_fixture.h"
#include "run/run_record.h"

class RunStateTest : public InputTest {
  protected:
    void SetUp() override {
        InputTest::SetUp();
        // Files written under plain names ("maskmap", "evap_out") land in the test's folder.
        SetOutputFolder(dir_.path());
        var = std::make_unique<run_record>();
    }
    void TearDown() override {
        errptr.out = nullptr; // the summary file goes with the record
        var.reset();
        ResetNamingSettings();
        InputTest::TearDown();
    }
    // What the driver prints after a step: the message of a pending code.
    void report() {
        if (errptr.code > 0) main_err(&errptr);
    }

    std::unique_ptr<run_record> var;
};
