// Sediment records: the sediment option record embedded in the run state (`sed_flags`)
// and the overland sediment record it owns through `ov_sed`. The sediment start-up
// fills them; erosion, channel sediment and the sediment-bound constituents read them.
#pragma once

#include "framework/alloc.h"
#include "framework/gfile.h"

// Sediment options, class count and the six sediment output files.
class ov_sed_flags {
  public:
    ov_sed_flags() = default;
    ~ov_sed_flags() = default; // the six wrappers close their files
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
    char vol_sed_susp_file[2056] = {};
    char max_sed_flux_file[2056] = {};
    char net_sed_volume_file[2056] = {};
    char outlet_sed_flux_file[2056] = {};
    char outlet_sed_tss_file[2056] = {};
    char out_tss_loc_file[2056] = {};
    gFILE vol_sed_susp_fp;
    gFILE max_sed_flux_fp;
    gFILE net_sed_volume_fp;
    gFILE outlet_sed_flux_fp;
    gFILE outlet_sed_tss_fp;
    gFILE out_tss_loc_fp;
};

// Overland sediment state per cell and class; created by the sediment reader.
// Its arrays come with the erosion model; the destructor releases what it holds.
class ov_sed_var_struct {
  public:
    ov_sed_var_struct() = default;
    ~ov_sed_var_struct() {
        d2_free(&ov_qsmax);
        d_free(&ov_qsmax_total);
        d2_free(&ov_qsvol);
        d2_free(&ov_qsconc);
        d_free(&ov_conc);
        d_free(&ov_net_sed);
        d3_free(&vol_sed);
        d3_free(&sed_fract);
        i_free(&sed_class);
    }
    ov_sed_var_struct(const ov_sed_var_struct&) = delete;
    ov_sed_var_struct& operator=(const ov_sed_var_struct&) = delete;

    // suspended sediment volume that left through the outlet cell in the last overland step
    // (m3; runs without channel sediment routing)
    double outlet_sed_vol = 0.0;
    // Per cell and class (class 0 the cell total), read by the map outputs:
    double** ov_qsmax = nullptr;  // sediment flux out of the cell in the last step, m3/s
    double** ov_qsvol = nullptr;  // net deposited volume over the run, m3
    double** ov_qsconc = nullptr; // suspended sediment volume after the last step, m3
    // Per cell, filled by the map outputs at each map time:
    double* ov_qsmax_total = nullptr; // class sum of ov_qsmax x 1e6
    double* ov_conc = nullptr;        // class 0 of ov_qsconc (the suspended sediment map)
    double* ov_net_sed = nullptr;     // class 0 of ov_qsvol over the cell area, mm
    // sediment volume per cell, class and store [cell][class][store] (m3): store 2 in
    // suspension, store 3 loose on the surface
    double*** vol_sed = nullptr;
    // volume fraction of each class per cell and soil layer [cell][class][layer]
    double*** sed_fract = nullptr;
    int* sed_class = nullptr; // sediment class of the w-th wash-load class, fine classes first
};
