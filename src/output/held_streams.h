// The series files other folders open with their inputs (and may head) and output writes. Output
// reads the run only, so it cannot take a writable stream from another folder's state: the run
// takes each stream from its holder and hands them to output's writers at every call. A null
// stream is a file the run does not write.
#pragma once

#include <cstdio>

struct held_streams {
    FILE* calibration = nullptr;       // forcing's calibration lines (card OPTIMIZE)
    FILE* outlet_sed_flux = nullptr;   // quality's outlet sedigraph (OUTLET_SED_FLUX)
    FILE* outlet_sed_tss = nullptr;    // quality's outlet suspended sediment (OUTLET_SED_TSS)
    FILE* sed_locations = nullptr;     // quality's sedigraphs at the sediment locations
    FILE* tss_locations = nullptr;     // quality's suspended sediment there (OUT_TSS_LOC)
    FILE* well_levels = nullptr;       // subsurface's well levels (GW_WELL_LEVEL)
    FILE* gipl_temperatures = nullptr; // snow's permafrost temperatures (OUT_GIPL_TEMP)
};
