// Diagnostic files of the permafrost model and its links. Each holds what the last call of its
// routine wrote; the file is rewritten only when that content changes, since the routines run
// once per cell at every soil solve and an open-empty-close per call costs system calls.
#pragma once

#include <string>

struct gipl_diag_file {
    std::string next;     // content of the current call
    std::string last;     // content the file holds
    bool written = false; // the file has been written in this run
};

// Starts a call: the content is empty until the call adds to it.
inline void gipl_diag_begin(gipl_diag_file& d) {
    d.next.clear();
}
// Adds a formatted line to the call's content.
void gipl_diag_printf(gipl_diag_file& d, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Ends a call: the file `name` (opened through the project's file naming) holds the call's
// content afterwards. False after printing `no_open` when the file cannot be written.
bool gipl_diag_commit(gipl_diag_file& d, const char* name, const char* no_open);
