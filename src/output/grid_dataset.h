// Gridded output dataset: one map series written in the run's map form.
// Its binding, file and writing come with the map writers.
#pragma once

// A closed, empty dataset when constructed; the destructor releases what it holds and
// closes its file.
class output_2dg_dataset {
  public:
    output_2dg_dataset() = default;
    ~output_2dg_dataset() = default;
    output_2dg_dataset(const output_2dg_dataset&) = delete;
    output_2dg_dataset& operator=(const output_2dg_dataset&) = delete;
};
