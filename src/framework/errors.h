// Process-wide error record and its reporting.
// A step that meets a problem raises it with `raise_error` (the code, the raiser's own text if
// the code has none in the message table) and returns a failure value; the per-run driver
// calls `main_err` after each step and abandons the run when `stop` is set afterwards.
// Problems met inside OpenMP loops are noted per thread and reported after the loop:
// the record has no lock.
//
// Where the texts go (the rule every raiser follows):
// - A code of the message table is written by its report (`main_err`, called by the driver
//   after the step, or at once by `report_error`): a blank line, then the table's text, to
//   standard output and, once the run's summary file is open, to the summary file. After a
//   fatal code, "KORVE Terminated." goes to standard output only.
// - A raiser's own text (codes ERR_STOP, or ERR_CLEAR_STOP for a warning that lets the run go
//   on) is written when raised, to standard output only; its report then adds the blank line,
//   on the screen and in the summary file. A few readers have always written their errors to
//   standard error instead, and keep doing so (`err_outlet::error_stream`): the project file
//   that cannot be opened or has the wrong header, the cross-section table number, the low-spot
//   and overland lake files, the Sacramento and conceptual groundwater files, a missing
//   infiltration parameter, the optimisation file, the plot window's display (with the
//   system's reason, as perror writes it) and the numerical failures of the superlink and
//   toolbox solvers.
// - Whether the run stops is the code's kind in the message table: an error, a fatal code or a
//   code without a row stops it; a warning and ERR_CLEAR_STOP let it go on.
// - Neither outlet depends on the quiet cards: errors are written in every run. Notices and
//   progress lines are not errors: they are printed by their steps, to standard output (and,
//   for some, the summary file), and the quiet cards may silence them. A failed allocation
//   prints its line (`PrintErr`) to standard output and raises nothing.
#pragma once

#include <cstdarg>
#include <cstdio>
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
// The stream of the run's summary file, the message log every folder writes to; null while
// no summary file is open for the error record.
FILE* summary_stream();
// Builds the message of `code` from the record's members; empty when the code has no message.
std::string error_message_text(const err_struct& err);
// Prints the allocation-failure line "Error allocating memory for variable %s\n".
void PrintErr(const char* name, int, int);
// Where a raiser's own text is written.
enum class err_outlet {
    screen,      // standard output: every text but the few below
    error_stream // standard error: the readers the rule above names
};

// The one way to raise an error: stores `code` in the record (and the stop flag when the code
// stops the run) for the next report. A table code's members (`name`, `file`, `num1`, `num2`)
// are stored first; a code without text here is also the stop of a raiser that wrote its text
// where it met each fault (a loop over many).
void raise_error(int code);
// The same, after writing the raiser's own text (printf-formatted, from its folder's messages)
// to standard output.
void raise_error(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same, with the text written to `where`.
void raise_error(int code, err_outlet where, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same, with a text already built (written as it is: a "%" in it prints unchanged).
void raise_error(int code, const std::string& text, err_outlet where = err_outlet::screen);
// A text of several pieces for `raise_error`, formatted as printf does.
std::string err_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string err_vformat(const char* format, va_list ap);
// Stops the run without an error: the end the project asked for (no simulation wanted).
void raise_planned_end();
// A consistency check's refusal: leaves `code` in the record for the driver to report and
// returns false, for the check to return at once.
bool raise_refusal(int code);
// A check's warning: raises `code` and reports it at once; the run goes on.
void raise_warning(int code);
// Pause switch used by FreeAndExit (nothing in the program sets it).
void Set_Pause();
// Waits for a key when the pause switch is on; never ends the process.
void FreeAndExit();
// End-of-program clean-up: empties the process-wide series and well lists, flushes streams.
void FreeAndExitNoErr();
