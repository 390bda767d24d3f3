// The sediment option record (`sed_flags`): the project reader sets it from the sediment cards;
// the sediment start-up completes it; erosion, channel sediment and the sediment-bound
// constituents read it.
#pragma once

// Sediment options and class count.
class ov_sed_flags {
  public:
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
};
