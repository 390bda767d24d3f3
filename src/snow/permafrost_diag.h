// Diagnostic files of the permafrost model and its links. Each ends holding what the last call
// of its routine wrote. The routines run once per cell at every soil solve, and the thickness
// link at every pass of the groundwater solver (thousands of times a week), so a file is
// written on its routine's first call and afterwards at most once per output time, when its
// content has changed, and once more when the run closes its files.
#pragma once

#include <string>

class main_var_struct;

struct gipl_diag_file {
    std::string next;         // content of the current call
    std::string last;         // content the file holds
    std::string pending;      // content of the last call, waiting for the next output time
    bool has_pending = false; // `pending` differs from what the file holds
    bool written = false;     // the file has been written in this run
    const char* name = nullptr;    // the file, as its routine names it
    const char* no_open = nullptr; // printed when it cannot be written
};

// Starts a call: the content is empty until the call adds to it.
inline void gipl_diag_begin(gipl_diag_file& d) {
    d.next.clear();
}
// Adds a formatted line to the call's content.
void gipl_diag_printf(gipl_diag_file& d, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// Ends a call: on the first call the file `name` (opened through the project's file naming)
// is written at once, later the content waits for the next output time. False after printing
// `no_open` when the file cannot be written.
bool gipl_diag_commit(gipl_diag_file& d, const char* name, const char* no_open);
// Writes a waiting content; false after printing the file's `no_open` when it cannot.
bool gipl_diag_flush(gipl_diag_file& d);
// At an output time and when the run closes its files: the permafrost diagnostic files take
// the content their routines last gave them.
void gipl_diag_output(main_var_struct* var);
