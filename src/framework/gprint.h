// Message printing with a process-wide destination: standard output (the default), a print
// file, or a web form with HTML line breaks. The parameter-replacement reports print through
// it; on standard output it is silent while the run is super-quiet (errptr.quiet).
#pragma once

// Prints like printf to the current destination; returns what the print returns, or 0 when
// super-quiet silences it.
int gprint(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Sends later output to the file `name` (opened "w" through the file wrapper, so placed in
// the output folder); true when the file could be opened.
bool set_print_to_file(const char* name);
// Sends later output to standard output with every line feed of the format as "<br/>".
void set_print_to_web();
// Back to standard output and closes the print file (tests only).
void ResetPrintMode();
