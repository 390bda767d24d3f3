// Sediment records: the overland sediment record (`ov_sed`) beside the sediment option
// record (`sed_flags`, input/sed_flags). The sediment start-up fills them; erosion, channel
// sediment and the sediment-bound constituents read them.
#pragma once

#include "framework/alloc.h"
#include "framework/gfile.h"
#include "input/sed_flags.h"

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
