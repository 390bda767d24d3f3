// Daily-output record of the DAILY_OUTPUT card, embedded in the run state as
// `daily_output` of the output state; the card's flag stays in the option record.
#pragma once

#include "framework/deep_ptr.h"

#include "framework/gfile.h"

class daily_data {
  public:
    daily_data() = default;
    // Frees the two buffers; the file wrapper closes its stream.
    ~daily_data();
    daily_data(const daily_data&) = delete;
    daily_data& operator=(const daily_data&) = delete;

    deep_ptr<char> line_buffer;   // owned text buffer (made with new[])
    deep_ptr<char> value_buffer;  // owned text buffer (made with new[])
    int count = 0;                // records held
    gFILE file;                   // the daily output file
    char file_name[2056] = {};    // file name given by the card
};
