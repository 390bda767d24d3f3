#include "output/summary_start.h"

#include <cmath>
#include <cstdio>

#include "framework/gfile.h"
#include "framework/run_state.h"

namespace {

// Message texts of the start-up block and the crash report.
constexpr const char* kBanner = "_________KORVE start-up information________\n";
constexpr const char* kProjectLine = "Run parameters read from QRZ project file: %s\n";
constexpr const char* kCrashHead = "\nPROGRAM STOPPED FOR NEGATIVE DEPTH at j=%ld\n";
constexpr const char* kCrashCellScreen =
    "\nNegative overland depth at grid %d  row %d  column %d\n";
constexpr const char* kCrashCellSummary = "Negative overland depth at grid %d  row %d  column %d\n";
constexpr const char* kCrashElev = "elev[%d]=%lf time=%9.2lf\n";
constexpr const char* kCrashTail = "program stopped for negative depth at grid=%d\n";
// The advice text; the twelfth line is followed by an empty line.
constexpr const char* kCrashAdvice =
    "The depth in the above overland flow grid cell has become negative due to \n"
    "numerical oscillations.  Most likely there is a problem with the DEM\n"
    "at the location shown.  You should use an editor to view the DEM and \n"
    "look for cells with exactly the same elevation.  Edit the elevation\n"
    "values to produce at least a slight slope in the general downslope\n"
    "direction.  Another possible problem might be water accumulation in the\n"
    "overland flow plane behind a 'dam' in the DEM.  REMEMBER: this model \n"
    "requires a high-quality DEM.  The model should run with 10 to 30 second\n"
    "time step on most DEM's.  Shorten the time step as a last resort.  Before\n"
    "decreasing the timestep, please make sure you have removed flat regions\n"
    "or 'digital dams' from the DEM.  A 'bad' DEM will cause nothing but \n"
    "headaches.  This model will run very well on a well-prepared DEM.\n"
    "\n"
    "Experience has shown that editing the DEM to improve runoff calculation\n"
    "stability has a minor effect on the outflow hydrograph.  While it is\n"
    "possible that you can smooth the DEM too much, but minor modifications will\n"
    "not alter the hydrograph significantly.\n";

} // namespace

void main_sumfile_start(main_var_struct* var, const char* project_file) {
    FILE* fp = var->summary_fp.get_fp();
    if (fp == nullptr) return;
    std::fputs("\n\n", fp);
    std::fputs(kBanner, fp);
    std::fprintf(fp, kProjectLine, project_file != nullptr ? project_file : "");
}

void crash_rept(gFILE& summary, int rows, int cols, int** mask, double* elev, int cell,
                double time) {
    FILE* fp = summary.get_fp();
    if (fp != nullptr) std::fprintf(fp, kCrashHead, static_cast<long>(cell));
    bool found = false;
    for (int r = 1; r <= rows && !found; ++r)
        for (int c = 1; c <= cols && !found; ++c)
            if (cell > 0 && mask[r][c] == cell) {
                found = true;
                std::printf(kCrashCellScreen, cell, r, c);
                if (fp != nullptr) std::fprintf(fp, kCrashCellSummary, cell, r, c);
            }
    // Only a cell of the mask has an elevation; any other number would read outside the
    // elevation vector.
    const double e = found ? elev[cell] : std::nan("");
    if (fp != nullptr) {
        std::fprintf(fp, kCrashElev, cell, e, time);
        std::fputs(kCrashAdvice, fp);
    }
    std::printf(kCrashElev, cell, e, time);
    std::fputs(kCrashAdvice, stdout);
    std::printf(kCrashTail, cell);
}
