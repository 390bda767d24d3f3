/*
 * Prints one message to stdout and the same text to recfile when it is non-null; va_copy gives
 * each printer its own argument list.
 */
#include "calibration/toolbox/screen_record.h"

#include <cstdarg>

void tb_say(FILE* recfile, const char* format, ...) {
    va_list args;
    va_start(args, format);
    if (recfile) {
        va_list copy;
        va_copy(copy, args);
        std::vfprintf(recfile, format, copy);
        va_end(copy);
    }
    std::vprintf(format, args);
    va_end(args);
}
