#include "output/daily_output.h"

daily_data::~daily_data() {
    delete[] line_buffer;
    delete[] value_buffer;
}
