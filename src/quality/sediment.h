// Sediment records: the overland sediment record (`ov_sed`) beside the sediment option
// record (`sed_flags`, input/sed_flags). The sediment start-up fills them; erosion, channel
// sediment and the sediment-bound constituents read them.
#pragma once

#include <string>
#include <vector>

#include "framework/alloc.h"
#include "framework/fixed_array.h"
#include "framework/gfile.h"
#include "input/sed_flags.h"

// Sediment stores, the third index of vol_sed and sed_fract.
constexpr int SED_STORE_SOIL = 1;      // parent soil: fractions of the table; volume removed (< 0)
constexpr int SED_STORE_SUSPENDED = 2; // in the overland water of the cell
constexpr int SED_STORE_DEPOSITED = 3; // loose on the surface of the cell
constexpr int SED_STORE_OUTLET = 4;    // outlet cell only: gone out of the watershed

// Overland sediment state per cell and class; created by the sediment reader. Its arrays free
// themselves, and a record read const hands them out const.
class ov_sed_var_struct {
  public:
    ov_sed_var_struct() = default;
    ov_sed_var_struct(const ov_sed_var_struct&) = delete;
    ov_sed_var_struct& operator=(const ov_sed_var_struct&) = delete;

    // suspended sediment volume that left through the outlet cell in the last overland step
    // (m3; runs without channel sediment routing)
    double outlet_sed_vol = 0.0;
    // Per cell and class (class 0 the cell total), read by the map outputs:
    fixed_array_2d<double> ov_qsmax;  // sediment flux out of the cell in the last step, m3/s
    fixed_array_2d<double> ov_qsvol;  // net deposited volume over the run, m3
    fixed_array_2d<double> ov_qsconc; // suspended sediment volume after the last step, m3
    // Per cell, filled by the map outputs at each map time:
    fixed_array_1d<double> ov_qsmax_total; // class sum of ov_qsmax x 1e6
    fixed_array_1d<double> ov_conc;        // class 0 of ov_qsconc (the suspended sediment map)
    fixed_array_1d<double> ov_net_sed;     // class 0 of ov_qsvol over the cell area, mm
    // sediment volume per cell, class and store [cell][class][store 1..4] (m3); class 0 holds
    // store totals where a step writes them, and cell 0 the outside of the watershed
    fixed_array_3d<double> vol_sed;
    // volume fraction of each class per cell and store [cell][class][store]
    fixed_array_3d<double> sed_fract;
    fixed_array_1d<int> sed_class; // sediment class of the w-th wash-load class, fine classes first

    // Per class, from the SEDIMENTS table:
    fixed_array_1d<double> spec_grav;         // specific gravity
    fixed_array_1d<double> part_diam;         // particle diameter, mm
    fixed_array_1d<double> f_bind;            // third value of a row; kept, read by no computation
    std::vector<std::string> output_filename; // fourth value of a row [class]; kept only
    // Per cell, from the SOIL_EROSION_PROPS table:
    fixed_array_1d<double> splash_K;    // rain-splash erodibility (60 when not above 1e-16)
    fixed_array_1d<double> detach_coef; // flow-detachment coefficient (2e-5 when not given)
    fixed_array_1d<double> detach_exp;  // flow-detachment exponent (1 when not given)
    fixed_array_1d<double> detach_crit; // critical shear stress, Pa
    fixed_array_1d<double> sed_K;       // transport-capacity factor
    // watershed totals of each store [class][store 0..4], summed at the end of an event
    fixed_array_2d<double> tot_sed;

    // Work arrays of the erosion step, kept for the run: the water-surface slopes to the east
    // and south neighbours and each cell's outgoing discharge (m3/s).
    fixed_array_1d<double> Sfx;
    fixed_array_1d<double> Sfy;
    fixed_array_1d<double> Qc;

    // The scheme that carries the classes as constituents (SOIL_EROSION 10 and up):
    int first_constituent = 0;       // constituent number of class 1; class k is first + k - 1
    fixed_array_2d<double> con_rate; // [class][cell] net rate into suspension of the step, g/s
    fixed_array_1d<double> con_skip; // [cell] 1 where the constituent transport leaves a cell
    fixed_array_1d<double> out_seen; // [class] outlet mass already turned into rates, kg
    fixed_array_1d<double> con_cap;  // [cell] transport capacity of the outgoing water, m3/s
    double outlet_sed_rate = 0.0;    // volume rate out of the outlet cell in the last step, m3/s
};
