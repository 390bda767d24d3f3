// Daily-output record of the DAILY_OUTPUT card, embedded in the run state as
// `daily_output`. The project reader stores the card's flag and file name in it.
#pragma once

#include "framework/gfile.h"

class daily_data {
  public:
    daily_data() = default;
    // Frees the two buffers; the file wrapper closes its stream.
    ~daily_data();
    daily_data(const daily_data&) = delete;
    daily_data& operator=(const daily_data&) = delete;

    int on = 0;                   // 1 when the card was given
    char* line_buffer = nullptr;  // owned text buffer (made with new[])
    char* value_buffer = nullptr; // owned text buffer (made with new[])
    int count = 0;                // records held
    gFILE file;                   // the daily output file
    char file_name[2056] = {};    // file name given by the card
};
