/*
 * Writes the summary file's start-up block and, for a negative overland depth, a crash report. The
 * crash report finds the cell's row and column in the mask and prints its elevation and the time
 * both to the summary file and to standard output. Both skip the file output when no summary
 * stream is open.
 */
#include "output/summary_start.h"

#include <cmath>
#include <cstdio>

#include "framework/errors.h"
#include "framework/gfile.h"
#include "framework/run_state.h"
#include "input/input_view.h"
#include "output/output_messages.h"

void main_sumfile_start(const char* project_file) {
    FILE* fp = summary_stream();
    // With no summary stream open, nothing is written.
    if (fp == nullptr) return;
    std::fputs("\n\n", fp);
    std::fputs(output_msg::kSummaryBanner, fp);
    // A null project name is printed as an empty name.
    std::fprintf(fp, output_msg::kProjectLine, project_file != nullptr ? project_file : "");
}

void crash_rept(gFILE& summary, int rows, int cols, int** mask, double* elev, int cell,
                double time) {
    FILE* fp = summary.get_fp();
    if (fp != nullptr) std::fprintf(fp, output_msg::kCrashHead, static_cast<long>(cell));
    bool found = false;
    // The search stops at the first mask position holding `cell`. A cell number of zero or less
    // never matches, so no location line is printed and the elevation shows as NaN.
    for (int r = 1; r <= rows && !found; ++r)
        for (int c = 1; c <= cols && !found; ++c)
            if (cell > 0 && mask[r][c] == cell) {
                found = true;
                std::printf(output_msg::kCrashCellScreen, cell, r, c);
                if (fp != nullptr) std::fprintf(fp, output_msg::kCrashCellSummary, cell, r, c);
            }
    // Only a cell of the mask has an elevation; any other number would read outside the
    // elevation vector.
    const double e = found ? elev[cell] : std::nan("");
    if (fp != nullptr) {
        std::fprintf(fp, output_msg::kCrashElev, cell, e, time);
        std::fputs(output_msg::kCrashAdvice, fp);
    }
    std::printf(output_msg::kCrashElev, cell, e, time);
    std::fputs(output_msg::kCrashAdvice, stdout);
    std::printf(output_msg::kCrashTail, cell);
}
