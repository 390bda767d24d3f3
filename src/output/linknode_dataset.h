// Link-node output dataset: one value per channel or sewer node at each output time.
// Its binding, file and writing come with the link-node writers.
#pragma once

// A closed, empty dataset when constructed; the destructor releases what it holds and
// closes its file.
class output_ln_dataset {
  public:
    output_ln_dataset() = default;
    ~output_ln_dataset() = default;
    output_ln_dataset(const output_ln_dataset&) = delete;
    output_ln_dataset& operator=(const output_ln_dataset&) = delete;
};
