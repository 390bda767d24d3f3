/*
 * Frees the daily-output record's two text buffers when the record is destroyed.
 */
#include "output/daily_output.h"

daily_data::~daily_data() {
    delete[] line_buffer.get();
    delete[] value_buffer.get();
}
