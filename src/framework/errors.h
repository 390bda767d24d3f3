// Process-wide error record and its reporting.
// A step that meets a problem stores a code (and the values its message prints) in
// `errptr`, raises `stop` and returns a failure value; the per-run driver calls
// `main_err` after each step and abandons the run when `stop` is set afterwards.
// Problems met inside OpenMP loops are noted per thread and reported after the loop:
// the record has no lock.
#pragma once

#include <string>

#include "framework/error_codes.h"

class gFILE;

struct err_struct {
    int code = ERR_NONE; // code raised last; 0 = none
    int stop = 0;        // 1 = abandon the run after the current step
    int fatal = 0;       // 1 after a fatal code (200, 300); the code then stays set
    int num1 = 0;        // first integer printed by some messages
    int num2 = 0;        // second integer printed by some messages
    std::string name;    // short text printed by some messages (file role, table, card, series)
    std::string file;    // file name or longer text printed by some messages
    gFILE* out = nullptr; // the current run's summary file (not owned), or null
    bool quiet = false;   // super-quiet screen mode (set by SUPER_QUIET, never cleared)
    // 1 when the stop ends the run as the project asked (no simulation wanted), not as a
    // failure; the program's exit status is then 0
    int planned_end = 0;

    err_struct() = default;
};

// The one error record of the process.
extern err_struct errptr;

// Reports the code held in `err` (always &errptr): message to standard output and summary file.
void main_err(err_struct* err);
// Stores `code` with the texts and numbers its message prints and reports it at once.
void report_error(int code, const std::string& name, const std::string& file, int num1 = 0,
                  int num2 = 0);
// Writes `text` as plain text to standard output and, when `out` is open, to its stream.
void output_error(gFILE* out, const std::string& text);
// Builds the message of `code` from the record's members; empty when the code has no message.
std::string error_message_text(const err_struct& err);
// Prints the allocation-failure line "Error allocating memory for variable %s\n".
void PrintErr(const char* name, int, int);
// Raises a stopping error after the caller printed its own message: stores ERR_STOP.
void raise_stop();
// Stops the run as raise_stop does, marking the stop as the end the project asked for.
void raise_planned_end();
// Pause switch used by FreeAndExit (nothing in the program sets it).
void Set_Pause();
// Waits for a key when the pause switch is on; never ends the process.
void FreeAndExit();
// End-of-program clean-up: empties the process-wide series and well lists, flushes streams.
void FreeAndExitNoErr();
