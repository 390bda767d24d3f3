// The sediment option record (`sed_flags`): the project reader sets it from the sediment cards;
// the sediment start-up completes it; erosion, channel sediment and the sediment-bound
// constituents read it.
#pragma once

#include "framework/gfile.h"

// Sediment options, class count and the three sediment map datasets.
class ov_sed_flags {
  public:
    ov_sed_flags() = default;
    ~ov_sed_flags() = default; // the three wrappers close their files
    ov_sed_flags(const ov_sed_flags&) = delete;
    ov_sed_flags& operator=(const ov_sed_flags&) = delete;

    int soil_erosion = 0;       // sediment simulated (card SOIL_EROSION); kept first
    int tc_method = 0;          // transport-capacity method, 0..9
    int adjust_channel_bed = 0; // channel beds follow erosion and deposition
    double water_temp = 0.0;    // water temperature, deg C
    double kin_viscosity = 0.0; // kinematic viscosity of water, m2/s
    int num_sed_classes = 0;    // number of sediment classes
    int num_flux_dirs = 4;      // third dimension of the per-cell, per-class sediment arrays
    int net_sed_volume = 0;     // net sediment volume map written
    int vol_sed_susp = 0;       // suspended sediment map written
    int max_sed_flux = 0;       // maximum sediment flux map written
    // the sediment map datasets, which output's map writers open, fill and close
    gFILE vol_sed_susp_fp;
    gFILE max_sed_flux_fp;
    gFILE net_sed_volume_fp;
};
