// The optimiser's messages go to the screen and, with the same text, to the case's record
// file; this writes one to both.
#pragma once

#include <cstdio>

// printf-formatted to standard output and to `recfile` when it is open.
void tb_say(FILE* recfile, const char* format, ...) __attribute__((format(printf, 2, 3)));
