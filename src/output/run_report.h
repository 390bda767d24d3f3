// Run report: the runoff summary of one event written into the summary file (weather, rain,
// volumes, mass balance, soil and groundwater figures, warnings, inputs and outputs), and the
// line writer that aligns labelled values on their decimal point. Called by the end-of-event
// mass balance once per event, after it has formed every figure printed.
#pragma once

#include <cstdio>

class main_var_struct;

// Formatted writing into the summary file; a closed file receives nothing.
struct report_out {
    FILE* fp;
    void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3)));
};

// Writes the event report of `var` to its summary file; the high-error warning also goes to
// standard output.
void run_report(const main_var_struct* var);

// Writes "label " and fill characters up to `column`, then `value` formatted with `format`
// placed so that its decimal point stands `width` + 1 characters further on, then
// extra_newlines + 1 line ends.
void fprintline(FILE* fp, const char* label, double value, int column, const char* format,
                char fill, int width, int extra_newlines);
